#pragma once
// The game's one entry to teams: my team record and its chat, the team server's operations, the
// chat server's events turned into changes of that state, and notifications for the screens.
// One per app (`Instance()`); the game's team tab initialises it once with its `Band`.
//
// Rules callers rely on:
// - Every operation runs and completes on the main thread and answers a `DBResult`; none throws
//   for a failed request. Before anything is sent, an operation answers `NoInternetConnection`
//   while `IsTeamDBValid()` is false (no network, not initialised, or the account not ready).
// - The chat list changes only through the chat server's events: a message sent appears when the
//   server echoes it. Screens hear of chat and connection changes through the throttled
//   notifications (0.1 s), of my data at once.
// - My team state is what the last membership read (`UpdateMyInfoAsync`) found. It is cleared
//   only when the team server answers that I have no membership; a read that failed otherwise
//   (time-out, server error, no network) keeps what I had. Reads run side by side (a kick, an
//   invitation and a screen may each start one), and one answered after a later read has told
//   its answer is dropped: a read begun before a kick never puts me back in the team. My
//   team's record is read again when the chat tells of a change of its members (a join, leave,
//   kick, acceptance, promotion or demotion), and a refusal of my request reads my membership
//   again; both notify my data.
// - A lives gift counts once per giver. A gift to my own request, to one that already lists me,
//   or to one my earlier gift is still on its way to, answers `AlreadySendHeart` and sends
//   nothing. A gift pays (help count, reward) only once the chat server confirms it; without the
//   confirmation within 2 s it answers `TransactionFail` and the chat log is read anew.
// - A team I create is paid (`Band::AfterCreateMyTeam`) once the server has made it, by the
//   membership read that finds me leading it: a create is marked as asked for before it is sent,
//   so a kill or a lost answer between the server's team and the price leaves the price to the
//   next read, and the mark goes with the price in one write.
// - `Initialize` neither connects the chat socket nor reads my membership: the team tab asks for
//   both (`ManuallyConnectSocketAsync`, `UpdateMyInfoAsync` once the network is reachable).

#include <chrono>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/core/app_events.h"
#include "host/core/counted.h"
#include "host/core/signal.h"
#include "host/core/task.h"
#include "platform/team/band.h"
#include "platform/team/team_records.h"
#include "platform/team/throttle_action.h"

namespace platform::band {

class NorvChatServerConnector;
enum class SocketStatusEvent : std::int32_t;

// Developer switches.
struct TeamDBTestOption {
    // Entering my team's room after a connection asks for no chat log (an empty or late chat).
    bool hasChatRequestTrouble = false;
};

// The actions that team logs name.
enum class TeamLogAction : std::int32_t {
    Join = 0,
    Leave = 1,
    Decline = 2,
    Kick = 3,
    Promote = 4,
    Edit = 5,
    Create = 6,
    Chat = 7,
    Ask_Lives = 8,
    Help = 9,
    Team_reward = 10,
};
std::string_view ToString(TeamLogAction action) noexcept;

// The team log: the analytics event "User_Teamevent".
struct TeamLogHelper {
    static constexpr const char* kEventName = "User_Teamevent";
    // "v1" action, "v2" team name, "v3" team id, "v4" members/level sum/required level/Closed|Open,
    // "v5" the last level played, "v6" where the action came from.
    static StringMap MakeTeamLogParams(TeamLogAction action, const Team& team, const std::string& lastLevel,
                                       const std::string& actionFrom);
    // Sent to the outside analytics service only.
    static void SendTeamLog(TeamLogAction action, const Team& team, const std::string& actionFrom = {});
};

class TeamDBController : public host::Counted, public foundation::IApplicationEventListener {
  public:
    // How long a given life waits for the chat server's confirmation, in game time.
    static constexpr double kHeartConfirmSeconds = 2;
    // A lives request leaves the chat at this many givers.
    static constexpr std::size_t kHeartGiversToClose = 5;
    static constexpr float kNotificationDelay = 0.1f;
    // The stored ids of the kept lives already taken, the latest this many.
    static constexpr const char* kTakenHeartsKey = "NorvBand_TakenHearts";
    // A team asked for and not yet paid: stored before the create is sent, let go with the price.
    static constexpr const char* kCreatePendingKey = "NorvBand_CreatePending";
    static constexpr std::size_t kTakenHeartsKept = 200;

    static TeamDBController& Instance();
    TeamDBController();
    ~TeamDBController() override;

    // --- notifications
    // The chat list changed (added, removed, replaced, a lives request answered).
    const host::Ref<ThrottleAction<std::vector<ChatMessage>>> OnMyChatValueChanged;
    // My data changed; delivered at once.
    const host::Ref<ThrottleAction<User, Team>> OnMyDataValueChanged;
    // The network checker reported reachability.
    const host::Ref<ThrottleAction<bool>> OnConnectionChanged;
    // The chat socket connected and the rooms are being entered; it disconnected.
    host::Signal<> OnSocketConnectedAction;
    host::Signal<> OnSocketDisconnectedAction;

    // --- state
    bool IsOpen() const;
    bool IsSocketConnected() const;
    // My identity and team state; all default while no `Band` is set.
    User MyData() const;
    const Team& TeamData() const noexcept { return teamData_; }
    const std::vector<ChatMessage>& Chats() const noexcept { return chats_; }
    bool IsConnected() const noexcept { return isConnected_; }
    // Initialised and the account service ready.
    bool Initialized() const;
    bool IsTeamDBValid() const { return IsConnected() && Initialized(); }
    TeamDBTestOption TestOption;

    // The settings given to `Initialize`, or a fresh default one (not kept) while there is none.
    host::Ref<Band> GetBand() const;
    std::string GetTeamBadgeSpriteKey(int badgeIndex) const {
        return GetBand()->GetTeamBadgeSpriteKey(badgeIndex);
    }
    std::string GetTeamCreatePriceText() const { return GetBand()->GetTeamCreatePriceText(); }
    std::string GetUnlockText() const { return GetBand()->GetUnlockText(); }
    bool HasTeam() const noexcept { return !teamData_.IsNone(); }
    // A `Band` is set and my stored team user name is not blank.
    bool IsMyUserExist() const;
    bool IsPendingTeamId(const std::string& teamId) const;

    // --- life cycle
    // Once; a second call changes nothing until `Clear`. Subscribes to the chat connector and
    // the network checker.
    void Initialize(host::Ref<Band> band);
    // Also run when the app quits. Pending team ids, the caches and the `Band` survive it.
    void Clear();
    // Enters my team's room again and asks for its whole chat log.
    void RequestAllChatLog();
    // Reads my membership and, for a member, my team; enters the chat rooms; tells the screens.
    host::Task<> UpdateMyInfoAsync();

    // --- teams and memberships
    // Reuses the last list for `Band::TeamListCachingTimeSpan` unless forced; teams that bar me
    // are left out. An empty `country` asks with my locale.
    host::Task<DBResult<TeamList>> GetTeamListAsync(std::string country, int maxCount, bool forceUpdate);
    host::Task<DBResult<TeamList>> SearchTeamAsync(std::string teamName, std::string country, int maxCount);
    // Reuses a record of the same team fetched within `Band::TeamInfoCachingTimeSpan` unless forced.
    host::Task<DBResult<Team>> GetTeamInfoAsync(std::string teamId, bool forceUpdate);
    host::Task<DBResult<Team>> CreateMyTeamAsync(std::string teamName, std::string teamDesc, int badgeIndex,
                                                 int minLevel, bool isClosed);
    // `PendingJoinRequest` for a closed team: the request waits in its chat.
    host::Task<DBResult<>> JoinTeamAsync(std::string teamId, std::string enteredFrom);
    host::Task<DBResult<>> EditTeamAsync(int badgeIndex, std::string description, bool isClosed,
                                         int minLevel);
    host::Task<DBResult<>> LeaveTeamAsync();
    host::Task<DBResult<>> PromoteMemberAsync(std::string memberId);
    host::Task<DBResult<>> DemoteMemberAsync(std::string memberId);
    host::Task<DBResult<>> KickMemberAsync(std::string memberId, std::string memberName);
    // `NotInitialized` (not `NoInternetConnection`) when reachable but not initialised.
    host::Task<DBResult<>> UploadMyTeamMemberMetaDataAsync();
    // A negative `score2` keeps my crowns. The scores are kept also without a team.
    host::Task<DBResult<>> UpdateMyScoreAsync(int score1, int score2);
    // Stores the name first (also without a team), then sends it.
    host::Task<DBResult<>> ChangeNameAsync(std::string userName);
    void SendLogForTeamRewardAction(const std::string& teamRewardEvent);

    // --- chat, lives and join requests
    // False while a manual connection is under way or before `Initialize`.
    host::Task<bool> ManuallyConnectSocketAsync();
    host::Task<bool> ManuallyDisconnectSocketAsync();
    bool ManuallyAbortSocket() { return false; }
    host::Task<DBResult<>> SendNormalChatMessageAsync(std::string message);
    host::Task<DBResult<>> SendChatMessageAsync(std::string teamId, std::string userId, std::string userName,
                                                ChatType chatType, std::string message,
                                                ChatSubType chatSubType);
    host::Task<DBResult<>> DeleteChatMessageAsync(std::string teamId, std::string chatId);
    // Replaces my open lives request by a new one; `TransactionFail` when it could not be posted.
    host::Task<DBResult<>> RequestHeartAsync();
    // Gives a life for `heartMessage`, a team mate's lives request.
    host::Task<DBResult<>> SendHeartAsync(ChatMessage heartMessage);
    host::Task<DBResult<>> AcceptJoinRequestAsync(ChatMessage chatMessage);
    host::Task<DBResult<>> DeclineJoinRequestAsync(ChatMessage chatMessage);

    // Ends the routines under way and the pending notifications, which keep the controller
    // alive while they wait; the app's end does it.
    void CloseTasks() noexcept;

    // IApplicationEventListener
    int CallbackOrder() const override { return 0; }
    void OnApplicationQuit() override { Clear(); }

  private:
    NorvChatServerConnector& Chat() const;
    // My open lives request, or a default message (empty `UId`).
    ChatMessage GetHeartMessage(const std::string& userId) const;
    void ClearTeamState();
    static bool CreatePending();
    static void SetCreatePending(bool pending);
    // After a membership read: a create asked for is paid where I lead a team now, and forgotten
    // where the read says I do not.
    void SettleCreate(DBErrorCode read, MemberRank rank);
    // `forceMine`: enter my team's room even where this connection entered it before (as one
    // awaiting an answer, who hears only what concerns them).
    void ConnectChatRoom(bool forceMine = false);
    host::Task<> RefreshTeamDataAsync(std::string teamId);
    host::Task<> EnterRoomThenLog(std::string teamId, bool force, bool requestLog);
    host::Task<> PostJoinRequest(std::string teamId, std::string message);
    host::Task<> PostThenLeave(std::string teamId, std::string myName, std::string message);
    host::Task<> DiscardResult(host::Task<DBResult<>> task);
    host::Task<DBResult<>> ChangeMemberRankAsync(std::string memberId, MemberRank rank);
    void OnMyDataChanged();
    void NetworkStateChanged(bool reachable);
    void OnSocketStatusChanged(SocketStatusEvent value);
    void OnChatMessageAdded(const ChatMessage& chatMessage);
    void OnChatMessageListUpdated(const std::vector<ChatMessage>& chatMessages);
    void OnChatMessageRemoved(const std::string& chatId);
    void OnOnlineHeartReceived(const HeartData& heartData);
    void OnOfflineHeartReceived(const std::vector<HeartData>& heartDataList);
    std::vector<std::string> TakenHeartIds() const;
    static void StoreTakenHeartIds(const std::vector<std::string>& ids);
    // True when `senderUserId` was counted now (not already listed).
    bool OnHeartCountRaised(const std::string& requestUserId, const std::string& senderUserId);
    void OnKickedRequested(const std::string& kickedUserId);
    void OnTeamInvited(const std::string& teamId);
    void OnJoinRefused(const std::string& teamId);
    std::vector<Team> WithoutBarred(std::vector<Team> teams) const;

    host::Ref<Band> band_;
    Team teamData_;
    std::vector<ChatMessage> chats_;
    std::vector<std::string> pendingTeamIdList_;
    // The membership reads begun, and the latest of them whose answer stands.
    std::uint64_t myInfoReads_ = 0;
    std::uint64_t myInfoTold_ = 0;
    bool socketConnecting_ = false;
    bool localInitialized_ = false;
    bool isConnected_ = false;
    // Requesters whose lives request my gift is on its way to, and those the server confirmed.
    std::set<std::string> giftsUnderWay_;
    std::set<std::string> confirmedGifts_;
    std::chrono::steady_clock::time_point teamListCachingExpiredTime_;
    TeamList cachedTeamList_;
    struct CachedTeam {
        Team team;
        std::chrono::steady_clock::time_point expires;
    };
    std::map<std::string, CachedTeam> cachedTeamInfo_;
    host::Subscriptions subscriptions_;
    host::Subscription network_;
    host::TaskScope tasks_{"TeamDBController"};
};

}  // namespace platform::band
