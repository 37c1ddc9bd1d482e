#pragma once
// The crown league: a season-long ranking in groups (ranking type "league") that the services
// offer only when a league season is loaded; the shipped seasons hold none, so by default the
// league's button stays hidden. Each submission adds one point.
//
// - `VardaLeagueUser` answers the event service for the league: the first "league" season on
//   offer, its tier by the league's fixed current level (99).
// - `VardaLeagueHelper` forwards each request to the service with the league user and raises the
//   join and submit notifications (a failed submit reports no data).
// - `LeagueItemData` is a row of a league group with the player's team.
// - `ExternalFunctionsDelegate` is what the league asks of the rest of the game: the shown name
//   (the team name, else the temporary "User" and six digits the leaderboard shares), the team id.
// - `LeagueRewards` pays a finished season's reward once: the paid mark of the season and group
//   goes to storage in one write with the grant, the confirm with the server follows and may be
//   tried again (at the next claim or start) without paying again.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/competitive/event_row_data.h"
#include "game/economy/reward/reward_info.h"
#include "host/core/signal.h"
#include "host/core/task.h"
#include "platform/events/varda_helper.h"
#include "platform/team/team_records.h"

namespace game::league {

// A row of a league group.
using LeagueItemData = game::EventRowData;

class VardaLeagueUser final : public platform::varda::IVardaUser {
  public:
    static constexpr const char* kKey = "VardaLeague";
    static constexpr const char* LeagueRankingType = "league";

    std::string Key() const override { return kKey; }
    int SubmitScoreDelta() const override { return 1; }
    int AllowedLocalServerScoreDiffWithBackup() const override { return 2147483647; }
    std::string Name() const override;
    // One more than the position of the first threshold at or above the current level; past the
    // last threshold, their count plus one.
    int GetTier(const platform::varda::RankingDocument& targetRanking) const override;
    std::optional<platform::varda::RankingDocument> SelectRanking(
        const std::vector<platform::varda::RankingDocument>& rankings) const override;
    bool IsTarget(const platform::varda::RankingDocument& ranking) const override {
        return ranking.rankingType == LeagueRankingType;
    }
    host::Ref<platform::varda::VardaItemData> CreateVardaItemData(
        const std::string& name, const platform::varda::LeaderboardValue& leaderboardValue,
        int rank) const override;
};

struct ExternalFunctionsDelegate {
    static constexpr const char* TempNameKey = "QUORREL_TEMPLATE_TEMP_NAME";
    static constexpr const char* kNoTeamId = "team_id_cannot_exist";
    static constexpr const char* kBeforeName = "BEFORE_NAME_CANNOT_EXIST";
    static constexpr const char* kBeforeTeamId = "BEFORE_TEAMID_CANNOT_EXIST";
    static constexpr const char* kClickSound = "Quorrel_button_click";

    // Keeps the latest team id and name from the team controller's news; once, at start-up.
    static void Init();
    static void OnChangeMyTeamData(const platform::band::User& user, const platform::band::Team& team);
    static std::string MyTeamId();
    static std::string MyName();
    static std::string TempMyName();
    static std::string CreateTempMyName();
    static const std::string& BeforeMyName();
    static const std::string& BeforeTeamId();
    static void PlayButtonClickSound();
    static int GetCurrentLevel() { return 99; }
};

class VardaLeagueHelper {
  public:
    static platform::varda::IVardaUser* User();
    static bool IsRegistered();
    static platform::varda::VardaMyData* GetMyData();
    static host::Task<host::Ref<platform::varda::VardaMyData>> GetMyDataAsync();
    static host::Task<std::optional<platform::varda::RankingDocument>> GetTargetRanking();
    static host::Task<platform::varda::JoinResultType> Join();
    // Not awaited; `OnReceiveSubmitResponse` tells how it ended.
    static void Submit();
    static host::Task<std::optional<platform::varda::LeaderboardData>> GetLeaderboardData();
    static host::Task<std::optional<platform::varda::RewardInfo>> GetRewardsInfo();
    static host::Task<std::optional<platform::varda::ReceiveRewardResult>> ReceiveReward();
    static host::Task<bool> Confirm();
    static void RemoveCache();
    static void ReserveUpdateCache();

    static host::Signal<platform::varda::JoinResultType>& OnReceiveJoinResponse();
    static host::Signal<const std::optional<platform::varda::LeaderboardData>&>& OnReceiveSubmitResponse();
    // The player's season was confirmed and its data dropped.
    static host::Signal<>& OnSeasonSettled();
};

// The season whose reward was paid and not yet confirmed with the server.
struct LeaguePaidMark {
    std::string season;  // the season's ranking unique id
    std::string group;
    template <class V>
    void Fields(V& v) {
        v("season", season);
        v("group", group);
    }
};

struct LeagueRewards {
    static constexpr const char* PaidMarkKey = "CROWN_LEAGUE_PAID_REWARD_MARK";
    static constexpr const char* kRewardPlace = "event_league";

    // The server's reward of one rank (item id to count) as the game's rewards.
    static RewardList ToRewardList(const std::map<std::string, int>& rewardInfo);
    // Grants `rewards` for the player's current season unless its mark says it was paid; the
    // mark and the grant reach storage together. Answers what was granted now.
    static host::Task<RewardList> PayOnce(RewardList rewards);
    // Confirms the paid season with the server; once confirmed, the season's data and the mark
    // go. True when confirmed.
    static host::Task<bool> ConfirmPaid();
    // At start-up: a season paid but not confirmed is confirmed now.
    static host::Task<> FinishPending();
    static std::optional<LeaguePaidMark> PaidMark();
    static void ForgetMark();
};

}  // namespace game::league
