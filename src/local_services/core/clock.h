#pragma once
// The services' one clock: the wall clock (or a clock a test hands in) plus an offset that only
// moves forward, so that a test or the developer route can let days pass. The offset is kept in
// the database: it holds across a restart, and every process on one data folder reads the same.

#include <cstdint>
#include <functional>

namespace local_services::core {

class Db;
class Store;

// Seconds since 1970 in UTC.
using UtcClock = std::function<std::int64_t()>;

class Clock {
  public:
    explicit Clock(UtcClock base = {});

    // The store that keeps the offset; until one is given the offset is 0.
    void Keep(Store& store) { store_ = &store; }

    // The time, inside a transaction of the store (every route's call has one).
    std::int64_t Now(Db& db) const;
    // The time, reading the offset in a read of its own.
    std::int64_t Now() const;
    // Moves the clock forward inside a write transaction; a negative or zero amount changes
    // nothing. Answers the new time.
    std::int64_t Advance(Db& db, std::int64_t seconds);

  private:
    UtcClock base_;
    Store* store_ = nullptr;
};

// The table of the offset.
extern const char* const kClockTables;

}  // namespace local_services::core
