#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "foundation/scene/screen_lock.h"
#include "foundation/storage/player_prefs.h"
#include "foundation/time/server_time.h"
#include "game/account/account_popups.h"
#include "game/bundles/quiet_offers.h"
#include "game/cloud_save/data_conflict_resolver.h"
#include "game/cloud_save/sync_popups.h"
#include "game/cloud_save/user_global_data.h"
#include "game/economy/booster/booster_data.h"
#include "game/economy/lives/inbox_system.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/reward/reward_info.h"
#include "game/economy/store/item_ids.h"
#include "game/economy/store/wallet.h"
#include "game/episodes/episode_manager.h"
#include "game/main_page/entry_popups.h"
#include "game/main_page/main_page.h"
#include "game/main_page/setting_popup.h"
#include "game/startup/game_startup.h"
#include "host/core/app.h"
#include "host/prefab/driver.h"
#include "host/scene/scene.h"
#include "local_services/local_services.h"
#include "platform/accounts/orlim_helper.h"
#include "platform/cloud_save/plessary_helper.h"
#include "platform/cloud_sdk/firebase_initializer.h"
#include "platform/control_center/control_center.h"
#include "platform/core/module.h"
#include "platform/core/player_prefs_util.h"
#include "platform/startup/splash.h"
#include "platform/wendrow/wendrow.h"
#include "support/game_app.h"
#include "support/temp_folder.h"
#include "ui/page/page_manager.h"
#include "ui/popup/base_popup.h"
#include "ui/popup/popup_manager.h"

namespace {

using game::UserGlobalData;
using platform::cloud_save::PlessaryHelper;

TEST(UserGlobalData, SavesAreTheSameByLevelAndCoinsAloneAndOldNamesRead) {
    UserGlobalData a, b;
    a.highestClearedLevelIndex = b.highestClearedLevelIndex = 12;
    a.inventoryItems = {{"coin", 300}, {"rocket", 2}};
    b.inventoryItems = {{"coin", 300}};
    b.inboxCount = 4;
    EXPECT_TRUE(UserGlobalData::Same(&a, &b));
    b.inventoryItems = {{"coin", 301}};
    EXPECT_FALSE(UserGlobalData::Same(&a, &b));
    EXPECT_FALSE(UserGlobalData::Same(&a, nullptr));
    EXPECT_TRUE(UserGlobalData::Same(nullptr, nullptr));

    // Documents written with the capitalised progress names read the same.
    game::UserGlobalDataConverter converter;
    const auto old =
        converter.LoadFromJsonStr(R"({"HighestClearedLevelIndex":7,"HighestAttemptedLevelIndex":8})");
    const auto& read = dynamic_cast<const UserGlobalData&>(*old);
    EXPECT_EQ(read.highestClearedLevelIndex, 7);
    EXPECT_EQ(read.highestAttemptedLevelIndex, 8);
    EXPECT_NE(foundation::ToJson(read).find("\"highestClearedLevelIndex\":7"), std::string::npos);
    EXPECT_EQ(read.winStreakEndTime, 0);
    EXPECT_THROW(converter.LoadFromJsonStr("{\"highestClearedLevelIndex\":"), std::exception);
}

// Two installs of the whole game, each on a data folder of its own, against one services process.
// Only one app runs at a time: a device is started when the test turns to it.
class CloudSaveRun : public ::testing::Test {
  protected:
    CloudSaveRun() {
        std::string error;
        EXPECT_TRUE(services.Launch(GF_SERVICES_PROGRAM, &error, 10, {"--data-dir", data.String()})) << error;
    }
    ~CloudSaveRun() override { Drop(); }

    struct Device {
        test::TempFolder folder{"gf-cloud-device"};
    };

    // Starts the game from the splash on the device's data as it is; `beforeLogin` runs once the
    // app is up and before its sync.
    void Launch(Device& device, const std::function<void()>& beforeLogin = {}) {
        Drop();
        app = test::AppOnFolder(device.folder.Path());
        auto& endpoints = foundation::ServiceEndpoints::Instance();
        endpoints.apiBaseUrl = services.BaseUrl();
        endpoints.cloudFunctionBaseUrl = services.BaseUrl();
        // A later run: the first (level 1) was played and its terms agreed, so the main page opens.
        test::AgreeToTerms(*app);
        platform::PlayerPrefsUtil::SetDateTime(std::string(platform::PlatformContext::kLastPlayedKey),
                                               host::DateTime::UtcNow());
        if (beforeLogin) beforeLogin();
        game::InstallGame(*app);
        app->RunStartup();
        test::CacheBoardMasks();
        test::QuietOffers();
        driver = std::make_unique<host::drive::Driver>(*app);
        app->Service<host::SceneManager>().Load(platform::SplashHandler::kSceneName);
    }
    void Drop() {
        driver.reset();
        app.reset();
    }
    // Quits in order.
    void Quit() {
        app->Quit();
        Drop();
    }
    // The services answer in real time, however fast the frames run: each frame waiting on them
    // is given a moment of real time, so that a loaded machine does not run out of frames first.
    template <class F>
    bool FramesUntil(F done, double maxSeconds = 40) {
        for (int i = 0; i < static_cast<int>(maxSeconds * 60) && !done(); ++i) {
            driver->Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    static std::string TopPopup() {
        auto* top = ui::PopupManager::Instance().CurrentPopup();
        return top ? top->GetName() : std::string();
    }
    bool OnMainPage() {
        auto* page = ui::PageManager::Instance().CurrentPage();
        return page && page->GetName() == game::MainPage::kName && !ui::PageManager::Instance().IsChanging();
    }
    bool SyncEnded() { return PlessaryHelper::Instance().IsSyncInitialized(); }
    ::testing::AssertionResult Tap(const std::string& popup, const std::string& button) {
        if (!FramesUntil([&] { return TopPopup() == popup && !ui::PopupManager::Instance().IsChanging(); }))
            return ::testing::AssertionFailure() << popup << " never opened; top: '" << TopPopup() << "'";
        driver->Seconds(0.3);
        // The main page's entry may still be playing its side bar's gains under its lock.
        FramesUntil([] { return !foundation::ScreenMultiLock::IsLock(); });
        if (!driver->Tap("PopupParent/" + popup + "/" + button))
            return ::testing::AssertionFailure() << driver->Error();
        return ::testing::AssertionSuccess();
    }
    nlohmann::json Post(const std::string& path, const nlohmann::json& body, const std::string& key = "") {
        httplib::Client client("127.0.0.1", services.Port());
        httplib::Headers headers;
        if (!key.empty()) headers.emplace("apiKey", key);
        auto answer =
            client.Post(path.c_str(), headers, body.is_null() ? "" : body.dump(), "application/json");
        return answer ? nlohmann::json::parse(answer->body, nullptr, false) : nlohmann::json();
    }

    test::TempFolder data{"gf-cloud-services"};
    local_services::ChildProcess services;
    std::unique_ptr<host::App> app;
    std::unique_ptr<host::drive::Driver> driver;
};

// A player's progress, wallet and seen marks follow the account to a second device, where the
// two saves differ and the player picks the online one; afterwards both devices hold that copy,
// also after the second is killed.
TEST_F(CloudSaveRun, ASecondDeviceTakesTheFirstDevicesSaveByThePlayersChoice) {
    const auto allowSync = [] { PlessaryHelper::Instance().SetUseAlwaysSync(true); };
    Device first, second;
    Launch(first, [] {
        PlessaryHelper::Instance().SetUseAlwaysSync(true);
        game::PlayerInfo::SetHighestClearedLevelIndex(20);
        game::PlayerInfo::SetHighestAttemptedLevelIndex(21);
        // Far into the episodes: six tasks of the classroom paid, on this device alone.
        auto& episodes = game::episode::EpisodeManager::Instance();
        episodes.SetCurrentEpisodeIndex(5);
        episodes.ResetEpisode();
        episodes.SetCurrentTaskIndex(6);
        episodes.SetLastUnlockedEpisodeIndex(5);
        ui::BasePopupHandler::SetHaveEverSeen(game::episode::EpisodeManager::kUnlockPopup, true);
    });
    ASSERT_TRUE(FramesUntil([&] { return SyncEnded() && OnMainPage(); }));
    game::Wallet::Gain(std::string(game::item::kCoin), 900, "test");
    game::Wallet::Save();
    PlessaryHelper::Instance().UploadClientData(UserGlobalData::kKey, -1);
    ASSERT_TRUE(FramesUntil([] { return !PlessaryHelper::Instance().HasUploadsInFlight(); }));
    const int firstCoins = game::Wallet::GetItemCount(std::string(game::item::kCoin));
    // The player links a social account on this device.
    const std::string firstUser = platform::orlim::OrlimHelper::Instance().UserId().value_or("");
    const nlohmann::json person = Post("/signin/SignIn", {{"provider", "GOOGLE"}, {"name", "Ada"}});
    const nlohmann::json claim = {
        {"socialType", "GOOGLE"}, {"socialId", person["socialId"]}, {"socialToken", person["token"]}};
    nlohmann::json link = claim;
    link["previousId"] = "";
    const nlohmann::json linked =
        Post("/orlim/social/LinkSocialId", link, platform::orlim::OrlimHelper::Instance().SessionKey());
    ASSERT_EQ(linked.value("result", ""), "success") << linked.dump();
    Quit();

    // The second device signs in with that social account: the account's credential is its own.
    const nlohmann::json made = Post("/orlim/login/CreateId", nullptr);
    const nlohmann::json found = Post("/orlim/social/GetSocialId", claim, made["session"]);
    ASSERT_EQ(found.value("userId", ""), firstUser);
    Launch(second, [&] {
        allowSync();
        platform::orlim::OrlimHelper::Instance().SetInfo({found["userId"], found["password"]});
    });
    EXPECT_FALSE(game::BoosterData::HasReadyBoosterTutorialShown());
    ASSERT_TRUE(Tap("SyncDataSelectPopup", "Root/Server/Use"));
    ASSERT_TRUE(Tap("DataOverwriteConfirmPopup", "Root/Confirm"));
    ASSERT_TRUE(FramesUntil([&] { return SyncEnded() && TopPopup().empty(); }));
    EXPECT_EQ(game::PlayerInfo::HighestClearedLevelIndex(), 20);
    EXPECT_EQ(game::PlayerInfo::HighestAttemptedLevelIndex(), 21);
    EXPECT_EQ(game::Wallet::GetItemCount(std::string(game::item::kCoin)), firstCoins);
    EXPECT_TRUE(game::BoosterData::HasReadyBoosterTutorialShown());
    EXPECT_EQ(game::episode::EpisodeManager::Instance().CurrentEpisodeIndex(), 5);
    EXPECT_EQ(game::episode::EpisodeManager::Instance().CurrentTaskIndex(), 6);

    // Killed: what was applied was written out, the wallet with it; the next start asks nothing.
    Drop();
    Launch(second);
    ASSERT_TRUE(FramesUntil([&] { return SyncEnded() && OnMainPage(); }));
    driver->Seconds(1);
    EXPECT_NE(TopPopup(), "SyncDataSelectPopup");
    EXPECT_EQ(game::Wallet::GetItemCount(std::string(game::item::kCoin)), firstCoins);
    EXPECT_EQ(game::PlayerInfo::HighestClearedLevelIndex(), 20);
    // The restored episode counts as shown here, so its paid tasks survive the next start.
    EXPECT_EQ(game::episode::EpisodeManager::Instance().CurrentEpisodeIndex(), 5);
    EXPECT_EQ(game::episode::EpisodeManager::Instance().CurrentTaskIndex(), 6);
    Quit();

    Launch(first);
    ASSERT_TRUE(FramesUntil([&] { return SyncEnded() && OnMainPage(); }));
    driver->Seconds(1);
    EXPECT_NE(TopPopup(), "SyncDataSelectPopup");
    EXPECT_EQ(game::Wallet::GetItemCount(std::string(game::item::kCoin)), firstCoins);
}

// After a purchase during a level the main page offers to keep the progress with a social
// account, once; the Apple button stays hidden where that sign-in does not exist.
TEST_F(CloudSaveRun, TheMainPageOffersASocialSignInAfterAPurchaseInALevel) {
    Device device;
    Launch(device);
    ASSERT_TRUE(
        FramesUntil([&] { return platform::orlim::OrlimHelper::Instance().IsReady() && OnMainPage(); }));
    driver->Seconds(2);  // the page's own greetings are let go
    ui::PopupManager::Instance().CloseAllImmediate();
    driver->Seconds(0.5);
    auto* page = dynamic_cast<game::MainPage*>(ui::PageManager::Instance().CurrentPage());
    ASSERT_TRUE(page);
    const auto walk = [&] {
        app->Tasks().Start(
            page->QueueOnEnterPagePopupsAsync({host::MakeRef<game::SaveYourProgressPopupCheck>()}));
        driver->Seconds(1);
    };
    walk();
    EXPECT_EQ(TopPopup(), "");  // nothing was bought
    game::SaveYourProgressPopupCheck::SetNeedShow(true);
    walk();
    ASSERT_EQ(TopPopup(), game::SaveYourProgressPopup::kName);
    EXPECT_FALSE(driver->Find("PopupParent/SaveYourProgressPopup/Root/Apple")->IsActiveInHierarchy());
    ASSERT_TRUE(Tap(game::SaveYourProgressPopup::kName, "Root/Close"));
    driver->Seconds(1);
    EXPECT_EQ(TopPopup(), "");
    EXPECT_FALSE(game::SaveYourProgressPopupCheck::NeedShow());
}

// The game's choice: saves the same to the player keep the device's without a question; others
// are asked on the main page (the sign-in offer on top gives way first), and a closed choice
// decides nothing.
TEST_F(CloudSaveRun, TheResolverAsksOnlyWhenTheSavesDifferForThePlayer) {
    using platform::cloud_save::ResolveDataConflictResult;
    Device device;
    Launch(device);
    ASSERT_TRUE(
        FramesUntil([&] { return platform::orlim::OrlimHelper::Instance().IsReady() && OnMainPage(); }));
    driver->Seconds(2);
    ui::PopupManager::Instance().CloseAllImmediate();
    driver->Seconds(0.5);
    const auto save = [](int cleared, int coins, int inbox) {
        auto data = host::MakeRef<UserGlobalData>();
        data->highestClearedLevelIndex = cleared;
        data->inventoryItems = {{"coin", coins}};
        data->inboxCount = inbox;
        return platform::cloud_save::DataObjects{{UserGlobalData::kKey, data}};
    };
    auto resolver = host::MakeRef<game::DataConflictResolver>();
    EXPECT_TRUE(resolver->IsReadyToResolve());
    const auto decide = [&](platform::cloud_save::DataObjects client,
                            platform::cloud_save::DataObjects server, const std::function<void()>& player) {
        auto task = resolver->Execute("NONE", std::move(client), "m", std::move(server));
        if (player) player();
        EXPECT_TRUE(FramesUntil([&] { return task.IsDone(); }, 10));
        return task.IsDone() ? task.Result() : ResolveDataConflictResult::Error;
    };
    EXPECT_EQ(decide(save(4, 100, 0), save(4, 100, 3), nullptr), ResolveDataConflictResult::SelectClient);
    EXPECT_EQ(decide(save(4, 100, 0), {}, nullptr), ResolveDataConflictResult::Error);
    EXPECT_EQ(TopPopup(), "");

    ui::PopupManager::Instance().Show(game::SaveYourProgressPopup::kName);
    driver->Seconds(1);
    ASSERT_EQ(TopPopup(), game::SaveYourProgressPopup::kName);
    EXPECT_EQ(decide(save(4, 100, 0), save(9, 100, 0),
                     [&] {
                         ASSERT_TRUE(Tap(game::SyncDataSelectPopup::kName, "Root/Close"));
                         EXPECT_EQ(ui::PopupManager::Instance().GetPopupStackCount(), 0);
                     }),
              ResolveDataConflictResult::None);
    EXPECT_EQ(decide(save(4, 100, 0), save(9, 100, 0),
                     [&] {
                         ASSERT_TRUE(Tap(game::SyncDataSelectPopup::kName, "Root/Local/Use"));
                         ASSERT_TRUE(Tap(game::DataOverwriteConfirmPopup::kName, "Root/Confirm"));
                     }),
              ResolveDataConflictResult::SelectClient);
}

// Whatever grants coins (a gift from the services, an operator's message, a reward) uploads the
// player's document as a level or a purchase does: the online save never lacks them.
TEST_F(CloudSaveRun, EveryGrantIntoTheWalletGoesUpWithTheOnlineSave) {
    Device device;
    Launch(device, [] { PlessaryHelper::Instance().SetUseAlwaysSync(true); });
    ASSERT_TRUE(FramesUntil([&] { return SyncEnded() && OnMainPage(); }));
    driver->Seconds(2);
    ASSERT_TRUE(FramesUntil([] { return !PlessaryHelper::Instance().HasUploadsInFlight(); }));
    const auto serverCoins = [&] {
        const nlohmann::json loaded =
            Post("/plessary/LoadDataIfNotEqual",
                 {{"deviceId", "probe"}, {"lastUpdatedAt", "NONE"}, {"keyCounts", 0}},
                 platform::orlim::OrlimHelper::Instance().SessionKey());
        const auto document = nlohmann::json::parse(
            loaded.value("serverData", nlohmann::json::object()).value(UserGlobalData::kKey, "{}"), nullptr,
            false);
        return document.is_object()
                   ? document.value("inventoryItems", nlohmann::json::object()).value("coin", -1)
                   : -1;
    };
    const std::vector<std::pair<const char*, std::function<void()>>> grants = {
        {"a gift from the services",
         [] {
             auto& gifts = platform::wendrow::WendrowHooks::Instance();
             gifts.gainInventory(std::string(game::item::kCoin), 500);
             gifts.saveWallet();
         }},
        {"an operator's message",
         [] {
             auto& messages = platform::ControlCenterHooks::Instance();
             messages.gain(std::string(game::item::kCoin), 300, "ControlCenter_1");
             messages.saveWallet();
         }},
        {"a reward", [] { game::RewardManager::WalletGainRewardFrom(*game::RewardInfo::Coin(70), "test"); }},
    };
    for (const auto& [what, grant] : grants) {
        SCOPED_TRACE(what);
        const int before = game::Wallet::GetItemCount(std::string(game::item::kCoin));
        grant();
        ASSERT_GT(game::Wallet::GetItemCount(std::string(game::item::kCoin)), before);
        ASSERT_TRUE(FramesUntil([] { return !PlessaryHelper::Instance().HasUploadsInFlight(); }));
        EXPECT_EQ(serverCoins(), game::Wallet::GetItemCount(std::string(game::item::kCoin)));
    }
}

// Signing in from the settings with a social account that another account holds: the choice of
// save comes at once over the settings, the settings then show the account taken over, and the
// device's push token is that account's.
TEST_F(CloudSaveRun, SigningInFromTheSettingsAsksOverThemAndTheyShowTheAccountTaken) {
    Device first, second;
    Launch(first, [] {
        PlessaryHelper::Instance().SetUseAlwaysSync(true);
        game::PlayerInfo::SetHighestClearedLevelIndex(20);
    });
    ASSERT_TRUE(FramesUntil([&] { return SyncEnded() && OnMainPage(); }));
    PlessaryHelper::Instance().UploadClientData(UserGlobalData::kKey, -1);
    ASSERT_TRUE(FramesUntil([] { return !PlessaryHelper::Instance().HasUploadsInFlight(); }));
    const std::string firstUser = platform::orlim::OrlimHelper::Instance().UserId().value_or("");
    const nlohmann::json person = Post("/signin/SignIn", {{"provider", "FACEBOOK"}, {"name", "Ada"}});
    const nlohmann::json link = {{"socialType", "FACEBOOK"},
                                 {"socialId", person["socialId"]},
                                 {"socialToken", person["token"]},
                                 {"previousId", ""}};
    ASSERT_EQ(Post("/orlim/social/LinkSocialId", link, platform::orlim::OrlimHelper::Instance().SessionKey())
                  .value("result", ""),
              "success");
    Quit();

    Launch(second);
    ASSERT_TRUE(
        FramesUntil([&] { return platform::orlim::OrlimHelper::Instance().IsReady() && OnMainPage(); }));
    driver->Seconds(2);
    ui::PopupManager::Instance().CloseAllImmediate();
    driver->Seconds(0.5);
    const std::string secondUser = platform::orlim::OrlimHelper::Instance().UserId().value_or("");
    ASSERT_NE(secondUser, firstUser);
    const std::string secondDevice = PlessaryHelper::Instance().DeviceId();
    ASSERT_TRUE(FramesUntil([] { return !platform::FirebaseInitializer::FirebaseDeviceToken().empty(); }));
    const std::string secondToken = platform::FirebaseInitializer::FirebaseDeviceToken();
    ASSERT_TRUE(driver->Tap("PageParent/MainPage/Swiper/Tabs/Home/LeftUIRoot/Settings")) << driver->Error();
    ASSERT_TRUE(Tap(game::SettingPopup::kName, "Root/Account/Login"));
    ASSERT_TRUE(Tap(game::SaveYourProgressPopup::kName, "Root/Facebook"));
    ASSERT_TRUE(FramesUntil([] {
        return TopPopup() == game::SocialSignInPopup::kName && !ui::PopupManager::Instance().IsChanging();
    }));
    driver->Seconds(0.3);
    driver->Type("Ada");
    ASSERT_TRUE(Tap(game::SocialSignInPopup::kName, "Root/SignIn"));
    // The choice, over the settings.
    ASSERT_TRUE(FramesUntil([] { return TopPopup() == game::SyncDataSelectPopup::kName; }, 10)) << TopPopup();
    EXPECT_NE(ui::PopupManager::Instance().Find(game::SettingPopup::kName), nullptr);
    ASSERT_TRUE(Tap(game::SyncDataSelectPopup::kName, "Root/Server/Use"));
    ASSERT_TRUE(Tap(game::DataOverwriteConfirmPopup::kName, "Root/Confirm"));
    // The settings show the account taken over once the sign-in has ended, and its success is
    // told over them.
    ASSERT_TRUE(FramesUntil([] { return platform::orlim::OrlimHelper::Instance().IsSocialLoggedIn(); }, 20));
    ASSERT_TRUE(FramesUntil([] { return TopPopup() == game::DataSyncSuccessPopup::kName; }, 10))
        << TopPopup();
    EXPECT_NE(ui::PopupManager::Instance().Find(game::SettingPopup::kName), nullptr);
    EXPECT_EQ(platform::orlim::OrlimHelper::Instance().UserId(), firstUser);
    const auto* uid = driver->Find("PopupParent/SettingPopup/Root/UserId/Text");
    ASSERT_NE(uid, nullptr);
    EXPECT_EQ(uid->GetComponent<host::text::Label>()->GetText(), "UID: " + firstUser + " (tap to copy)");
    EXPECT_EQ(game::PlayerInfo::HighestClearedLevelIndex(), 20);
    // The pushes of the account taken over are asked for with a token of its own.
    ASSERT_TRUE(
        FramesUntil([&] { return platform::FirebaseInitializer::FirebaseDeviceToken() != secondToken; }));
    const nlohmann::json pushes =
        Post("/push/Receive", {{"token", platform::FirebaseInitializer::FirebaseDeviceToken()}},
             platform::orlim::OrlimHelper::Instance().SessionKey());
    EXPECT_EQ(pushes.value("result", ""), "success") << pushes.dump();
    // The device goes on as the current device of the account taken over: its cloud-save id is
    // the one it registered, and what it saves next is taken, its session kept.
    EXPECT_EQ(PlessaryHelper::Instance().DeviceId(), secondDevice);
    const std::string taken = PlessaryHelper::Instance().LastUpdatedAt();
    game::Wallet::Gain(std::string(game::item::kCoin), 5, "test");
    ASSERT_TRUE(FramesUntil([] { return !PlessaryHelper::Instance().HasUploadsInFlight(); }));
    EXPECT_NE(PlessaryHelper::Instance().LastUpdatedAt(), taken);
    EXPECT_NE(platform::orlim::OrlimHelper::Instance().CurrentState(),
              platform::orlim::LoginState::SessionExpired);
}

}  // namespace
