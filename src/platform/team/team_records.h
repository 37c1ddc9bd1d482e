#pragma once
// The records that teams pass between the controller, the team backend client, the chat
// connector and the game's team screens, and the result of every team operation. Plain values:
// copying a record copies its lists. A team whose `UId` is empty or blank stands for no team.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/core/date_time.h"
#include "platform/commondb/common_db.h"

namespace platform::band {

using StringMap = std::map<std::string, std::string>;

// Ranks compare as numbers: member or higher is `Member` and above.
enum class MemberRank : std::int32_t { None = 0, Awaiting = 1, Member = 2, CoLeader = 3, Leader = 4 };
enum class ChatType : std::int32_t {
    None = 0,
    Normal = 1,
    System = 2,
    HeartRequest = 3,
    JoinRequest = 4,
    Kicked = 5,
    Event = 6,
    Gift = 7
};
enum class ChatSubType : std::int32_t {
    None = 0,
    Join = 1,
    Leave = 2,
    Kicked = 3,
    AcceptJoin = 4,
    Promote = 5,
    Demote = 6
};
std::string_view ToString(MemberRank rank) noexcept;
std::string_view ToString(ChatType type) noexcept;
std::string_view ToString(ChatSubType subType) noexcept;

// True for an empty text or one of blanks alone.
bool IsBlank(std::string_view text) noexcept;

struct TeamMember {
    std::int32_t HelpCount = 0;  // lives given to team mates (member metadata "helpCount")
    std::string UserId;
    std::string UserName;
    std::int32_t Level = 0;  // the first score
    std::int32_t Crown = 0;  // the second score
    std::string TeamId;
    MemberRank Rank = MemberRank::None;
    std::vector<std::string> PendingTeamList;  // teams whose answer to a join request is awaited
    StringMap MetaData;
    commondb::CommonDBData Common;
};

struct Team {
    std::string UId;
    std::string Name;
    std::int32_t BadgeIndex = 0;  // team metadata "badgeIndex"
    std::string Description;
    std::int32_t MinLevel = 0;
    bool IsClosed = false;  // a private team: a join waits as `Awaiting` for a leader's answer
    std::int32_t MaxMemberCount = 0;
    std::int32_t CurrentMemberCount = 0;
    std::map<std::string, TeamMember> Members;  // by user id; filled only for a team read in detail
    std::vector<std::string> BlackList;         // user ids barred from the team
    StringMap MetaData;
    std::string Country;

    bool IsNone() const noexcept { return IsBlank(UId); }
    // "Team UId:..., Name:..., ..., MaxMemberCount:..., CurrentMemberCount:...", for logs.
    std::string LogText() const;
};

struct TeamList {
    std::vector<Team> Teams;
    TeamList() = default;
    explicit TeamList(std::vector<Team> teams) : Teams(std::move(teams)) {}
};

struct TeamId {
    std::string value;
    TeamId() = default;
    explicit TeamId(std::string teamId) : value(std::move(teamId)) {}
};

// The player's own team identity, built on demand from the team settings.
struct User {
    std::string Name;
    std::string UId;
    std::string TeamId;
    MemberRank Rank = MemberRank::None;
    std::int32_t Level = 0;
    std::int32_t Crown = 0;
    std::int32_t HelpCount = 0;
    std::string Locale;

    // "User[Name:..., rank:..., teamId:..., score1:..., score2:...", for logs.
    std::string LogText() const;
};

struct ChatMessage {
    host::DateTime SendTime;    // as the chat server stamped it (UTC)
    std::int64_t Sequence = 0;  // the line's place in its team's chat, as the chat server numbered it
    std::string UId;            // the chat message id
    // The writer of a text, the asker of a lives or join request, the acting member of a notice,
    // the accepted player of an acceptance notice.
    std::string SenderId;
    std::string TeamId;
    std::string Sender;  // the sender's display name
    std::string Message;
    ChatType Type = ChatType::None;
    ChatSubType SubType = ChatSubType::None;
    std::vector<std::string> HeartSenderIdList;  // who answered a lives request, in order

    // The chat server's order, which every game shows alike: by the second stamped, then by the
    // server's numbering, since lines of one second may reach two games in different orders.
    static bool InServerOrder(const ChatMessage& a, const ChatMessage& b) noexcept {
        if (a.SendTime != b.SendTime) return a.SendTime < b.SendTime;
        return a.Sequence < b.Sequence;
    }
};

// A life received from a team mate.
struct Heart {
    std::string Id;  // the gift's id on the chat server
    std::string SenderUserId;
    std::string SenderName;
};

// A life as the chat server sends it.
struct HeartData {
    std::string _id;
    std::string userId;
    std::string senderName;
    template <class V>
    void Fields(V& v) {
        v("_id", _id);
        v("userId", userId);
        v("senderName", senderName);
    }
};

enum class DBErrorCode : std::int32_t {
    None = 0,
    NotInitialized = 1,
    InvalidInput = 2,
    NotImplemented = 3,
    AlreadyExistUID = 4,
    NotExistChatID = 5,
    NotExistChatMessageID = 6,
    NoChatMessageProvided = 7,
    NotExistTeamID = 8,
    TeamIsFull = 9,
    NotExistUserID = 10,
    PendingJoinRequest = 11,
    AlreadyHasJoinedTeam = 12,
    ChatTypeMismatch = 13,
    AlreadySendHeart = 14,
    ReachMaxHeartSendCount = 15,
    NoAuthority = 16,
    NotExistMemberID = 17,
    UserNotJoinTeam = 18,
    LevelIsNotEnough = 19,
    NoInternetConnection = 20,
    NotAwaitingUser = 21,
    TransactionFail = 22,
    InappropriateParameter = 23,
    KickedMemberID = 24,
    ServerError = 25,
    UnknownError = 26,
};
std::string_view ToString(DBErrorCode code) noexcept;

// The outcome of a team operation: `DBResult<>` carries the code alone, `DBResult<T>` the data
// fetched, `DBResult<T1, T2>` two of them. A result succeeded when its error is `None`; the data
// of a failed one is what the operation chose (an empty record or list).
template <class... T>
struct DBResult;

template <>
struct DBResult<> {
    DBErrorCode error = DBErrorCode::None;
    DBResult() = default;
    DBResult(DBErrorCode code) : error(code) {}  // NOLINT: a code reads as its result
    bool Succeeded() const noexcept { return error == DBErrorCode::None; }
    // "DBResult error:" and the code's name.
    std::string ToString() const;
};

template <class T>
struct DBResult<T> {
    DBErrorCode error = DBErrorCode::None;
    T data{};
    DBResult() = default;
    DBResult(DBErrorCode code, T value) : error(code), data(std::move(value)) {}
    explicit DBResult(T value) : data(std::move(value)) {}
    bool Succeeded() const noexcept { return error == DBErrorCode::None; }
    std::string ToString() const { return DBResult<>(error).ToString(); }
};

template <class T1, class T2>
struct DBResult<T1, T2> {
    DBErrorCode error = DBErrorCode::None;
    T1 data1{};
    T2 data2{};
    DBResult() = default;
    DBResult(DBErrorCode code, T1 first, T2 second)
        : error(code), data1(std::move(first)), data2(std::move(second)) {}
    DBResult(T1 first, T2 second) : data1(std::move(first)), data2(std::move(second)) {}
    bool Succeeded() const noexcept { return error == DBErrorCode::None; }
    std::string ToString() const { return DBResult<>(error).ToString(); }
};

}  // namespace platform::band
