#pragma once
// Named countdowns kept in stored preferences as small JSON texts. Each counts down to an end on
// the standard time (server clock) or on the device clock, and carries the latest recorded app
// start of its clock, so callers can tell when the device clock was set back behind it.

#include <map>
#include <memory>
#include <string>

#include "host/core/date_time.h"

namespace foundation {

class CountdownTimer {
  public:
    CountdownTimer(host::DateTime destTime, bool useServerTime)
        : useServerTime_(useServerTime), destTime_(destTime) {}

    void Init(host::DateTime destTime, bool useServerTime) {
        destTime_ = destTime;
        useServerTime_ = useServerTime;
    }
    host::DateTime StartTime() const noexcept { return startTime_; }
    host::DateTime DestTime() const noexcept { return destTime_; }
    bool UseServerTime() const noexcept { return useServerTime_; }
    std::string StartTimeString() const;
    std::string DestTimeString() const;

    // Negative after the end.
    host::TimeSpan Span() const;
    bool IsDone() const;
    std::string DefaultFormatString() const;
    std::string Display() const { return DisplayByFormat(DefaultFormatString()); }
    // A custom span format: d, h/hh, m/mm, s/ss, 'quoted', \x, a leading % for one letter.
    std::string DisplayByFormat(std::string_view formatString) const;
    // Moves the start forward only; true when it moved.
    bool SetStartTime(host::DateTime newStartTime);

  private:
    bool useServerTime_;
    host::DateTime startTime_;
    host::DateTime destTime_;
};

struct SerializedTimer {
    std::string startTimeString;
    std::string destTimeString;
    bool useServerTime = false;
    template <class V>
    void Fields(V& v) {
        v("startTimeString", startTimeString);
        v("destTimeString", destTimeString);
        v("useServerTime", useServerTime);
    }
};

class CountdownTimerManager {
  public:
    static constexpr std::string_view kTimerDateFormat = "yyyy/MM/dd HH:mm:ss";

    static CountdownTimerManager& Instance();

    // The same object for a key for the rest of the run; none when nothing is stored.
    CountdownTimer* GetTimer(const std::string& key);
    CountdownTimer& SetTimer(const std::string& key, host::DateTime destTime, bool useServerTime);
    void SaveTimer(const std::string& key, const CountdownTimer& timer);
    std::unique_ptr<CountdownTimer> LoadTimer(const std::string& key);
    void RemoveTimer(const std::string& key);
    void UpdateTimerStartTime(const std::string& key, CountdownTimer& timer);
    void UpdateCachedTimersStartTime();
    // Lengthens a running timer, or starts one from now.
    void AddTimeToTimer(const std::string& key, double addMinute, bool useServerTime);

    static std::string GetTimeFormat(host::TimeSpan span);
    static std::string GetHeartTimeFormat(host::TimeSpan span);

  private:
    std::map<std::string, std::unique_ptr<CountdownTimer>> cachedTimers_;
};

}  // namespace foundation
