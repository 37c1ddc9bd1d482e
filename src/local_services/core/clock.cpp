#include "local_services/core/clock.h"

#include <chrono>

namespace local_services::core {

Clock::Clock(UtcClock base) : base_(std::move(base)) {
    if (!base_) {
        base_ = [] {
            return static_cast<std::int64_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                                 std::chrono::system_clock::now().time_since_epoch())
                                                 .count());
        };
    }
}

std::int64_t Clock::Now() const {
    return base_() + offset_.load();
}

std::int64_t Clock::Advance(std::int64_t seconds) {
    if (seconds > 0) offset_ += seconds;
    return Now();
}

}  // namespace local_services::core
