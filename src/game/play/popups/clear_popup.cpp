/*
 * Runs the end of a won level: it logs the win, queues the clear popup, books the records and
 * hands back where the player wants to go. The opening fixes the result and books everything but
 * the clear itself, which BookClear does separately. The stored note links the two, telling a
 * later start which bookings are still due. Feature steps registered at the level-end seam take
 * part twice, first to book and then to show their rows.
 */
#include "game/play/popups/clear_popup.h"

#include <fmt/format.h>

#include <algorithm>

#include "custom/rules/play/custom_play_game_controller.h"
#include "custom/view/play/game_end_result.h"
#include "foundation/config/game_constants.h"
#include "foundation/data/json_record.h"
#include "foundation/storage/player_prefs.h"
#include "foundation/utility/text.h"
#include "game/economy/popups/popup_parts.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/progress/user_level_data.h"
#include "game/logs/log_helper.h"
#include "game/play/page/current_game_data.h"
#include "game/play/popups/continue_popup.h"
#include "game/seams/level_end.h"
#include "host/animation/animator_component.h"
#include "host/core/log.h"
#include "host/core/scheduler.h"
#include "host/render/graphics.h"
#include "host/scene/node.h"
#include "host/text/label.h"
#include "platform/analytics/action_events.h"
#include "ui/popup/popup_manager.h"
#include "ui/theme/theme.h"
#include "ui/theme/title_holder.h"

namespace game {
namespace {

constexpr std::string_view kCategory = "ClearPopup";

void PlayState(const host::Handle<host::animation::AnimatorComponent>& animator, const char* state) {
    if (animator) animator->Play(state);
}

}  // namespace

// ---- ClearPopup

host::Task<ui::HandlerParam> ClearPopup::QueueClearPopup(host::Ref<custom::view::GameEndResult> result) {
    // A null result skips the end-of-game logs, but the clear event is still counted and the popup
    // still queued.
    if (result) {
        LogHelper::OnEndGame(*result, CurrentGameData::Get().PlayController());
        const int levelIndex = result->playPageParam ? result->playPageParam->oneBasedLevelIndex : -1;
        // The index starts at -1 when there is no page parameter, so the lower bound keeps such a
        // result out of the log; 0 to 5 are logged.
        if (levelIndex >= 0 && levelIndex <= 5)
            LogHelper::SendLog(foundation::Define::EndLevelLog(levelIndex));
    }
    platform::analytics::ActionEventManager::AddValue(
        std::string(platform::analytics::Constants::AEO_Events::CLEAR_LEVEL), 1);
    co_return co_await ui::PopupManager::Instance().QueueAsync(kName, result);
}

ui::HandlerParam ClearPopup::DefaultCloseParam() const {
    // Before the opening there is no result, so the close parameter is empty, and whoever reads it
    // must allow for that.
    if (!result_) return {};
    // Changes a copy, which leaves the popup's own result as it was.
    ClearPopupResult closed = *result_;
    closed.goToNextLevel = false;
    return closed;
}

// Only sets the value and does not save; the caller's batch or save takes it to disk.
void ClearPopup::NoteWin(const WonLevelNote& note) {
    foundation::StoredPreferences().SetString(kWonLevelKey, foundation::ToJson(note));
}

std::optional<WonLevelNote> ClearPopup::FindWonLevel() {
    auto& prefs = foundation::StoredPreferences();
    const std::string text = prefs.GetString(kWonLevelKey);
    if (text.empty()) return std::nullopt;
    try {
        return foundation::FromJson<WonLevelNote>(text);
    } catch (const foundation::JsonError& error) {
        foundation::LogUnreadable(kWonLevelKey, error.what());
        // Text that cannot be parsed would fail the same way at each start, so the key is removed
        // and the removal saved right away.
        prefs.DeleteKey(kWonLevelKey);
        SaveStoredPreferences();
        return std::nullopt;
    }
}

void ClearPopup::BookClear(int levelIndex, bool booksLevel) {
    // The raised clear and the deleted note belong together: with the note gone first, a kill
    // would lose the clear, and with the note left behind, the level would be booked again.
    const StoredWriteBatch batch;
    // The index is zero-based and the stored value one higher: winning index 11 stores 12.
    if (booksLevel) PlayerInfo::SetHighestClear(levelIndex + 1);
    foundation::StoredPreferences().DeleteKey(kWonLevelKey);
    SaveStoredPreferences();
}

void ClearPopup::BookUnfinishedClear() {
    const std::optional<WonLevelNote> note = FindWonLevel();
    if (!note) return;
    host::LogInfo(kCategory, "level {} was won and its clear popup taken away: the clear is booked now",
                  note->levelIndex + 1);
    const StoredWriteBatch batch;
    // An opened note has had its opening booked by OnWillEnter; repeating it would run the
    // features' books twice for one win.
    if (!note->opened) BookOpening(note->levelIndex, note->firstClear, note->remainMove);
    BookClear(note->levelIndex, note->booksLevel);
}

void ClearPopup::BookOpening(int levelIndex, bool firstClear, std::optional<int> remainMove) {
    // A step may leave out its book or its show, so each is tested before the call.
    for (const ClearStep& step : LevelEndSeam::Get().clear.Entries())
        if (step.book) step.book(firstClear);
    StraightFailCount::Reset(levelIndex + 1);
    PlayerInfo::UpdateFirstTryLevel(levelIndex, true, true);
    // The moves left are kept for the next level's difficulty.
    if (remainMove) MoveCount::Set(levelIndex + 1, *remainMove);
    ContinuePopup::ResetWatchVideoAd();
}

void ClearPopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    PlaySound("clear_appear");
    // The pointer form of any_cast gives null for a parameter of another type instead of throwing,
    // and the popup then falls back on the current game's data.
    const auto* end = std::any_cast<host::Ref<custom::view::GameEndResult>>(&param);
    const custom::view::GameEndResult* result = end ? end->Get() : nullptr;
    const int i = result && result->playPageParam ? result->playPageParam->oneBasedLevelIndex
                                                  : CurrentGameData::Get().levelIndex;
    const int h = PlayerInfo::HighestClearedLevelIndex();
    // The highest clear acts as a count of cleared levels against a zero-based index. With 7
    // cleared, index 7 is a first clear and index 6 a replay.
    result_.emplace(i, i >= h);
    {
        // The opening's books and their mark in the won level's note reach the disk together.
        const StoredWriteBatch batch;
        BookOpening(i, i >= h, result ? std::optional<int>(result->remainMove) : std::nullopt);
        // A note for another level stays untouched, since its opening has not been booked here.
        if (std::optional<WonLevelNote> note = FindWonLevel(); note && note->levelIndex == i) {
            note->opened = true;
            NoteWin(*note);
        }
    }
    // OnEscape acts only while this button shows, so hiding it also holds back the back key until
    // the title and theme are set.
    SetShown(quitButton, false);
    if (titleHolder) titleHolder->UpdateLevelTitle(i, true, false);
    SetupTheme(ui::ThemeHelper::GetTheme(i));
    SetShown(quitButton, true);
    const custom::CustomPlayGameController* controller = CurrentGameData::Get().PlayController();
    SetText(scoreText,
            fmt::format("Score {}", foundation::GroupThousands(controller ? controller->Score() : 0)));
    SetText(bonusCoinCount, fmt::to_string(controller ? controller->bonusCoin : 0));
    // The features' rows and banners: the week's blocks the level collected, magic power while the
    // episodes can still use it, a race's place.
    SetShown(raceBanner, false);
    for (const ClearStep& step : LevelEndSeam::Get().clear.Entries())
        if (step.show) step.show(*this);
    // Must follow the show steps, because it looks at which extras they have switched on.
    PlaceNextButton();
    PlayState(starAnimator, "off");
}

// The button on stands under the row of extras while any of them shows; with none, it rises to the
// row's top edge, so that no blank band opens between the coins and it. The race's banner hangs
// under the frame, out of the row, and leaves the button where the row puts it.
void ClearPopup::PlaceNextButton() {
    host::Node* next = nextButton.Get();
    host::Node* row = extrasRow.Get();
    if (!next || !row) return;
    host::RectTransform& place = next->EnsureRect();
    // The scene's height is remembered once, before the first move; reading it again later would
    // take a raised position for the original one.
    if (!nextButtonY_) nextButtonY_ = place.anchoredPosition.y;
    const auto& items = row->Children();
    const bool extras =
        std::any_of(items.begin(), items.end(), [](const auto& item) { return item->IsActiveSelf(); });
    const host::RectTransform& band = row->EnsureRect();
    // Lines up the two top edges, given centred pivots and the same anchors. A row at 100 with
    // height 80 and a button 60 high gives 100 + (80 - 60) / 2 = 110, and both tops lie at 140.
    place.anchoredPosition.y =
        extras ? *nextButtonY_ : band.anchoredPosition.y + (band.sizeDelta.y - place.sizeDelta.y) / 2;
}

void ClearPopup::SetupTheme(const ui::Theme* theme) {
    if (!theme) return;
    ApplyFrameTheme(theme);
    SetSprite(starBG, theme->popupStarBG);
    if (starGlow) starGlow->SetColour(theme->popupStarGlowColor);
}

void ClearPopup::OnDidEnter(const ui::HandlerParam& param) {
    // The show stamps of the base are not kept for this popup.
    PopupHandler::OnDidEnter(param);
    PlaySound("clear_star");
    PlayState(starAnimator, "on");
}

void ClearPopup::OnEscape() {
    if (IsShown(quitButton) && CanEscape()) OnClickQuit();
}

void ClearPopup::OnClickNext() {
    ButtonFeedback();
    QuitPopup(true);
}

void ClearPopup::OnClickQuit() {
    ButtonFeedback();
    QuitPopup(false);
}

void ClearPopup::QuitPopup(bool goToNextLevel) {
    // A press before the opening has no result to close with and does nothing.
    if (!result_) return;
    // Set before the close, which passes the result on. Nothing is booked here: the clear is left
    // to whoever receives the result.
    result_->goToNextLevel = goToNextLevel;
    ui::PopupManager::Instance().CloseByName(kName, *result_, true);
}

// ---- LevelCompletePopup

void LevelCompletePopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    PlayState(characterAnimator, "appear");
    // The wait runs as a routine, so entering returns without waiting for the show to end.
    StartRoutine(ShowThenClose());
}

host::Task<> LevelCompletePopup::ShowThenClose() {
    co_await host::Delay(kShowSeconds);
    co_await CloseOwnPopup(kName);
}

}  // namespace game
