#pragma once
// The leaderboard: every player's and team's row of scores, listed best first over all countries
// and within one, and a player's friends' rows.

#include "local_services/core/routes.h"

namespace local_services::leaderboard {

inline constexpr const char* kRoot = "/quorrel";
// The most members a team holds, as the lists answer it.
inline constexpr int kTeamCapacity = 30;
// The most rows one list answers.
inline constexpr int kListedRows = 2000;

extern const char* const kTables;

void AddRoutes(core::Router& router);

}  // namespace local_services::leaderboard
