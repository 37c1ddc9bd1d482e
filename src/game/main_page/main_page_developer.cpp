// The main page's developer commands: time speed, popups out of turn, event and offer resets, the
// nest's tutorial and the daily gift started over, coins into the piggy bank, a season of the
// pass started now, and the way to the level editor. The page registers them as
// cheat buttons and hot keys, with its tabs of the cheat panel, in developer mode (main_page.cpp).
#include "foundation/config/game_constants.h"
#include "foundation/storage/player_prefs.h"
#include "game/bundles/bundle_items.h"
#include "game/economy/daily_gift/daily_gift_manager.h"
#include "game/economy/dragon/dragon_screens.h"
#include "game/economy/dragon/dragon_system.h"
#include "game/economy/progress/player_info.h"
#include "game/events/collect_block/collect_block_manager.h"
#include "game/events/piggy_bank/piggy_bank.h"
#include "game/events/season_pass/season_pass_controller.h"
#include "game/main_page/main_page.h"
#include "game/main_page/main_page_widgets.h"
#include "game/main_page/main_play_button.h"
#include "game/play/page/play_page_popups.h"
#include "game/shop/store_data.h"
#include "game/shop/store_system.h"
#include "game/tutorial/feature_tutorials.h"
#include "game/tutorial/page_tutorial.h"
#include "host/core/app.h"
#include "host/core/preferences.h"
#include "host/core/scheduler.h"
#include "ui/page/page_utility.h"
#include "ui/popup/popup_manager.h"
#include "ui/toast/toast.h"

namespace game {

using ui::KeyCode;

namespace {

host::Scheduler& Clock() {
    return host::App::Get().GetScheduler();
}

void ShowIfAvailable(const std::string& popup) {
    if (PopupAvailable(popup)) ui::PopupManager::Instance().Show(popup);
}

}  // namespace

const std::vector<ui::DeveloperCommand<MainPage>>& MainPage::DeveloperCommands() {
    static const std::vector<ui::DeveloperCommand<MainPage>> commands{
        {"Set Faster", {KeyCode::RightBracket, {}, "빠르게"}, &MainPage::SetFaster},
        {"Set Slower", {KeyCode::LeftBracket, {}, "느리게"}, &MainPage::SetSlower},
        {"Show Store Update", {}, &MainPage::ShowStoreUpdate},
        {"ShowRenovationTutorial",
         {KeyCode::J, {}, "레노베이션 튜토리얼"},
         &MainPage::ShowRenovationTutorial},
        {"Show Episode Unlock", {KeyCode::U, {}, "에피소드 언락"}, &MainPage::ShowEpisodeUnlockCheat},
        {"Reset SeasonPass", {}, &MainPage::ResetSeasonPass},
        {"Reset SeasonPass with Tutorial", {}, &MainPage::ResetSeasonPassWithTutorial},
        {"Add SeasonPass 3", {}, &MainPage::AddSeasonPass},
        {"Add SeasonPass Full", {}, &MainPage::AddSeasonPassFull},
        {"Add Collect Block 100", {KeyCode::B, {}, "Add Collect Block 100"}, &MainPage::AddCollectBlock10000},
        {"Add Collect Block 100000",
         {KeyCode::N, {}, "Add Collect Block 100000"},
         &MainPage::AddCollectBlock100},
        {"Collect Block Complete",
         {KeyCode::V, {}, "Collect Block Complete"},
         &MainPage::CollectBlockComplete},
        {"Reset Collect Block Level", {}, &MainPage::ResetCollectBlockLevel},
        {"Reset Lucky Bundle", {}, &MainPage::ResetLuckyBundle},
        {"Reset Collect Block", {}, &MainPage::ResetCollectBlock},
        {"Reset Beginner Flag", {}, &MainPage::ResetBeginnerData},
        {"Reset Dont give up", {}, &MainPage::ResetDontgive},
        {"Reset Hard Level", {}, &MainPage::ResetHardLevel},
        {"Reset & Show Tutorial", {}, &MainPage::ResetTutorialData},
        {"Reset DailyGift Flag", {}, &MainPage::ResetDailyGiftData},
        {"DailyGift All Achieve", {}, &MainPage::DailyGiftAllAchieve},
        {"Show DragonUnlockPopup", {}, &MainPage::ShowDragonUnlockPopup},
        {"Add 400 coin into Piggy And Banner Active", {}, &MainPage::Add400CoinIntoPiggy},
        {"Reset StoreData.IsRich", {}, &MainPage::ResetIsRich},
        {"Start Glimmer Pass Now", {}, &MainPage::ActivateSeasonPass},
    };
    return commands;
}

void MainPage::SetFaster() {
    Clock().SetTimeScale(Clock().Time().timeScale < 1 ? 1 : 10);
}

void MainPage::SetSlower() {
    Clock().SetTimeScale(Clock().Time().timeScale > 1 ? 1 : 0.1);
}

void MainPage::ShowStoreUpdate() {
    ShowIfAvailable("StoreUpdatePopup");
}

void MainPage::ShowRenovationTutorial() {
    ShowIfAvailable("RenovationPageTutorialPopup");
}

void MainPage::ShowEpisodeUnlockCheat() {
    ShowIfAvailable("EpisodeUnlockPopup");
}

// The method names keep the amounts they once had; the buttons say what they add. The blocks
// count as a level's; the page's entry, run again, takes them in with the banner's gain flight.
void MainPage::AddCollectBlock10000() {
    CollectBlockManager::Instance().AddProgressInLevel(100);
    RedrawAfterCheat();
}

void MainPage::AddCollectBlock100() {
    CollectBlockManager::Instance().AddProgressInLevel(100000);
    RedrawAfterCheat();
}

void MainPage::CollectBlockComplete() {
    if (PopupAvailable("CollectBlockOpenPopup"))
        ui::PopupManager::Instance().Show("CollectBlockOpenPopup", true);
}

void MainPage::ResetLuckyBundle() {
    BundleItemManager::data_Lucky.SetBuyCount(0);
    BundleItemManager::data_Lucky.ResetForCheat();
    RedrawAfterCheat();
}

void MainPage::ResetHardLevel() {
    BundleDataModel_HardLevel::SetLastShowedLevelIndex(0);
    for (const auto id :
         {foundation::catalog::kHardLevelBundleId, foundation::catalog::kSuperHardLevelBundleId}) {
        const std::string item(id);
        StoreSystem::ResetLastBuyTimeNow(item);
        BundleItemManager::ResetDidShowNow(item);
        BundleItemManager::ResetDidShowNow(item + "_banner");
    }
}

void MainPage::ResetCollectBlockLevel() {
    CollectBlockManager::Instance().SetCurrentProgress(0);
    RedrawAfterCheat();
}

void MainPage::ResetCollectBlock() {
    CollectBlockManager::Instance().ResetEvent();
    // The week's tutorial shows again, as for a player who meets the event for the first time.
    foundation::StoredPreferences().SetInt(CollectBlockTutorialPopup::kClearKey, 0);
}

void MainPage::ResetBeginnerData() {
    BundleItemManager::CheatToResetBeginnerFlag();
    ui::CheatPadManager::Instance().CloseCheatPad();
}

void MainPage::ResetDontgive() {
    foundation::StoredPreferences().DeleteKey("LAST_DGU_SHOW_TIME_KEY");
}

void MainPage::ResetTutorialData() {
    StartRoutine(ReplayPageTutorial());
}

host::Task<> MainPage::ReplayPageTutorial() {
    DragonSystemHelper::DeselectDragon();
    MainPageTutorialHelper::SetClearTutorial(false);
    // The panel sorts above the tutorial's overlay, which would play unseen behind it.
    ui::CheatPadManager::Instance().CloseCheatPad();
    co_await MainPageTutorialHelper::ShowTutorial();
    MainPageTutorialHelper::SetClearTutorial(false);
}

void MainPage::ResetDailyGiftData() {
    DailyGiftHelper::ResetAsCheat();
    if (auto* toast = ui::ToastMessageSystem::Instance())
        toast->ShowMessage("To Show DailyGiftPopup, RETURN to mainpage", 0);
    ui::CheatPadManager::Instance().CloseCheatPad();
}

void MainPage::DailyGiftAllAchieve() {
    DailyGiftHelper::AllAchieveCheat();
    // The page enters again at once, under a panel that would hide it (as RedrawAfterCheat).
    ui::CheatPadManager::Instance().CloseCheatPad();
    ui::PageManager::Instance().ChangeImmediate(kName);
}

void MainPage::ShowDragonUnlockPopup() {
    DragonUnlockPopup::SetHasSeenLastDragonPopup(false);
    auto& popups = ui::PopupManager::Instance();
    const ui::PopupHandler* top = popups.CurrentPopup();
    if (top && top->GetName() == DragonUnlockPopup::kName) {
        popups.CloseByName(DragonUnlockPopup::kName, {}, true);
    } else if (PopupAvailable(DragonUnlockPopup::kName)) {
        popups.Queue(DragonUnlockPopup::kName);
    }
    ui::CheatPadManager::Instance().CloseCheatPad();
}

void MainPage::Add400CoinIntoPiggy() {
    auto& piggy = PiggyBankManager::Instance();
    if (piggy.CoinCount() == 0 && ui::BasePopupHandler::HaveEverSeen(PiggyBankPopup::kName)) {
        ui::BasePopupHandler::SetHaveEverSeen(PiggyBankPopup::kName, false);
        return;
    }
    piggy.Collect(9);
    auto* button = GetNode().GetComponentInChildren<PiggyBankButton>();
    if (!button || isPiggyAnimating) return;
    StartRoutine(AnimatePiggy(button));
}

host::Task<> MainPage::AnimatePiggy(host::Handle<PiggyBankButton> button) {
    isPiggyAnimating = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{isPiggyAnimating};
    if (button) co_await button->Animate();
}

void MainPage::RedrawAfterCheat() {
    // The panel would hide the page's new entry, and its buttons would still call the page left.
    ui::CheatPadManager::Instance().CloseCheatPad();
    StartRoutine(RedrawScene());
}

host::Task<> MainPage::RedrawScene() {
    SetPageEnterCount(PageEnterCount() - 1);
    ui::PageUtility::Change(EmptyPage::kName, std::string(kName));
    co_await host::Delay(kRedrawSeconds);
}

void MainPage::ResetIsRich() {
    StoreData::SetIsRich(false);
}

void MainPage::ResetSeasonPass() {
    SeasonPassController::Instance().ResetEvent();
    ui::PopupManager::Instance().CloseAllImmediate({}, true);
    for (const auto& handler : PageBannerHandlers())
        if (handler) handler->Redraw();
}

void MainPage::ResetSeasonPassWithTutorial() {
    SeasonPassController::SetHaveEverSeenTutorial(false);
    ResetSeasonPass();
}

namespace {

// Keys for the pass, only in a season whose popup the player has seen and that still collects.
void AddSeasonPassKeys(int keys) {
    auto& pass = SeasonPassController::Instance();
    if (!SeasonPassController::ShowPopupThisSeason() || !pass.CanCollect() || keys <= 0) return;
    pass.SetCurrentProgress(pass.CurrentProgress() + keys);
}

}  // namespace

void MainPage::AddSeasonPass() {
    AddSeasonPassKeys(3);
}

void MainPage::AddSeasonPassFull() {
    auto& pass = SeasonPassController::Instance();
    AddSeasonPassKeys(pass.RewardTable().TotalAccumulatedGoal() - pass.CurrentProgress());
}

void MainPage::ActivateSeasonPass() {
    SeasonPassController::Instance().ForcedActivate();
    // The pass's button shows from its level on, and the play button names the level after it.
    for (const auto& handler : PageBannerHandlers())
        if (handler) handler->Redraw();
    if (auto* play = GetNode().GetComponentInChildren<MainPlayButtonHolder>())
        play->Init(PlayerInfo::HighestClearedLevelIndex());
}

}  // namespace game
