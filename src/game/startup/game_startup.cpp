#include "game/startup/game_startup.h"

#include <algorithm>
#include <memory>

#include "custom/rules/config/game_parameters.h"
#include "custom/rules/config/rules_data.h"
#include "custom/rules/play/play_hooks.h"
#include "custom/view/view_setup.h"
#include "foundation/config/game_constants.h"
#include "foundation/config/profile.h"
#include "foundation/diagnostics/debugger.h"
#include "foundation/storage/player_prefs.h"
#include "game/account/account_popups.h"
#include "game/bundles/bundle_popup.h"
#include "game/cloud_save/cloud_save_setup.h"
#include "game/cloud_save/data_conflict_resolver.h"
#include "game/cloud_save/sync_popups.h"
#include "game/cloud_save/user_global_data.h"
#include "game/competitive/competitive_registration.h"
#include "game/competitive/league_registration.h"
#include "game/competitive/rush_screens_registration.h"
#include "game/economy/daily_gift/daily_gift_manager.h"
#include "game/economy/daily_gift/daily_gift_setup.h"
#include "game/economy/dragon/dragon_setup.h"
#include "game/economy/heart_store/heart_store_popup.h"
#include "game/economy/lives/heart_manager.h"
#include "game/economy/lives/inbox_popup.h"
#include "game/economy/lives/inbox_system.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/reward_popup/reward_popups_setup.h"
#include "game/economy/status/economy_views.h"
#include "game/economy/store/item_ids.h"
#include "game/economy/store/ombrick.h"
#include "game/economy/store/reward_tables.h"
#include "game/economy/store/store_data.h"
#include "game/economy/store/store_system.h"
#include "game/economy/store/wallet.h"
#include "game/episodes/episodes_setup.h"
#include "game/events/custom_wendrow_helper.h"
#include "game/events/event_setup.h"
#include "game/leaderboard/leaderboard_registration.h"
#include "game/logs/log_helper.h"
#include "game/main_page/main_page_setup.h"
#include "game/main_page/setting_popup.h"
#include "game/play/booster/booster_setup.h"
#include "game/play/difficulty/level_difficulty.h"
#include "game/play/page/play_page.h"
#include "game/play/popups/play_popups_setup.h"
#include "game/shop/shop_setup.h"
#include "game/startup/features.h"
#include "game/startup/main_scene.h"
#include "game/team/team_setup.h"
#include "game/tutorial/tutorial_setup.h"
#include "host/core/app.h"
#include "host/core/preferences.h"
#include "host/core/scheduler.h"
#include "host/prefab/prefab.h"
#include "host/scene/scene.h"
#include "platform/accounts/login_bridges.h"
#include "platform/accounts/orlim_helper.h"
#include "platform/analytics/analytics.h"
#include "platform/bundles/services_backends.h"
#include "platform/cloud_save/duplicate_login_resolver.h"
#include "platform/cloud_save/plessary_helper.h"
#include "platform/cloud_sdk/firebase_initializer.h"
#include "platform/commondb/common_db.h"
#include "platform/consent/consent_flow.h"
#include "platform/control_center/control_center.h"
#include "platform/core/module.h"
#include "platform/core/platform.h"
#include "platform/core/player_prefs_util.h"
#include "platform/crash/crash_reports.h"
#include "platform/help/help.h"
#include "platform/native/native_interface.h"
#include "platform/notifications/alarm_manager.h"
#include "platform/profile/tibbet.h"
#include "platform/promotion/ad_manager.h"
#include "platform/promotion/promotion_hooks.h"
#include "platform/startup/director.h"
#include "platform/startup/login_listeners.h"
#include "platform/startup/splash.h"
#include "platform/store_update/desktop_store.h"
#include "platform/wendrow/wendrow.h"
#include "ui/components.h"
#include "ui/page/page_manager.h"
#include "ui/popup/base_popup.h"
#include "ui/theme/theme.h"
#include "ui/toast/toast.h"

namespace game {

namespace {

// The item id operator messages give the coin.
constexpr std::string_view kOperatorGameMoney = "gamemoney";

// A grant from outside the game (an operator's message, a gift from the services). Lives are held
// to the cap: those that do not fit wait in the inbox, as every other reward's lives do.
void GainFromOutside(const std::string& itemId, int count, const std::string& reason) {
    if (itemId == item::kHeart && count > 0) {
        auto& hearts = HeartManager::Instance();
        const int fits = std::clamp(hearts.GetMaxHeartCount() - hearts.GetCurrentHeartCount(), 0, count);
        if (fits > 0) Wallet::Gain(itemId, fits, reason);
        if (count > fits) InboxSystem::AddHeartMail(count - fits, reason);
        return;
    }
    Wallet::Gain(itemId, count, reason);
}

// Bonus time's coins go to the wallet, written out at once. The coin jar is not in the game yet.
class WalletCoinRewards : public custom::ICoinRewards {
  public:
    void AddCoinJar(int) override {}
    void GainCoins(int amount, const std::string& place) override {
        if (amount <= 0) return;
        Wallet::Gain(std::string(item::kCoin), amount, place);
        Wallet::Save();
    }
};

// The player hears once a run, gently, that progress is not being kept (a full disk, a folder
// that cannot be written); the game plays on and keeps trying at each save.
struct SaveFailureNotice {
    host::Subscription failed;
    bool told = false;
};

host::Task<> ShowSaveFailureNotice() {
    // Not inside the save itself, which may run in the middle of any change, nor over the
    // splash, which is gone a moment later: once a page is open, and long enough to be read.
    co_await host::NextFrame();
    co_await host::WaitUntil([] { return ui::PageManager::Instance().CurrentPage() != nullptr; });
    if (auto* toast = ui::ToastMessageSystem::Instance())
        toast->ShowMessage(kSaveFailureText, 0, kSaveFailureSeconds);
}

void WatchSaveFailures(host::App& app) {
    auto& notice = app.Service<SaveFailureNotice>();
    notice.failed = app.Service<host::Preferences>().onSaveFailed.Connect([&notice](const std::string&) {
        auto& running = host::App::Get();
        if (notice.told || running.IsQuitting()) return;
        notice.told = true;
        running.Tasks().Start(ShowSaveFailureNotice());
    });
}

// Operator messages grant from the store's catalogue into the wallet. Their "gamemoney" is the
// game's coin: shown as coins, it pays coins (the catalogue has no item of that id, so the
// message was marked used and paid nothing).
void InstallControlCenterHooks() {
    using Entry = platform::ControlCenterHooks::CatalogueEntry;
    auto& hooks = platform::ControlCenterHooks::Instance();
    hooks.findInventoryItem = [](const std::string& id) -> std::optional<Entry> {
        OmbrickInstance* store = OmbrickInstance::Instance();
        const std::string wanted = id == kOperatorGameMoney ? std::string(item::kCoin) : id;
        const InventoryItem* item = store ? store->GetInventoryItemByID(wanted) : nullptr;
        if (!item) return std::nullopt;
        return Entry{item->id, item->name, {}};
    };
    hooks.findShopItem = [](const std::string& id) -> std::optional<Entry> {
        OmbrickInstance* store = OmbrickInstance::Instance();
        const ShopItem* item = store ? store->GetShopItemByID(id) : nullptr;
        if (!item) return std::nullopt;
        Entry entry{item->id, item->name, {}};
        for (const auto& reward : item->rewards)
            entry.content.push_back({reward.itemId, reward.count});
        return entry;
    };
    hooks.gain = &GainFromOutside;
    hooks.saveWallet = [] { Wallet::Save(); };
}

}  // namespace

void RuntimeGeneratedInitializer::SubsystemRegistration() {
    // Before anything reads what the device kept: a deleted account's device starts afresh.
    SettingPopup::CheckAccountDeletion();
    foundation::Debugger::SetInitializer(std::make_shared<platform::DebuggerInitializer>());
    foundation::Profile::Instance().SetDevice(platform::NativeInterface::ProfileDevice());
}

void RuntimeGeneratedInitializer::AfterAssembliesLoaded() {
    // Consent, competitive events, the leaderboard and the action events bind here once the game
    // has them. The splash's own hook only raises the log level.
    auto& cloudSave = platform::cloud_save::PlessaryHelper::Instance();
    cloudSave.SetDataConflictResolver(host::MakeRef<DataConflictResolver>());
    cloudSave.AddDataConverter(host::MakeRef<UserGlobalDataConverter>());
    platform::orlim::OrlimHelper::Instance().SetDuplicateLoginResolver(
        host::MakeRef<platform::cloud_save::DuplicateLoginResolver>());
    cloudSave.Init();
    foundation::Debugger::SetCurrentLogLevel(host::LogLevel::Verbose);
    platform::PublisherTransfer::Init();
    // The consent form prepares now, after the publisher check may have reset the consents.
    platform::consent::InstallConsent(host::App::Get());
}

void RuntimeGeneratedInitializer::BeforeSplashScreen() {
    common_log::BootTimeLogger::RegisterEvent();
}

void RuntimeGeneratedInitializer::BeforeSceneLoad() {
    platform::Module::Instance().AddModuleContext(std::make_shared<platform::PlatformContext>(),
                                                  "PlatformContext");
    OmbrickInstance::Register();
    platform::Module::Instance().AddModuleContext(std::make_shared<platform::HelpShiftManager>(),
                                                  "HelpShiftManager");
    // The cloud SDK's check, the control center and crash reports start with the platform.
    platform::FirebaseInitializer::BeforeSceneLoad();
    platform::ControlCenter::BeforeSceneLoad();
    platform::CrashlyticsInitializer::BeforeSceneLoad();
    platform::promotion::InstallAds(host::App::Get());
    // The account logs in (or is made, on the first start) while the splash plays; nothing waits
    // for it here.
    platform::commondb::CommonDBHelper::Instance().Install();
    platform::orlim::InstallLoginBridges();
    platform::InstallLoginListeners();
    platform::tibbet::InstallTibbet();
    platform::orlim::OrlimHelper::Instance().Init();
}

void RuntimeGeneratedInitializer::AfterSceneLoad() {
    // The store-update check asks the desktop's sources; the bundles' cloud back ends are the
    // services' content storage (nothing starts the remote update yet, so the shipped copies serve).
    platform::InstallDesktopStoreUpdate();
    auto& bundles = platform::AssetBundleHelper::Instance();
    bundles.storage = host::MakeRef<platform::ServicesStorage>();
    bundles.database = host::MakeRef<platform::ServicesDatabase>();
}

void InstallAdHooks(host::App& app) {
    using platform::promotion::AdManager;
    auto& ads = app.Service<platform::promotion::PromotionHooks>();
    ads.itemCount = [](const std::string& itemId) { return Wallet::GetItemCount(itemId); };
    ads.isPayingPlayer = &Ombrick::IsRich;
    auto& popups = ui::PopupHooks::Instance();
    popups.isPossibleToShowInterstitial = [](const std::string& zone, bool isEnter) {
        auto* manager = AdManager::Instance();
        return manager && manager->IsPossibleToShowInterstitial(zone, isEnter);
    };
    popups.showInterstitial = [](const std::string& zone, bool isEnter) {
        if (auto* manager = AdManager::Instance()) manager->ShowInterstitial(zone, isEnter);
    };
    auto& videos = RewardVideoHooks::Instance();
    videos.isPossibleToShowVideo = [] {
        auto* manager = AdManager::Instance();
        return manager && manager->IsPossibleToShowVideo();
    };
    videos.showRewardedVideo = [](const std::string& zone, std::function<void(Video::Result)> closed) {
        auto* manager = AdManager::Instance();
        if (!manager) {
            if (closed) closed(Video::Result::NOT_POSSIBLE_TO_SHOW);
            return;
        }
        manager->ShowVideo(zone, std::move(closed));
    };
}

void GrantFirstRun() {
    // One write for the grant and the end of the first run: a kill keeps both or neither.
    const StoredWriteBatch batch;
    platform::PlayerPrefsUtil::SetDateTime(std::string(platform::PlatformContext::kLastPlayedKey),
                                           host::DateTime::UtcNow());
    Wallet::Gain(std::string(item::kCoin), foundation::InventoryInitialInfo::kCoin, "initial");
    Wallet::Gain(std::string(item::kHeart), foundation::InventoryInitialInfo::kHeart, "initial");
    Wallet::Save();
    common_log::OmbrickLogger::InventoryLog(common_log::OmbrickStatus::EARN, "initial",
                                            std::string(item::kCoin), StoreSystem::Coin());
    common_log::OmbrickLogger::InventoryLog(common_log::OmbrickStatus::EARN, "initial",
                                            std::string(item::kHeart), StoreSystem::Heart());
}

void InstallGame(host::App& app) {
    using host::StartupStage;
    app.OnStartup(StartupStage::SubsystemRegistration, &RuntimeGeneratedInitializer::SubsystemRegistration);
    app.OnStartup(StartupStage::AfterAssembliesLoaded, &RuntimeGeneratedInitializer::AfterAssembliesLoaded);
    app.OnStartup(StartupStage::BeforeSplashScreen, &RuntimeGeneratedInitializer::BeforeSplashScreen);
    app.OnStartup(StartupStage::BeforeSceneLoad, &RuntimeGeneratedInitializer::BeforeSceneLoad);
    app.OnStartup(StartupStage::AfterSceneLoad, &RuntimeGeneratedInitializer::AfterSceneLoad);

    auto& registry = app.Service<host::prefab::PrefabLibrary>().GetRegistry();
    ui::RegisterComponents(registry);
    platform::RegisterStartupComponents(registry);
    custom::view::InstallBoardViews(app);
    InstallBoosters(app);
    InstallLevelDifficulty(app);
    InstallEconomyViews(app);
    InstallDragonScreens(app);
    InstallInbox(app);
    InstallRewardPopups(app);
    InstallHeartStore(app);
    InstallDailyGift(app);
    InstallPlayPopups(registry);
    InstallPlayPage(app);
    InstallTutorials(app);
    // The main page holds the shop tab and the events' buttons and banners.
    InstallShop(app);
    InstallMainPage(app);
    InstallEvents(app);
    episode::InstallEpisodes(app);  // the episode tab and button, the home tab's scene
    InstallBundles(app);            // the offers' side-bar buttons and the shop's special rows
    InstallCloudSave(app);
    InstallAccountScreens(app);
    RegisterFeatures(app);
    app.Service<custom::PlayServices>().coinRewards = &app.Service<WalletCoinRewards>();
    // The end popups' titles record the attempt and the clear.
    ui::ThemeHooks::Get().updateFirstTryLevel = &PlayerInfo::UpdateFirstTryLevel;
    auto& popups = ui::PopupHooks::Instance();
    popups.isInterstitialTarget = &platform::Director::IsInterstitialTarget;
    popups.isPayingPlayer = &Ombrick::IsRich;
    InstallAdHooks(app);
    WatchSaveFailures(app);

    auto& hooks = platform::StartupHooks::Instance();
    hooks.loadScoreTables = [] { custom::LoadRulesTables(); };
    hooks.isWalletValid = [] { return Wallet::IsValid(); };
    // After the game's own services, what the features registered to start with them.
    hooks.initializeGameServices = [features = std::move(hooks.initializeGameServices)] {
        StoreData::Initialize();
        LogHelper::Initialize();
        common_log::PerformanceInfoLogger::Initialize();
        if (features) features();
    };
    hooks.grantFirstRun = &GrantFirstRun;
    hooks.loadAllLevelsDifficulty = [] { return LevelDifficultyHelper::LoadAllLevelsDifficultyAsync(); };
    hooks.onSessionStart = &LogHelper::SendSlLogOnSessionStart;
    hooks.onConsentDone = [] {
        LogHelper::SendLog("completed_gdpr");
        LogHelper::SendSlLogOnGCPD();
    };
    hooks.onLoadingDone = &LogHelper::SendSlLogOnEndLoading;
    // The records of slow steps; the director's timer has logged the stall itself.
    hooks.onStepTimed = [](const std::string& name, std::int64_t milliseconds) {
        ANRLoggingTimeTracker::Report(name, milliseconds, false);
    };

    // Reminders: the lives reminder when lives are counted and not full, the daily gift's while
    // its calendar has gifts left for the player.
    platform::AlarmHooks::Instance().heartFullTime = []() -> std::optional<host::DateTime> {
        auto& hearts = HeartManager::Instance();
        if (!custom::GameParametersManager::Instance().useHeartSystem) return std::nullopt;
        if (hearts.GetCurrentHeartCount() >= hearts.GetMaxHeartCount()) return std::nullopt;
        return hearts.GetHeartFullTime();
    };
    platform::AlarmHooks::Instance().hasDailyGiftLeft = [] {
        return DailyGiftHelper::IsAvailableLevel() && DailyGiftHelper::HasLeftGift();
    };
    platform::InstallAlarms(app);
    // Analytics: the pipeline's senders before the first scene, an earlier run's stored events
    // after it.
    platform::analytics::InstallAnalytics(app);

    // Gifts from the services go into the wallet as the store grants them.
    auto& gifts = platform::wendrow::WendrowHooks::Instance();
    gifts.gainInventory = [](const std::string& itemId, int count) {
        GainFromOutside(itemId, count, "wendrow");
    };
    gifts.gainShopPackage = [](const std::string& shopItemId) {
        OmbrickInstance* store = OmbrickInstance::Instance();
        const ShopItem* item = store ? store->GetShopItemByID(shopItemId) : nullptr;
        if (item) Wallet::Gain(*item, "wendrow");
        return item != nullptr;
    };
    gifts.saveWallet = [] { Wallet::Save(); };
    CustomWendrowHelper::Install();
    InstallControlCenterHooks();

    auto& scenes = app.Service<host::SceneManager>();
    platform::RegisterSplashScene(scenes);
    // The keeper of the episode scene that the home tab and the renovation page borrow.
    RegisterMainScene(scenes, &episode::AddSceneKeeper);
}

void RegisterGameComponents(host::App& app) {
    auto& registry = app.Service<host::prefab::PrefabLibrary>().GetRegistry();
    RegisterBoosterComponents(registry);
    InstallPlayPopups(registry);
    InstallTutorials(app);
    RegisterShopComponents(registry);
    RegisterMainPageComponents(registry);
    RegisterEventComponents(registry);
    RegisterEconomyViewComponents(registry);
    RegisterBundleComponents(registry);
    RegisterDragonComponents(registry);
    RegisterInboxComponents(registry);
    RegisterRewardPopupComponents(registry);
    RegisterHeartStoreComponents(registry);
    RegisterDailyGiftComponents(registry);
    RegisterPlayPageComponents(registry);
    RegisterSyncPopups(registry);
    episode::RegisterEpisodeComponents(registry);
    RegisterAccountComponents(registry);
    team::RegisterTeamComponents(registry);
    platform::RegisterStartupComponents(registry);
    // Last: these build on the main page's types.
    RegisterEventViewComponents(registry);
    RegisterCompetitiveComponents(registry);
    RegisterLeagueComponents(registry);
    RegisterRushScreenComponents(registry);
    RegisterLeaderboardComponents(registry);
}

}  // namespace game
