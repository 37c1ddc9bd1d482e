#pragma once
// The leaderboard: every player's and team's row of scores, listed best first over all countries
// and within one, and a player's friends' rows.

#include "local_services/core/routes.h"
#include "local_services/teams/teams.h"

namespace local_services::leaderboard {

inline constexpr const char* kRoot = "/quorrel";
// The most members a team holds, as the team service holds it.
inline constexpr int kTeamCapacity = teams::kCapacity;
// The most rows one list answers.
inline constexpr int kListedRows = 2000;

extern const char* const kTables;
// The teams' rows come from the team service; their leaders add metadata.
extern const char* const kTeamMetaTables;

void AddRoutes(core::Router& router);

}  // namespace local_services::leaderboard
