#pragma once
// The services' one clock: the wall clock (or a clock a test hands in) plus an offset that only
// moves forward, so that a test or the developer route can let days pass.

#include <atomic>
#include <cstdint>
#include <functional>

namespace local_services::core {

// Seconds since 1970 in UTC.
using UtcClock = std::function<std::int64_t()>;

class Clock {
  public:
    explicit Clock(UtcClock base = {});

    std::int64_t Now() const;
    // Moves the clock forward; a negative or zero amount changes nothing. Answers the new time.
    std::int64_t Advance(std::int64_t seconds);

  private:
    UtcClock base_;
    std::atomic<std::int64_t> offset_{0};
};

}  // namespace local_services::core
