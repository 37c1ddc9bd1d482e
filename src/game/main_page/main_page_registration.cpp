#include "game/main_page/main_page_registration.h"

#include "game/economy/booster/double_score.h"
#include "game/economy/daily_gift/daily_gift_manager.h"
#include "game/economy/dragon/dragon_screens.h"
#include "game/economy/dragon/dragon_system.h"
#include "game/economy/popups/popup_names.h"
#include "game/main_page/entry_popups.h"
#include "game/main_page/main_page.h"
#include "game/main_page/main_page_tabs.h"
#include "game/main_page/page_tutorial.h"
#include "game/main_page/star_reward_banner.h"
#include "game/seams/cloud_save.h"
#include "game/seams/developer.h"
#include "game/seams/level_end.h"
#include "game/seams/main_page.h"
#include "game/seams/team_screens.h"
#include "host/core/app.h"
#include "ui/page/page_manager.h"
#include "ui/popup/popup_manager.h"
#include "ui/toast/toast.h"

namespace game {

namespace {

constexpr const char* kFeature = "main_page";

// The star chest: a star a won level, two under double score.
host::Task<> GainStar(LevelWin) {
    const int stars = DoubleScoreHolder::IsDoubleScoreGame() ? 2 : 1;
    StarRewardBanner::GainStar(stars);
    StarRewardBanner::SetGainedStarCount(StarRewardBanner::GainedStarCount() + stars);
    return host::Task<>::Done();
}

void RegisterCheats(DeveloperSeam& developer) {
    developer.cheats.Add(
        {.feature = kFeature, .order = 1800, .button = "Reset & Show Tutorial", .run = [](ICheatPage& page) {
             if (auto* main = dynamic_cast<MainPage*>(&page)) main->StartRoutine(main->ReplayPageTutorial());
         }});
    developer.cheats.Add(
        {.feature = kFeature, .order = 1900, .button = "Reset DailyGift Flag", .run = [](ICheatPage&) {
             DailyGiftHelper::ResetAsCheat();
             if (auto* toast = ui::ToastMessageSystem::Instance())
                 toast->ShowMessage("To Show DailyGiftPopup, RETURN to mainpage", 0);
             ui::CheatPadManager::Instance().CloseCheatPad();
         }});
    // The page enters again at once, under a panel that would hide it.
    developer.cheats.Add(
        {.feature = kFeature, .order = 2000, .button = "DailyGift All Achieve", .run = [](ICheatPage&) {
             DailyGiftHelper::AllAchieveCheat();
             ui::CheatPadManager::Instance().CloseCheatPad();
             ui::PageManager::Instance().ChangeImmediate(MainPage::kName);
         }});
    // The last nested dragon's hatching shown again (closed when it is already on top).
    developer.cheats.Add(
        {.feature = kFeature, .order = 2100, .button = "Show DragonUnlockPopup", .run = [](ICheatPage&) {
             DragonUnlockPopup::SetHasSeenLastDragonPopup(false);
             auto& popups = ui::PopupManager::Instance();
             const ui::PopupHandler* top = popups.CurrentPopup();
             if (top && top->GetName() == DragonUnlockPopup::kName) {
                 popups.CloseByName(DragonUnlockPopup::kName, {}, true);
             } else if (PopupAvailable(DragonUnlockPopup::kName)) {
                 popups.Queue(DragonUnlockPopup::kName);
             }
             ui::CheatPadManager::Instance().CloseCheatPad();
         }});
}

}  // namespace

void RegisterMainPage(host::App& app) {
    app.Service<LevelEndSeam>().won.Add({.feature = kFeature, .order = 100, .run = &GainStar});
    // A team joined from a ranking's bubble: the page shows its team tab, when it is the page.
    app.Service<TeamScreensSeam>().goToTeamTab = [] {
        if (!dynamic_cast<MainPage*>(ui::PageManager::Instance().CurrentPage())) return;
        if (auto* swiper =
                dynamic_cast<TabSwiperMainPage*>(ui::TabSwiper::GetTabSwiper(CustomTabSwiperType::MainPage)))
            swiper->GoToTeamTab();
    };

    auto& checks = app.Service<MainPageSeam>().entryChecks;
    checks.Add(
        {.feature = kFeature, .order = 500, .make = [] { return host::MakeRef<DragonUnlockPopupCheck>(); }});
    checks.Add({.feature = kFeature, .order = 600, .make = [] { return host::MakeRef<RateUsPopupCheck>(); }});
    // The welcome back stands just before the day's gift.
    checks.Add(
        {.feature = kFeature, .order = 1200, .make = [] { return host::MakeRef<WelcomeBackPopupCheck>(); }});
    checks.Add(
        {.feature = kFeature, .order = 1400, .make = [] { return host::MakeRef<DailyGiftPopupCheck>(); }});

    // A restored game where the dragons are open has been through the page's nest tutorial, which
    // introduces them; one from before them meets it when they come.
    app.Service<CloudSaveSeam>().slices.Add({.feature = kFeature, .order = 240, .settle = [] {
                                                 MainPageTutorialHelper::SetClearTutorial(
                                                     DragonSystemHelper::IsOpen());
                                             }});

    RegisterCheats(app.Service<DeveloperSeam>());
}

}  // namespace game
