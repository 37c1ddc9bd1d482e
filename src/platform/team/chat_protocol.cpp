/*
 * Translates between the chat server's texts and the team module's enums, and builds a ChatMessage
 * from a log entry. Two tables serve both directions by linear search, so a value added to one is
 * at once written and read.
 */
#include "platform/team/chat_protocol.h"

#include <utility>

#include "foundation/diagnostics/debugger.h"

namespace platform::band {
namespace {

// Each type and each text must appear once, since the first match wins and a duplicate would break
// the round trip.
constexpr std::pair<ChatType, std::string_view> kTypes[] = {
    {ChatType::Normal, "n"},      {ChatType::System, "s"}, {ChatType::HeartRequest, "h"},
    {ChatType::JoinRequest, "j"}, {ChatType::Kicked, "k"}, {ChatType::Event, "e"},
    {ChatType::Gift, "g"},
};
constexpr std::pair<ChatSubType, std::string_view> kSubTypes[] = {
    {ChatSubType::Join, "join"},         {ChatSubType::Leave, "leave"},     {ChatSubType::Kicked, "kicked"},
    {ChatSubType::AcceptJoin, "accept"}, {ChatSubType::Promote, "promote"}, {ChatSubType::Demote, "demote"},
};

}  // namespace

std::string ChatTypeToString(ChatType type) {
    for (const auto& [value, text] : kTypes)
        if (value == type) return std::string(text);
    // The blank is in no table row, so reading it back gives None.
    return " ";
}

ChatType ChatTypeFromString(std::string_view text) {
    for (const auto& [value, code] : kTypes)
        if (code == text) return value;
    return ChatType::None;
}

std::string ChatSubTypeToString(ChatSubType subType) {
    for (const auto& [value, text] : kSubTypes)
        if (value == subType) return std::string(text);
    return {};
}

ChatSubType ChatSubTypeFromString(std::string_view text) {
    for (const auto& [value, code] : kSubTypes)
        if (code == text) return value;
    return ChatSubType::None;
}

ChatMessage ConvertChatLogDataToChatMessage(const ChatLogData& chatLog) {
    ChatMessage message;
    // A time that does not parse leaves SendTime at its default and the rest is still converted.
    if (auto time = host::DateTime::Parse(chatLog.createdAt, host::DateTimeKind::Utc))
        message.SendTime = time->ToUniversalTime();
    // A missing seq becomes 0, which then looks the same as a real 0.
    message.Sequence = chatLog.seq.value_or(0);
    message.UId = chatLog._id;
    message.SenderId = chatLog.userId;
    message.TeamId = chatLog.teamId;
    message.Sender = chatLog.userName;
    message.Message = chatLog.context;
    message.Type = ChatTypeFromString(chatLog.type);
    message.SubType = ChatSubTypeFromString(chatLog.subType);
    message.HeartSenderIdList = chatLog.senders.value_or(std::vector<std::string>{});
    // Checked after the fields are filled, so a line of unknown type is logged and still returned
    // with its text and sender. An unknown sub-type becomes None without a log.
    if (message.Type == ChatType::None)
        foundation::Debugger::LogAssert(
            "NorvChatDataConverter :: ConvertChatLogDataToChatMessage : ChatType is not expected type");
    return message;
}

}  // namespace platform::band
