/*
 * Builds one ranking row and settles its team fields as it is filled, so badge and flag agree with
 * the team information held.
 */
#include "game/competitive/event_row_data.h"

namespace game {

host::Ref<EventRowData> EventRowData::Create(const std::string& name,
                                             const platform::varda::LeaderboardValue& leaderboardValue,
                                             int rank) {
    auto row = host::MakeRef<EventRowData>();
    row->SetData(name, leaderboardValue, rank);
    return row;
}

void EventRowData::SetData(const std::string& name, const platform::varda::LeaderboardValue& leaderboardValue,
                           int rank) {
    Fill(name, leaderboardValue, rank);
    if (!teamInfo) teamInfo = TeamInfoOfMetaData();
    TeamBadgeIndex = teamInfo ? teamInfo->TeamBadge() : 0;
    // An id of blanks alone counts as no team, even though teamInfo is then present.
    HasTeam = teamInfo && teamInfo->teamId.find_first_not_of(" \t\r\n") != std::string::npos;
}

}  // namespace game
