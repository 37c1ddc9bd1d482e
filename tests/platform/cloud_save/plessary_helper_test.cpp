#include "platform/cloud_save/plessary_helper.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "foundation/scene/screen_lock.h"
#include "foundation/storage/player_prefs.h"
#include "foundation/time/server_time.h"
#include "local_services/local_services.h"
#include "platform/accounts/orlim_backend.h"
#include "platform/accounts/orlim_helper.h"
#include "platform/cloud_save/duplicate_login_resolver.h"
#include "platform/support/platform_app.h"
#include "support/temp_folder.h"

namespace {

using platform::cloud_save::DataObjectBase;
using platform::cloud_save::DataObjects;
using platform::cloud_save::PlessaryHelper;
using platform::cloud_save::ResolveDataConflictResult;
using platform::cloud_save::SyncResult;
using platform::orlim::LoginBridgeType;
using platform::orlim::LoginInfo;
using platform::orlim::LoginResult;
using platform::orlim::OrlimHelper;

// A feature's data: a level and a note, stored as two preferences.
struct Progress : DataObjectBase {
    int level = 0;
    std::string note;
    std::string ToJsonStr() const override { return foundation::ToJson(*this); }
    template <class V>
    void Fields(V& v) {
        v("level", level);
        v("note", note);
    }
};

class ProgressConverter : public platform::cloud_save::DataConverterBase {
  public:
    static int Level() { return foundation::StoredPreferences().GetInt("test_level"); }
    static std::string Note() { return foundation::StoredPreferences().GetString("test_note"); }
    static void Set(int level, const std::string& note = "") {
        foundation::StoredPreferences().SetInt("test_level", level);
        foundation::StoredPreferences().SetString("test_note", note);
        foundation::StoredPreferences().Save();
    }

    std::string Key() const override { return "progress"; }
    bool IsReadyToSync() const override { return true; }
    host::Ref<DataObjectBase> LoadFromClient(int) override {
        ++loads;
        auto data = host::MakeRef<Progress>();
        data->level = Level();
        data->note = Note();
        return data;
    }
    void ClearDataBeforeSaveToClient(const DataObjects&) override {}
    bool CanSaveToClient(const DataObjectBase& data) const override {
        return dynamic_cast<const Progress&>(data).level >= 0;
    }
    void SaveToClient(const DataObjectBase& data) override {
        const auto& progress = dynamic_cast<const Progress&>(data);
        if (throwOnSave) throw std::runtime_error("the feature cannot take it");
        Set(progress.level, progress.note);
    }
    host::Ref<DataObjectBase> LoadFromJsonStr(const std::string& text) override {
        auto data = host::MakeRef<Progress>();
        foundation::FromJsonValue(foundation::ParseJson(text), *data);
        return data;
    }

    int loads = 0;
    bool throwOnSave = false;
};

// The game's choice, decided by the test; `beforeAnswer` runs as the player would answer.
class ScriptedResolver : public platform::cloud_save::IDataConflictResolver {
  public:
    bool IsReadyToResolve() override { return true; }
    host::Task<ResolveDataConflictResult> Execute(std::string, DataObjects client, std::string,
                                                  DataObjects server) override {
        ++asked;
        seenClient = client;
        seenServer = server;
        if (beforeAnswer) beforeAnswer();
        co_return choice;
    }
    ResolveDataConflictResult choice = ResolveDataConflictResult::SelectServer;
    std::function<void()> beforeAnswer;
    int asked = 0;
    DataObjects seenClient, seenServer;
};

int LevelOf(const DataObjects& objects) {
    const auto found = objects.find("progress");
    return found == objects.end() ? -1 : dynamic_cast<const Progress&>(*found->second).level;
}

// Devices against the services' real process. Each device is an app over a data folder of its
// own; only the latest launched runs, so a test switches device by relaunching it.
class CloudSaveTest : public ::testing::Test {
  protected:
    CloudSaveTest() { StartServices(); }

    void StartServices() {
        std::string error;
        ASSERT_TRUE(services.Launch(GF_SERVICES_PROGRAM, &error, 10,
                                    {"--port", std::to_string(port), "--data-dir", data.String()}))
            << error;
        port = services.Port();
    }
    // Brings the device's app up with cloud save installed, as the start-up does.
    void Boot(test::PlatformApp& device, bool relaunch = true) {
        if (relaunch) device.Relaunch();
        foundation::ServiceEndpoints::Instance().apiBaseUrl = fmt::format("http://127.0.0.1:{}", port);
        converter = host::MakeRef<ProgressConverter>();
        resolver = host::MakeRef<ScriptedResolver>();
        auto& helper = Helper();
        helper.SetDataConflictResolver(resolver);
        helper.AddDataConverter(converter);
        OrlimHelper::Instance().SetDuplicateLoginResolver(
            host::MakeRef<platform::cloud_save::DuplicateLoginResolver>());
        helper.Init();
        helper.SetUseAlwaysSync(true);  // a player who signed in on this device before
    }
    // The start-up login and the sync after it.
    SyncResult LoginAndSync(test::PlatformApp& device) {
        auto& account = OrlimHelper::Instance();
        account.Init();
        RunWhile(device, [&] { return !account.IsInitFinished(); });
        auto sync = Helper().SyncWithInitLoginResult(
            account.IsReady() ? LoginResult::Success : LoginResult::NorvLoginFail, LoginBridgeType::NONE);
        RunWhile(device, [&] { return !sync.IsDone(); });
        EXPECT_TRUE(sync.IsDone());
        return sync.IsDone() ? sync.Result() : SyncResult::Fail;
    }
    template <class Condition>
    void RunWhile(test::PlatformApp& device, Condition busy) {
        for (int frame = 0; frame < 20'000 && busy(); ++frame) {
            device.Frames(1);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    }
    void SettleUploads(test::PlatformApp& device) {
        RunWhile(device, [&] { return Helper().HasUploadsInFlight(); });
    }
    PlessaryHelper& Helper() { return PlessaryHelper::Instance(); }

    // What the services hold for the device's account: level, or -1 without a save.
    int ServerLevel() {
        httplib::Client client("127.0.0.1", port);
        const nlohmann::json body = {{"deviceId", "probe"}, {"lastUpdatedAt", "NONE"}, {"keyCounts", 0}};
        auto answer =
            client.Post("/plessary/LoadDataIfNotEqual", {{"apiKey", OrlimHelper::Instance().SessionKey()}},
                        body.dump(), "application/json");
        if (!answer) return -2;
        const auto record = nlohmann::json::parse(answer->body);
        if (record.value("result", "") != "success") return -1;
        return nlohmann::json::parse(record["serverData"].value("progress", "{}")).value("level", -1);
    }
    // A sign-in at the services' social sign-in: the social id and the token that vouches for it.
    std::pair<std::string, std::string> SignIn(const std::string& name) {
        httplib::Client client("127.0.0.1", port);
        auto answer =
            client.Post("/signin/SignIn", nlohmann::json{{"provider", "GOOGLE"}, {"name", name}}.dump(),
                        "application/json");
        if (!answer) return {};
        const auto record = nlohmann::json::parse(answer->body);
        return {record.value("socialId", ""), record.value("token", "")};
    }
    // Device B takes the account of device A through a social account that A linked.
    void JoinAccountOf(test::PlatformApp& first, test::PlatformApp& second) {
        const auto [socialId, token] = SignIn(fmt::format("player-{}", ++socialIds));
        auto linked = platform::orlim::Backend::LinkSocialId(OrlimHelper::Instance().SessionKey(),
                                                             {"GOOGLE", socialId, token, ""});
        RunWhile(first, [&] { return !linked.IsDone(); });
        const auto link = linked.Result();
        ASSERT_TRUE(link && link.record->result == "success");
        Boot(second);
        auto found = platform::orlim::Backend::CreateId();
        RunWhile(second, [&] { return !found.IsDone(); });
        auto credential = platform::orlim::Backend::GetSocialId(found.Result().record->session,
                                                                {"GOOGLE", socialId, token});
        RunWhile(second, [&] { return !credential.IsDone(); });
        const auto answer = credential.Result();
        ASSERT_TRUE(answer && answer.record->result == "success");
        OrlimHelper::Instance().SetInfo({answer.record->userId, answer.record->password});
    }

    test::TempFolder data{"gf-cloud-save"};
    local_services::ChildProcess services;
    int port = 0;
    int socialIds = 0;
    host::Ref<ProgressConverter> converter;
    host::Ref<ScriptedResolver> resolver;
};

TEST_F(CloudSaveTest, AFirstSyncWritesTheDeviceAndLaterSyncsFindTheSameSave) {
    test::PlatformApp device;
    Boot(device, false);
    const std::string deviceId = Helper().DeviceId();
    EXPECT_TRUE(deviceId.ends_with("_DEVICEID"));
    ProgressConverter::Set(4);
    ASSERT_EQ(LoginAndSync(device), SyncResult::Success);
    EXPECT_EQ(ServerLevel(), 4);
    const std::string mark = Helper().LastUpdatedAt();
    EXPECT_NE(mark, "NONE");

    // An upload renews the mark; the next start finds its own save and asks nobody.
    ProgressConverter::Set(5);
    Helper().UploadClientData("progress", -1);
    SettleUploads(device);
    EXPECT_EQ(ServerLevel(), 5);
    EXPECT_NE(Helper().LastUpdatedAt(), mark);
    Boot(device);
    EXPECT_EQ(Helper().DeviceId(), deviceId);
    ASSERT_EQ(LoginAndSync(device), SyncResult::Success);
    EXPECT_EQ(resolver->asked, 0);
}

TEST_F(CloudSaveTest, WithoutSyncAllowedNothingIsSentAndTheLoginSyncSaysSo) {
    test::PlatformApp device;
    Boot(device, false);
    Helper().SetUseAlwaysSync(false);
    std::vector<std::pair<SyncResult, ResolveDataConflictResult>> heard;
    auto listen = Helper().OnCompleteDataSync.Connect(
        [&](SyncResult r, ResolveDataConflictResult c) { heard.emplace_back(r, c); });
    EXPECT_EQ(LoginAndSync(device), SyncResult::NotAllowed);
    EXPECT_EQ(heard, (decltype(heard){{SyncResult::NotAllowed, ResolveDataConflictResult::None}}));
    EXPECT_FALSE(Helper().IsSyncInitialized());
    Helper().UploadClientData("progress", -1);
    SettleUploads(device);
    EXPECT_EQ(converter->loads, 0);
    EXPECT_EQ(ServerLevel(), -1);
}

// Two devices on one account: the second's different save is put to the player; either choice
// leaves both holding one copy.
TEST_F(CloudSaveTest, AConflictIsResolvedEitherWayAndBothDevicesHoldTheChosenCopy) {
    for (const auto choice :
         {ResolveDataConflictResult::SelectServer, ResolveDataConflictResult::SelectClient}) {
        SCOPED_TRACE(static_cast<int>(choice));
        test::PlatformApp first, second;
        Boot(first);
        ProgressConverter::Set(9, "first");
        ASSERT_EQ(LoginAndSync(first), SyncResult::Success);
        JoinAccountOf(first, second);
        ProgressConverter::Set(2, "second");
        resolver->choice = choice;
        ASSERT_EQ(LoginAndSync(second), SyncResult::Success);
        ASSERT_EQ(resolver->asked, 1);
        EXPECT_EQ(LevelOf(resolver->seenClient), 2);
        EXPECT_EQ(LevelOf(resolver->seenServer), 9);
        const int chosen = choice == ResolveDataConflictResult::SelectServer ? 9 : 2;
        EXPECT_EQ(ProgressConverter::Level(), chosen);
        EXPECT_EQ(ServerLevel(), chosen);

        // The first device is no longer the account's current one: it is asked even where its
        // mark still stands (the second took its copy), takes the chosen copy, and is current
        // again, so its saves are taken.
        Boot(first);
        resolver->choice = ResolveDataConflictResult::SelectServer;
        ASSERT_EQ(LoginAndSync(first), SyncResult::Success);
        EXPECT_EQ(resolver->asked, 1);
        EXPECT_EQ(ProgressConverter::Level(), chosen);
        ProgressConverter::Set(chosen + 1, "first again");
        Helper().UploadClientData("progress", -1);
        SettleUploads(first);
        EXPECT_EQ(ServerLevel(), chosen + 1);
        EXPECT_EQ(platform::orlim::OrlimHelper::Instance().CurrentState(),
                  platform::orlim::LoginState::Connected);
    }
}

// A device left behind by another that signed in to the account since: its upload is refused, the
// newer save stays, and its session ends so that its next start syncs first. The other device is
// played by requests of its own (one app runs at a time here).
TEST_F(CloudSaveTest, AnUploadFromADeviceNoLongerTheAccountsCurrentOneEndsItsSessionAndKeepsTheNewerSave) {
    test::PlatformApp device;
    Boot(device);
    ProgressConverter::Set(5, "here");
    ASSERT_EQ(LoginAndSync(device), SyncResult::Success);
    const std::string key = OrlimHelper::Instance().SessionKey();
    httplib::Client other("127.0.0.1", port);
    const httplib::Headers headers = {{"apiKey", key}};
    ASSERT_EQ(other
                  .Post("/plessary/UpdateDeviceId", headers, nlohmann::json{{"deviceId", "other"}}.dump(),
                        "application/json")
                  ->status,
              200);
    const nlohmann::json newer = {
        {"deviceId", "other"},
        {"maps", {{"progress", nlohmann::json{{"level", 6}, {"note", "won"}}.dump()}}}};
    const auto uploaded = other.Post("/plessary/UpdateData", headers, newer.dump(), "application/json");
    ASSERT_TRUE(uploaded && uploaded->status == 200) << (uploaded ? uploaded->body : "no answer");
    ASSERT_EQ(ServerLevel(), 6);

    // This device, still on the save before, spends and uploads.
    ProgressConverter::Set(5, "spent");
    std::vector<platform::cloud_save::UploadFailReason> refused;
    const host::Subscription listening =
        Helper().OnFailUploadData.Connect([&](auto reason) { refused.push_back(reason); });
    Helper().UploadClientData("progress", -1);
    SettleUploads(device);
    EXPECT_EQ(refused, (std::vector{platform::cloud_save::UploadFailReason::SessionExpired}));
    EXPECT_EQ(OrlimHelper::Instance().CurrentState(), platform::orlim::LoginState::SessionExpired);
    EXPECT_EQ(ServerLevel(), 6) << "the newer save stays";
    device.Frames(300);
    EXPECT_FALSE(Helper().HasUploadsInFlight()) << "the refused save is not sent again";
}

// A save that cannot be applied (refused by its converter's check, or failing midway) leaves
// the device as it was, under its own mark, and the sync still ends: the listeners hear of it,
// the lock it took goes, and uploads go on.
TEST_F(CloudSaveTest, ASaveThatCannotBeAppliedEndsTheSyncFailedWithTheDeviceUnchanged) {
    for (const bool throws : {false, true}) {
        SCOPED_TRACE(throws);
        test::PlatformApp first, second;
        Boot(first);
        ProgressConverter::Set(throws ? 9 : -3);  // the converter refuses a negative level
        ASSERT_EQ(LoginAndSync(first), SyncResult::Success);
        JoinAccountOf(first, second);
        ProgressConverter::Set(2);
        converter->throwOnSave = throws;
        std::vector<SyncResult> heard;
        auto listen = Helper().OnCompleteDataSync.Connect(
            [&](SyncResult r, ResolveDataConflictResult) { heard.push_back(r); });
        EXPECT_EQ(LoginAndSync(second), SyncResult::Fail);
        EXPECT_EQ(heard, std::vector<SyncResult>{SyncResult::Fail});
        EXPECT_EQ(ProgressConverter::Level(), 2);
        EXPECT_EQ(Helper().LastUpdatedAt(), "NONE");
        EXPECT_TRUE(Helper().IsSyncInitialized());
        EXPECT_FALSE(foundation::ScreenLock::IsLock());
        ProgressConverter::Set(3);
        Helper().UploadClientData("progress", -1);
        SettleUploads(second);
        EXPECT_EQ(ServerLevel(), 3);
    }
}

// Saves that come while an upload is out are folded into one more, built from the newest data,
// so the mark is always that of the newest save.
TEST_F(CloudSaveTest, UploadsGoOneAtATimeFoldedToTheNewest) {
    test::PlatformApp device;
    Boot(device, false);
    ASSERT_EQ(LoginAndSync(device), SyncResult::Success);
    const int before = converter->loads;
    // Asked three times in one frame: built once, on the next frame.
    for (int level = 1; level <= 3; ++level) {
        ProgressConverter::Set(level);
        Helper().UploadClientData("progress", -1);
    }
    EXPECT_EQ(converter->loads - before, 0);
    device.Frames(1);
    EXPECT_EQ(converter->loads - before, 1);
    // Asked while that one is out: the three go together with the next.
    for (int level = 4; level <= 6; ++level) {
        ProgressConverter::Set(level);
        Helper().UploadClientData("progress", -1);
    }
    SettleUploads(device);
    EXPECT_EQ(converter->loads - before, 2);
    EXPECT_EQ(ServerLevel(), 6);
    // The device's mark is the newest: its next start asks nobody.
    Boot(device);
    ASSERT_EQ(LoginAndSync(device), SyncResult::Success);
    EXPECT_EQ(resolver->asked, 0);
}

// Services gone during an upload: play goes on, the upload is kept (also across a relaunch) and
// sent once they answer, and the save lands once.
TEST_F(CloudSaveTest, AnUploadTheServicesMissedIsSentWhenTheyAreBack) {
    test::PlatformApp device;
    Boot(device, false);
    // Unreachable at the start: the login and its sync fail, the game plays on and its save
    // waits for a start that reaches them.
    ASSERT_EQ(LoginAndSync(device), SyncResult::Success);
    services.Terminate();
    Boot(device);
    EXPECT_EQ(LoginAndSync(device), SyncResult::Fail);
    ProgressConverter::Set(6);
    Helper().UploadClientData("progress", -1);
    EXPECT_TRUE(Helper().HasUploadsInFlight());  // kept, stored, for a start that reaches them
    device.Frames(30);
    StartServices();
    Boot(device);
    ASSERT_EQ(LoginAndSync(device), SyncResult::Success);
    SettleUploads(device);
    EXPECT_EQ(ServerLevel(), 6);
    EXPECT_EQ(resolver->asked, 0);

    // Gone between the sync and an upload.
    kill(services.Pid(), SIGKILL);
    services.Terminate();
    ProgressConverter::Set(7);
    Helper().UploadClientData("progress", -1);
    RunWhile(device, [&, frames = 0]() mutable { return ++frames < 60; });
    EXPECT_TRUE(Helper().HasUploadsInFlight());
    EXPECT_FALSE(foundation::StoredPreferences().GetString(PlessaryHelper::kPendingUploadsKey).empty());

    StartServices();
    SettleUploads(device);  // the next try finds them
    EXPECT_EQ(ServerLevel(), 7);
    EXPECT_TRUE(foundation::StoredPreferences().GetString(PlessaryHelper::kPendingUploadsKey).empty());

    // Missed at a kill: the next start sends it after its sync.
    services.Terminate();
    ProgressConverter::Set(8);
    Helper().UploadClientData("progress", -1);
    RunWhile(device, [&, frames = 0]() mutable { return ++frames < 30; });
    device.RelaunchOn(device.Kill());
    StartServices();
    Boot(device, false);
    ASSERT_EQ(LoginAndSync(device), SyncResult::Success);
    SettleUploads(device);
    EXPECT_EQ(ServerLevel(), 8);
    EXPECT_EQ(resolver->asked, 0);
}

// A duplicate login: the player takes the other account's save. It reaches the device only once
// the device joined that account; when joining fails, the device keeps its own account, key,
// data and mark.
TEST_F(CloudSaveTest, ADuplicateLoginTakesTheOtherAccountsSaveOnlyWhenItCanBeFinished) {
    for (const bool joins : {false, true}) {
        SCOPED_TRACE(joins);
        test::PlatformApp first, second;
        Boot(first);
        ProgressConverter::Set(9);
        ASSERT_EQ(LoginAndSync(first), SyncResult::Success);
        const auto [socialId, token] = SignIn(fmt::format("duplicate-{}", joins));
        auto linked = platform::orlim::Backend::LinkSocialId(OrlimHelper::Instance().SessionKey(),
                                                             {"GOOGLE", socialId, token, ""});
        RunWhile(first, [&] { return !linked.IsDone(); });
        const std::string firstUser = OrlimHelper::Instance().UserId().value_or("");

        Boot(second);
        ProgressConverter::Set(2);
        ASSERT_EQ(LoginAndSync(second), SyncResult::Success);
        const std::string ownUser = OrlimHelper::Instance().UserId().value_or("");
        const std::string ownKey = OrlimHelper::Instance().SessionKey();
        const std::string ownMark = Helper().LastUpdatedAt();
        // The other account, as the social check finds it.
        auto credential = platform::orlim::Backend::GetSocialId(ownKey, {"GOOGLE", socialId, token});
        RunWhile(second, [&] { return !credential.IsDone(); });
        const auto found = credential.Result();
        const LoginInfo server{found.record->userId, found.record->password};
        auto login = platform::orlim::Backend::Login({server.userId, server.password});
        RunWhile(second, [&] { return !login.IsDone(); });
        const std::string serverKey = login.Result().record->session;
        ASSERT_EQ(server.userId, firstUser);

        resolver->choice = ResolveDataConflictResult::SelectServer;
        if (!joins) resolver->beforeAnswer = [&] { services.Terminate(); };
        std::optional<bool> completed;
        auto listen = OrlimHelper::Instance().OnCompleteResolveDuplicateLogin.Connect(
            [&](bool done, platform::orlim::ResolveDuplicateLoginResult) { completed = done; });
        auto resolved = OrlimHelper::Instance().ResolveDuplicateLogin(LoginBridgeType::GOOGLE, socialId,
                                                                      server, serverKey);
        RunWhile(second, [&] { return !resolved.IsDone(); });
        ASSERT_TRUE(resolved.IsDone());
        EXPECT_EQ(resolved.Result(), joins);
        EXPECT_EQ(completed, joins);
        EXPECT_EQ(resolver->asked, 1);
        if (joins) {
            EXPECT_EQ(OrlimHelper::Instance().UserId(), firstUser);
            EXPECT_EQ(OrlimHelper::Instance().SessionKey(), serverKey);
            EXPECT_EQ(ProgressConverter::Level(), 9);
            EXPECT_NE(Helper().LastUpdatedAt(), ownMark);
            // The login sync that follows reports the choice without asking again.
            std::optional<ResolveDataConflictResult> reported;
            auto heard = Helper().OnCompleteDataSync.Connect(
                [&](SyncResult, ResolveDataConflictResult c) { reported = c; });
            auto sync = Helper().SyncWithInitLoginResult(LoginResult::SuccessWithResolveDuplicateLogin,
                                                         LoginBridgeType::GOOGLE);
            RunWhile(second, [&] { return !sync.IsDone(); });
            EXPECT_EQ(sync.Result(), SyncResult::Success);
            EXPECT_EQ(reported, ResolveDataConflictResult::SelectServer);
            EXPECT_EQ(resolver->asked, 1);
            // The device logs in as that account from now on.
            Boot(second);
            ASSERT_EQ(LoginAndSync(second), SyncResult::Success);
            EXPECT_EQ(OrlimHelper::Instance().UserId(), firstUser);
            EXPECT_EQ(resolver->asked, 0);
        } else {
            EXPECT_EQ(OrlimHelper::Instance().UserId(), ownUser);
            EXPECT_EQ(OrlimHelper::Instance().SessionKey(), ownKey);
            EXPECT_EQ(ProgressConverter::Level(), 2);
            EXPECT_EQ(Helper().LastUpdatedAt(), ownMark);
            StartServices();
            Boot(second);
            ASSERT_EQ(LoginAndSync(second), SyncResult::Success);
            EXPECT_EQ(OrlimHelper::Instance().UserId(), ownUser);
        }
        resolver->beforeAnswer = nullptr;
    }
}

// The session ends only when the services refuse the key: a save whose text holds the words of
// that refusal (a player's note) comes and goes like any other.
TEST_F(CloudSaveTest, OnlyARefusedKeyEndsTheSessionNotTheWordsInASave) {
    test::PlatformApp device;
    Boot(device, false);
    ProgressConverter::Set(3, "Invalid authentication credentials");
    ASSERT_EQ(LoginAndSync(device), SyncResult::Success);
    Helper().UploadClientData("progress", -1);
    SettleUploads(device);
    Boot(device);
    ASSERT_EQ(LoginAndSync(device), SyncResult::Success);
    auto load = platform::cloud_save::Backend::LoadDataIfNotEqual(OrlimHelper::Instance().SessionKey(),
                                                                  {"probe", "NONE", 1});
    RunWhile(device, [&] { return !load.IsDone(); });
    const auto loaded = load.Result();
    ASSERT_TRUE(loaded);
    EXPECT_NE(loaded.record->serverData->at("progress").find("Invalid authentication credentials"),
              std::string::npos);
    EXPECT_TRUE(OrlimHelper::Instance().IsReady());

    auto refused = platform::cloud_save::Backend::UpdateData("not-a-key", {"probe", {{"progress", "{}"}}});
    RunWhile(device, [&] { return !refused.IsDone(); });
    EXPECT_EQ(refused.Result().failure, platform::BackendFailure::SessionExpired);
    EXPECT_EQ(OrlimHelper::Instance().CurrentState(), platform::orlim::LoginState::SessionExpired);
}

}  // namespace
