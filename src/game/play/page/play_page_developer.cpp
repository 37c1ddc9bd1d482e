// The play page's developer commands: clear, fail or restart the level, play the next one at
// once, set the moves, change the time scale, reset stored flags, take screenshots of a run of
// levels and leave for the level editor.
// The page registers them as cheat buttons and hot keys in developer mode (play_page.cpp).
#include <fmt/format.h>

#include <algorithm>

#include "custom/rules/play/custom_play_game_controller.h"
#include "custom/view/play/custom_play_game_view.h"
#include "foundation/config/game_constants.h"
#include "foundation/storage/player_prefs.h"
#include "game/economy/booster/booster_data.h"
#include "game/economy/booster/booster_type.h"
#include "game/economy/progress/player_info.h"
#include "game/play/page/current_game_data.h"
#include "game/play/page/level_data_loader.h"
#include "game/play/page/play_page.h"
#include "host/core/app.h"
#include "host/core/log.h"
#include "host/core/preferences.h"
#include "host/core/scheduler.h"
#include "kestrova/model/settings/global_settings.h"
#include "kestrova/rules/game_states.h"
#include "ui/page/page_manager.h"
#include "ui/popup/popup_manager.h"
#include "ui/screen/snapshots.h"

namespace game {

using kestrova::GameStateIndex;
using ui::KeyCode;

namespace {

constexpr std::string_view kCategory = "PlayPage";

host::Scheduler& Clock() {
    return host::App::Get().GetScheduler();
}

}  // namespace

const std::vector<ui::DeveloperCommand<PlayPage>>& PlayPage::DeveloperCommands() {
    static const std::vector<ui::DeveloperCommand<PlayPage>> commands{
        {"Clear Level And Move Next Level",
         {KeyCode::M, {}, "현재 레벨 클리어하고 MainPage로 진입"},
         &PlayPage::ClearGame},
        {"Clear Level", {KeyCode::C, {}, "현재 레벨 클리어"}, &PlayPage::ClearAndPlayNextGame},
        {"Fail Level", {KeyCode::F, {}, "현재 레벨 실패"}, &PlayPage::FailGame},
        {"Restart Level", {KeyCode::R, {}, "현재 레벨 재시작"}, &PlayPage::ReplayGame},
        {"Move to 1", {KeyCode::Alpha0, {}, "무브 수 1개로 변경"}, &PlayPage::EditMoveCountAs1},
        {"Move to 5", {KeyCode::Alpha9, {}, "무브 수 5개로 변경"}, &PlayPage::EditMoveCountAs5},
        {"TimeScale Down", {KeyCode::LeftBracket, {}, "타임스케일 다운"}, &PlayPage::UpdateTimeScaleDown},
        {"TimeScale Up", {KeyCode::RightBracket, {}, "타임스케일 업"}, &PlayPage::UpdateTimeScaleUp},
        {"Level Screenshots", {KeyCode::S, {}, "레벨 스크린샷"}, &PlayPage::TakeLevelScreenshots},
        {"Reset FreeBtn in ContinuePopup ", {}, &PlayPage::ResetFreeContinueButton},
        {"Reset IngameBooster UnlockKey", {}, &PlayPage::ResetIngameBoosterUnlockKey},
    };
    return commands;
}

void PlayPage::ClearGame() {
    if (!controller || controller->GetCurrentStateIndex() != GameStateIndex::READY) return;
    ui::PopupManager::Instance().CloseAll({}, true);
    if (auto* score =
            controller->GetGlobalSetting<kestrova::ScoreGlobalSetting>(kestrova::GlobalSettingIndex::SCORE)) {
        const int missing = score->GetScore(cheatClearStarCount) - controller->Score();
        if (missing > 0) controller->AddScore(missing);
    }
    // A normal win, not a forced one: the end sequence follows as for a played win.
    kestrova::ForcedParam notForced(false);
    controller->PushState(GameStateIndex::SUCCESS, &notForced);
}

void PlayPage::ClearAndPlayNextGame() {
    if (!controller || controller->GetCurrentStateIndex() != GameStateIndex::READY) return;
    const int next = PlayerInfo::HighestClearedLevelIndex() + 1;
    auto bytes = LevelDataLoader::LoadLevel(next, false);
    if (!bytes) {
        // No level comes after this one: it is won as a played win is, and the end sequence
        // books it, rather than a level with no board starting.
        ClearGame();
        return;
    }
    PlayerInfo::ClearThisLevel();
    ProcessWhenGameQuit();
    custom::view::PlayPageParam nextParam;
    nextParam.oneBasedLevelIndex = next;
    nextParam.levelBytes = std::move(bytes);
    nextParam.isSolver = false;
    nextParam.useFixedDifficulty = param.useFixedDifficulty;
    param = std::move(nextParam);
    if (custom::view::CustomPlayGameView* view = gameView.Get()) view->ClearAll();
    InitializeBeforeStartGame();
    controller->StartGame();
}

void PlayPage::FailGame() {
    if (!controller || controller->GetCurrentStateIndex() == GameStateIndex::FAIL) return;
    ui::PopupManager::Instance().CloseAll({}, true);
    controller->PushState(GameStateIndex::FAIL, nullptr);
}

void PlayPage::EditMoveCountAs1() {
    if (controller) controller->SetAllowedMove(1);
}

void PlayPage::EditMoveCountAs5() {
    if (controller) controller->SetAllowedMove(5);
}

void PlayPage::UpdateTimeScaleDown() {
    const double scale = Clock().Time().timeScale;
    Clock().SetTimeScale(scale > 1 ? 1 : 0.1);
}

void PlayPage::UpdateTimeScaleUp() {
    const double scale = Clock().Time().timeScale;
    Clock().SetTimeScale(scale == 1 ? 10 : scale < 1 ? 1 : scale + 1);
}

void PlayPage::ResetFreeContinueButton() {
    foundation::StoredPreferences().SetInt("HasEverFreeContinueButtonSeen", 0);
}

void PlayPage::ResetIngameBoosterUnlockKey() {
    // The boosters unlocked at this level or later are offered free again.
    auto& prefs = foundation::StoredPreferences();
    for (int value = static_cast<int>(BoosterType::NONE);
         value <= static_cast<int>(BoosterType::DRAGON_BOMB1); ++value) {
        const auto type = static_cast<BoosterType>(value);
        if (BoosterData::IsIngameboosterType(type) &&
            BoosterData::GetBoosterMinLevel(type) >= CurrentLevelIndex() + 1)
            prefs.DeleteKey(BoosterData::kFreeUnlockBoosterKey + std::string(BoosterTypeName(type)));
    }
}

std::filesystem::path PlayPage::ScreenshotFolder() {
    // Beside the data folder rather than in it, so the pictures are not taken for stored data.
    return (host::DataFolder() / ".." / "ScreenShot" / "Level").lexically_normal();
}

void PlayPage::TakeLevelScreenshots() {
    if (takingScreenshots_) return;
    // The panel would cover every picture.
    ui::CheatPadManager::Instance().CloseCheatPad();
    tasks_.Start(ScreenshotAsync());
}

host::Task<> PlayPage::ScreenshotAsync() {
    takingScreenshots_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{takingScreenshots_};
    PlayerInfo::SetAlwaysDisableTutorial(true);
    const std::filesystem::path folder = ScreenshotFolder();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        host::LogError(kCategory, "cannot make the screenshot folder {}: {}", folder.string(),
                       error.message());
        co_return;
    }
    const int last = std::min(kLastScreenshotLevel, LevelDataLoader::MaxLevel() - 1);
    for (int index = kFirstScreenshotLevel; index <= last; ++index) {
        if (ui::PageManager::Instance().CurrentPage() != this) co_return;
        auto bytes = LevelDataLoader::LoadLevel(index, false);
        if (!bytes) {
            host::LogWarning(kCategory, "level {} has no file to take a screenshot of", index + 1);
            continue;
        }
        param.oneBasedLevelIndex = index;
        param.levelBytes = std::move(bytes);
        param.levelString.clear();
        param.isSolver = false;
        CurrentGameData::Get().levelIndex = index;
        custom::view::CustomPlayGameView* view = gameView.Get();
        if (view) view->ClearAll();
        InitializeController();
        if (view) view->Initialize(*controller, *this);
        LoadGameData();
        ApplyTheme();
        controller->StartGame();
        if (auto& hooks = PlayPageHooks::Get();
            hooks.onDeveloperLevelStart && foundation::Define::IsTesting())
            hooks.onDeveloperLevelStart(*this);
        // The goal panel's icons come in over the first frames of a level.
        for (int frame = 0; frame < kScreenshotSettleFrames; ++frame)
            co_await host::NextFrame();
        if (!ui::SaveScreenshot(folder / fmt::format("Level_{}.png", index + 1))) co_return;
        co_await host::Delay(kScreenshotPauseSeconds);
    }
}

}  // namespace game
