#include "platform/team/chat_server_connector.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

#include "foundation/data/json_record.h"
#include "foundation/diagnostics/debugger.h"
#include "host/core/app.h"
#include "host/core/scheduler.h"
#include "platform/backend/backend_request.h"
#include "platform/config/backend_config.h"
#include "platform/socket_io/socket_client.h"
#include "platform/team/chat_protocol.h"

namespace platform::band {
namespace {

using foundation::Debugger;
namespace json = host::json;

// Owns the connector on behalf of the app. The destructor body runs before the Ref is released, so
// the socket and the routines are ended even when a routine still holds a Ref of its own.
struct ChatConnectorHolder {
    host::Ref<NorvChatServerConnector> connector = host::MakeRef<NorvChatServerConnector>();
    ~ChatConnectorHolder() { connector->Shutdown(); }
};

// Gives nothing back, so a caller cannot branch on it. A method that must stop on an empty id
// tests the id itself, as RequestAllChatLogAsync does.
void AssertNotEmpty(const std::string& value, std::string_view operation, std::string_view name) {
    if (value.empty())
        Debugger::LogAssert(
            fmt::format("NorvChatServerConnector :: {} : {} is null or empty", operation, name));
}

// The event's one argument read as a record; none (logged) when it does not read.
template <class T>
std::optional<T> ReadArgument(const json::Value& args, std::string_view handler) {
    // Handlers run inside the socket client's callbacks, so a std::exception from a malformed
    // record is turned into an empty optional here instead of travelling up into the client.
    try {
        // Value-initialised, so a plain field that the reader leaves untouched holds zero and not
        // an indeterminate value.
        T record{};
        foundation::FromJsonValue(args[0], record);
        return record;
    } catch (const std::exception& error) {
        Debugger::Error(fmt::format("NorvChatServerConnector :: {} error : {}", handler, error.what()));
        return std::nullopt;
    }
}

}  // namespace

std::string_view ToString(SocketStatusEvent value) noexcept {
    switch (value) {
        case SocketStatusEvent::Connected:
            return "Connected";
        case SocketStatusEvent::Disconnected:
            return "Disconnected";
        case SocketStatusEvent::Reconnected:
            return "Reconnected";
    }
    // Reached for a number cast to the enum that matches no enumerator. The switch has no default,
    // which lets the compiler warn when a new enumerator is not handled.
    return "Unknown";
}

// Hands out a plain reference, so the caller gains no share in the ownership. Code that must keep
// the connector across a wait needs its own Ref.
NorvChatServerConnector& NorvChatServerConnector::Instance() {
    return *host::App::Get().Service<ChatConnectorHolder>().connector;
}

NorvChatServerConnector::NorvChatServerConnector()
    : timeoutSec_(static_cast<float>(ServiceConfig<BandConfig>::Instance().TimeOutSec())) {}

// The holder may have run Shutdown already. socket_ is empty by then, so the close is skipped the
// second time.
NorvChatServerConnector::~NorvChatServerConnector() {
    Shutdown();
}

// The order differs from DisconnectAsync on purpose of effect: the signals are cut before the
// socket closes, so the end of the app raises no Disconnected to listeners that may be going away
// too.
void NorvChatServerConnector::Shutdown() noexcept {
    tasks_.Close();
    socketSignals_.Clear();
    // Moved out first, so code that runs during Close and asks Connected() already finds no
    // socket.
    if (auto socket = std::move(socket_)) socket->Close();
    registered_ = false;
}

void NorvChatServerConnector::Init(host::Ref<Band> band) {
    // Tested before band_ is assigned, so a failed call leaves earlier settings in place.
    if (!band) {
        Debugger::Verbose("NorvChatServerConnector :: Init failed, band is null");
        throw std::invalid_argument("band is null");
    }
    Debugger::Verbose("NorvChatServerConnector :: Init ChatServerURL : " + Band::ChatServerURL());
    band_ = std::move(band);
}

bool NorvChatServerConnector::Connected() const {
    return socket_ && socket_->IsConnected();
}

// Follows band_->MyTeamId, which the team controller writes after a membership read. Until that
// read returns, a player who was just accepted still counts as teamless here, and OnChat relies on
// that.
bool NorvChatServerConnector::HasTeam() const {
    return band_ && !IsBlank(band_->MyTeamId);
}

// Makes the client on the first call and reuses it later. Wrong order or a missing user id is
// thrown as std::logic_error, which ConnectAsync turns into a false answer.
void NorvChatServerConnector::InitSocketIO() {
    if (!Initialized()) throw std::logic_error("InitSocketIO must be called after Init");
    auto auth = json::Value::MakeObject();
    auth.Insert("apiKey", Band::SessionKey());
    // The handlers and signals below are already bound to this client, so it is given the current
    // key and reopened instead of being built again. A client that is still active is left to its
    // own connecting.
    if (socket_) {
        Debugger::Warning("NorvChatServerConnector :: InitSocketIO socketManager is not null");
        // A client that ended (refused, or disconnected by the server) starts again with the
        // key of now.
        if (!socket_->IsActive()) {
            socket_->SetAuth(std::move(auth));
            socket_->Open();
        }
        return;
    }
    // Checked before a client exists, because the id is what OnRequestInfo later answers with;
    // without it the connection could not be identified.
    if (Band::MyUserId().empty()) throw std::logic_error("InitSocketIO UserId is null or empty");

    socket_io::ClientOptions options;
    // Plain concatenation with "/socket/": a base ending in "example" becomes "example/socket/".
    // The configured base must therefore come without a trailing slash, or the path holds two.
    options.url = Band::ChatServerURL() + kSocketPath;
    options.auth = std::move(auth);
    options.timeoutSec = timeoutSec_;
    options.direct = true;  // the chat always goes straight to its address
    socket_ = host::MakeRef<socket_io::SocketClient>(std::move(options));

    // Binds a member function to an event name. The lambda copies the handler pointer, since `on`
    // itself ends with this method, and ignores the Answer, so these events are not replied to
    // through it. It holds a bare `this`, which is why the socket has to be closed before the
    // connector goes.
    auto on = [this](const char* event, void (NorvChatServerConnector::*handler)(const json::Value&)) {
        socket_->On(event, [this, handler](const json::Value& args, const socket_io::SocketClient::Answer&) {
            (this->*handler)(args);
        });
    };
    on(chat_event::RequestInfo, &NorvChatServerConnector::OnRequestInfo);
    on(chat_event::Chat, &NorvChatServerConnector::OnChat);
    on(chat_event::ChatLog, &NorvChatServerConnector::OnChatLog);
    on(chat_event::HeartReceive, &NorvChatServerConnector::OnHeartReceived);
    on(chat_event::RaiseHeartCount, &NorvChatServerConnector::OnRaiseHeartCount);
    on(chat_event::HeartMessage, &NorvChatServerConnector::OnHeartMessage);
    on(chat_event::DeleteChat, &NorvChatServerConnector::OnDeleteChat);
    on(chat_event::Kick, &NorvChatServerConnector::OnKick);
    on(chat_event::JoinPrivateTeamResult, &NorvChatServerConnector::OnJoinPrivateTeamResult);
    // Logging alone: the list of entered rooms is kept by EnterTeamChatAsync, which goes by the
    // delivery of its send and not by this event.
    socket_->On(
        chat_event::EnterTeamResult, [](const json::Value& args, const socket_io::SocketClient::Answer&) {
            Debugger::Verbose(fmt::format("NorvChatServerConnector :: OnEnterTeamResultEvent isSuccess:{}",
                                          args[0]["result"].AsBool()));
        });
    socket_->On(
        chat_event::LeaveTeamResult, [this](const json::Value& args, const socket_io::SocketClient::Answer&) {
            Debugger::Verbose(fmt::format("NorvChatServerConnector :: OnLeaveTeamResultEvent isSuccess: {}",
                                          args[0]["result"].AsBool()));
            // Forgets the whole room list and the chat log mark, not just the room that was left,
            // so the next entry of another room is sent again as well.
            ClearTeamChatCache();
        });
    // Kept in socketSignals_, so that Shutdown and DisconnectAsync can cut these connections while
    // the client object itself may live on in a waiting routine.
    socketSignals_ += socket_->onConnect.Connect([this](const std::string& sid) {
        if (sid.empty()) Debugger::LogAssert("NorvChatServerConnector :: OnConnected : sid is null");
        Debugger::Verbose("NorvChatServerConnector :: OnConnected sid : " + sid);
        // Must come before the Emit. Listeners start sends from inside Connected, and with a flag
        // left over from the last connection those sends would go out before the server has
        // identified this one.
        registered_ = false;  // each connection is identified anew
        SocketStatusChanged.Emit(SocketStatusEvent::Connected);
    });
    // Leaves registered_ alone. The controller clears it through ClearAllCache when it hears
    // Disconnected, and sends test Connected() besides.
    socketSignals_ += socket_->onDisconnect.Connect([this](const std::string& reason) {
        Debugger::Verbose("NorvChatServerConnector :: OnDisconnected " + reason);
        SocketStatusChanged.Emit(SocketStatusEvent::Disconnected);
    });
    socketSignals_ += socket_->onConnectError.Connect([](const std::string& message) {
        Debugger::Error(fmt::format("NorvChatServerConnector :: OnError, error : {}", message));
        // Compared for equality with one known reason: that refusal ends the session, while
        // another message is just logged and leaves the retry to the client.
        if (message == kSessionExpiredReason) {
            Debugger::Verbose("Session Expired !!");
            BackendSession::Instance().onExpired.Emit();
        }
    });
    // Opened last, when handlers and signals are in place, so the first connect and the server's
    // identification request find their listeners.
    socket_->Open();
}

// Answers for the connection alone, not for the identification: after true, registered_ may still
// be false, and a send waits for it by itself.
host::Task<bool> NorvChatServerConnector::ConnectAsync() {
    if (Connected()) {
        Debugger::Verbose("NorvChatServerConnector :: ConnectAsync : passed, already connected");
        co_return true;
    }
    if (connecting_) {
        Debugger::Warning("NorvChatServerConnector :: ConnectAsync : cancelled, already connecting");
        co_return false;
    }
    connecting_ = true;
    // Clears the flag whichever co_return is taken, and also when the routine is destroyed while
    // it waits. Without it one abandoned connect would leave later calls rejected as already
    // connecting.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{connecting_};
    try {
        InitSocketIO();
    } catch (const std::exception& error) {
        Debugger::Error(fmt::format("NorvChatServerConnector :: ConnectAsync, error : {}", error.what()));
        co_return false;
    }
    if (!socket_) co_return false;
    auto& scheduler = host::App::Get().GetScheduler();
    // Unscaled time goes on when the game's time scale is changed. With the default of 3 s, a
    // connect begun at 100.0 gives up at the first frame at or after 103.0.
    const double deadline = scheduler.Time().unscaledTime + timeoutSec_;
    co_await host::WaitUntil(
        [&] { return Connected() || !socket_ || scheduler.Time().unscaledTime >= deadline; });
    // Tested before Connected(), which is false without a socket too. In the other order a
    // sign-out during the connect would be logged as a timeout.
    if (!socket_) {
        // Let go while connecting (a sign-out): the connect was called off, which is no failure.
        Debugger::Verbose("NorvChatServerConnector :: ConnectAsync : cancelled, disconnected");
        co_return false;
    }
    // socket_ stays set, so the next ConnectAsync takes the reuse branch of InitSocketIO.
    if (!Connected()) {
        Debugger::Error("NorvChatServerConnector :: ConnectAsync, error : timeout");
        co_return false;
    }
    co_return true;
}

// Has no wait of its own, so from the move of socket_ to the last line no other routine runs in
// between, apart from listeners called by Close.
host::Task<bool> NorvChatServerConnector::DisconnectAsync() {
    if (!socket_) {
        Debugger::Verbose("NorvChatServerConnector :: DisconnectAsync : passed, already disconnected");
        co_return true;
    }
    if (disconnecting_) {
        Debugger::Warning("NorvChatServerConnector :: DisconnectAsync : cancelled, already disconnecting");
        co_return false;
    }
    disconnecting_ = true;
    // socket_ is emptied before the close, which makes the waits in ConnectAsync and
    // EmitStringAsJsonAsync see that their connection was given up, and lets the listeners of
    // Disconnected read Connected() as false.
    auto socket = std::move(socket_);
    socket->Close();  // raises Disconnected while its signals are still heard
    socketSignals_.Clear();
    disconnecting_ = false;
    co_return true;
}

// The common path of the public sends. The arguments are taken by value because the routine
// outlives the caller's temporaries. With a time-out of 3 s, a send made at 10.0 on a socket
// identified at 11.2 leaves in the first frame from 11.2 on; without identification it ends as a
// timeout from 13.0.
host::Task<bool> NorvChatServerConnector::EmitStringAsJsonAsync(std::string eventType, json::Value data) {
    // Before a first connect, or after a disconnect, there is nothing to wait for: the send fails
    // at once and is not kept for a later socket.
    if (!socket_) co_return false;
    Debugger::Verbose("NorvChatServerConnector :: EmitStringAsJSONAsync eventType:" + eventType);
    // The send belongs to the connection it was made on: a sign-out and a new sign-in while it
    // waits open another socket, for another account, which must not carry it.
    const host::Ref<socket_io::SocketClient> socket = socket_;
    auto& scheduler = host::App::Get().GetScheduler();
    const double deadline = scheduler.Time().unscaledTime + timeoutSec_;
    // Three things end this wait: ready, another or no socket, and the deadline. The condition
    // does not say which, so the tests after it sort them out again.
    co_await host::WaitUntil([&] {
        return (Connected() && registered_) || socket_ != socket || scheduler.Time().unscaledTime >= deadline;
    });
    // A send that the connector's own disconnect (a sign-out, the app's end) overtakes is dropped
    // with its socket: that is no failure of the chat, so it is not logged as one.
    const auto dropped = [&] {
        Debugger::Verbose("NorvChatServerConnector :: EmitStringAsJSONAsync eventType:" + eventType +
                          ", dropped, disconnected");
        return false;
    };
    // Comes before the readiness test: a new socket may already be connected and identified, and
    // would pass that test although this send belongs to the old one.
    if (socket_ != socket) co_return dropped();
    if (!Connected() || !registered_) {
        Debugger::Error("NorvChatServerConnector :: EmitStringAsJSONAsync eventType:" + eventType +
                        ", error:timeout");
        co_return false;
    }
    // Uses the captured client, not socket_, since socket_ may change while the server's answer is
    // awaited. A delivered event counts as delivered even if the socket was let go meanwhile; just
    // a failed one is sorted into dropped or not delivered.
    if (co_await socket->Emit(eventType, std::move(data))) co_return true;
    if (socket_ != socket) co_return dropped();
    Debugger::Error("NorvChatServerConnector :: EmitStringAsJSONAsync eventType:" + eventType +
                    ", error:not delivered");
    co_return false;
}

// First half of the identification. The cid from the server is logged and tested, while the reply
// carries my user id and does not depend on it.
void NorvChatServerConnector::OnRequestInfo(const json::Value& args) {
    const auto info = ReadArgument<RequestInfoResponseData>(args, "OnRequestInfoEvent");
    const std::string cid = info ? info->cid : std::string{};
    Debugger::Verbose("NorvChatServerConnector :: OnRequestInfoEvent cid : " + cid);
    if (cid.empty()) Debugger::LogAssert("NorvChatServerConnector :: OnRequestInfoEvent : cid is null");
    if (!band_) {
        Debugger::LogAssert("NorvChatServerConnector :: OnRequestInfoEvent : band is null");
        return;
    }
    if (!socket_) {
        Debugger::LogAssert("NorvChatServerConnector :: OnRequestInfoEvent : socketManager is null");
        return;
    }
    // The handler cannot wait, so the reply runs as a task that Shutdown can close. It is given
    // the present socket, not left to look it up later.
    tasks_.Start(AnswerRequestInfo(socket_, foundation::ToJsonValue(SendInfo{Band::MyUserId()})));
}

// Straight to the socket: every other send waits for this one.
host::Task<> NorvChatServerConnector::AnswerRequestInfo(host::Ref<socket_io::SocketClient> socket,
                                                        json::Value info) {
    // EmitStringAsJsonAsync would be no use here: it waits for registered_, which is set by this
    // very routine, so the reply would sit there until its time-out.
    if (co_await socket->Emit(chat_event::ResponseInfo, std::move(info))) {
        // The socket may have dropped or been replaced during the wait. Setting the flag then
        // would release sends onto a connection the server has not identified.
        if (socket_ == socket && socket->IsConnected()) registered_ = true;
    } else {
        Debugger::Error("NorvChatServerConnector :: OnRequestInfoEvent error : not delivered");
    }
}

// Splits by membership: without a team the message can only be the answer to a join request, with
// a team it is chat for that team's list.
void NorvChatServerConnector::OnChat(const json::Value& args) {
    Debugger::Verbose("NorvChatServerConnector :: OnChatReceived response");
    if (!band_) {
        Debugger::LogAssert("NorvChatServerConnector :: OnChatEvent : band is null");
        return;
    }
    const auto data = ReadArgument<ChatLogData>(args, "OnChatEvent");
    if (!data) return;
    const ChatMessage message = ConvertChatLogDataToChatMessage(*data);
    if (!HasTeam()) {
        // The accepting side posts its AcceptJoin notice with the applicant as sender
        // (AcceptJoinRequestAsync), so on the applicant's device the sender is me and the type is
        // System.
        if (message.SenderId == Band::MyUserId() && message.Type == ChatType::System)
            TeamInvited.Emit(message.TeamId);
        return;
    }
    if (message.TeamId == band_->MyTeamId) ChatMessageAdded.Emit(message);
}

// Handles a whole log at once, and the list it emits replaces what listeners had.
void NorvChatServerConnector::OnChatLog(const json::Value& args) {
    Debugger::Verbose("NorvChatServerConnector :: OnChatLogEvent response");
    const json::Value& list = args[0];
    if (!list.IsArray()) {
        Debugger::LogAssert("NorvChatServerConnector :: OnChatLogEvent : chatLogDataList is null");
        return;
    }
    std::vector<ChatMessage> messages;
    // One try spans the loop, so a bad entry ends the reading and the entries before it are kept.
    // With five entries and a broken third, two messages are emitted.
    try {
        for (const auto& item : list.Items()) {
            ChatLogData data;
            foundation::FromJsonValue(item, data);
            // `extra` is JSON kept as text inside the record, so it needs a second parse; its
            // sender list has to be in place before the conversion.
            if (!data.extra.empty()) data.senders = foundation::FromJson<ChatExtraData>(data.extra).sender;
            messages.push_back(ConvertChatLogDataToChatMessage(data));
        }
    } catch (const std::exception& error) {
        Debugger::LogAssert(std::string("NorvChatServerConnector::OnChatLogEvent Exception Occured:") +
                            error.what());
    }
    ChatMessageListUpdated.Emit(messages);
    // From here RequestAllChatLogAsync without force answers false, until ClearTeamChatCache
    // resets the mark.
    chatLogUpdated_ = true;
}

void NorvChatServerConnector::OnDeleteChat(const json::Value& args) {
    if (!band_) {
        Debugger::LogAssert("NorvChatServerConnector :: OnDeleteChatEvent : band is null");
        return;
    }
    if (!HasTeam()) return;
    Debugger::Verbose("NorvChatServerConnector :: OnDeleteChatEvent response");
    if (const auto data = ReadArgument<DeleteChatResponseData>(args, "OnDeleteChatEvent"))
        ChatMessageDeleted.Emit(data->chatId);
}

void NorvChatServerConnector::OnKick(const json::Value& args) {
    if (!band_) {
        Debugger::LogAssert("NorvChatServerConnector :: OnKickEvent : band is null");
        return;
    }
    if (!HasTeam()) return;
    Debugger::Verbose("NorvChatServerConnector :: OnKickEvent response");
    const auto data = ReadArgument<KickData>(args, "OnKickEvent");
    // A kick that names somebody else is ignored here. The remaining members learn of it from the
    // system message that KickMemberAsync posts.
    if (!data || data->userId != Band::MyUserId()) return;
    // Cleared before the signal, so listeners already find the rooms forgotten and the chat log
    // unread.
    ClearTeamChatCache();
    KickedRequested.Emit(data->userId);
}

// A leader's answer to my request; an acceptance is heard by its notice in the room, so only a
// refusal is passed on.
void NorvChatServerConnector::OnJoinPrivateTeamResult(const json::Value& args) {
    Debugger::Verbose("NorvChatServerConnector :: OnJoinPrivateTeamResultEvent response");
    const auto data = ReadArgument<JoinPrivateTeamResultRequest>(args, "OnJoinPrivateTeamResultEvent");
    // An unreadable record, one without a team and an acceptance all end here.
    if (!data || data->teamId.empty() || data->result) return;
    JoinRefused.Emit(data->teamId);
}

void NorvChatServerConnector::OnHeartReceived(const json::Value& args) {
    if (!band_) {
        Debugger::LogAssert("NorvChatServerConnector :: OnHeartReceived : band is null");
        return;
    }
    if (!HasTeam()) return;
    Debugger::Verbose("NorvChatServerConnector :: OnHeartReceived response");
    // The event brings a name and no ids, so id and user id stay empty. The listener cannot
    // recognise a repeat by id as it does with the kept lives from OnHeartMessage.
    if (const auto data = ReadArgument<HeartReceivedData>(args, "OnHeartReceived"))
        OnlineHeartReceived.Emit(HeartData{"", "", data->userName});
}

void NorvChatServerConnector::OnRaiseHeartCount(const json::Value& args) {
    if (!band_) {
        Debugger::LogAssert("NorvChatServerConnector :: OnRaiseHeartCountEvent : band is null");
        return;
    }
    if (!HasTeam()) return;
    Debugger::Verbose("NorvChatServerConnector :: OnRaiseHeartCountEvent response");
    // Requester first, then giver. Both are strings, so the compiler would not notice a swap, and
    // SendHeartAsync's confirmation would look under the wrong user.
    if (const auto data = ReadArgument<RaiseHeartCountReceivedData>(args, "OnRaiseHeartCountEvent"))
        HeartCountRaised.Emit(data->requestUserId, data->senderUserId);
}

// Asks for no band or team, unlike the other heart events. An argument that is not an array passes
// on an empty list.
void NorvChatServerConnector::OnHeartMessage(const json::Value& args) {
    Debugger::Verbose("NorvChatServerConnector :: OnHeartMessageEvent response");
    std::vector<HeartData> hearts;
    if (args[0].IsArray()) {
        try {
            foundation::FromJsonValue(args[0], hearts);
        } catch (const std::exception& error) {
            Debugger::Error(std::string("NorvChatServerConnector :: OnHeartMessageEvent error : ") +
                            error.what());
            // Returns without the signal, so the controller sends no receipt for lives it could
            // not read.
            return;
        }
    }
    OfflineHeartReceived.Emit(hearts);
}

host::Task<bool> NorvChatServerConnector::EnterTeamChatAsync(std::string teamId, bool isForceEnter) {
    if (teamId.empty()) {
        Debugger::Warning("NorvChatServerConnector :: EnterTeamChatAsync Rejected, teamId is null or empty");
        co_return false;
    }
    if (!isForceEnter && std::ranges::find(enteredTeamList_, teamId) != enteredTeamList_.end()) {
        Debugger::Verbose("NorvChatServerConnector :: EnterTeamChatAsync already entered");
        co_return true;
    }
    if (!band_) {
        Debugger::LogAssert("NorvChatServerConnector :: EnterTeamChatAsync : band is null");
        co_return false;
    }
    const bool sent = co_await EmitStringAsJsonAsync(
        chat_event::EnterTeamChat,
        foundation::ToJsonValue(TeamChatRequestData{teamId, Band::MyUserId(), band_->MyUserName()}));
    // Noted after delivery, so an entry that failed is sent again by the next call.
    if (sent) enteredTeamList_.push_back(teamId);
    co_return sent;
}

host::Task<bool> NorvChatServerConnector::LeaveTeamChatAsync(std::string teamId) {
    AssertNotEmpty(teamId, "LeaveTeamChatAsync", "teamId");
    // A room that is not listed needs no leaving, which counts as success.
    if (std::ranges::find(enteredTeamList_, teamId) == enteredTeamList_.end()) co_return true;
    if (!band_) {
        Debugger::LogAssert("NorvChatServerConnector :: LeaveTeamChatAsync : band is null");
        co_return false;
    }
    const bool sent = co_await EmitStringAsJsonAsync(
        chat_event::LeaveTeamChat,
        foundation::ToJsonValue(TeamChatRequestData{teamId, Band::MyUserId(), band_->MyUserName()}));
    if (sent) {
        // Searched again because the list may have been cleared or changed during the wait; an
        // iterator from before it could dangle.
        if (auto it = std::ranges::find(enteredTeamList_, teamId); it != enteredTeamList_.end())
            enteredTeamList_.erase(it);
    }
    co_return sent;
}

host::Task<bool> NorvChatServerConnector::RequestAllChatLogAsync(std::string teamId, bool forceRequest) {
    if (teamId.empty()) {
        Debugger::LogAssert("NorvChatServerConnector :: RequestAllChatLogAsync : teamId is null or empty");
        co_return false;
    }
    // False here means that the log is already present, not that something failed. True later
    // means that the request was delivered; the log itself comes through OnChatLog.
    if (!forceRequest && chatLogUpdated_) co_return false;
    co_return co_await EmitStringAsJsonAsync(chat_event::ChatLog,
                                             foundation::ToJsonValue(ChatLogRequestData{teamId}));
}

host::Task<bool> NorvChatServerConnector::SendChatAsync(std::string teamId, std::string userId,
                                                        std::string userName, ChatType chatType,
                                                        std::string message, ChatSubType chatSubType) {
    AssertNotEmpty(teamId, "SendChatAsync", "teamId");
    AssertNotEmpty(userId, "SendChatAsync", "userId");
    AssertNotEmpty(userName, "SendChatAsync", "userName");
    AssertNotEmpty(message, "SendChatAsync", "message");
    if (chatType == ChatType::None)
        Debugger::LogAssert("NorvChatServerConnector :: SendChatAsync : chatType is None");
    // Both enums travel as text. Their strings stand between other strings of the record, so the
    // order of the initialisers has to match its fields exactly.
    co_return co_await EmitStringAsJsonAsync(
        chat_event::Chat, foundation::ToJsonValue(ChatRequestData{teamId, ChatTypeToString(chatType),
                                                                  ChatSubTypeToString(chatSubType), userId,
                                                                  userName, message}));
}

// Asks the server and changes no list here; the message goes when the server's delete event
// arrives at OnDeleteChat.
host::Task<bool> NorvChatServerConnector::DeleteChatAsync(std::string teamId, std::string chatId) {
    AssertNotEmpty(teamId, "DeleteChatAsync", "teamId");
    AssertNotEmpty(chatId, "DeleteChatAsync", "chatId");
    co_return co_await EmitStringAsJsonAsync(chat_event::DeleteChat,
                                             foundation::ToJsonValue(DeleteChatRequestData{teamId, chatId}));
}

host::Task<bool> NorvChatServerConnector::RequestHeartAsync(std::string teamId, std::string userId,
                                                            std::string userName, ChatType chatType,
                                                            std::string message) {
    AssertNotEmpty(teamId, "RequestHeartAsync", "teamId");
    AssertNotEmpty(userId, "RequestHeartAsync", "userId");
    AssertNotEmpty(userName, "RequestHeartAsync", "userName");
    AssertNotEmpty(message, "RequestHeartAsync", "message");
    if (chatType != ChatType::HeartRequest)
        Debugger::LogAssert("NorvChatServerConnector :: RequestHeartAsync : chatType is not HeartRequest");
    co_return co_await EmitStringAsJsonAsync(
        chat_event::RequestHeart, foundation::ToJsonValue(RequestHeartData{teamId, ChatTypeToString(chatType),
                                                                           userId, userName, message}));
}

host::Task<bool> NorvChatServerConnector::SendHeartAsync(std::string teamId, std::string requestUserId) {
    AssertNotEmpty(teamId, "SendHeartAsync", "teamId");
    AssertNotEmpty(requestUserId, "SendHeartAsync", "requestUserId");
    // Without a band the name is sent empty and the send still goes ahead. True tells of delivery
    // alone; that the gift counted is told by OnRaiseHeartCount.
    const std::string name = band_ ? band_->MyUserName() : std::string{};
    co_return co_await EmitStringAsJsonAsync(
        chat_event::SendHeart,
        foundation::ToJsonValue(HeartSendData{teamId, requestUserId, Band::MyUserId(), name, std::nullopt}));
}

// Tells the chat server alone. The membership itself is ended by the team server, which
// KickMemberAsync asks first.
host::Task<bool> NorvChatServerConnector::KickAsync(std::string teamId, std::string kickedUserId) {
    AssertNotEmpty(teamId, "KickAsync", "teamId");
    AssertNotEmpty(kickedUserId, "KickAsync", "kickedUserId");
    co_return co_await EmitStringAsJsonAsync(chat_event::Kick,
                                             foundation::ToJsonValue(KickRequestData{teamId, kickedUserId}));
}

// Uses the same event name and record as the incoming OnJoinPrivateTeamResult. Both answers are
// sent, though the applicant's side acts on a refusal alone.
host::Task<bool> NorvChatServerConnector::ResponsePrivateTeamEnterAsync(std::string teamId,
                                                                        std::string requestUserId,
                                                                        bool result) {
    AssertNotEmpty(teamId, "ResponsePrivateTeamEnterAsync", "teamId");
    AssertNotEmpty(requestUserId, "ResponsePrivateTeamEnterAsync", "requestUserId");
    co_return co_await EmitStringAsJsonAsync(
        chat_event::JoinPrivateTeamResult,
        foundation::ToJsonValue(JoinPrivateTeamResultRequest{teamId, result, requestUserId}));
}

// The result tells that the question was delivered. Kept lives come later, through
// OfflineHeartReceived.
host::Task<bool> NorvChatServerConnector::CheckHeartMessageAsync(std::string userId) {
    AssertNotEmpty(userId, "CheckHeartMessageAsync", "userId");
    co_return co_await EmitStringAsJsonAsync(chat_event::CheckHeartMessage,
                                             foundation::ToJsonValue(UserIdData{userId}));
}

// The receipt for kept lives. The controller starts it after it has granted and marked them, and
// that order must hold so that a kill in between loses no life.
host::Task<bool> NorvChatServerConnector::HeartMessageReceiveOk(std::string userId) {
    AssertNotEmpty(userId, "HeartMessageReceiveOk", "userId");
    Debugger::Verbose("NorvChatServerConnector :: HeartMessageReceiveOk request only : " + userId);
    co_return co_await EmitStringAsJsonAsync(chat_event::HeartMessageReceive,
                                             foundation::ToJsonValue(UserIdData{userId}));
}

// Makes the next entry of a room and the next unforced log request go out again.
void NorvChatServerConnector::ClearTeamChatCache() {
    enteredTeamList_.clear();
    chatLogUpdated_ = false;
}

void NorvChatServerConnector::ClearAllCache() {
    // Sends wait from now on until the server asks for identification again, so this belongs to a
    // lost connection. On a live one they would run into their time-out.
    registered_ = false;
    ClearTeamChatCache();
}

}  // namespace platform::band
