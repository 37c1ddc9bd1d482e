#pragma once
// The star rush: a season of groups on the ranking server in which every cleared level adds stars
// (5 for a very hard level, 3 for a hard one, 1 otherwise), the best ten of a group rewarded at
// the end. This is its rule layer over the event service:
//
// - `VardaRushUser` answers the service for the rush. While the player holds rush data, only
//   that very season is the rush's; without, the first "rush" season on offer is.
// - `VardaRushHelper` forwards each request to the service with the rush user and raises the join
//   and submit notifications; `GetRankings` asks the server for every season on offer directly,
//   past the service's cache and state.
// - `ExternalFunctionsDelegate` is what the rush and the race ask of the rest of the game: the
//   player's shown name (the team name, else a temporary "User" and six digits, kept across
//   runs, shared with the leaderboard and the league), the current level, the reward pictures
//   and the click sound.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/competitive/event_row_data.h"
#include "host/core/counted.h"
#include "host/core/signal.h"
#include "host/core/task.h"
#include "platform/events/varda_helper.h"

namespace host::render {
struct Sprite;
}

namespace game {

// A row of a rush group.
using RushItemData = EventRowData;

class VardaRushUser final : public platform::varda::IVardaUser {
  public:
    static constexpr const char* kKey = "VardaRush";
    static constexpr const char* RushRankingType = "rush";

    std::string Key() const override { return kKey; }
    // By the difficulty of the level being played.
    int SubmitScoreDelta() const override;
    int AllowedLocalServerScoreDiffWithBackup() const override { return 2147483647; }
    std::string Name() const override;
    // One more than the position of the first threshold at or above the current level; past the
    // last threshold, their count plus one.
    int GetTier(const platform::varda::RankingDocument& targetRanking) const override;
    std::optional<platform::varda::RankingDocument> SelectRanking(
        const std::vector<platform::varda::RankingDocument>& rankings) const override;
    bool IsTarget(const platform::varda::RankingDocument& ranking) const override;
    host::Ref<platform::varda::VardaItemData> CreateVardaItemData(
        const std::string& name, const platform::varda::LeaderboardValue& leaderboardValue,
        int rank) const override;

    // The stars a level of that difficulty adds.
    static int StarsFor(int difficulty);
};

struct ExternalFunctionsDelegate {
    // The team service's name for the player, else the temporary name.
    static std::string MyName();
    // The stored temporary name, made and stored the first time it is needed.
    static std::string TempMyName();
    // "User" and a number below a million written with six digits.
    static std::string CreateTempMyName();
    // The highest cleared level index + 1.
    static int GetCurrentLevel();
    // Ranks 1 to 3 have their own star; 4 to 10 a wooden one; beyond, none.
    static std::string RewardImageName(int oneBasedRank);
    static const host::render::Sprite* GetRewardImage(int oneBasedRank);
    static void PlayButtonClickSound();
};

class VardaRushHelper {
  public:
    static platform::varda::IVardaUser* User();
    // Whether the rush takes part in this app (its user is registered), asked without a log line.
    static bool IsRegistered();
    static platform::varda::VardaMyData* GetMyData();
    static host::Task<host::Ref<platform::varda::VardaMyData>> GetMyDataAsync();
    static host::Task<std::optional<platform::varda::RankingDocument>> GetTargetRanking();
    static host::Task<std::optional<std::vector<platform::varda::RankingDocument>>> GetRankings();
    static host::Task<platform::varda::JoinResultType> Join();
    // `take`, when given, hands over the points to add (see `VardaHelperImpl::Submit`).
    static host::Task<bool> Submit(std::function<int()> take = {});
    static host::Task<bool> SubmitInternal(std::function<int()> take = {});
    static host::Task<> SubmitWithoutIncreaseScore();
    static host::Task<std::optional<platform::varda::LeaderboardData>> GetLeaderboardData();
    static host::Task<std::optional<platform::varda::RewardInfo>> GetRewardsInfo();
    static host::Task<std::optional<platform::varda::ReceiveRewardResult>> ReceiveReward();
    static host::Task<bool> Confirm();
    static void RemoveCache();
    static void ReserveUpdateCache();

    static host::Signal<platform::varda::JoinResultType>& OnReceiveJoinResponse();
    static host::Signal<const std::optional<platform::varda::LeaderboardData>&>& OnReceiveSubmitResponse();
};

}  // namespace game
