#pragma once
// The chat server's vocabulary: event names, the one-letter message types and the sub-type
// texts, the records each event carries (one JSON object, or an array of them for "chatlog"
// and "heartMessage"), and their conversion to the team records.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/team/team_records.h"

namespace platform::band {

namespace chat_event {
inline constexpr const char* RequestInfo = "requestInfo";
inline constexpr const char* ResponseInfo = "responseInfo";
inline constexpr const char* EnterTeamChat = "enterTeamChat";
inline constexpr const char* EnterTeamResult = "enterTeamResult";
inline constexpr const char* LeaveTeamChat = "leaveTeamChat";
inline constexpr const char* LeaveTeamResult = "leaveTeamResult";
inline constexpr const char* ChatLog = "chatlog";
inline constexpr const char* Chat = "chat";
inline constexpr const char* RequestHeart = "requestHeart";
inline constexpr const char* Kick = "kick";
inline constexpr const char* DeleteChat = "deleteChat";
inline constexpr const char* SendHeart = "sendHeart";
inline constexpr const char* HeartReceive = "heartReceive";
inline constexpr const char* RaiseHeartCount = "raiseHeartCount";
inline constexpr const char* CheckHeartMessage = "checkHeartMessage";
inline constexpr const char* HeartMessage = "heartMessage";
inline constexpr const char* HeartMessageReceive = "heartMessageReceive";
inline constexpr const char* JoinPrivateTeamResult = "joinPrivateTeamResult";
}  // namespace chat_event

// "n" normal, "s" system, "h" lives request, "j" join request, "k" kicked, "e" event, "g" gift;
// a blank for anything else. Reading is exact: any other text is `ChatType::None`.
std::string ChatTypeToString(ChatType type);
ChatType ChatTypeFromString(std::string_view text);
// "join", "leave", "kicked", "accept", "promote", "demote"; empty for `None`.
std::string ChatSubTypeToString(ChatSubType subType);
ChatSubType ChatSubTypeFromString(std::string_view text);

// --- sent by the client
struct SendInfo {
    std::string userId;
    template <class V>
    void Fields(V& v) {
        v("userId", userId);
    }
};
struct TeamChatRequestData {  // entering and leaving a room
    std::string teamId, userId, userName;
    template <class V>
    void Fields(V& v) {
        v("teamId", teamId);
        v("userId", userId);
        v("userName", userName);
    }
};
struct ChatLogRequestData {
    std::string teamId;
    template <class V>
    void Fields(V& v) {
        v("teamId", teamId);
    }
};
struct ChatRequestData {
    std::string teamId, type, subType, userId, userName, message;
    template <class V>
    void Fields(V& v) {
        v("teamId", teamId);
        v("type", type);
        v("subType", subType);
        v("userId", userId);
        v("userName", userName);
        v("message", message);
    }
};
struct RequestHeartData {
    std::string teamId, type, requestUserId, requestUserName, message;
    template <class V>
    void Fields(V& v) {
        v("teamId", teamId);
        v("type", type);
        v("requestUserId", requestUserId);
        v("requestUserName", requestUserName);
        v("message", message);
    }
};
struct DeleteChatRequestData {
    std::string teamId, chatId;
    template <class V>
    void Fields(V& v) {
        v("teamId", teamId);
        v("chatId", chatId);
    }
};
struct KickRequestData {
    std::string teamId, userId;
    template <class V>
    void Fields(V& v) {
        v("teamId", teamId);
        v("userId", userId);
    }
};
struct HeartSendData {
    std::string teamId, requestUserId, senderUserId, senderUserName;
    std::optional<std::string> chatId;  // always null
    template <class V>
    void Fields(V& v) {
        v("teamId", teamId);
        v("requestUserId", requestUserId);
        v("senderUserId", senderUserId);
        v("senderUserName", senderUserName);
        v("chatId", chatId);
    }
};
struct UserIdData {  // asking for and acknowledging the lives kept while away
    std::string userId;
    template <class V>
    void Fields(V& v) {
        v("userId", userId);
    }
};
struct JoinPrivateTeamResultRequest {
    std::string teamId;
    bool result = false;
    std::string requestUserId;
    template <class V>
    void Fields(V& v) {
        v("teamId", teamId);
        v("result", result);
        v("requestUserId", requestUserId);
    }
};

// --- received by the client
struct RequestInfoResponseData {
    std::string cid;
    template <class V>
    void Fields(V& v) {
        v("cid", cid);
    }
};
struct ResultResponseData {  // "enterTeamResult", "leaveTeamResult"
    bool result = false;
    template <class V>
    void Fields(V& v) {
        v("result", result);
    }
};
struct ChatLogData {
    std::string _id, teamId, type, subType, userId, userName, context, extra;
    std::optional<std::vector<std::string>> senders;
    std::string createdAt, updatedAt;
    std::optional<std::int64_t> seq;  // the line's place in its team's chat
    template <class V>
    void Fields(V& v) {
        v("_id", _id);
        v("teamId", teamId);
        v("type", type);
        v("subType", subType);
        v("userId", userId);
        v("userName", userName);
        v("context", context);
        v("extra", extra);
        v("senders", senders);
        v("createdAt", createdAt);
        v("updatedAt", updatedAt);
        v("seq", seq);
    }
};
// The JSON text a log entry's `extra` holds.
struct ChatExtraData {
    std::vector<std::string> sender;
    template <class V>
    void Fields(V& v) {
        v("sender", sender);
    }
};
struct HeartReceivedData {
    std::string userName;
    template <class V>
    void Fields(V& v) {
        v("userName", userName);
    }
};
struct RaiseHeartCountReceivedData {
    std::string teamId, requestUserId, senderUserId, type;
    template <class V>
    void Fields(V& v) {
        v("teamId", teamId);
        v("requestUserId", requestUserId);
        v("senderUserId", senderUserId);
        v("type", type);
    }
};
struct DeleteChatResponseData {
    std::string chatId;
    template <class V>
    void Fields(V& v) {
        v("chatId", chatId);
    }
};
struct KickData {
    std::string userId;
    template <class V>
    void Fields(V& v) {
        v("userId", userId);
    }
};

// A log entry as a chat message: the givers from `senders` (none: an empty list); a type the
// table lacks is logged and gives `ChatType::None`.
ChatMessage ConvertChatLogDataToChatMessage(const ChatLogData& chatLog);

}  // namespace platform::band
