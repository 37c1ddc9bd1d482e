#pragma once
// Seasons of the competitive events as the services keep them: the game's own race and star rush
// documents on a weekly calendar, and the reading and checking of a season document (the form
// the developer tools write, dates as {"$date": {"$numberLong": "<ms>"}}).

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "local_services/core/routes.h"

namespace local_services::ranking {

// The race's key: its seasons are "<key>-<season number>".
inline constexpr const char* kRaceKey = "glimmerfall-race-v2";
// The star rush's seasons are "<key>-<season number>".
inline constexpr const char* kRushKey = "glimmerfall-rush";

// The most levels a player clears in one season: every level of the game once, with room for
// the levels that updates add.
inline constexpr int kMostLevelsInASeason = 1000;

// A season's four times, in milliseconds since 1970 (UTC).
struct SeasonTimes {
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::int64_t lastJoin = 0;
    std::int64_t lastCreate = 0;
};

// The default calendar: a season a week from Monday 00:00 UTC, numbered from the week of
// 2024-01-01 (season 1), open to join and to new groups until a day before its end.
int DefaultSeasonAt(std::int64_t nowSeconds);
SeasonTimes DefaultSeasonTimes(int seasonNumber);

// The game's own season documents, member for member as the developer tools build them from
// their defaults (not the test settings).
core::Json DefaultRaceDocument(int seasonNumber);
core::Json DefaultRushDocument(int seasonNumber);

// One season, read from its document.
struct Season {
    std::string rankingId;
    int seasonNumber = 0;
    std::string type;                                               // "race", "rush" or "league"
    std::int64_t start = 0, end = 0, lastJoin = 0, lastCreate = 0;  // seconds since 1970
    std::vector<int> thresholds;
    std::vector<int> groupSizes;   // per tier, from tier 1
    std::vector<int> dummyCounts;  // per tier
    int dummyTime = 0;             // seconds a new group waits for players before rivals come
    // Per tier, per rival.
    std::vector<std::vector<int>> startScores, endScores, minSteps, maxSteps;
    int goal = 0;                     // a race's levels to finish
    std::vector<int> minimumToClaim;  // a race's least score to claim, per tier
    std::int64_t setTickMs = 0;       // the jobs' periods; 0: the season has no such job
    std::int64_t updateTickMs = 0;
    std::int64_t statusTickMs = 0;
    core::Json rewardInfo;  // rank (decimal text) to reward item id to count
    core::Json metaData;
    core::Json document;  // as loaded

    int Tiers() const { return static_cast<int>(groupSizes.size()); }
    bool IsRace() const { return type == "race"; }
    // The most points one cleared level gives in this season.
    int MostPerLevel() const { return type == "rush" ? 5 : 1; }
};

// Reads a season document; throws a 400 `core::Failure` naming what is not well formed.
Season ReadSeason(const core::Json& document);

// A time in milliseconds since 1970 as ISO 8601 UTC text to the millisecond.
std::string IsoTime(std::int64_t milliseconds);

}  // namespace local_services::ranking
