#pragma once
// The team screens' countdowns and the texts of time spans.
//
// - A countdown is stored under its key as {"startTimeString", "destTimeString"}, both written
//   "yyyy/MM/dd HH:mm:ss" (24-hour, no zone). A stored text that is not that JSON, or whose dates
//   do not read, counts as no countdown; only unreadable JSON is logged.
// - TeamTimerSource is the typed timer manager's source for the team's timer types: a type is
//   kept under "TIMER_KEY_<value>" (the lives-request cool-down under "TIMER_KEY_6"). Only the end
//   is kept; a kept countdown runs from any past moment until its end.
// - The clock is the trusted server time; Now() is that time on the device's local clock.

#include <map>
#include <string>

#include "foundation/time/timer_manager.h"
#include "host/core/date_time.h"

namespace game::team {

// The trusted server time, and the same on the device's clock.
struct TeamClock {
    static host::DateTime NowUtc();
    static host::DateTime Now();
    static host::DateTime Tomorrow();  // the next local midnight
};

enum class TimerFormat { Default = 0, Event = 1, Bundle = 2, Reward = 3, Heart = 4 };

// The span pattern of a format: Event/Bundle "1D 05h" or "hh:mm:ss"; Reward "2 Days", "2d 3h ",
// "3h 05m", "45m"; Heart "mm:ss" under an hour, else Default; Default "1D 05:00:00" or "hh:mm:ss".
std::string SpanPattern(host::TimeSpan span, TimerFormat format);
std::string FormatSpan(host::TimeSpan span, TimerFormat format);

// One countdown: IsDone holds unless start <= now <= dest.
struct TeamTimer {
    host::DateTime startTime;
    host::DateTime destTime;
    bool IsDone() const;
    host::TimeSpan Span() const;
};

// The team's named countdowns in stored preferences, cached for the run.
class TeamTimers {
  public:
    static constexpr std::string_view kDateFormat = "yyyy/MM/dd HH:mm:ss";

    static TeamTimers& Instance();

    // Starts now (or re-targets the cached one) and stores it at once.
    const TeamTimer& SetTimer(const std::string& key, host::DateTime destTime);
    // The cached countdown, else the stored one (cached from then on); none without one.
    const TeamTimer* TryGetTimer(const std::string& key);
    void RemoveTimer(const std::string& key);

  private:
    std::map<std::string, TeamTimer, std::less<>> cached_;
};

// The team's timer types: the cool-down between two lives requests is value 6.
struct TeamTimerType : foundation::TimerType {
    TeamTimerType(std::int32_t value, std::string name, TimerFormat format = TimerFormat::Default)
        : TimerType(value, std::move(name)), displayFormat(format) {}
    TimerFormat displayFormat;

    static const TeamTimerType None;
    static const TeamTimerType TeamRequestHeartCooltime;
    // The type of that name, or none.
    static const TeamTimerType* FromName(std::string_view name);
};

inline const TeamTimerType TeamTimerType::None{-1, ""};
inline const TeamTimerType TeamTimerType::TeamRequestHeartCooltime{6, "TeamRequestHeartCooltime"};

class TeamTimerSource : public foundation::ITimerDataSource {
  public:
    static std::string GetTimerKey(int timerType);

    bool GetTimer(int key, host::DateTime& startTime, host::DateTime& endTime) override;
    void SaveTimer(int key, host::DateTime startTime, host::DateTime endTime) override;
    void ClearTimer(int key) override;

    // The app's source, handed to the timer manager by the team tab.
    static TeamTimerSource& Shared();
};

}  // namespace game::team
