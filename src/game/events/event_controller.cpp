/*
 * Keeps a live event's progress, flags and timer in stored preferences and works out its status
 * from them on each request, so no status is stored that could go stale. A level gathers progress
 * in memory, a win keeps it under its own key, and AddProgress moves it into the quest. Day and
 * network signals lead to a redraw, or to a new quest when one is due. The seasonal calendar at
 * the end is separate and shares none of this state.
 */
#include "game/events/event_controller.h"

#include <algorithm>
#include <utility>

#include "foundation/storage/player_prefs.h"
#include "foundation/time/game_time.h"
#include "game/economy/daily_gift/day_check_helper.h"
#include "game/economy/progress/player_info.h"
#include "host/core/app.h"
#include "host/scene/component.h"
#include "platform/startup/director.h"

namespace game {

// ---- EventViewList

void EventViewList::RemoveView(IEventView& view) {
    // A view that is not registered is ignored.
    if (auto at = std::find(views_.begin(), views_.end(), &view); at != views_.end()) views_.erase(at);
}

void EventViewList::SendRedraw() {
    SendRedraw([](IEventView&) { return true; });
}

void EventViewList::SendRedraw(const std::function<bool(IEventView&)>& filter) {
    // Redraw may add or remove views, which would invalidate iterators into views_. A view added
    // during the pass is not in the copy and waits for the next redraw.
    const std::vector<IEventView*> snapshot = views_;
    for (IEventView* view : snapshot) {
        // A view that left during an earlier redraw may be gone already.
        if (std::find(views_.begin(), views_.end(), view) != views_.end() && filter(*view)) view->Redraw();
    }
}

// ---- EventController

EventController::EventController(std::string name) : name_(std::move(name)) {
    // The handlers call virtual methods, so a signal that arrives once the event is built reaches
    // the derived class's override.
    dayChanged_ = DayCheckHelper::OnDayChanged().Connect([this] { OnDayChanged(); });
    networkChanged_ =
        DayCheckHelper::OnNetworkChanged().Connect([this](bool reachable) { OnNetworkChanged(reachable); });
}

EventController::~EventController() = default;

bool EventController::IsAvailableLevel() const {
    return PlayerInfo::HighestClearedLevelIndex() >= UnlockLevel();
}

host::DateTime EventController::CurrentTime() {
    return foundation::TimeHelper::GetCurrentTime(true);
}

host::DateTime EventController::LastResetDate() const {
    return foundation::DatePlayerPrefsHelper::GetSavedDateTime(DateCheckKey(), CurrentTime());
}

void EventController::SetLastResetDate(host::DateTime date) {
    foundation::DatePlayerPrefsHelper::SetDateTime(DateCheckKey(), date);
    SaveStoredPreferences();
}

// ---- CollectEventController

std::string_view CollectEventController::StatusName(Status status) {
    switch (status) {
        case Status::NOT_AVAILABLE_LEVEL:
            return "NOT_AVAILABLE_LEVEL";
        case Status::NOT_AVAILABLE_DATE:
            return "NOT_AVAILABLE_DATE";
        case Status::NORMAL:
            return "NORMAL";
        case Status::CLAIM:
            return "CLAIM";
        case Status::CLEAR:
            return "CLEAR";
        case Status::FINISHED:
            return "FINISHED";
        case Status::CLAIM_PAST:
            return "CLAIM_PAST";
        case Status::NEED_RESET:
            return "NEED_RESET";
        case Status::NETWORK_NOT_REACHABLE:
            return "NETWORK_NOT_REACHABLE";
    }
    // The switch has no default, which lets the compiler warn about a status without a name; only
    // a value outside the enum gets here.
    return "UNKNOWN";
}

bool CollectEventController::DidCheckClearStatus() const {
    return PlayerPrefsHelper::GetBool(CheckClearStatusKey());
}

void CollectEventController::SetDidCheckClearStatus(bool value) {
    PlayerPrefsHelper::SetBool(CheckClearStatusKey(), value);
}

bool CollectEventController::NeedShowPopupEventOver() {
    // The flag lives in memory, so an ended quest can be announced again after a relaunch.
    if (DidShowPopup) return false;
    const Status status = GetCurrentStatus();
    return status == Status::FINISHED || status == Status::CLAIM_PAST;
}

int CollectEventController::CurrentProgress() const {
    return foundation::StoredPreferences().GetInt(ProgressKey(), 0);
}

void CollectEventController::SetCurrentProgress(int value) {
    // Surplus is dropped: with a goal of 10, 8 plus 5 is stored as 10. The inner max keeps the
    // upper bound from falling below 0, where std::clamp would be undefined.
    const int clamped = std::clamp(value, 0, std::max(0, GoalCount()));
    if (clamped == CurrentProgress()) return;
    PlayerPrefsHelper::SetInt(ProgressKey(), clamped);
}

bool CollectEventController::DidReceivedCurrentReward() const {
    return PlayerPrefsHelper::GetBool(RewardGainCheckKey());
}

void CollectEventController::SetDidReceivedCurrentReward(bool value) {
    PlayerPrefsHelper::SetBool(RewardGainCheckKey(), value);
    SendRedraw();
}

bool CollectEventController::IsEventOver() const {
    const foundation::CountdownTimer* timer = GetUserEventTimer();
    return !timer || CurrentTime() > timer->DestTime();
}

// The order of the tests decides the answer. With a goal of 10 and a running timer on an event
// day, progress 4 gives NORMAL, and 10 gives CLAIM, then CLEAR once the reward is taken. After the
// end, 4 gives FINISHED and an untaken 10 gives CLAIM_PAST.
CollectEventController::Status CollectEventController::GetCurrentStatus() {
    if (!platform::Director::IsNetworkOK()) return Status::NETWORK_NOT_REACHABLE;
    if (!IsAvailableLevel()) return Status::NOT_AVAILABLE_LEVEL;
    if (!IsEventOver()) {
        if (!IsAvailableDay()) return Status::NOT_AVAILABLE_DATE;
        if (IsClearCurrentQuest()) return DidReceivedCurrentReward() ? Status::CLEAR : Status::CLAIM;
        return Status::NORMAL;
    }
    const bool cleared = IsClearCurrentQuest();
    // This comes before the reset test because ResetEvent wipes progress and flags, and an
    // unclaimed reward would go with them.
    if (cleared && !DidReceivedCurrentReward()) return Status::CLAIM_PAST;
    // Here a cleared quest has had its reward taken, so like an untouched one it leaves nothing to
    // report and can make way for a new quest.
    if (CurrentProgress() < 1 || cleared)
        return IsAvailableDay() ? Status::NEED_RESET : Status::NOT_AVAILABLE_DATE;
    return Status::FINISHED;
}

void CollectEventController::ResetEvent() {
    // One write: a kill leaves the old quest or the new one, never half of each.
    {
        const StoredWriteBatch batch;
        SetCurrentProgress(0);
        PlayerPrefsHelper::SetBool(RewardGainCheckKey(), false);
        SetDidCheckClearStatus(false);
        SetLastResetDate(CurrentTime());
        ResetTimer();
    }
    // The redraw follows the end of the batch, so views read the new quest complete.
    SendRedraw();
}

void CollectEventController::ResetTimer() {
    const StoredWriteBatch batch;
    foundation::CountdownTimerManager::Instance().RemoveTimer(TimerKey());
    // On a day without the event the old timer is still gone, and IsEventOver then answers true.
    if (IsAvailableDay()) SetUserEventTimer(CalculateEventEndTime());
    SaveStoredPreferences();
}

CollectEventController::CollectEventController(std::string name) : EventController(std::move(name)) {
    // The key comes from the name set by the base class and is not virtual, so it can be used
    // while the derived part is not yet built. A negative stored value counts as 0.
    CurrentProgressInGame = std::max(0, foundation::StoredPreferences().GetInt(ProgressInGameKey(), 0));
}

void CollectEventController::ResetProgressInLevel() {
    CurrentProgressInGame = 0;
    foundation::StoredPreferences().DeleteKey(ProgressInGameKey());
}

void CollectEventController::AddProgressInLevel(int howMany) {
    // The status looks at committed progress only, so a level may gather past the goal: 8
    // committed of 10 still collects 5 more, and the commit clamps the sum.
    if (CanCollect()) CurrentProgressInGame += howMany;
}

void CollectEventController::KeepProgressInGame() {
    auto& prefs = foundation::StoredPreferences();
    if (CurrentProgressInGame > 0) {
        prefs.SetInt(ProgressInGameKey(), CurrentProgressInGame);
    } else {
        // Without the deletion, an older kept value would be read back by the constructor on the
        // next run.
        prefs.DeleteKey(ProgressInGameKey());
    }
    SaveStoredPreferences();
}

void CollectEventController::AddProgress(int howMany, bool sendRedraw) {
    {
        // The progress and the kept level's progress it takes in change in one commit.
        const StoredWriteBatch batch;
        SetCurrentProgress(CurrentProgress() + howMany);
        ResetProgressInLevel();
        SaveStoredPreferences();
    }
    // The animated path passes false, since a redraw now would show the final value before the
    // gauge has moved.
    if (sendRedraw) SendRedraw();
}

namespace {

// The view's steps; the task keeps the view's component alive.
host::Task<> AnimateGain(host::Component& component, int orgValue, int target, int goal) {
    auto* view = dynamic_cast<ICollectEventCollectTarget*>(&component);
    // A component that is no collect target gets no animation; its progress is already committed.
    if (!view) co_return;
    co_await view->BeforeAnimateFillAmount(orgValue, target, goal);
    // Only a gain that reaches the goal triggers this: 8 to 10 of 10 does, 10 to 10 does not. It
    // is started, not awaited, so the gauge fills alongside it.
    if (orgValue < target && target >= goal) component.StartRoutine(view->OnMaxValue());
    co_await view->SetFillAmountWithAnimation(orgValue, target, goal);
    co_await view->AfterAnimateFillAmount(orgValue, target, goal);
    view->Redraw();
}

}  // namespace

host::Task<> CollectEventController::AddProgressWithAnimation(host::Component& view, int howMany) {
    // The old value must be read before the commit. The target is read back afterwards because of
    // the clamp: 8 plus 5 with a goal of 10 animates to 10, not 13.
    const int orgValue = CurrentProgress();
    AddProgress(howMany, false);
    return AnimateGain(view, orgValue, CurrentProgress(), GoalCount());
}

foundation::CountdownTimer* CollectEventController::GetUserEventTimer() const {
    return foundation::CountdownTimerManager::Instance().GetTimer(TimerKey());
}

std::shared_ptr<foundation::CountdownTimer> CollectEventController::TimerForView() const {
    if (const foundation::CountdownTimer* timer = GetUserEventTimer())
        return std::make_shared<foundation::CountdownTimer>(*timer);
    return nullptr;
}

void CollectEventController::SetUserEventTimer(host::DateTime destTime) {
    foundation::CountdownTimerManager::Instance().SetTimer(TimerKey(), destTime, true);
    SaveStoredPreferences();
}

void CollectEventController::OnDayChanged() {
    // ResetEvent redraws by itself, so either branch redraws once. A quest that is FINISHED or
    // CLAIM_PAST is left as it is.
    if (GetCurrentStatus() == Status::NEED_RESET)
        ResetEvent();
    else
        SendRedraw();
}

// ---- ScheduleHelper

namespace {

struct ScheduleState {
    ScheduleHelper::CurrentEvent currentEvent = ScheduleHelper::CurrentEvent::None;
};

ScheduleState& Schedule() {
    return host::App::Get().Service<ScheduleState>();
}

// Whole days from the calendar's start to `now`, truncated toward zero.
int DaysSinceStart(host::DateTime now) {
    return static_cast<int>((now - ScheduleHelper::StartTime()).TotalDays());
}

}  // namespace

ScheduleHelper::CurrentEvent ScheduleHelper::GetCurrentEvent() {
    ScheduleState& state = Schedule();
    // None doubles as "not worked out yet", so it is calculated again on the next call, while
    // another answer stays until Reset, even past a switch day.
    if (state.currentEvent == CurrentEvent::None)
        state.currentEvent = CalculateCurrentEvent(host::DateTime::Now());
    return state.currentEvent;
}

ScheduleHelper::CurrentEvent ScheduleHelper::CalculateCurrentEvent(host::DateTime now) {
    if (now < StartTime()) {
        // The hour must exceed 16, so this begins at 17:00 on a Sunday, not at 16:01.
        const bool sundayEvening = now.DayOfWeek() == 0 && now.Hour() > SeasonOnStartTime;
        return sundayEvening ? CurrentEvent::None : CurrentEvent::SeasonPass;
    }
    // Days 0 to 8 of a fortnight are the season pass, 9 to 13 the trove. 20 April 2022 is day 9
    // and gives the trove; 25 April is day 14, remainder 0, and gives the pass again.
    return DaysSinceStart(now) % ScheduleIntervalDay >= SeasonPassEventDay ? CurrentEvent::DazzlingTrove
                                                                           : CurrentEvent::SeasonPass;
}

host::DateTime ScheduleHelper::GetCurrentScheduleStartTime(host::DateTime now) {
    // Integer division drops the days into the fortnight: day 20 gives 20 / 14 * 14 = 14, which is
    // 25 April 2022.
    return StartTime().AddDays(DaysSinceStart(now) / ScheduleIntervalDay * ScheduleIntervalDay);
}

void ScheduleHelper::Reset() {
    Schedule().currentEvent = CurrentEvent::None;
}

}  // namespace game
