/*
 * The first test checks the change tracking of CommonDBData in memory: which keys an update
 * request carries after reads, writes, clearing, restoring and replacing. The fixture then runs
 * the same store behind CommonDBPrefs and CommonDBHelper against a real services process. Values
 * go from the device's stored copy through login or Save to the services, and come back by a
 * download that replaces them. ServerCopy asks the services directly, so uploads are judged by
 * what arrived there and not by the device's own view.
 */
#include "platform/commondb/common_db.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "foundation/storage/player_prefs.h"
#include "foundation/time/server_time.h"
#include "local_services/local_services.h"
#include "platform/accounts/orlim_helper.h"
#include "platform/support/platform_app.h"
#include "support/temp_folder.h"

namespace {

using platform::commondb::CommonDBData;
using platform::commondb::CommonDBHelper;
using platform::commondb::CommonDBPrefs;

// A key is marked when it is written, and the update request is built from the marked keys with
// their present values. The int "stage" read with default 7 stays unmarked, so no ints are sent,
// although a string of the same name is.
TEST(CommonDBData, ReadsAddDefaultsUnmarkedAndWritesMarkTheirKeys) {
    CommonDBData data;
    EXPECT_EQ(data.GetInt("stage", 7), 7);
    data.SetString("stage", "seven");  // another name space
    data.SetFloat("speed", 1.5f);
    // Writing the same key twice still gives one entry in the request.
    data.SetFloat("speed", 1.5f);
    EXPECT_TRUE(data.HasKey("stage"));
    auto request = data.GetUpdateRequestFromDirty();
    EXPECT_TRUE(request.intDataMap.empty());
    EXPECT_EQ(request.stringDataMap, (platform::commondb::StringMap{{"stage", "seven"}}));
    EXPECT_EQ(request.floatDataMap.size(), 1u);

    data.ClearDirty();
    EXPECT_TRUE(data.GetUpdateRequestFromDirty().stringDataMap.empty());
    data.SetString("stage", "eight");
    // Only the keys are taken from the old request. It holds "seven", yet the next one carries
    // "eight", so a failed upload cannot bring an older value back. "speed" was not written since
    // the clearing and returns through this call alone.
    data.RestoreDirty(request);  // the key goes again, with its value of now
    request = data.GetUpdateRequestFromDirty();
    EXPECT_EQ(request.stringDataMap.at("stage"), "eight");
    EXPECT_EQ(request.floatDataMap.at("speed"), 1.5f);

    // Replacing swaps all three maps and drops the marks: "speed" was due to be sent a moment ago
    // and is now gone.
    data.Replace({"u", {{"a", 1}}, {}, {}});
    EXPECT_EQ(data.intData, (platform::commondb::IntMap{{"a", 1}}));
    EXPECT_TRUE(data.stringData.empty());
    EXPECT_TRUE(data.GetUpdateRequestFromDirty().floatDataMap.empty());
}

// The store after the account's login, against the services' real process.
class CommonDBTest : public ::testing::Test {
  protected:
    // Failures use EXPECT here because the ASSERT macros return from the function, which a
    // constructor does not allow.
    CommonDBTest() {
        std::string error;
        EXPECT_TRUE(services.Launch(GF_SERVICES_PROGRAM, &error, 10, {"--data-dir", data.String()})) << error;
        foundation::ServiceEndpoints::Instance().apiBaseUrl = services.BaseUrl();
    }
    void Login() {
        // The helper is installed before the account starts up, so it is in place when the login
        // completes.
        CommonDBHelper::Instance().Install();
        platform::orlim::OrlimHelper::Instance().Init();
        RunWhile([] { return !CommonDBPrefs::Instance().IsReady(); });
        ASSERT_TRUE(CommonDBPrefs::Instance().IsReady());
    }
    template <class Condition>
    void RunWhile(Condition busy) {
        // The condition says when to keep waiting, not when to stop. The loop also ends after
        // 20,000 frames, so callers check the result where it matters.
        for (int frame = 0; frame < 20'000 && busy(); ++frame) {
            game.Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // The services' copy of the player's values.
    nlohmann::json ServerCopy() {
        httplib::Client client(services.BaseUrl());
        auto answer =
            client.Post("/commondb/Read", {{"apiKey", platform::orlim::OrlimHelper::Instance().SessionKey()}},
                        "", "application/json");
        // No answer gives a null value, which makes the comparisons in the test fail instead of
        // crashing on a missing response.
        return answer ? nlohmann::json::parse(answer->body)["common"] : nlohmann::json();
    }
    void SettleRequests() {
        // This waits a fixed stretch, not for a sign of completion: the counter makes the
        // condition true 299 times, so 299 frames run. It is mutable because the lambda changes
        // its own copy of the counter.
        RunWhile([&, frames = 0]() mutable { return ++frames < 300; });
    }

    // Members are destroyed in reverse order: the game goes first, then the process it talks to,
    // then the folder that process writes in.
    test::TempFolder data{"gf-commondb"};
    local_services::ChildProcess services;
    test::PlatformApp game;
};

TEST_F(CommonDBTest, TheDevicesCopyIsUploadedAfterLoginAndSavesSendTheirChanges) {
    // A copy kept on the device from an earlier run.
    foundation::StoredPreferences().SetString(
        "CommonDBPrefs_production", R"({"intData":{"seen":3},"floatData":{},"stringData":{"title":"x"}})");
    // The stored copy has to exist before this, since it is what gets uploaded once the account is
    // in.
    Login();
    nlohmann::json copy = ServerCopy();
    EXPECT_EQ(copy["intDataMap"], nlohmann::json({{"seen", 3}}));
    EXPECT_EQ(copy["stringDataMap"], nlohmann::json({{"title", "x"}}));

    auto& prefs = CommonDBPrefs::Instance();
    prefs.SetInt("seen", 4);
    prefs.SetFloat("ratio", 0.25f);
    prefs.Save();
    SettleRequests();
    copy = ServerCopy();
    EXPECT_EQ(copy["intDataMap"]["seen"], 4);
    EXPECT_EQ(copy["floatDataMap"]["ratio"], 0.25);

    // An update the services refuse keeps its keys changed; the next save sends them again.
    prefs.SetString("note", std::string(5000, 'n'));
    // "level" is fine by itself but shares a request with the 5000-character note, and the
    // services refuse the request as a whole.
    prefs.SetInt("level", 12);
    prefs.Save();
    SettleRequests();
    EXPECT_FALSE(ServerCopy()["intDataMap"].contains("level"));
    // "level" is not written again, so its arrival below proves that the mark outlived the refused
    // save.
    prefs.SetString("note", "short");
    prefs.Save();
    SettleRequests();
    copy = ServerCopy();
    EXPECT_EQ(copy["intDataMap"]["level"], 12);
    EXPECT_EQ(copy["stringDataMap"]["note"], "short");

    // The services' copy, downloaded, replaces the device's.
    int replaced = 0;
    auto replacing = prefs.OnReplaceData.Connect([&] { ++replaced; });
    httplib::Client client(services.BaseUrl());
    // The services' copy is changed behind the device's back and has no strings, so a merge would
    // leave "title" and "note" on the device while a replacement removes them.
    client.Post("/commondb/Replace", {{"apiKey", platform::orlim::OrlimHelper::Instance().SessionKey()}},
                R"({"intDataMap":{"only":1}})", "application/json");
    auto download = CommonDBHelper::Instance().DownloadServerData();
    RunWhile([&] { return !download.IsDone(); });
    EXPECT_EQ(replaced, 1);
    EXPECT_EQ(prefs.DataSet().intData, (platform::commondb::IntMap{{"only", 1}}));
    EXPECT_TRUE(prefs.DataSet().stringData.empty());
}

}  // namespace
