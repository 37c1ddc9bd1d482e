#pragma once
// A row of an event's ranking group (the star rush's or the league's) with the row player's
// team: its id, name and badge, taken from the row's meta data when the server sent none.

#include <optional>
#include <string>

#include "host/core/counted.h"
#include "platform/events/varda_my_data.h"
#include "platform/util/team_info.h"

namespace game {

class EventRowData final : public platform::varda::VardaItemData {
  public:
    static host::Ref<EventRowData> Create(const std::string& name,
                                          const platform::varda::LeaderboardValue& leaderboardValue,
                                          int rank);

    void SetData(const std::string& name, const platform::varda::LeaderboardValue& leaderboardValue,
                 int rank) override;
    std::optional<platform::TeamInfo> GetTeamInfo() const override { return teamInfo; }
    std::string TeamId() const { return teamInfo ? teamInfo->teamId : std::string(); }
    std::string TeamName() const { return teamInfo ? teamInfo->teamName : std::string(); }

    int TeamBadgeIndex = 0;  // the team's badge (-1 for none); 0 without team information
    bool HasTeam = false;
    std::optional<platform::TeamInfo> teamInfo;
};

}  // namespace game
