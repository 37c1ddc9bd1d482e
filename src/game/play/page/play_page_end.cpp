// The end of a level on the play page: the end sequence, the one end popup and what its answer
// leads to, the retry and the record of a quit.

#include <optional>

#include "custom/rules/config/game_initializer.h"
#include "custom/rules/play/custom_play_game_controller.h"
#include "foundation/data/data_sets.h"
#include "foundation/scene/screen_lock.h"
#include "foundation/utility/random.h"
#include "game/economy/popups/popup_names.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/progress/user_level_data.h"
#include "game/logs/log_helper.h"
#include "game/play/booster/booster_holder.h"
#include "game/play/booster/ingame_booster_handler.h"
#include "game/play/page/level_data_loader.h"
#include "game/play/page/play_page.h"
#include "game/play/page/touch_handler.h"
#include "game/play/popups/clear_popup.h"
#include "game/play/popups/continue_popup.h"
#include "game/play/popups/continue_reward_popup.h"
#include "game/play/popups/fail_popup.h"
#include "game/play/popups/play_button_result.h"
#include "game/play/settings/setting_play_scene.h"
#include "game/seams/cloud_save.h"
#include "game/seams/level_end.h"
#include "host/core/log.h"
#include "host/core/scheduler.h"
#include "kestrova/model/mission.h"
#include "kestrova/model/settings/global_settings.h"
#include "platform/analytics/analytics.h"
#include "platform/cloud_save/plessary_helper.h"
#include "platform/promotion/guidelines.h"
#include "ui/page/page_utility.h"
#include "ui/popup/popup_manager.h"
#include "ui/sound/sound_catalogue.h"

namespace game {

using custom::view::GameEndReason;
using custom::view::GameEndResult;
using kestrova::GameStateIndex;

namespace {

constexpr double kContinuePopupDelay = 1.0;
constexpr int kReplayFrames = 4;

// What an end popup's answer asks for.
enum class EndChoice {
    Cleared,           // the clear popup: the level is booked as cleared
    Replay,            // the fail popup's play button
    Home,              // the fail popup's close button
    ContinueClose,     // the continue popup declined
    ContinueWithCoin,  // the continue popup's coin offer taken
    ContinueWithAd,    // the continue popup's video offer
    Nothing,
};

struct EndAnswer {
    EndChoice choice = EndChoice::Nothing;
    int levelIndex = 0;  // the cleared level
};

// The answer of the popup `from`. No answer at all is that popup's close button, so that a popup
// dismissed by the back key or its curtain never leaves the player on a finished board.
EndAnswer ReadAnswer(const ui::HandlerParam& answer, EndPopup from, const GameEndResult& result) {
    const int levelIndex = result.playPageParam ? result.playPageParam->oneBasedLevelIndex : 0;
    if (const auto* cleared = std::any_cast<ClearPopupResult>(&answer))
        return {EndChoice::Cleared, cleared->levelIndex};
    if (const auto* play = std::any_cast<PlayButtonResult>(&answer))
        return {play->goToLevel ? EndChoice::Replay : EndChoice::Home, levelIndex};
    if (const auto* offer = std::any_cast<ContinueResult>(&answer)) {
        switch (*offer) {
            case ContinueResult::Close:
                return {EndChoice::ContinueClose, levelIndex};
            case ContinueResult::Continue:
                return {EndChoice::ContinueWithCoin, levelIndex};
            case ContinueResult::WatchAd:
                return {EndChoice::ContinueWithAd, levelIndex};
        }
        return {};
    }
    if (!answer.has_value()) {
        switch (from) {
            case EndPopup::Clear:
                return {EndChoice::Cleared, levelIndex};
            case EndPopup::Continue:
                return {EndChoice::ContinueClose, levelIndex};
            case EndPopup::Fail:
                return {EndChoice::Home, levelIndex};
        }
    }
    return {};
}

// Holds the bonus time's skip button up, or the screen locked where it cannot be skipped, and
// gives back either on every way out.
class BonusTimeGuard {
  public:
    BonusTimeGuard(host::Node* skipButton, bool skippable) : skipButton_(skipButton), skippable_(skippable) {
        if (!skippable_)
            foundation::ScreenLock::Lock();
        else if (skipButton)
            skipButton->SetActive(true);
    }
    BonusTimeGuard(const BonusTimeGuard&) = delete;
    BonusTimeGuard& operator=(const BonusTimeGuard&) = delete;
    ~BonusTimeGuard() {
        if (!skippable_)
            foundation::ScreenLock::Unlock();
        else if (host::Node* button = skipButton_.Get())
            button->SetActive(false);
    }

  private:
    host::Handle<host::Node> skipButton_;
    bool skippable_;
};

// The services told of a won level, one after another; the chain outlives the page.
host::Task<> ReportWonLevel(int reachedLevel) {
    const std::vector<ReportStep> steps = LevelEndSeam::Get().reported.Entries();
    for (const ReportStep& step : steps)
        if (step.run) co_await step.run(reachedLevel);
}

}  // namespace

void PlayPage::OnGameEnd(host::Ref<GameEndResult> result) {
    // A level ends once: a state that the end sequence pops re-enters the end state below it.
    if (isGameEnd || !result) return;
    if (result->endReason == GameEndReason::WIN && !param.isSolver)
        host::App::Get().Tasks().Start(ReportWonLevel(CurrentLevelIndex() + 2));
    endSequences_.Start(EndGame(std::move(result)));
}

host::Task<> PlayPage::EndGame(host::Ref<GameEndResult> result) {
    result->playPageParam = param;
    result->retryCount = retryCount;
    isGameEnd = true;
    IngameBoosterHandler::DeselectPlayBooster();
    if (result->endReason == GameEndReason::WIN) won_ = true;
    host::Ref<custom::CustomPlayGameController> level = controller;

    if (custom::view::CustomPlayGameView* view = gameView.Get())
        co_await view->WaitForMissionsToFinishMoving();
    if (param.isSolver) {
        if (level)
            subject.Notify([&](IPlayPageEvent* listener) { listener->OnEndGame(result->endReason, *level); });
        co_return;
    }
    if (const auto& record = PlayPageHooks::Get().onRecordLevelEnd; record && level)
        record(*level, level->AllowedMove());
    ui::SimpleSound::Instance().StopBGM(0);

    // What a level won by play gives, from its bonus coins to what the features count and the
    // clear popup's log, reaches the disk in one commit with the note that the level waits for
    // its clear (held through the piggy bank's popup): a kill before that commit keeps nothing of
    // the win, and a start after it books the clear the popup had no time to book, so the level
    // is not won and counted again.
    std::optional<StoredWriteBatch> winCommit;
    if (result->endReason == GameEndReason::WIN && !result->isForced) {
        winCommit.emplace();
        ClearPopup::NoteWin({.levelIndex = CurrentLevelIndex(),
                             .remainMove = result->remainMove,
                             .firstClear = CurrentLevelIndex() >= PlayerInfo::HighestClearedLevelIndex(),
                             .booksLevel = !param.fromEdit});
        co_await WaitCongrats();
        co_await WaitBonusTime();
        const int levelIndex = CurrentLevelIndex();
        LevelWin win;
        win.levelIndex = levelIndex;
        win.remainMove = result->remainMove;
        win.firstTry = levelIndex >= PlayerInfo::HighestClearedLevelIndex() && result->retryCount == 0 &&
                       FailCount::Get(levelIndex + 1) == 0;
        // The level's grade against its score thresholds, for the three-star quest.
        if (controller)
            if (const auto* grades = controller->GetGlobalSetting<kestrova::ScoreGlobalSetting>(
                    kestrova::GlobalSettingIndex::SCORE))
                for (int star = 1; star <= 3; ++star)
                    if (controller->Score() >= grades->GetScore(star)) win.grade = star;
        // What the features count for a won level, in order: the main page's star chest, the
        // events' quests, the piggy bank's coins (shown going in), the episodes' magic power and
        // the season pass's keys.
        const std::vector<WinStep> steps = LevelEndSeam::Get().won.Entries();
        for (const WinStep& step : steps)
            if (step.run) co_await step.run(win);
    }
    // A lost level from the editor goes back to it without an end popup; while the game has no
    // editor it ends as any lost level does.
    if (param.fromEdit && result->endReason != GameEndReason::WIN && PageAvailable(kEditPage)) {
        ui::PageUtility::Change(kEditPage);
        co_return;
    }
    // The popup is queued and its end of the level logged before the win's commit closes; the
    // popup marks its opening's books in the note if it opens later.
    host::Task<ui::HandlerParam> shown = ShowPopupWhenGameEnd(result);
    winCommit.reset();
    ui::HandlerParam answer = co_await shown;
    ClosePopupJustBeforeLeave(std::move(answer), result, endPopup_);
}

host::Task<> PlayPage::WaitCongrats() {
    if (!PopupAvailable(kLevelCompletePopup)) co_return;
    co_await ui::PopupManager::Instance().ShowAsync(kLevelCompletePopup);
}

host::Task<> PlayPage::WaitBonusTime() {
    host::Ref<custom::CustomPlayGameController> level = controller;
    if (!level) co_return;
    // Level 1 plays its bonus time through; the screen is locked meanwhile.
    const BonusTimeGuard guard(tapToSkipButton.Get(), CurrentLevelIndex() != 0);
    level->StartBonusTime();
    const double started = host::App::Get().Time().time;
    co_await host::WaitUntil([level] { return level->GetCurrentStateIndex() != GameStateIndex::BONUS; });
    co_await level->WaitBonusTimeView();
    platform::analytics::AnalyticsHelper::LogEvent(
        "BonusTime",
        {platform::analytics::ParamValue(static_cast<float>(host::App::Get().Time().time - started))});
}

void PlayPage::OnClickTapToSkip() {
    // Only bonus time itself can be skipped: once it has ended on its own, the state on top is
    // the win, and popping that would run the end of the level a second time.
    if (!controller || controller->GetCurrentStateIndex() != GameStateIndex::BONUS) return;
    controller->StopBonusTime();
    // The board updates no more: pieces still falling land where they were going.
    if (custom::view::CustomPlayGameView* view = gameView.Get()) view->LandMovingEntityViews();
}

host::Task<ui::HandlerParam> PlayPage::ShowPopupWhenGameEnd(host::Ref<GameEndResult> result) {
    if (SettingPlaySceneHandler* settings = settingPlayScene.Get(); settings && settings->IsSettingOn())
        settings->UpdateSettingsButtons(false, false);
    IngameBoosterHandler::DeselectPlayBooster();
    ui::SimpleSound::Instance().StopBGM(1);
    const char* popup = kFailPopup;
    endPopup_ = EndPopup::Fail;
    if (result->endReason == GameEndReason::WIN) {
        popup = kClearPopup;
        endPopup_ = EndPopup::Clear;
    } else if (!result->isForced) {
        co_await host::Delay(kContinuePopupDelay);
        popup = kContinuePopup;
        endPopup_ = EndPopup::Continue;
    }
    if (!PopupAvailable(popup)) {
        // The end popups close the level's log; without one the level ends here.
        LogHelper::OnEndGame(*result, controller.Get());
        co_return ui::HandlerParam{};
    }
    switch (endPopup_) {
        case EndPopup::Clear:
            co_return co_await ClearPopup::QueueClearPopup(result);
        case EndPopup::Continue:
            co_return co_await ContinuePopup::QueueContinuePopup(result);
        case EndPopup::Fail:
            co_return co_await FailPopup::QueueFailPopup(result);
    }
    co_return ui::HandlerParam{};
}

void PlayPage::ClosePopupJustBeforeLeave(ui::HandlerParam closePopupParam,
                                         host::Ref<GameEndResult> gameResult, EndPopup from) {
    if (!gameResult) return;
    const EndAnswer answer = ReadAnswer(closePopupParam, from, *gameResult);
    switch (answer.choice) {
        case EndChoice::Cleared:
            OnLevelCleared(answer.levelIndex);
            break;
        case EndChoice::Replay:
            ReplayGame();
            break;
        case EndChoice::Home:
            LeaveToMainPage();
            break;
        case EndChoice::ContinueClose:
            // Declined: the level ends as a lost one.
            tasks_.Start(DeclineContinue(std::move(gameResult)));
            break;
        case EndChoice::ContinueWithCoin:
            // The reward popup applies the continue to the controller, and the level goes on.
            if (const ContinueInfo* reward = ContinuePopup::GetContinueReward())
                tasks_.Start(AwaitPopup(ContinueWatchADRewardPopup::ShowCoinContinue(*reward)));
            break;
        case EndChoice::ContinueWithAd:
            tasks_.Start(WatchAdContinue());
            break;
        case EndChoice::Nothing:
            break;
    }
    platform::cloud_save::PlessaryHelper::Instance().UploadClientData(UserGlobalData::kKey, -1);
}

host::Task<> PlayPage::AwaitPopup(host::Task<ui::HandlerParam> shown) {
    co_await shown;
}

host::Task<> PlayPage::WatchAdContinue() {
    const ui::HandlerParam watched = co_await ui::PopupManager::Instance().ShowAsync(kContinueWatchADPopup);
    if (const int* videos = std::any_cast<int>(&watched)) {
        platform::promotion::ContinueVideoGuide::OnContinueWithVideo();
        co_await ContinueWatchADRewardPopup::ShowVideoContinue(*videos);
    }
}

host::Task<> PlayPage::DeclineContinue(host::Ref<GameEndResult> gameResult) {
    lifeTaken_ = true;
    // The level ends here as a lost one, whatever the fail popup does.
    if (gameResult) LogHelper::OnEndGame(*gameResult, controller.Get());
    ui::HandlerParam answer;
    if (PopupAvailable(kFailPopup))
        answer = co_await ui::PopupManager::Instance().QueueAsync(kFailPopup, gameResult);
    ClosePopupJustBeforeLeave(std::move(answer), gameResult, EndPopup::Fail);
}

void PlayPage::OnLevelCleared(int levelIndex) {
    // A replayed level books nothing new, and a level from the editor is none of the player's.
    ClearPopup::BookClear(levelIndex, !param.fromEdit);
    const int next = PlayerInfo::HighestClearedLevelIndex();
    // The clear popup's "next" and its close button both lead home, where the next level starts
    // through the ready popup and its boosters; only the first two levels of data set "A" go
    // straight on.
    const std::string dataSet = foundation::DataSetManager::Instance().GetPostfix();
    if ((dataSet == "A" && (levelIndex == 0 || levelIndex == 1)) || !PageAvailable(kMainPage)) {
        GoToLevel(next);
        return;
    }
    ui::PageUtility::Change(kMainPage);
}

void PlayPage::LeaveToMainPage() {
    if (PageAvailable(kMainPage)) {
        ui::PageUtility::Change(kMainPage);
        return;
    }
    // Until the game has its home page, the way on from a finished level is the level again.
    ReplayGame();
}

void PlayPage::GoToLevel(int levelIndex) {
    std::optional<LevelBytes> bytes;
    if (levelIndex < LevelDataLoader::MaxLevel()) bytes = LevelDataLoader::LoadLevel(levelIndex, false);
    if (!bytes) {
        LeaveToMainPage();
        return;
    }
    custom::view::PlayPageParam next;
    next.oneBasedLevelIndex = levelIndex;
    next.levelBytes = std::move(bytes);
    ui::PageUtility::Change(kPageName, std::move(next));
}

// ---- a retry

void PlayPage::ReplayGame() {
    LogHelper::SendEventLog("retry_clicked");
    tasks_.Start(ReplayRoutine());
}

host::Task<> PlayPage::ReplayRoutine() {
    if (IngameBoosterHandler* selected = IngameBoosterHandler::SelectedIngameBooster()) {
        host::Handle<IngameBoosterHandler> button(selected);
        IngameBoosterHandler::DeselectPlayBooster();
        if (button) button->UpdateBooster();
    }
    ProcessWhenGameQuit();
    if (custom::view::CustomPlayGameView* view = gameView.Get()) view->ClearAll();
    ui::PopupManager::Instance().CloseAll({}, true);
    InitializeBeforeStartGame();
    host::Ref<custom::CustomPlayGameController> level = controller;
    level->StartGame();
    for (int frame = 0; frame < kReplayFrames; ++frame)
        co_await host::NextFrame();
    if (level != controller) co_return;
    co_await CheckAndQueueStartPopups();
}

void PlayPage::QuitLevel() {
    if (isGameEnd || !controller) return;
    host::Ref<GameEndResult> result = ProcessWhenGameQuit();
    isGameEnd = true;
    lifeTaken_ = true;
    tasks_.Start(FailAfterQuit(std::move(result)));
}

host::Task<> PlayPage::FailAfterQuit(host::Ref<GameEndResult> result) {
    ui::HandlerParam answer;
    if (PopupAvailable(kFailPopup)) answer = co_await FailPopup::QueueFailPopup(result);
    ClosePopupJustBeforeLeave(std::move(answer), result, EndPopup::Fail);
}

host::Ref<GameEndResult> PlayPage::ProcessWhenGameQuit(bool endsLevel) {
    if (endsLevel) ui::SimpleSound::Instance().StopBGM(0);
    if (!controller) return nullptr;
    auto* score =
        controller->GetGlobalSetting<kestrova::ScoreGlobalSetting>(kestrova::GlobalSettingIndex::SCORE);
    auto result =
        host::MakeRef<GameEndResult>(param, controller->Score(), host::RefOf(score), controller->Missions(),
                                     GameEndReason::CANCEL, true, controller->AllowedMove());
    result->retryCount = retryCount;
    if (endsLevel) LogHelper::OnEndGame(*result, controller.Get());
    return result;
}

void PlayPage::OnContinueGame(int addMoveCount) {
    auto& sound = ui::SimpleSound::Instance();
    sound.PlayBGM(playBGMNames[static_cast<std::size_t>(
                      foundation::SharedRandom().Next(static_cast<std::int32_t>(playBGMNames.size())))],
                  true, 1);
    isGameEnd = false;
    lifeTaken_ = false;
    ++retryCount;
    LogHelper::OnContinueGame(addMoveCount);
}

}  // namespace game
