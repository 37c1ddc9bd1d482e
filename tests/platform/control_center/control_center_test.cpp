#include "platform/control_center/control_center.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <thread>

#include "foundation/config/configuration.h"
#include "foundation/config/profile.h"
#include "foundation/storage/player_prefs.h"
#include "foundation/time/server_time.h"
#include "local_services/local_services.h"
#include "platform/accounts/orlim_helper.h"
#include "platform/cloud_sdk/firebase_initializer.h"
#include "platform/config/configuration_table.h"
#include "platform/core/store_type.h"
#include "platform/request/request.h"
#include "platform/support/platform_app.h"
#include "platform/support/staged_services.h"
#include "support/commit_cuts.h"
#include "support/temp_folder.h"

namespace {

using platform::ControlCenter;

constexpr const char* kKey = "GlimmerfallCtrl1";
constexpr const char* kIv = "GlimmerfallIv016";

// The game's side at every launch: the request settings, the device, the login, and a wallet
// kept in the stored preferences beside the marks, as the game's is.
class ControlCenterTest : public ::testing::Test {
  protected:
    // The services get the key and IV on their command line, as from the game that starts them.
    ControlCenterTest() : ControlCenterTest({"--request-key", kKey, "--request-iv", kIv}, kKey, kIv) {}
    // The services get `keyArguments`; the game seals its requests under its packaged settings
    // unless `key` and `iv` replace them.
    ControlCenterTest(std::vector<std::string> keyArguments, std::string key, std::string iv)
        : key_(std::move(key)), iv_(std::move(iv)) {
        std::string error;
        std::vector<std::string> arguments{"--data-dir", data.String(), "--developer"};
        arguments.insert(arguments.end(), keyArguments.begin(), keyArguments.end());
        EXPECT_TRUE(services.Launch(GF_SERVICES_PROGRAM, &error, 10, arguments)) << error;
        Start();
    }
    void Start() {
        foundation::ServiceEndpoints::Instance().apiBaseUrl = services.BaseUrl();
        if (!key_.empty()) {
            foundation::Configuration::Instance().Set<std::string>(platform::Encryptor::kKeySetting, key_);
            foundation::Configuration::Instance().Set<std::string>(platform::Encryptor::kIvSetting, iv_);
        }
        foundation::Profile::Instance().SetDevice(platform::NativeInterface::ProfileDevice());
        using Entry = platform::ControlCenterHooks::CatalogueEntry;
        auto& hooks = platform::ControlCenterHooks::Instance();
        hooks.findInventoryItem = [](const std::string& id) -> std::optional<Entry> {
            if (id == "gamemoney" || id == "heart") return Entry{id, id == "heart" ? "Heart" : "", {}};
            if (id == "starter_pkg") return Entry{id, "Starter", {}};
            return std::nullopt;
        };
        hooks.findShopItem = [](const std::string& id) -> std::optional<Entry> {
            if (id != "starter") return std::nullopt;
            return Entry{id, "Starter pack", {{"gamemoney", 100}, {"heart", 2}}};
        };
        wallet = Wallet();
        hooks.gain = [this](const std::string& id, int count, const std::string& reason) {
            wallet[id] += count;
            reasons.push_back(reason);
        };
        hooks.saveWallet = [this] {
            nlohmann::json held = wallet;
            foundation::StoredPreferences().SetString("wallet_inventory", held.dump());
            foundation::StoredPreferences().Save();
        };
        alerts.clear();
        platform::orlim::OrlimHelper::Instance().Init();
        RunWhile([] { return !platform::orlim::OrlimHelper::Instance().IsInitFinished(); });
    }
    std::map<std::string, int> Wallet() {
        const auto text = foundation::StoredPreferences().GetString("wallet_inventory", "{}");
        return nlohmann::json::parse(text).get<std::map<std::string, int>>();
    }
    template <class Condition>
    void RunWhile(Condition busy) {
        for (int frame = 0; frame < 5000 && busy(); ++frame) {
            app.Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    void Fetch() {
        auto fetch = ControlCenter::GetControlCenterInfo();
        RunWhile([&] { return !fetch.IsDone(); });
        // The alerts answer on the next frame; each confirmed message is then marked used on the
        // services before it pays.
        Settle();
    }
    // Frames enough for a confirmed message's mark on the services and its grant.
    void Settle() {
        int frames = 0;
        RunWhile([&] { return ++frames < 300; });
    }
    nlohmann::json Operator(const std::string& path, nlohmann::json body) {
        httplib::Client client(services.BaseUrl());
        auto answer = client.Post(path, body.dump(), "application/json");
        EXPECT_TRUE(answer && answer->status == 200) << path << (answer ? answer->body : "");
        return answer ? nlohmann::json::parse(answer->body) : nlohmann::json();
    }
    std::string UserId() { return *platform::orlim::OrlimHelper::Instance().UserId(); }

    std::string key_, iv_;
    test::TempFolder data{"gf-services"};
    local_services::ChildProcess services;
    test::PlatformApp app;
    std::map<std::string, int> wallet;
    std::vector<std::string> reasons;
    std::vector<std::string> alerts;
};

TEST_F(ControlCenterTest, AnOperatorMessageGrantsOnceAcrossRelaunchesAndTheLevelComesAlong) {
    const std::string idx = Operator("/developer/PostMessage", {{"userId", UserId()},
                                                                {"title", "A%20gift"},
                                                                {"desc", "For%20you"},
                                                                {"item", "gamemoney"},
                                                                {"amount", 50}})
                                .value("idx", "");
    Operator("/developer/PostMessage",
             {{"userId", UserId()}, {"title", "Pack"}, {"desc", ""}, {"item", "starter_pkg"}, {"amount", 2}});
    Operator("/developer/PostMessage", {{"userId", UserId()},
                                        {"title", "Shop"},
                                        {"desc", "d"},
                                        {"source", "shop"},
                                        {"item", "starter"},
                                        {"amount", 1}});
    Operator("/developer/SetUserLevel", {{"userId", UserId()}, {"userLv", 1024 | 16384}});

    Fetch();
    EXPECT_EQ(foundation::Profile::Instance().UserLv(), 1024 | 16384);
    // 50 coins; the package twice over (its shop item's contents, not the package); the shop item once.
    EXPECT_EQ(wallet, (std::map<std::string, int>{{"gamemoney", 50 + 200 + 100}, {"heart", 4 + 2}}));
    EXPECT_NE(std::find(reasons.begin(), reasons.end(), "ControlCenter_" + idx), reasons.end());
    EXPECT_TRUE(ControlCenter::IsUsed(idx));

    // A kill right after keeps the grant and the marks together; the next fetch grants nothing.
    app.RelaunchOn(app.Kill());
    Start();
    EXPECT_EQ(wallet["gamemoney"], 350);
    Fetch();
    EXPECT_EQ(wallet["gamemoney"], 350);
    ASSERT_TRUE(ControlCenter::LastData());
    EXPECT_TRUE(ControlCenter::LastData()->message.empty());
}

TEST_F(ControlCenterTest, AMessageUsedOnAnotherDeviceOfTheAccountPaysNothingHere) {
    std::vector<ControlCenter::Msg> arrived;
    ControlCenter::OnMessageArrived() = [&](const ControlCenter::Msg& msg) { arrived.push_back(msg); };
    Operator("/developer/PostMessage", {{"userId", UserId()},
                                        {"idx", "once"},
                                        {"title", "Coins"},
                                        {"desc", "d"},
                                        {"item", "gamemoney"},
                                        {"amount", 300}});
    Fetch();
    ControlCenter::OnMessageArrived() = nullptr;
    ASSERT_EQ(arrived.size(), 1u);
    // The account's other device, shown the same message, used it first.
    httplib::Client other(services.BaseUrl());
    const auto used = other.Post("/control/api/v1/UseMessage",
                                 {{"apiKey", platform::orlim::OrlimHelper::Instance().SessionKey()}},
                                 nlohmann::json{{"idx", "once"}}.dump(), "application/json");
    ASSERT_TRUE(used && used->status == 200) << (used ? used->body : "no answer");

    auto use = ControlCenter::UseMessageOnce(arrived[0]);
    RunWhile([&] { return !use.IsDone(); });
    EXPECT_TRUE(wallet.empty()) << "paid once for the account, on the other device";
    EXPECT_TRUE(ControlCenter::IsUsed("once"));
    Fetch();
    EXPECT_TRUE(ControlCenter::LastData()->message.empty()) << "a used message is no longer listed";
}

TEST_F(ControlCenterTest, AMessageShowsItsItemAndAZeroAmountStaysUnused) {
    std::vector<ControlCenter::Msg> arrived;
    ControlCenter::OnMessageArrived() = [&](const ControlCenter::Msg& msg) { arrived.push_back(msg); };
    Operator("/developer/PostMessage", {{"userId", UserId()},
                                        {"idx", "zero"},
                                        {"title", "t"},
                                        {"desc", "d"},
                                        {"item", "heart"},
                                        {"amount", 0}});
    Operator("/developer/PostMessage",
             {{"userId", UserId()}, {"idx", "note"}, {"title", "Hello"}, {"desc", "Just%20text"}});
    Fetch();
    ASSERT_EQ(arrived.size(), 2u);
    for (const auto& msg : arrived)
        ControlCenter::UseMessage(&msg);
    EXPECT_TRUE(wallet.empty());
    EXPECT_FALSE(ControlCenter::IsUsed("zero"));
    EXPECT_TRUE(ControlCenter::IsUsed("note"));
    ControlCenter::OnMessageArrived() = nullptr;
    Fetch();
    ASSERT_EQ(ControlCenter::LastData()->message.size(), 1u);  // the zero amount comes again
    EXPECT_EQ(ControlCenter::LastData()->message[0].idx, "zero");
}

// A push brought twice grants once; its id is kept apart from every other stored value, so an id
// named like the wallet's key leaves the wallet as it is.
TEST_F(ControlCenterTest, APushDeliveredAgainGrantsOnceAndItsIdCannotReachTheWallet) {
    wallet = {{"gamemoney", 7}};
    platform::ControlCenterHooks::Instance().saveWallet();
    platform::FirebaseMessageArgs push;
    push.Data = {{"idx", "wallet_inventory"},
                 {"title", "Coins"},
                 {"desc", "Here"},
                 {"item", "gamemoney"},
                 {"amount", "5"}};
    ControlCenter::OnFIRMessageReceived(push);
    Settle();
    ControlCenter::OnFIRMessageReceived(push);
    Settle();
    EXPECT_EQ(wallet["gamemoney"], 12);
    EXPECT_EQ(Wallet(), (std::map<std::string, int>{{"gamemoney", 12}}));
    EXPECT_TRUE(ControlCenter::IsUsed("wallet_inventory"));

    // A notification alone is a text message under the id "fbmessage"; a push with neither is dropped.
    std::vector<ControlCenter::Msg> arrived;
    ControlCenter::OnMessageArrived() = [&](const ControlCenter::Msg& msg) { arrived.push_back(msg); };
    platform::FirebaseMessageArgs note;
    note.NotificationTitle = "Hi";
    note.NotificationBody = "There";
    ControlCenter::OnFIRMessageReceived(note);
    ControlCenter::OnFIRMessageReceived(platform::FirebaseMessageArgs{});
    ASSERT_EQ(arrived.size(), 1u);
    EXPECT_EQ(arrived[0].idx, "fbmessage");
    EXPECT_EQ(arrived[0].desc, "There");
    ControlCenter::OnMessageArrived() = nullptr;
}

TEST_F(ControlCenterTest, AUserLevelLinkChangesNothingInAReleaseBuild) {
    platform::ConfigurationTable table;
    table.bundle = "com.glimmerfall.game";
    app.App().Service<platform::LoadedConfigurationTable>().table = table;
    auto& profile = foundation::Profile::Instance();
    const int cheat = 1024 | foundation::Profile::kEnableCheat;
    for (const bool development : {false, true}) {
        SCOPED_TRACE(development);
        profile.SetUserLv(1024);
        platform::BuildInfo::Instance().isDevelopmentBuild = development;
        platform::DeepLinkReceiver::SetLaunchUrl("game-qledu://profile?UserLv=" + std::to_string(cheat));
        ControlCenter::BeforeSceneLoad();
        EXPECT_EQ(profile.UserLv(), development ? cheat : 1024);
    }
}

// Cut at each commit, a confirmed message is marked used on the services and paid on the device,
// or neither: a use left by the cut is settled by the next start's fetch, which pays it once.
TEST_F(ControlCenterTest, AConfirmedMessageIsMarkedAndPaidWholeOrNotAtAllWhereverItIsKilled) {
    // A shop item of two lines: each is written out as it is granted.
    Operator("/developer/PostMessage", {{"userId", UserId()},
                                        {"title", "Shop"},
                                        {"desc", "d"},
                                        {"source", "shop"},
                                        {"item", "starter"},
                                        {"amount", 1}});
    test::StagedServices staged(services, data, {"--developer", "--request-key", kKey, "--request-iv", kIv});
    ASSERT_TRUE(staged.Stage());
    // Each grant is written out at once, as the game's wallet does.
    const auto useStoredWallet = [this] {
        platform::ControlCenterHooks::Instance().gain = [this](const std::string& id, int count,
                                                               const std::string&) {
            wallet[id] += count;
            nlohmann::json held = wallet;
            foundation::StoredPreferences().SetString("wallet_inventory", held.dump());
            foundation::StoredPreferences().Save();
        };
    };
    // A start: the login and the fetch, its alerts left unanswered, which settles what an earlier
    // run left.
    const auto start = [&] {
        app.Start();
        platform::NativeInterface::Use(std::make_unique<test::UnansweredAlerts>(app.Folder(), "US"));
        Start();
        useStoredWallet();
        Fetch();
    };
    start();
    test::ExpectEachCutWholeOrNotBegun(
        staged, app.Folder(), [&] { app.Drop(); }, start, [&] { Fetch(); },
        "SELECT item || ':' || IIF(used, 'used', 'waiting') FROM control_messages ORDER BY created, item");
}

// Services started alone, with no key named, take the game's own settings from the content
// folder beside them, so the game's profile request is answered rather than refused with 503.
class ServicesStartedAloneTest : public ControlCenterTest {
  protected:
    ServicesStartedAloneTest() : ControlCenterTest({}, "", "") {}
};

TEST_F(ServicesStartedAloneTest, AgreeWithTheGamesPackagedKey) {
    Operator("/developer/SetUserLevel", {{"userId", UserId()}, {"userLv", 1024 | 4096}});
    Operator(
        "/developer/PostMessage",
        {{"userId", UserId()}, {"title", "Hello"}, {"desc", "d"}, {"item", "gamemoney"}, {"amount", 30}});
    Fetch();
    EXPECT_EQ(foundation::Profile::Instance().UserLv(), 1024 | 4096);
    EXPECT_EQ(wallet["gamemoney"], 30);
}

// A settings file named on the command line serves in place of the packaged one.
class ServicesGivenASettingsFileTest : public ControlCenterTest {
  protected:
    ServicesGivenASettingsFileTest()
        : ControlCenterTest({"--settings", SettingsFile(R"({"QuenlithRequestKey": "AnotherCenterKey",
                                                            "QuenlithRequestIV": "AnotherCenterIv0"})")},
                            "AnotherCenterKey", "AnotherCenterIv0") {}
    static std::string SettingsFile(const std::string& text) {
        static test::TempFolder folder{"gf-settings"};
        const auto file = folder.Path() / "settings.json";
        std::ofstream(file) << text;
        return file.string();
    }
};

TEST_F(ServicesGivenASettingsFileTest, SealWithItsKey) {
    Operator("/developer/SetUserLevel", {{"userId", UserId()}, {"userLv", 1024 | 8192}});
    Fetch();
    EXPECT_EQ(foundation::Profile::Instance().UserLv(), 1024 | 8192);
}

TEST(ServicesSettings, AFileNamedThatCannotServeStopsTheStart) {
    test::TempFolder folder{"gf-settings"};
    const auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(folder.Path() / name) << text;
        return (folder.Path() / name).string();
    };
    const std::vector<std::vector<std::string>> starts = {
        {"--settings", (folder.Path() / "missing.json").string()},
        {"--settings", write("not_json.json", "QuenlithRequestKey=GlimmerfallCtrl1")},
        {"--settings", write("no_iv.json", R"({"QuenlithRequestKey": "GlimmerfallCtrl1"})")},
        {"--settings",
         write("short.json", R"({"QuenlithRequestKey": "short", "QuenlithRequestIV": "GlimmerfallIv016"})")},
        // A key without its IV, or a file beside a key named, is refused as well.
        {"--request-key", kKey},
        {"--request-key", kKey, "--request-iv", kIv, "--settings", write("both.json", "{}")},
    };
    for (const auto& arguments : starts) {
        local_services::ChildProcess services;
        std::string error;
        EXPECT_FALSE(services.Launch(GF_SERVICES_PROGRAM, &error, 10, arguments)) << arguments.back();
    }
}

TEST(DeepLinks, OnlyTheAppsOwnSchemeReachesTheHandler) {
    test::PlatformApp app;
    platform::ConfigurationTable table;
    table.bundle = "com.glimmerfall.puzzle";
    app.App().Service<platform::LoadedConfigurationTable>().table = table;
    EXPECT_EQ(platform::DeepLinkConstant::CurrentAppUrl(), "puzzle-qledu://");
    struct Case {
        const char* url;
        bool passes;
        const char* host;
        platform::DeepLinkQuery query;
    };
    const Case cases[] = {
        {"puzzle-qledu://event?id=7&ref=push", true, "event", {{"id", "7"}, {"ref", "push"}}},
        {"puzzle-qledu://event", true, "event", {}},
        {"puzzle-qledu://a/b?name=A%20B&tag=x&tag=y", true, "a", {{"name", "A B"}, {"tag", "x,y"}}},
        {"puzzle-qledux://a", true, "a", {}},  // the test looks no further than the scheme's name
        {"other-qledu://event?id=7", false, "", {}},
        {"", false, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        platform::DeepLinkReceiver::SetLaunchUrl(c.url);
        bool called = false;
        const bool passed = platform::DeepLinkReceiver::CallIfActivated(
            [&](const std::string& host, const platform::DeepLinkQuery& query) {
                called = true;
                EXPECT_EQ(host, c.host);
                EXPECT_EQ(query, c.query);
            });
        EXPECT_EQ(passed, c.passes);
        EXPECT_EQ(called, c.passes);
        EXPECT_EQ(platform::DeepLinkReceiver::CallIfActivated({}), c.passes);
    }
}

}  // namespace
