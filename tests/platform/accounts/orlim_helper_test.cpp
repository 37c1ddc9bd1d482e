/*
 * Checks the start-up login of OrlimHelper: a fresh install, a relaunch, an old record,
 * unreachable services, a deleted account and a refused key. The fixture launches the services on
 * a temporary folder, points the app at them and runs frames until the login finishes or the app
 * quits. Relaunch starts the app again on the same stored preferences, and Point has to follow it
 * before StartLogin. The tests compare the helper's state with the stored preferences and with
 * direct posts to the same services.
 */
#include "platform/accounts/orlim_helper.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "foundation/storage/player_prefs.h"
#include "foundation/time/server_time.h"
#include "host/core/codec.h"
#include "host/core/preferences.h"
#include "local_services/local_services.h"
#include "platform/accounts/orlim_backend.h"
#include "platform/accounts/protected_store.h"
#include "platform/analytics/analytics_support.h"
#include "platform/startup/delayed_quit.h"
#include "platform/support/platform_app.h"
#include "support/temp_folder.h"

namespace {

using platform::orlim::LoginBridgeType;
using platform::orlim::LoginResult;
using platform::orlim::LoginState;
using platform::orlim::OrlimHelper;

// A device's start-up login against the services' real process.
class OrlimHelperTest : public ::testing::Test {
  protected:
    OrlimHelperTest() {
        std::string error;
        // The ASSERT macros return from the function and cannot be used in a constructor, so a
        // failed launch is recorded with its error text and construction goes on.
        EXPECT_TRUE(services.Launch(GF_SERVICES_PROGRAM, &error, 10, {"--data-dir", data.String()})) << error;
        Point();
    }
    // The app's services address, after every launch.
    void Point(std::string url = "") {
        foundation::ServiceEndpoints::Instance().apiBaseUrl = url.empty() ? services.BaseUrl() : url;
    }
    // Starts the login as the start-up does and runs frames until it ends.
    std::optional<LoginResult> StartLogin() {
        std::optional<LoginResult> result;
        // Connected before Init, so that an early completion is heard too. The result stays empty
        // when the login ends without the event.
        auto done = Helper().OnCompleteInit.Connect([&](LoginResult r, LoginBridgeType) { result = r; });
        Helper().Init();
        // Quitting ends the wait as well, because a start that finds its account deleted never
        // finishes its init.
        RunWhile([&] { return !Helper().IsInitFinished() && !host::App::Get().IsQuitting(); });
        return result;
    }
    template <class Condition>
    void RunWhile(Condition busy) {
        // The limit keeps a condition that never changes from hanging the test: 20,000 frames with
        // 1 ms of sleep each are at least 20 seconds. Nothing reports that the limit was hit, so
        // callers check the outcome themselves.
        for (int frame = 0; frame < 20'000 && busy(); ++frame) {
            game.Frames(1);
            // The services answer from another process, so real time has to pass between frames.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    OrlimHelper& Helper() { return OrlimHelper::Instance(); }
    // The text as it lies in the preferences, not opened by ProtectedStore, so the tests see the
    // sealed form.
    std::string StoredInfo() { return foundation::StoredPreferences().GetString(OrlimHelper::kLoginInfoKey); }
    // The apiKey header is sent only when a key is given. A request without an answer gives a null
    // value, an unreadable body a discarded one.
    nlohmann::json PostToServices(const std::string& path, const std::string& body,
                                  const std::string& key = "") {
        httplib::Client client(services.BaseUrl());
        httplib::Headers headers;
        if (!key.empty()) headers.emplace("apiKey", key);
        auto answer = client.Post(path.c_str(), headers, body, "application/json");
        return answer ? nlohmann::json::parse(answer->body, nullptr, false) : nlohmann::json();
    }

    // Members are destroyed in reverse order: the game first, then the services, and the folder
    // they work on last.
    test::TempFolder data{"gf-accounts"};
    local_services::ChildProcess services;
    test::PlatformApp game;
};

TEST_F(OrlimHelperTest, AFreshInstallMakesOneAccountAndLaterStartsOnlyLogIn) {
    // Each login names its account to the in-house analytics.
    const auto recordIn = [](test::RecordingSender& sender) {
        // The sender is a local of the test, so the shared pointer gets a deleter that does
        // nothing and ownership stays with the test.
        platform::analytics::AnalyticsHelper::AddSender(
            std::shared_ptr<test::RecordingSender>(&sender, [](auto*) {}));
    };
    test::RecordingSender firstRun{platform::analytics::ANALYTICS_TYPE::PEMMICK};
    recordIn(firstRun);
    ASSERT_EQ(StartLogin(), LoginResult::Success);
    EXPECT_EQ(Helper().CurrentState(), LoginState::Connected);
    EXPECT_TRUE(Helper().IsReady());
    const std::string userId = Helper().UserId().value_or("");
    const std::string firstSession = Helper().SessionKey();
    ASSERT_FALSE(userId.empty());
    EXPECT_EQ(firstRun.properties[OrlimHelper::kOrlimIdProperty], userId);

    // The login info is stored sealed: neither the id nor the password is in the clear.
    const std::string stored = StoredInfo();
    // rfind with position 0 can match only at the start, so a result of 0 means the text begins
    // with the prefix.
    EXPECT_EQ(stored.rfind(platform::ProtectedStore::kSealedPrefix, 0), 0u);
    EXPECT_EQ(stored.find(userId), std::string::npos);
    struct stat key{};
    ASSERT_EQ(stat((host::DataFolder() / "protected.key").c_str(), &key), 0);
    // The mask drops the file type bits; 0600 leaves reading and writing to the owner alone.
    EXPECT_EQ(key.st_mode & 0777, 0600u);

    game.Relaunch();
    Point();
    // A second recorder, added after the relaunch, so the id found in it comes from the second
    // login.
    test::RecordingSender secondRun{platform::analytics::ANALYTICS_TYPE::PEMMICK};
    recordIn(secondRun);
    ASSERT_EQ(StartLogin(), LoginResult::Success);
    EXPECT_EQ(Helper().UserId(), userId);
    EXPECT_EQ(secondRun.properties[OrlimHelper::kOrlimIdProperty], userId);
    EXPECT_NE(Helper().SessionKey(), firstSession);
    EXPECT_EQ(StoredInfo(), stored);  // logging in writes nothing
    // The session works on the services.
    EXPECT_EQ(PostToServices("/commondb/Read", "", Helper().SessionKey()).value("result", ""), "success");
}

TEST_F(OrlimHelperTest, AnOldRecordInTheClearLogsInAndIsSealed) {
    // The account is made by a direct post, so the app's only knowledge of it is the record
    // written below.
    const auto account = PostToServices("/orlim/login/CreateId", "");
    const std::string plain =
        nlohmann::json({{"userId", account["userId"]}, {"password", account["password"]}}).dump();
    foundation::StoredPreferences().SetString(OrlimHelper::kLoginInfoKey, plain);
    // A social type left by an older version: no bridge checks it here, so it is dropped.
    foundation::StoredPreferences().SetInt(OrlimHelper::kLoggedInTypeKey, 3);

    ASSERT_EQ(StartLogin(), LoginResult::Success);
    EXPECT_EQ(Helper().UserId(), account["userId"].get<std::string>());
    EXPECT_EQ(Helper().LoggedInType(), LoginBridgeType::NONE);
    EXPECT_EQ(StoredInfo().rfind(platform::ProtectedStore::kSealedPrefix, 0), 0u);
    // Opening the sealed record gives back the same text: the login changed how it is stored, not
    // what it says.
    EXPECT_EQ(platform::ProtectedStore::Instance().Get(OrlimHelper::kLoginInfoKey), plain);

    // A sealed record moved under another key does not open.
    foundation::StoredPreferences().SetString("ELSEWHERE", StoredInfo());
    // The copied text is identical and only the key's name differs, yet Get answers nothing.
    EXPECT_EQ(platform::ProtectedStore::Instance().Get("ELSEWHERE"), std::nullopt);
}

TEST_F(OrlimHelperTest, UnreachableServicesEndTheLoginFailedAndKeepTheAccount) {
    ASSERT_EQ(StartLogin(), LoginResult::Success);
    const std::string stored = StoredInfo();
    game.Relaunch();
    // The services keep running; only the app is aimed at a port where they do not listen.
    Point("http://127.0.0.1:1");
    ASSERT_EQ(StartLogin(), LoginResult::NorvLoginFail);
    EXPECT_EQ(Helper().CurrentState(), LoginState::Disconnected);
    EXPECT_FALSE(Helper().IsReady());
    // Waiting for readiness has to end after a failed login too, with false, within two frames.
    auto ready = Helper().WaitReady();
    game.Frames(2);
    ASSERT_TRUE(ready.IsDone());
    EXPECT_FALSE(ready.Result());
    EXPECT_EQ(StoredInfo(), stored);
}

TEST_F(OrlimHelperTest, ADeletedAccountShowsTheAlertAndQuits) {
    ASSERT_EQ(StartLogin(), LoginResult::Success);
    // The deletion goes past the app, which therefore learns of it only at its next login.
    PostToServices("/orlim/login/DeleteId", "", Helper().SessionKey());
    game.Relaunch();
    Point();
    EXPECT_EQ(StartLogin(), std::nullopt);  // no login event
    // This flag is separate from the host's IsQuitting, which StartLogin watches, so it gets a
    // wait of its own.
    RunWhile([] { return !platform::DelayedQuitHelper::IsShuttingDown(); });
    EXPECT_TRUE(platform::DelayedQuitHelper::IsShuttingDown());
    EXPECT_FALSE(Helper().IsInitFinished());
    EXPECT_EQ(foundation::StoredPreferences().GetInt(OrlimHelper::kAccountDeletedKey), 1);
}

TEST_F(OrlimHelperTest, ARefusedKeyExpiresTheSessionOnce) {
    ASSERT_EQ(StartLogin(), LoginResult::Success);
    int expiries = 0;
    auto expiry = Helper().OnSessionExpired.Connect([&] { ++expiries; });
    const std::string key = Helper().SessionKey();
    for (int i = 0; i < 2; ++i) {
        // One added character makes a key that differs from the session's. The call goes to
        // Backend directly, and the helper still has to hear of the refusal.
        auto refused = platform::orlim::Backend::GetSocialId(key + "0", {"GOOGLE", "g"});
        RunWhile([&] { return !refused.IsDone(); });
        EXPECT_EQ(refused.Result().failure, platform::BackendFailure::SessionExpired);
    }
    // Both calls reported SessionExpired, but only the first raised the event.
    EXPECT_EQ(expiries, 1);
    EXPECT_EQ(Helper().CurrentState(), LoginState::SessionExpired);
    EXPECT_FALSE(Helper().IsReady());
}

}  // namespace
