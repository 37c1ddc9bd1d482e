/*
 * Turns team ranks, chat kinds and error codes into fixed names, and builds the one-line texts
 * that describe a team, a player or an operation's result. The name lookups are pure switches
 * returning views of string literals, so they allocate nothing and the views stay valid for the
 * whole run. The record texts are built on top of them with fmt. The blank test here also decides
 * whether a `Team` counts as no team, through `Team::IsNone`. Nothing here keeps state, so no
 * order of calls matters.
 */
#include "platform/team/team_records.h"

#include <fmt/format.h>

namespace platform::band {

std::string_view ToString(MemberRank rank) noexcept {
    switch (rank) {
        case MemberRank::None:
            return "None";
        case MemberRank::Awaiting:
            return "Awaiting";
        case MemberRank::Member:
            return "Member";
        case MemberRank::CoLeader:
            return "CoLeader";
        case MemberRank::Leader:
            return "Leader";
    }
    // Reached only by a number outside the enumerators, such as 9 cast to `MemberRank`. With no
    // `default` in the switch, a compiler can warn when a new rank lacks its case.
    return "None";
}

std::string_view ToString(ChatType type) noexcept {
    switch (type) {
        case ChatType::None:
            return "None";
        case ChatType::Normal:
            return "Normal";
        case ChatType::System:
            return "System";
        case ChatType::HeartRequest:
            return "HeartRequest";
        case ChatType::JoinRequest:
            return "JoinRequest";
        case ChatType::Kicked:
            return "Kicked";
        case ChatType::Event:
            return "Event";
        case ChatType::Gift:
            return "Gift";
    }
    return "None";
}

// `Kicked` and `None` are also names of `ChatType`, so a log that prints only the name does not
// tell which enum it came from.
std::string_view ToString(ChatSubType subType) noexcept {
    switch (subType) {
        case ChatSubType::None:
            return "None";
        case ChatSubType::Join:
            return "Join";
        case ChatSubType::Leave:
            return "Leave";
        case ChatSubType::Kicked:
            return "Kicked";
        case ChatSubType::AcceptJoin:
            return "AcceptJoin";
        case ChatSubType::Promote:
            return "Promote";
        case ChatSubType::Demote:
            return "Demote";
    }
    return "None";
}

std::string_view ToString(DBErrorCode code) noexcept {
    switch (code) {
        case DBErrorCode::None:
            return "None";
        case DBErrorCode::NotInitialized:
            return "NotInitialized";
        case DBErrorCode::InvalidInput:
            return "InvalidInput";
        case DBErrorCode::NotImplemented:
            return "NotImplemented";
        case DBErrorCode::AlreadyExistUID:
            return "AlreadyExistUID";
        case DBErrorCode::NotExistChatID:
            return "NotExistChatID";
        case DBErrorCode::NotExistChatMessageID:
            return "NotExistChatMessageID";
        case DBErrorCode::NoChatMessageProvided:
            return "NoChatMessageProvided";
        case DBErrorCode::NotExistTeamID:
            return "NotExistTeamID";
        case DBErrorCode::TeamIsFull:
            return "TeamIsFull";
        case DBErrorCode::NotExistUserID:
            return "NotExistUserID";
        case DBErrorCode::PendingJoinRequest:
            return "PendingJoinRequest";
        case DBErrorCode::AlreadyHasJoinedTeam:
            return "AlreadyHasJoinedTeam";
        case DBErrorCode::ChatTypeMismatch:
            return "ChatTypeMismatch";
        case DBErrorCode::AlreadySendHeart:
            return "AlreadySendHeart";
        case DBErrorCode::ReachMaxHeartSendCount:
            return "ReachMaxHeartSendCount";
        case DBErrorCode::NoAuthority:
            return "NoAuthority";
        case DBErrorCode::NotExistMemberID:
            return "NotExistMemberID";
        case DBErrorCode::UserNotJoinTeam:
            return "UserNotJoinTeam";
        case DBErrorCode::LevelIsNotEnough:
            return "LevelIsNotEnough";
        case DBErrorCode::NoInternetConnection:
            return "NoInternetConnection";
        case DBErrorCode::NotAwaitingUser:
            return "NotAwaitingUser";
        case DBErrorCode::TransactionFail:
            return "TransactionFail";
        case DBErrorCode::InappropriateParameter:
            return "InappropriateParameter";
        case DBErrorCode::KickedMemberID:
            return "KickedMemberID";
        case DBErrorCode::ServerError:
            return "ServerError";
        case DBErrorCode::UnknownError:
            return "UnknownError";
    }
    // Falls back to a failure name, unlike the lookups above: "None" here means success, so an
    // unlisted code must not read as one.
    return "UnknownError";
}

bool IsBlank(std::string_view text) noexcept {
    // An empty text has no character to find, so it gives `npos` and counts as blank, as " \t"
    // does; " a" finds index 1 and does not. Only these six ASCII characters are blanks: a
    // no-break space counts as text.
    return text.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos;
}

// `CurrentMemberCount` is the stored number, not the size of `Members`, which is empty unless the
// team was read in detail.
std::string Team::LogText() const {
    return fmt::format(
        "Team UId:{}, Name:{}, BadgeIndex:{}, Description:{}, MinLevel:{}, IsClosed:{}, "
        "MaxMemberCount:{}, CurrentMemberCount:{}",
        UId, Name, BadgeIndex, Description, MinLevel, IsClosed ? "True" : "False", MaxMemberCount,
        CurrentMemberCount);
}

std::string User::LogText() const {
    // score1 is `Level` and score2 is `Crown`. The rank goes through `ToString` because fmt has no
    // built-in formatting for a scoped enum.
    return fmt::format("User[Name:{}, rank:{}, teamId:{}, score1:{}, score2:{}", Name, ToString(Rank), TeamId,
                       Level, Crown);
}

std::string DBResult<>::ToString() const {
    // The `band::` is needed: inside this member, a plain `ToString` finds the member itself,
    // which takes no argument. The results that carry data forward here with their code alone, so
    // `TeamIsFull` gives "DBResult error:TeamIsFull" and the data is left out.
    return fmt::format("DBResult error:{}", band::ToString(error));
}

}  // namespace platform::band
