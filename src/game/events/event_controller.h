#pragma once
// The live events' common ground. An EventController is a timed event that opens at a level and
// on some days, and redraws the views registered with it (buttons, popups, banners) whenever
// something changes. A CollectEventController is such an event with one goal and one reward per
// quest (a day, a week, a season): it keeps the quest's timer, the committed progress and the
// reward flags in stored preferences under keys made from the event's name, gathers progress
// during a level in memory, and decides the one status that every view and check of the event
// reads (see GetCurrentStatus).
//
// Every concrete event is an app service, so it lives for the run and a relaunch reads it anew
// from its stored keys. Event days and hours follow the trusted clock (server time in the local
// zone, CurrentTime).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/time/countdown_timers.h"
#include "host/core/date_time.h"
#include "host/core/signal.h"
#include "host/core/task.h"

namespace host {
class Component;
}

namespace game {

struct UserGlobalData;
class CollectEventController;

// A view that an event redraws.
class IEventView {
  public:
    virtual ~IEventView() = default;
    virtual void Redraw() = 0;
};

// A gauge that can be set at once.
class IFillAmount {
  public:
    virtual ~IFillAmount() = default;
    virtual void SetFillAmount(int value, int maxValue) = 0;
};

// A view of one collect event.
class ICollectEventView : public IEventView, public virtual IFillAmount {
  public:
    virtual CollectEventController& TargetEvent() = 0;
};

// A gauge that animates a gain in four steps.
class IFillAmountAnimation : public virtual IFillAmount {
  public:
    virtual host::Task<> BeforeAnimateFillAmount(int orgValue, int targetValue, int maxValue) = 0;
    virtual host::Task<> SetFillAmountWithAnimation(int orgValue, int targetValue, int maxValue) = 0;
    virtual host::Task<> AfterAnimateFillAmount(int orgValue, int targetValue, int maxValue) = 0;
    virtual host::Task<> OnMaxValue() = 0;
};

// A view that can animate progress gained into its event.
class ICollectEventCollectTarget : public ICollectEventView, public IFillAmountAnimation {};

// Views registered with an event, redrawn in the order they came; a view may register or leave
// while the list is being redrawn. A view leaves before it goes (its OnDisable).
class EventViewList {
  public:
    void AddView(IEventView& view) { views_.push_back(&view); }
    // The first registration of `view`.
    void RemoveView(IEventView& view);
    // Each view of a snapshot of the list that is still registered when its turn comes.
    void SendRedraw();
    // The same for the views that `filter` picks.
    void SendRedraw(const std::function<bool(IEventView&)>& filter);
    int Count() const noexcept { return static_cast<int>(views_.size()); }

  private:
    std::vector<IEventView*> views_;
};

class EventController {
  public:
    // `name` is the event's class name; every stored key of the event starts with it.
    explicit EventController(std::string name);
    virtual ~EventController();
    EventController(const EventController&) = delete;
    EventController& operator=(const EventController&) = delete;

    const std::string& Name() const noexcept { return name_; }

    virtual int UnlockLevel() const = 0;
    virtual int ShowLevel() const { return 0; }
    // The highest cleared level index has reached the unlock level.
    virtual bool IsAvailableLevel() const;
    virtual bool IsAvailableDay() const = 0;
    virtual bool IsAvailable() const { return IsAvailableLevel() && IsAvailableDay(); }
    // The event's part of the cloud-save document.
    virtual void SaveData(UserGlobalData& data) const = 0;
    virtual void LoadData(const UserGlobalData& data) = 0;
    // The event's main popup.
    virtual std::string RelatedPopupName() const = 0;

    // The trusted clock in the local zone.
    static host::DateTime CurrentTime();
    // When the event last reset; now when it never has.
    host::DateTime LastResetDate() const;
    void SetLastResetDate(host::DateTime date);

    void AddView(IEventView& view) { views_.AddView(view); }
    void RemoveView(IEventView& view) { views_.RemoveView(view); }
    void SendRedraw() { views_.SendRedraw(); }
    void SendRedrawWhere(const std::function<bool(IEventView&)>& filter) { views_.SendRedraw(filter); }

  protected:
    virtual void OnDayChanged() { SendRedraw(); }
    virtual void OnNetworkChanged(bool reachable) { SendRedraw(); }
    std::string Key(std::string_view suffix) const { return name_ + std::string(suffix); }
    std::string DateCheckKey() const { return Key("_DATE_CHECK_KEY"); }

  private:
    std::string name_;
    EventViewList views_;
    host::Subscription dayChanged_;
    host::Subscription networkChanged_;
};

class CollectEventController : public EventController {
  public:
    enum class Status {
        NOT_AVAILABLE_LEVEL = 0,
        NOT_AVAILABLE_DATE = 1,
        NORMAL = 2,      // the quest runs below its goal: progress is collected
        CLAIM = 3,       // the quest runs, the goal is reached, the reward not taken
        CLEAR = 4,       // ... and the reward taken
        FINISHED = 5,    // the quest ended with some progress short of the goal
        CLAIM_PAST = 6,  // the quest ended at its goal with the reward not taken
        NEED_RESET = 7,  // the quest ended on an event day: a new one is due
        NETWORK_NOT_REACHABLE = 8,
    };
    static std::string_view StatusName(Status status);

    // Takes back the progress a won level left for the main page on the run before.
    explicit CollectEventController(std::string name);

    // Set by the event's popup once its event-over view has shown in this run.
    bool DidShowPopup = false;
    // Gathered in the running level, not yet committed. Stored only once the level is won
    // (KeepProgressInGame, in the win's commit), so that a kill before the main page takes it in
    // loses nothing of a win, and a kill in the middle of a level counts none of it.
    int CurrentProgressInGame = 0;

    virtual std::string TimerKey() const { return Key("_TIMER_KEY"); }
    virtual bool DidCheckClearStatus() const;
    virtual void SetDidCheckClearStatus(bool value);
    virtual bool NeedShowPopupEventOver();
    virtual bool CanCollect() { return GetCurrentStatus() == Status::NORMAL; }
    // The committed progress of the quest; the base keeps it within 0..GoalCount and writes only
    // a change.
    virtual int CurrentProgress() const;
    virtual void SetCurrentProgress(int value);
    virtual int GoalCount() const = 0;
    virtual bool IsClearCurrentQuest() const { return CurrentProgress() >= GoalCount(); }
    virtual bool DidReceivedCurrentReward() const;
    // Stores the flag, then redraws.
    virtual void SetDidReceivedCurrentReward(bool value);
    // No timer, or the clock is past its end (its very end still runs).
    virtual bool IsEventOver() const;
    virtual Status GetCurrentStatus();
    // A new quest: progress and flags cleared, a timer when today is an event day, a redraw.
    virtual void ResetEvent();
    virtual void ResetTimer();
    // Also lets a kept progress go.
    virtual void ResetProgressInLevel();
    // While the event collects.
    virtual void AddProgressInLevel(int howMany);
    // For a won level's end: the level's progress stored until it is committed or reset.
    void KeepProgressInGame();
    // Commits `howMany` and clears the level's progress.
    virtual void AddProgress(int howMany, bool sendRedraw);
    // Commits first, so a view cut short leaves the stored progress whole, then animates it on
    // `view`, a component that is a collect target of this event.
    host::Task<> AddProgressWithAnimation(host::Component& view, int howMany);

    // The quest's timer; null when there is none.
    foundation::CountdownTimer* GetUserEventTimer() const;
    // A copy for a countdown view; none without a timer.
    std::shared_ptr<foundation::CountdownTimer> TimerForView() const;
    void SetUserEventTimer(host::DateTime destTime);

    // The collect-block event's level progress goes with a lost level.
    static void ResetAllProgressInLevel();

  protected:
    void OnDayChanged() override;
    // When a quest that starts now ends.
    virtual host::DateTime CalculateEventEndTime() const = 0;
    std::string RewardGainCheckKey() const { return Key("_REWARD_GAIN_CHECK_KEY"); }
    std::string ProgressKey() const { return Key("_PROGRESS_KEY"); }
    std::string CheckClearStatusKey() const { return Key("_DID_CHECK_CLEAR"); }
    std::string ProgressInGameKey() const { return Key("_PROGRESS_IN_GAME_KEY"); }
};

// A fortnightly calendar of the two seasonal features, on the device clock.
struct ScheduleHelper {
    enum class CurrentEvent { None = 0, SeasonPass = 1, DazzlingTrove = 2 };

    static constexpr int SeasonOnStartTime = 16;  // an hour of the day
    static constexpr int ScheduleIntervalDay = 14;
    static constexpr int SeasonPassEventDay = 9;
    static host::DateTime StartTime() { return host::DateTime(2022, 4, 11); }

    // Cached until it answers None.
    static CurrentEvent GetCurrentEvent();
    static CurrentEvent CalculateCurrentEvent(host::DateTime now);
    // The start of the fortnight that `now` lies in.
    static host::DateTime GetCurrentScheduleStartTime(host::DateTime now);
    static void Reset();
};

}  // namespace game
