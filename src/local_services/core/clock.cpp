/*
 * Tells the time as a base clock plus a stored offset, which is read from the database on each
 * call, so an advance takes effect without any cached value to refresh.
 */
#include "local_services/core/clock.h"

#include <chrono>

#include "local_services/core/store.h"

namespace local_services::core {
namespace {

// No row exists until the first advance, which reads as 0.
std::int64_t Offset(Db& db) {
    return db.QueryInt("SELECT seconds FROM clock_offset WHERE id = 1", {}).value_or(0);
}

}  // namespace

const char* const kClockTables = R"(
CREATE TABLE clock_offset (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    seconds INTEGER NOT NULL
);
)";

Clock::Clock(UtcClock base) : base_(std::move(base)) {
    if (!base_) {
        base_ = [] {
            return static_cast<std::int64_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                                 std::chrono::system_clock::now().time_since_epoch())
                                                 .count());
        };
    }
}

std::int64_t Clock::Now(Db& db) const {
    return base_() + Offset(db);
}

std::int64_t Clock::Now() const {
    if (!store_) return base_();
    return store_->Read([this](Db& db) { return Now(db); });
}

std::int64_t Clock::Advance(Db& db, std::int64_t seconds) {
    if (seconds > 0) {
        // The bare `seconds` is the stored value, so advances add up: 60 and then 30 leave 90.
        db.Run(
            "INSERT INTO clock_offset (id, seconds) VALUES (1, ?) "
            "ON CONFLICT (id) DO UPDATE SET seconds = seconds + excluded.seconds",
            {seconds});
    }
    return Now(db);
}

}  // namespace local_services::core
