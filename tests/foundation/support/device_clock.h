#pragma once
// The host's wall clock and stopwatch under a test's hand while this lives.

#include <chrono>
#include <cstdint>

#include "host/core/date_time.h"

namespace test {

struct DeviceClock {
    DeviceClock() : override_({[this] { return utc.Ticks(); }, [this] { return seconds; }}) {}
    // Moves both clocks, as time passing does.
    void Pass(double moreSeconds) {
        seconds += moreSeconds;
        utc = utc.AddSeconds(moreSeconds);
    }
    host::DateTime utc{2030, 6, 1, 12, 0, 0, host::DateTimeKind::Utc};
    double seconds = 1000;

  private:
    host::Clock::Override override_;
};

// The host's wall clock set on `day` while this lives, running on from it as real time passes;
// the stopwatch is left alone. For a whole-game run whose waits need time to pass but whose
// outcome reads the date.
class RunningDay {
  public:
    explicit RunningDay(host::DateTime day)
        : override_({[offset = day.Ticks() - SystemTicks()] { return SystemTicks() + offset; }, {}}) {}

  private:
    static std::int64_t SystemTicks() {
        using namespace std::chrono;
        return host::DateTime::kUnixEpochTicks +
               duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100;
    }
    host::Clock::Override override_;
};

}  // namespace test
