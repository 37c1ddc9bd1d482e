#pragma once
// The event service: the one object through which the race, the star rush and the league reach
// the ranking server. Each event is an `IVardaUser` registered once at start-up; every operation
// takes the user whose event it concerns.
//
// Rules the callers rely on:
// - The service starts in `TryInitialize` with a refresh from the server (`UpdateAll`) and ends it
//   in `Ready` or `FailInitialize`, on every path (a throw inside ends in `FailInitialize`).
//   Operations that need the season wait for the refresh, then test the state.
// - `FailInitialize` is not for good: an operation that finds it, while the device has a network,
//   refreshes again (at most once every `kRetryRefreshSeconds`) and waits for that refresh.
// - `Submit` adds the user's delta to the local score before anything is sent and saves it when
//   the request fails, so clears made offline reach the server with the next successful submit
//   (the whole score is sent each time; the server keeps the highest). Given `take`, it adds the
//   points `take` hands over instead (the caller lets its own record of them go there), and saves
//   the raised score with that in one commit before it sends anything.
// - The seasons on offer are cached for 1 s and each event's group leaderboard for 30 s, so any
//   number of reads within that time make one request.
// - Answers' texts are compared exactly (case included).
// - Everything runs on the main thread's frame loop.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/core/counted.h"
#include "host/core/signal.h"
#include "host/core/task.h"
#include "platform/config/backend_config.h"
#include "platform/events/varda_backend.h"
#include "platform/events/varda_my_data.h"
#include "platform/util/timer_cache.h"

namespace platform::varda {

// One competitive event, as the service asks it.
class IVardaUser : public host::Counted {
  public:
    // The registry key, and the key of the event's stored data and leaderboard cache.
    virtual std::string Key() const = 0;
    // What one submit adds to the local score.
    virtual int SubmitScoreDelta() const = 0;
    // The delta is added only while the unsent part of the score is below this.
    virtual int AllowedLocalServerScoreDiffWithBackup() const = 0;
    // The player's shown name, sent with every register and submit.
    virtual std::string Name() const = 0;
    virtual int GetTier(const RankingDocument& targetRanking) const = 0;
    // The event's season among those on offer, or none.
    virtual std::optional<RankingDocument> SelectRanking(
        const std::vector<RankingDocument>& rankings) const = 0;
    // Whether a season belongs to this event.
    virtual bool IsTarget(const RankingDocument& ranking) const = 0;
    virtual host::Ref<VardaItemData> CreateVardaItemData(const std::string& name,
                                                         const LeaderboardValue& leaderboardValue,
                                                         int rank) const = 0;
};

enum class VardaState { TryInitialize = 0, Ready = 1, FailInitialize = 2 };

enum class JoinResultType {
    Success = 0,
    AlreadyJoined = 1,
    FailUnknownReasonCase = 2,
    FailInvalidInput = 3,
    FailNoRankingAvailable = 4,
    FailCannotRegisterToThisRanking = 5,
    FailServerException = 6,
    FailGetRankingsIsNull = 7,
    FailRegisterIsNull = 8,
    FailCouldNotFindTargetRanking = 9,
    FailInitialize = 10,
    FailUnknownResultCase = 11,
};

struct JoinResult {
    JoinResultType result = JoinResultType::FailUnknownResultCase;
    std::optional<LeaderboardData> leaderboardData;

    static JoinResult From(const RegisterResult& answer, std::optional<LeaderboardData> leaderboard);
};

enum class ReceiveRewardResultType {
    Success = 0,
    SuccessButNotRanked = 1,
    FailUnknowReasonCase = 2,
    FailInvalidInput = 3,
    FailRankingNotFound = 4,
    FailStillOngoing = 5,
    FailAlreadyClaimed = 6,
    FailServerException = 7,
    FailUnknownResultCase = 8,
};

struct ReceiveRewardResult {
    ReceiveRewardResultType result = ReceiveRewardResultType::FailUnknownResultCase;
    std::map<std::string, int> rewardInfo;  // the answer's reward, whatever the result

    static ReceiveRewardResult From(const ReceiveRewardResponse& answer);
    // A reward to grant; the event's data goes after the grant and the confirm.
    bool IsAllowRemoveCacheAfterClaim() const { return result == ReceiveRewardResultType::Success; }
    // Nothing to grant; the event's data may go at once.
    bool IsAllowRemoveCacheBeforeClaim() const {
        return result == ReceiveRewardResultType::SuccessButNotRanked ||
               result == ReceiveRewardResultType::FailRankingNotFound ||
               result == ReceiveRewardResultType::FailAlreadyClaimed;
    }
};

class VardaHelperImpl : public host::Counted {
  public:
    static constexpr double kRankingsCacheSeconds = 1;
    static constexpr double kLeaderboardCacheSeconds = 30;
    static constexpr double kRetryRefreshSeconds = 30;

    // Loads the stored data; `Init` starts the first refresh.
    explicit VardaHelperImpl(Environment environment);
    void Init();
    ~VardaHelperImpl() override;

    VardaState CurrentState() const noexcept { return currentState_; }
    Environment GetEnvironment() const noexcept { return environment_; }

    VardaMyData* GetMyData(const IVardaUser& user) const;
    host::Task<host::Ref<VardaMyData>> GetMyDataAsync(IVardaUser& user);
    host::Task<std::optional<RankingDocument>> GetTargetRanking(IVardaUser& user);
    host::Task<JoinResultType> Join(IVardaUser& user);
    host::Task<std::optional<LeaderboardData>> GetLeaderboardData(IVardaUser& user);
    host::Task<std::optional<LeaderboardData>> Submit(IVardaUser& user, std::function<int()> take = {});
    host::Task<std::optional<LeaderboardData>> SubmitInternal(IVardaUser& user);
    host::Task<std::optional<LeaderboardData>> SubmitWithoutIncreaseScore(IVardaUser& user,
                                                                          bool ignoreVardaState);
    host::Task<std::optional<RewardInfo>> GetRewardsInfo(IVardaUser& user);
    host::Task<std::optional<ReceiveRewardResult>> ReceiveReward(IVardaUser& user);
    host::Task<bool> Confirm(IVardaUser& user);
    host::Task<std::optional<GetRankingDocumentsResult>> GetRankingDocuments();
    static host::Task<std::optional<UpdateDeviceIdResponse>> UpdateDeviceId();

    void RemoveCache(const IVardaUser& user);
    void ReserveUpdateCache(const IVardaUser& user);
    void RemoveAllCaches();
    std::optional<LeaderboardData> TransformLeaderboardData(const IVardaUser& user,
                                                            const std::optional<GroupDocument>& groupDocument,
                                                            const std::optional<Leaderboard>& data,
                                                            int remainingTime, bool isOver) const;

    // Back to `TryInitialize` and a new refresh (after the signed-in account changed).
    void InitForSocial();
    // Ends the routines under way; they keep the service alive while they wait.
    void CloseTasks();

  protected:
    // The refresh; answers the state it ends in.
    host::Task<VardaState> UpdateAll();
    void RestoreMyData(const RankingDocument& document);
    IVardaUser* FindVardaUserWithRankingDocument(const RankingDocument& document) const;
    host::Task<> SyncLocalScoreIfNeed();
    static std::optional<RankingDocument> SelectTargetRanking(
        const IVardaUser& user, const std::optional<std::vector<RankingDocument>>& rankings);
    TimerCache<LeaderboardData>* GetLeaderboardCache(const IVardaUser& user);
    TimerCache<LeaderboardData>& CreateLeaderboardCache(const IVardaUser& user,
                                                        host::Ref<VardaMyData> myData);
    void RemoveLeaderboardCache(const IVardaUser& user);
    void ReserveUpdateLeaderboardCache(const IVardaUser& user);
    host::Task<std::optional<std::vector<RankingDocument>>> GetRankings();
    host::Task<std::optional<RegisterResult>> Register(IVardaUser& user, RankingDocument target);
    host::Task<std::optional<LeaderboardData>> GetMyGroupRankingData(IVardaUser& user);

  private:
    struct LeaderboardCache {
        host::Ref<TimerCache<LeaderboardData>> cache;
        host::Subscription updated;  // keeps the bound record up to date
    };

    void StartRefresh();
    host::Task<> RefreshAndEnd(int refresh);
    host::Task<> Resubmit(IVardaUser& user);
    // Waits for the refresh; a failed one is tried again when it is due.
    host::Task<> WaitRefresh();
    // The leaderboard of a submit's answer, put into the user's cache.
    std::optional<LeaderboardData> KeepSubmitted(IVardaUser& user, const SubmitResult& answer);
    // Sends the local score; answers the leaderboard and the score sent.
    host::Task<std::optional<std::pair<LeaderboardData, int>>> SubmitScore(IVardaUser& user,
                                                                           std::function<int()> take = {});

    Environment environment_;
    std::map<std::string, LeaderboardCache> leaderboardCaches_;
    host::Ref<TimerCache<std::vector<RankingDocument>>> rankingsCache_;
    VardaMyDataStorage myDataStorage_;
    VardaState currentState_ = VardaState::TryInitialize;
    double lastRefreshAt_ = 0;  // real seconds of the frame clock
    int refreshes_ = 0;         // only the latest refresh sets the state
    host::Subscription rankingsUpdated_;
    host::TaskScope tasks_{"VardaHelperImpl"};
};

// The module's entry: the registry of event users, the one service instance, the event device id
// (shared with cloud save) and the link to the account service. An app service.
class VardaHelper {
  public:
    static constexpr const char* kDeviceIdKey = "DSH_DEVICE_ID";
    // The device id of an account taken over on this device, when there is one. Kept apart from
    // the shared id, which cloud save registers as the account's current device and must never
    // change under it.
    static constexpr const char* kAccountDeviceIdKey = "VARDA_ACCOUNT_DEVICE_ID";
    static constexpr const char* kNoDeviceId = "NONE";

    // The service of the target environment, made (with a device id) on first use.
    static VardaHelperImpl& Instance();
    static bool HasInstance();
    // The registered users in registration order.
    static const std::vector<host::Ref<IVardaUser>>& VardaUsers();
    // Registers `user` under its key; a key registered before is refused (logged).
    static bool SetVardaUser(host::Ref<IVardaUser> user);
    static IVardaUser* GetVardaUser(const std::string& key);
    // The id this device's requests name: that of an account taken over, else the shared one.
    static std::string DeviceId();
    static void SetDeviceId(const std::string& deviceId);
    // Listens to the account service: makes the service right after the start-up login when the
    // configuration asks for it, and refreshes every instance after a social sign-in. Once, at
    // start-up, before the account service's login.
    static void Install();
};

}  // namespace platform::varda
