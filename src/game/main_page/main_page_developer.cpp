// The main page's developer commands: time speed, popups out of turn, event and offer resets, a
// season of the pass started now, and the way to the level editor. The page registers them as
// cheat buttons and hot keys, with its tabs of the cheat panel, in developer mode (main_page.cpp).
#include "foundation/config/game_constants.h"
#include "foundation/storage/player_prefs.h"
#include "game/bundles/bundle_items.h"
#include "game/economy/progress/player_info.h"
#include "game/events/collect_block/collect_block_manager.h"
#include "game/events/season_pass/season_pass_controller.h"
#include "game/main_page/main_page.h"
#include "game/main_page/main_play_button.h"
#include "game/play/page/play_page_popups.h"
#include "game/shop/store_data.h"
#include "game/shop/store_system.h"
#include "game/tutorial/feature_tutorials.h"
#include "host/core/app.h"
#include "host/core/preferences.h"
#include "ui/popup/popup_manager.h"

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

// The method names keep the amounts they once had; the buttons say what they add.
void MainPage::AddCollectBlock10000() {
    CollectBlockManager::Instance().AddProgressInLevel(100);
}

void MainPage::AddCollectBlock100() {
    CollectBlockManager::Instance().AddProgressInLevel(100000);
}

void MainPage::CollectBlockComplete() {
    if (PopupAvailable("CollectBlockOpenPopup"))
        ui::PopupManager::Instance().Show("CollectBlockOpenPopup", true);
}

void MainPage::ResetLuckyBundle() {
    BundleItemManager::data_Lucky.SetBuyCount(0);
    BundleItemManager::data_Lucky.ResetForCheat();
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
