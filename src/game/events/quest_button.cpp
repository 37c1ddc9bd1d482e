/*
 * Draws a collect event's button and popup from the status its controller reports. Both first hide
 * their changeable parts, then show the ones the current status needs, and bind the timer last,
 * because a hidden holder takes none. Progress and goal are read from the controller for each
 * redraw. A gain plays in order: the icon's flight, the progress added to the event, the gauge's
 * fill, then a redraw for a status that may have changed. The popup also starts the first quest on
 * its first opening and resets a finished one on leaving.
 */
#include "game/events/quest_button.h"

#include <fmt/format.h>

#include <any>

#include "game/economy/booster/double_score.h"
#include "game/economy/popups/popup_parts.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/reward_view/gauges.h"
#include "game/events/event_parts.h"
#include "game/play/popups/ready_popup.h"
#include "host/animation/tween.h"
#include "host/controls/selectable.h"
#include "host/core/log.h"
#include "host/core/text_format.h"
#include "host/render/graphics.h"
#include "host/render/particles.h"
#include "host/scene/node.h"
#include "host/text/label.h"
#include "ui/popup/popup_manager.h"
#include "ui/sound/haptics.h"
#include "ui/sound/sound_catalogue.h"
#include "ui/theme/title_holder.h"
#include "ui/widgets/small_widgets.h"

namespace game {

namespace {

using event_parts::CountersHeld;
using event_parts::ShowPart;

using Status = CollectEventController::Status;

// False for an unbound handle, and also for a part whose own flag is on while a parent is hidden.
template <class T>
bool IsActive(const host::Handle<T>& component) {
    return component && component->GetNode().IsActiveInHierarchy();
}

// Call it after the status has been drawn: a holder left hidden, as in the claim look, returns
// early. A visible holder with no timer to show is switched off, so it can't keep an earlier one.
void BindTimer(const host::Handle<ui::TimerHolder>& holder, const CollectEventController& event) {
    if (!IsActive(holder)) return;
    if (auto timer = event.TimerForView())
        holder->SetTimer(std::move(timer));
    else
        holder->TimerOff();
}

}  // namespace

// ---- QuestButton

void QuestButton::Start() {
    if (host::controls::Button* target = button.Get())
        click_ = target->onClick.Connect([this] { OnClick(); });
    started_ = true;
    Redraw();  // the first enabling came before the prefab's references were bound
}

void QuestButton::OnEnable() {
    // An enabling before Start draws nothing, since Start draws once itself. Later ones redraw, as
    // the status may have changed while the button was disabled.
    if (started_) Redraw();
}

void QuestButton::OnDisable() {
    // Both icon sequences take this node as their target, so this one call ends them.
    host::Tween::KillTarget(GetNode());
}

bool QuestButton::CanAnimation() {
    CollectEventController& event = TargetEvent();
    return event.CurrentProgressInGame >= 1 && event.CanCollect();
}

void QuestButton::OnClick() {
    ui::SimpleSound::Instance().Play("btn_click");
    ui::HapticHelper::PlayButton();
    // These four statuses are the ones Redraw keeps the button visible for, so the redraw in the
    // default case hides it.
    switch (TargetEvent().GetCurrentStatus()) {
        case Status::NORMAL:
        case Status::CLAIM:
        case Status::FINISHED:
        case Status::CLAIM_PAST:
            ShowRelatedPopup();
            return;
        default:
            // The status moved on (the network went, the quest ended) before the button was told.
            Redraw();
            return;
    }
}

void QuestButton::BeforeRedraw() {
    // An earlier redraw may have hidden the whole node; without this the button would stay hidden
    // when its event opens again.
    GetNode().SetActive(true);
    ShowPart(normalText, false);
    ShowPart(fullText, false);
    ShowPart(timerHolder, false);
}

void QuestButton::Redraw() {
    BeforeRedraw();
    CollectEventController& event = TargetEvent();
    const Status status = event.GetCurrentStatus();
    host::Log(host::LogLevel::Verbose, event.Name(),
              fmt::format("{}.State : {}", event.Name(), CollectEventController::StatusName(status)));
    switch (status) {
        case Status::NORMAL:
            DrawNormal();
            break;
        case Status::CLAIM:
        case Status::CLAIM_PAST:
            DrawClaim();
            break;
        case Status::FINISHED:
            DrawFinished();
            break;
        default:
            GetNode().SetActive(false);
            return;
    }
    // Set without waiting; SetFillAmountWithAnimation passes false instead and awaits the result.
    if (gauge) (void)gauge->UpdateGauge(event.CurrentProgress(), event.GoalCount(), true, kGaugeSeconds, 0);
    BindTimer(timerHolder, event);
}

void QuestButton::DrawNormal() {
    SetSprite(background, FindSprite(kNormalBackground));
    ShowPart(normalText, true);
    ShowPart(timerHolder, true);
}

void QuestButton::DrawFinished() {
    DrawNormal();
}

void QuestButton::DrawClaim() {
    SetSprite(background, FindSprite(kClaimBackground));
    ShowPart(fullText, true);
    SetText(fullText, kClaimText);
}

// The name is taken by value because the coroutine outlives the caller's expression once it
// suspends.
host::Task<> QuestButton::OpenPopupThenPlay(std::string popupName) {
    const ui::HandlerParam answer = co_await ui::PopupManager::Instance().QueueAsync(std::move(popupName));
    // The pointer form gives null when the answer is empty or not a bool, so a popup closed
    // without a choice to play starts nothing.
    const bool* play = std::any_cast<bool>(&answer);
    if (play && *play && PlayerInfo::CanPlayLevel()) ReadyPopup::Show(PlayerInfo::HighestClearedLevelIndex());
}

void QuestButton::SetFillAmount(int value, int maxValue) {
    if (gauge) (void)gauge->UpdateGauge(value, maxValue, true, kGaugeSeconds, 0);
}

host::Task<> QuestButton::SetFillAmountWithAnimation(int orgValue, int targetValue, int maxValue) {
    if (!gauge) co_return;
    co_await gauge->UpdateGauge(targetValue, maxValue, false, kGaugeSeconds, 0);
}

// With progress 3, goal 10 and a count of 4, the icon flies in with "+4" while the gauge still
// stands for 3; if the event takes all 4, the gauge then fills to 7 of 10.
host::Task<> QuestButton::GainWithAnimation(int count) {
    CollectEventController& event = TargetEvent();
    const int orgCount = event.CurrentProgress();
    InitGainIcon(count, false);
    co_await GainIconAnimation(count, false);
    ui::SimpleSound::Instance().Play("coin_get");
    ui::HapticHelper::PlayPreset(ui::HapticHelper::PresetType::CoinGet);
    MainIconAnimation();
    if (gainEffect) gainEffect->Play();
    // Added only once the flight has ended, so the gauge doesn't move before the icon arrives.
    event.AddProgress(count, false);
    co_await SetFillAmountWithAnimation(orgCount, event.CurrentProgress(), event.GoalCount());
    Redraw();
}

void QuestButton::InitGainIcon(int count, bool isDoubleScore) {
    host::Node* flyer = gain.Get();
    if (!flyer) return;
    // Starts at zero size so that the first tween grows it from nothing, 120 to the right of its
    // anchor when isLeft is set and 120 to the left otherwise.
    flyer->SetLocalScale(glm::vec3(0));
    flyer->EnsureRect().anchoredPosition = glm::vec2(isLeft ? 120 : -120, 0);
    // The halved form may have a fraction: a count of 5 gives 2.5, which the integer form couldn't
    // show.
    const bool halved = isDoubleScore && DoubleScoreHolder::IsDoubleScoreGame();
    SetText(gainCountText, halved ? host::FormatComposite("+{0}", count * 0.5) : fmt::format("+{}", count));
}

host::Task<> QuestButton::GainIconAnimation(int count, bool isDoubleScore) {
    host::Node* flyer = gain.Get();
    if (!flyer) co_return;
    // The resting scale can't be read from the flyer here: InitGainIcon has set it to zero, and
    // every step below would then stay at zero.
    const glm::vec3 o = GainItemOrgScale();
    flyer->SetActive(true);
    host::Sequence sequence;
    sequence.Insert(0.00, host::Tween::Scale(*flyer, 1.1f * o, 0.15).Ease(host::Ease::OutQuad));
    sequence.Insert(0.15, host::Tween::Scale(*flyer, 0.9f * o, 0.10).Ease(host::Ease::Linear));
    sequence.Insert(0.25, host::Tween::Scale(*flyer, 1.05f * o, 0.10).Ease(host::Ease::Linear));
    sequence.Insert(0.35, host::Tween::Scale(*flyer, o, 0.10).Ease(host::Ease::Linear));
    // The pop settles by 0.45; from 0.50 the icon squashes and dips, and from 0.60 it stretches as
    // it jumps.
    sequence.Insert(
        0.50,
        host::Tween::Scale(*flyer, glm::vec3(1.2f * o.x, 0.8f * o.y, o.z), 0.10).Ease(host::Ease::Linear));
    glm::vec3 squashed = flyer->LocalPosition();
    squashed.y = -0.3f;
    sequence.Insert(0.50, host::Tween::LocalMove(*flyer, squashed, 0.10).Ease(host::Ease::Linear));
    sequence.Insert(
        0.60,
        host::Tween::Scale(*flyer, glm::vec3(0.8f * o.x, 1.2f * o.y, o.z), 0.10).Ease(host::Ease::Linear));
    sequence.Insert(0.70, host::Tween::Scale(*flyer, o, 0.20).Ease(host::Ease::Linear));
    // Starts when the dip ends, so the two never move the node together. It ends last, at 1.00,
    // which sets the sequence's length.
    sequence.Insert(0.60, host::Tween::Jump(*flyer, glm::vec3(0), 100, 1, 0.40).Ease(host::Ease::Linear));
    sequence.Target(GetNode());
    co_await sequence;
    // Looked up again through the handle, since the node may have gone during the wait and the raw
    // pointer with it.
    if (gain) gain->SetActive(false);
}

void QuestButton::MainIconAnimation() {
    if (!icon) return;
    host::Node& main = icon->GetNode();
    const glm::vec3 s = main.LocalScale();
    host::Sequence sequence;
    sequence.Append(host::Tween::Scale(main, 1.25f * s, 0.15).Ease(host::Ease::OutQuad));
    sequence.Append(host::Tween::Scale(main, s, 0.12).Ease(host::Ease::Linear));
    sequence.Append(host::Tween::Scale(main, 1.05f * s, 0.12).Ease(host::Ease::Linear));
    sequence.Append(host::Tween::Scale(main, s, 0.10).Ease(host::Ease::Linear));
    sequence.Target(GetNode());
}

// ---- CollectEventPopup

void CollectEventPopup::OnEnable() {
    BasePopupHandler::OnEnable();
    TargetEvent().AddView(*this);
}

void CollectEventPopup::OnDisable() {
    // Undoes OnEnable in reverse order, so the popup is registered as a view only while enabled.
    TargetEvent().RemoveView(*this);
    BasePopupHandler::OnDisable();
}

void CollectEventPopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    Redraw();
}

void CollectEventPopup::OnDidLeave() {
    BasePopupHandler::OnDidLeave();
    // Goes by the status last drawn, not a fresh one. Resetting on leaving keeps the finished look
    // on screen until the popup has closed.
    if (Status == Status::FINISHED) TargetEvent().ResetEvent();
}

void CollectEventPopup::SetFillAmount(int value, int maxValue) {
    if (gauge) (void)gauge->UpdateGauge(value, maxValue, true, QuestButton::kGaugeSeconds, 0);
}

void CollectEventPopup::Redraw() {
    CollectEventController& event = TargetEvent();
    Status = event.GetCurrentStatus();
    ShowPart(okButton, false);
    ShowPart(claimButton, false);
    ShowPart(playButton, false);
    ShowPart(timerHolder, false);
    // False only on the first opening. The flag is set before ResetEvent, so a redraw raised by
    // that call goes by status instead of resetting again without end.
    if (BasePopupHandler::HaveEverSeen(event.RelatedPopupName()) || isOpenPopup) {
        switch (Status) {
            case Status::NOT_AVAILABLE_DATE:
                DrawNoEventDay();
                break;
            case Status::NORMAL:
                DrawNormal();
                break;
            case Status::CLAIM:
            case Status::CLAIM_PAST:
                DrawClaim();
                break;
            case Status::FINISHED:
                DrawFinished();
                break;
            default:
                DrawClear();
                break;
        }
    } else {
        // The first opening ever starts the first quest; its own redraws run inside this one.
        isOpenPopup = true;
        event.ResetEvent();
        DrawOpen();
    }
    // Read after the branch above, so a first opening shows the counts as ResetEvent left them.
    if (gauge)
        (void)gauge->UpdateGauge(event.CurrentProgress(), event.GoalCount(), true, QuestButton::kGaugeSeconds,
                                 0);
    BindTimer(timerHolder, event);
    SetTitle(isOpenPopup);
}

void CollectEventPopup::DrawOpen() {
    ShowPart(okButton, true);
    ShowPart(timerHolder, true);
}

void CollectEventPopup::DrawNormal() {
    ShowPart(playButton, true);
    ShowPart(timerHolder, true);
}

void CollectEventPopup::DrawClaim() {
    ShowPart(claimButton, true);
    ShowPart(timerHolder, false);
    // Showing the claim look is what marks the cleared quest as noticed; no click is needed.
    TargetEvent().SetDidCheckClearStatus(true);
}

void CollectEventPopup::DrawClear() {
    ShowPart(okButton, true);
}

void CollectEventPopup::DrawFinished() {
    ShowPart(okButton, true);
}

// Opens no level itself: OpenPopupThenPlay waits for the popup's answer and shows the ready popup
// on a true one.
void CollectEventPopup::OnClickPlay() {
    ui::PopupHooks::Instance().PlayButtonFeedback();
    ui::PopupManager::Instance().CloseByName(ClassName(), true, true);
}

}  // namespace game
