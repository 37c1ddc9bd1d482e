#pragma once
// The race: five racers in a group of the ranking server, each cleared level one point, the first
// three to reach the season's goal rewarded. This is its rule layer between the event service
// and the race's manager and screens.
//
// - `VardaRaceUser` answers the event service for the race: key, one point a level, the tier by
//   the highest cleared level, and the season of type "race" whose id is the race key and season.
// - `VardaRaceHelper` runs each service call for the race user behind one guard: a cancellation
//   ends in the empty result quietly, any other failure in the empty result with an error line,
//   and a join that fails inside the guard answers `FailUnknownResultCase` (never `Success`). A
//   leaderboard read waits until no submit, join or confirm of the race is in flight, so it never
//   overtakes one. Every race fetch makes a fresh `VardaRaceData`, raises
//   `OnVardaRaceDataCalled` and becomes the manager's `Data`.
// - `VardaRaceDataHelper` holds the rules over fetched data: the leaderboard state, the goal (15
//   unless the document's "goal" is a whole number), the least score that may claim a reward per
//   tier, and the rank texts.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/core/cancellation.h"
#include "host/core/counted.h"
#include "host/core/signal.h"
#include "host/core/task.h"
#include "platform/events/varda_helper.h"

namespace host::render {
struct Sprite;
}

namespace game {

using platform::varda::JoinResultType;
using platform::varda::LeaderboardData;
using platform::varda::RankingDocument;
using platform::varda::ReceiveRewardResult;
using platform::varda::VardaMyData;

enum class LeaderBoardState : std::int32_t { NotJoined = 0, Progressing = 1, Finished = 2 };

// One racer's row.
class VardaRaceItemData final : public platform::varda::VardaItemData {
  public:
    static host::Ref<VardaRaceItemData> Create(const std::string& name,
                                               const platform::varda::LeaderboardValue& leaderboardValue,
                                               int rank);

    void SetData(const std::string& name, const platform::varda::LeaderboardValue& leaderboardValue,
                 int rank) override;
    std::optional<platform::TeamInfo> GetTeamInfo() const override { return teamInfo; }
    std::string ToString() const;

    std::string TeamId;
    std::string TeamName;
    int TeamBadgeIndex = 0;  // a missing badge (-1) is 0
    bool HasTeam = false;
    bool IsMe = false;
    int LaneNumber = 0;
    std::optional<platform::TeamInfo> teamInfo;
};

// One fetch of the race, shared by the manager and the screens.
class VardaRaceData : public host::Counted {
  public:
    VardaRaceData(std::optional<RankingDocument> rankingDocument,
                  std::optional<LeaderboardData> leaderboardData,
                  std::optional<ReceiveRewardResult> receiveRewardResult)
        : RankingDocument(std::move(rankingDocument)),
          LeaderboardData(std::move(leaderboardData)),
          ReceiveRewardResult(std::move(receiveRewardResult)) {}

    // The main page's checks put the cached document in when a fetch brought none.
    void ChangeRankingDocument(std::optional<platform::varda::RankingDocument> doc) {
        RankingDocument = std::move(doc);
    }

    std::optional<platform::varda::RankingDocument> RankingDocument;
    std::optional<platform::varda::LeaderboardData> LeaderboardData;
    // Only when the fetch found the group finished.
    std::optional<platform::varda::ReceiveRewardResult> ReceiveRewardResult;
};

class VardaRaceUser final : public platform::varda::IVardaUser {
  public:
    std::string Key() const override;
    int SubmitScoreDelta() const override { return 1; }
    int AllowedLocalServerScoreDiffWithBackup() const override { return 2147483647; }
    std::string Name() const override;
    // One more than the count of boundaries the highest cleared level reaches, walking from the
    // first and stopping at the first one above it.
    int GetTier(const RankingDocument& targetRanking) const override;
    // The earliest season (by number, ties in the order given) that is the race's.
    std::optional<RankingDocument> SelectRanking(const std::vector<RankingDocument>& rankings) const override;
    bool IsTarget(const RankingDocument& ranking) const override;
    host::Ref<platform::varda::VardaItemData> CreateVardaItemData(
        const std::string& name, const platform::varda::LeaderboardValue& leaderboardValue,
        int rank) const override;
};

struct VardaRaceDataHelper {
    static constexpr const char* MaxScoreKey = "goal";
    static constexpr const char* MinimumScoreToClaimRewardKey = "minimumLevelToClaimReward";
    static constexpr const char* RaceRankingType = "race";
    static constexpr int kDefaultGoal = 15;

    // The signed-in account's user id, empty without one.
    static std::string UserId();
    static LeaderBoardState GetLeaderBoardState(const std::optional<LeaderboardData>& leaderboardData);
    static bool IsJoinAble(const std::optional<RankingDocument>& doc) { return doc && doc->isJoinable; }
    static bool IsValidLeaderBoard(const std::optional<LeaderboardData>& leaderboardData) {
        return leaderboardData && !leaderboardData->itemDatas.empty();
    }
    static bool IsRaceOver(const std::optional<LeaderboardData>& leaderboardData) {
        return leaderboardData && leaderboardData->isOver;
    }
    static bool HasReward(const std::map<std::string, int>* rewardDict) {
        return rewardDict && !rewardDict->empty();
    }
    // The data's reward result is `Success` and carries a reward.
    static bool HasRewardWaiting(const VardaRaceData& data);
    static bool IsMyItemData(const platform::varda::VardaItemData& row);
    static VardaRaceItemData* GetMyItemData(
        const std::vector<host::Ref<platform::varda::VardaItemData>>& rows);
    static VardaRaceItemData* GetMyItemData(const std::optional<LeaderboardData>& leaderboardData);
    static int GetMaxScore(const std::optional<RankingDocument>& doc);
    static int GetMinimumScoreToRequireReward(const RankingDocument& doc,
                                              const platform::varda::IVardaUser& user);
    // The document's reward for the player's rank, when the player's score reaches the minimum.
    static std::optional<std::map<std::string, int>> GetMyReceivableReward(
        const VardaRaceData* data, const platform::varda::IVardaUser* user);
    // "", "1st", "2nd", "3rd", else "{n}th".
    static std::string RankToString(int rank);
};

class VardaRaceHelper {
  public:
    static constexpr const char* RaceKeyString = "glimmerfall-race-v2";
    static constexpr const char* CachedRankingKeyString = "VardaRaceHelper_CachedRanking_{0}";

    using Token = host::CancellationToken;

    // The race user of the registry, looked up once.
    static platform::varda::IVardaUser* User();
    // Whether the race takes part in this app (its user is registered), asked without a log line.
    static bool IsRegistered();
    static int MaxScore();
    static std::optional<RankingDocument> CachedRankingDocument();
    // A missing document is refused with a warning.
    static void SetCachedRankingDocument(const std::optional<RankingDocument>& value);
    static const std::optional<LeaderboardData>& CachedLeaderboardData();
    static bool WaitForGetLeaderboardData();
    static host::Signal<host::Ref<VardaRaceData>>& OnVardaRaceDataCalled();

    static VardaMyData* GetMyData();
    static host::Task<host::Ref<VardaMyData>> GetMyDataAsync(Token token = {});
    static host::Task<std::optional<RankingDocument>> GetRankingDocumentAsync(Token token = {});
    static host::Task<std::optional<LeaderboardData>> GetLeaderboardDataAsync(bool forceUpdate,
                                                                              Token token = {});
    static host::Task<JoinResultType> JoinAsync(Token token = {});
    // `take`, when given, hands over the points to add (see `VardaHelperImpl::Submit`).
    static host::Task<std::optional<LeaderboardData>> SubmitAsync(Token token = {},
                                                                  std::function<int()> take = {});
    static host::Task<> SubmitWithoutIncreaseScore();
    static host::Task<std::optional<platform::varda::RewardInfo>> GetRewardsInfoAsync(Token token = {});
    static host::Task<std::optional<ReceiveRewardResult>> ReceiveRewardAsync(Token token = {});
    static host::Task<bool> ConfirmAsync(Token token = {});
    static void RemoveCache();
    static host::Task<host::Ref<VardaRaceData>> GetVardaRaceDataAsync(bool forceUpdate, Token token = {});

    static const host::render::Sprite* GetRewardSprite(const std::string& rewardId);
    // The wallet item of a race reward id ("book" is the spell book), empty for another id.
    static std::string RewardWalletItem(const std::string& rewardId);
    static bool GainRewardItem(const std::map<std::string, int>* rewardDict);
    static int GetHighestClearedLevel();
    static void PlayButtonSound();
};

}  // namespace game
