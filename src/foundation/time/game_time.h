#pragma once
// The game's calendar on top of the server clock. The standard time is the client time (server
// clock plus the developer's offset) in the device's zone. Day and week counters follow the
// player's local calendar, weeks starting on Monday.

#include <string>
#include <string_view>

#include "host/core/date_time.h"
#include "host/core/signal.h"
#include "host/core/task.h"

namespace foundation {

// When the app last started on the server clock and on the device clock, and whether the maker's
// time service answered. The director starts it once; every resume records the start again.
class ServerTimeManager {
  public:
    static constexpr const char* kMostRecentStartServerTimeKey = "MOST_RECENT_START_SERVER_TIME";
    static constexpr const char* kGapTotalSecondsKey = "GAP_TOTAL_SECONDS";

    ServerTimeManager();
    static ServerTimeManager& Instance();

    // The first frame: fetches the time service once and records the start once the clock is valid.
    void Start();

    bool CanUseServerTime() const;
    bool IsSuccessServerTime() const noexcept { return isSuccessServerTime_; }
    void SetMostRecentStartServerTime(host::DateTime newStartTime);
    host::DateTime GetMostRecentStartTime(bool useServerTime) const;
    static host::DateTime GetUtcCurrentServerTime();
    static host::DateTime GetLocalCurrentServerTime();
    static host::DateTime GetLocalTime(bool useServerTime);

    struct Routines;

  private:
    void OnResume();

    bool isSuccessServerTime_ = false;
    bool fetchStarted_ = false;
    host::DateTime mostRecentStartServerTime_;
    host::DateTime mostRecentStartLocalTime_;
    host::Subscription onPause_;
    host::TaskScope tasks_{"ServerTimeManager"};
};

// Dates and day or week counters in stored preferences, as "yyyy/MM/dd HH:mm:ss".
struct DatePlayerPrefsHelper {
    static constexpr std::string_view kSavedDateFormat = "yyyy/MM/dd HH:mm:ss";

    static host::DateTime GetSavedDateTime(const std::string& key, host::DateTime defaultValue = {});
    static void SetDateTime(const std::string& key, host::DateTime value);
    static host::DateTime GetStandardTime();

    // With `willBlameToAbuse` a stored day later than today counts as done (the clock went back).
    static bool GetDidToday(const std::string& key, bool willBlameToAbuse = true);
    static bool GetDidThisWeek(const std::string& key);
    static bool GetDidWithinTime(const std::string& key, host::TimeSpan timeElapsed);
    static void SetDidToday(const std::string& key, bool value);
    static void SetDidNow(const std::string& key, bool value);

    // A counter that starts again at `defaultValue` on a new local day. Until the server's time is
    // known a new day reads as `defaultValue` but is not marked; setting the count marks it.
    static int GetCountToday(const std::string& key, int defaultValue = 0);
    static void SetCountToday(const std::string& key, int value);
    static void AddCountToday(const std::string& key, int howMany);
    // A counter that starts again at `defaultValue` in a new week.
    static int GetCountThisWeek(const std::string& key, int defaultValue = 0);
};

struct TimeHelper {
    static host::DateTime GetCurrentTime(bool useServerTime);
    // `dayOfWeek` counts from Sunday 0.
    static host::DateTime GetNextDateTo(int dayOfWeek, bool useServerTime);
    static host::DateTime GetCurrentWeekDateTime(bool useServerTime, int dayOfWeek, int hours = 0,
                                                 int minutes = 0, int seconds = 0);
    // Monday 0 ... Sunday 6, from Sunday-based days.
    static int DayOfWeekIndex(int dayOfWeek) { return (dayOfWeek + 6) % 7; }
    static host::TimeSpan GetSpanUntilTomorrow();
    static std::string GetEventTimerFormat(host::TimeSpan span);
    static bool IsOnSameWeekBetween(host::DateTime date1, host::DateTime date2);
    static bool IsWeekend();
};

}  // namespace foundation
