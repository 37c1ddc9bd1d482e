/*
 * Pages through what a loss would cost, then books the loss and shows it once the fail popup
 * enters. The holder queues the pages that have something to tell and shows one per call. Features
 * join through the rows of LevelEndSeam: stake rows feed the pages by name, and fail rows first
 * book their loss and then adjust the popup. The booking happens on entering, so it does not
 * depend on how the popup is closed.
 */
#include "game/play/popups/fail_popup.h"

#include <fmt/format.h>

#include "custom/rules/config/game_parameters.h"
#include "custom/rules/play/custom_play_game_controller.h"
#include "custom/view/play/game_end_result.h"
#include "foundation/scene/screen_lock.h"
#include "game/economy/lives/heart_manager.h"
#include "game/economy/popups/popup_parts.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/progress/user_level_data.h"
#include "game/logs/log_helper.h"
#include "game/play/booster/booster_holder.h"
#include "game/play/page/current_game_data.h"
#include "game/play/popups/missions_holder.h"
#include "game/play/popups/play_button_result.h"
#include "game/play/popups/play_buttons_holder.h"
#include "game/seams/level_end.h"
#include "host/animation/tween.h"
#include "host/render/graphics.h"
#include "host/scene/node.h"
#include "ui/popup/popup_manager.h"
#include "ui/sound/sound_module.h"
#include "ui/theme/theme.h"
#include "ui/theme/title_holder.h"

namespace game {

// ---- pages

bool HeartFailInfo::HasInfo() {
    // With infinite hearts a loss costs none, so the page is left out of the queue.
    return !HeartManager::Instance().IsInfiniteHeart();
}

void HeartFailInfo::SetInfo() {
    // Asked again because the page may be shown some time after HasInfo was checked.
    SetShown(heartRoot, !HeartManager::Instance().IsInfiniteHeart());
}

// True as soon as one row of this page reports a stake; a row without an `atStake` callback never
// counts.
bool FailInfoBase::AnyAtStake(std::string_view page) {
    for (const StakeStep& step : LevelEndSeam::Get().stakes.Entries())
        if (step.page == page && step.atStake && step.atStake()) return true;
    return false;
}

// Runs each row of the page that has a `show`, even one whose `atStake` is false, so a row must
// itself cope with having nothing to show.
void FailInfoBase::ShowStakes(std::string_view page) {
    for (const StakeStep& step : LevelEndSeam::Get().stakes.Entries())
        if (step.page == page && step.show) step.show(*this);
}

// Starts afresh for a new offer. Which pages appear is settled here, in the order of `failInfos`;
// a page that gains something to tell later is not added.
void FailInfoHolder::Initialize() {
    failInfoQueue_.clear();
    prevFailInfo_ = nullptr;
    for (const auto& info : failInfos) {
        if (!info) continue;
        info->GetNode().SetActive(false);
        if (info->HasInfo()) failInfoQueue_.push_back(info);
    }
    SetShown(character, false);
    SetShown(infoBox, false);
}

void FailInfoHolder::Show() {
    // This check guards the `front()` in the coroutine, which is undefined on an empty queue.
    if (failInfoQueue_.empty()) return;
    StartRoutine(ShowFailInfoAsync());
}

host::Task<> FailInfoHolder::ShowFailInfoAsync() {
    host::Handle<FailInfoBase> next;
    {
        // The lock covers taking the page and shrinking the box. It ends with this block, before
        // the new page grows in.
        const auto lock = foundation::ScreenMultiLock::Hold();
        next = failInfoQueue_.front();
        failInfoQueue_.pop_front();
        // The character grows in with the first page only; later it is already active.
        if (character && !character->IsActiveSelf()) {
            character->SetActive(true);
            character->SetLocalScale(glm::vec3(0.3f));
            co_await host::Tween::Scale(*character, 1, 0.2).Ease(host::Ease::OutBack, 1);
        }
        // From the second page on the box shrinks away first, so the pages are swapped while it is
        // hidden.
        if (infoBox && infoBox->IsActiveSelf()) {
            co_await host::Tween::Scale(*infoBox, 0.3f, 0.15).Ease(host::Ease::InBack, 1);
            infoBox->SetActive(false);
        }
    }
    if (prevFailInfo_) prevFailInfo_->GetNode().SetActive(false);
    if (next) {
        next->GetNode().SetActive(true);
        // Filled before the box grows, so it opens with its content in place.
        next->SetInfo();
    }
    if (infoBox) {
        infoBox->SetActive(true);
        infoBox->SetLocalScale(glm::vec3(0.3f));
        co_await host::Tween::Scale(*infoBox, 1, 0.2).Ease(host::Ease::OutBack, 1);
    }
    prevFailInfo_ = next;
}

// ---- the popup

host::Task<ui::HandlerParam> FailPopup::QueueFailPopup(host::Ref<custom::view::GameEndResult> result) {
    // Music and end-of-game log are dealt with before queueing, so neither waits for other popups
    // to close. A null result skips only the log.
    ui::QLSoundHelper::Instance().StopBGM(0, true, 0.5);
    if (result) LogHelper::OnEndGame(*result, CurrentGameData::Get().PlayController());
    co_return co_await ui::PopupManager::Instance().QueueAsync(kName);
}

void FailPopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    ShowStatusOverPopup();
    const int levelIndex = CurrentGameData::Get().levelIndex;
    if (custom::GameParametersManager::Instance().useHeartSystem)
        HeartManager::Instance().UseHeart(1, "playscene");
    // Raised before the feature rows run, so a row that reads the streak already finds this loss
    // in it.
    PlayerInfo::SetFailStreak(PlayerInfo::FailStreak() + 1);
    // Both counts are kept by index plus one: a loss at index 11 goes under 12.
    StraightFailCount::Add(levelIndex + 1);
    FailCount::Add(levelIndex + 1);
    // What the loss takes from the features: what the level collected for the events, the win
    // streak.
    const auto& steps = LevelEndSeam::Get().fail.Entries();
    // A separate pass from the showing below: every row has booked its loss before any row draws,
    // so a row can show totals that another one changed.
    for (const FailStep& step : steps)
        if (step.book) step.book();
    UpdatePopup(levelIndex);
    // The body sits in the middle and no race banner shows, unless a feature's row says otherwise.
    if (popupRoot && popupRoot->rect) popupRoot->rect->anchoredPosition = {0, 0};
    SetShown(raceBanner, false);
    for (const FailStep& step : steps)
        if (step.show) step.show(*this);
}

void FailPopup::OnWillLeave() {
    BasePopupHandler::OnWillLeave();
    HideStatusUnderPopup();
}

void FailPopup::UpdatePopup(int levelIndex) {
    // Kept for the close result, which must still name this level when the popup is dismissed.
    levelIndex_ = levelIndex;
    SetShown(defaultItem, true);
    const ui::Theme* theme = ui::ThemeHelper::GetTheme(levelIndex);
    if (titleHolder) {
        titleHolder->GetNode().SetActive(true);
        titleHolder->UpdateLevelTitle(levelIndex, false, true);
    }
    if (missionsHolder) missionsHolder->UpdateMissions(CurrentGameData::Get().PlayController(), theme);
    if (boosterHolder) boosterHolder->UpdateBoosters(levelIndex, true);
    if (playButtonsHolder) playButtonsHolder->Init(levelIndex);
    ApplyFrameTheme(theme);
}

// The same answer as the quit button's fallback: do not play, with the level just lost.
ui::HandlerParam FailPopup::DefaultCloseParam() const {
    return PlayButtonResult{false, levelIndex_};
}

void FailPopup::OnClickQuit() {
    ButtonFeedback();
    // The buttons' holder closes the popup when there is one; otherwise the popup closes itself
    // with the equivalent result.
    if (playButtonsHolder)
        playButtonsHolder->ClosePopupWithPlayButtonResult(false);
    else
        ui::PopupManager::Instance().CloseByName(kName, PlayButtonResult{false, levelIndex_}, true);
}

}  // namespace game
