#pragma once
// The host's wall clock and stopwatch under a test's hand while this lives.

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

}  // namespace test
