#pragma once
// Teams as the rows of the leaderboard and the ranking groups show them, read from the team
// service's tables: a player's team while they are a member (not while they only ask to join),
// and its badge from the team's metadata.

#include <optional>
#include <string>
#include <vector>

#include "local_services/core/routes.h"

namespace local_services::leaderboard {

struct TeamRow {
    std::string teamId;
    std::string name;
    int badge = -1;  // -1: the team's metadata names none

    // {"teamId", "teamName", "metaData": {"badgeIndex"}}, as a player's row carries it.
    core::Json TeamInfo() const;
};

// Every team, in the order they were made.
std::vector<TeamRow> AllTeams(core::Db& db);
// The badge a team's metadata names ("badgeIndex", a whole number or its decimal text).
int BadgeOf(const core::Json& metaData);

}  // namespace local_services::leaderboard
