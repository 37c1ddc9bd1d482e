#pragma once
// Named countdowns on the device clock, each stored as its end time alone.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "host/core/date_time.h"

namespace foundation {

class SimpleTimer {
  public:
    explicit SimpleTimer(host::DateTime destTime) : destTime_(destTime) {}
    void Init(host::DateTime destTime) { destTime_ = destTime; }
    host::DateTime DestTime() const noexcept { return destTime_; }
    std::string DestTimeString() const;
    bool IsDone() const;
    host::TimeSpan Span() const;
    // Hours, minutes and seconds of the span; whole days are not shown.
    std::string Display() const;
    // A composite format with hours, minutes and seconds as {0}, {1} and {2}.
    std::string DisplayByFormat(std::string_view formatString) const;

  private:
    host::DateTime destTime_;
};

class SimpleTimerManager {
  public:
    static SimpleTimerManager& Instance();

    SimpleTimer& SetTimer(const std::string& key, host::DateTime destTime);
    void SaveTimer(const std::string& key, const SimpleTimer& timer);
    // The cached timer, else a new one from the stored end (not cached), else none.
    std::optional<SimpleTimer> GetTimer(const std::string& key);
    std::optional<SimpleTimer> LoadTimer(const std::string& key);

  private:
    std::map<std::string, SimpleTimer> cachedTimers_;
};

}  // namespace foundation
