#pragma once
// The connection to the team chat server: one socket per app at the "chatUrl" address followed by
// "/socket/", whose connect carries the session key as `{"apiKey": KEY}`. It answers the
// server's identification ("requestInfo" with "responseInfo"), sends the team's events, and
// raises what arrives as the team records, always on the main thread.
//
// Rules callers rely on:
// - A send waits, polled per frame for at most `TimeoutSec` of unscaled time, for a connected
//   and identified socket, then answers true once the server took the event. A false send was
//   not delivered; nothing is queued or retried.
// - The socket client reconnects by itself after a lost connection; every new connection raises
//   `Connected` again and waits for a fresh identification.
// - "chat" while I have no team raises only `TeamInvited`, for a system message whose sender
//   is me (my join request was accepted); a message of another team is dropped.
// - A refusal of the connect because of the session key ends the session as every backend's 401
//   does.

#include <string>
#include <vector>

#include "host/core/counted.h"
#include "host/core/json.h"
#include "host/core/signal.h"
#include "host/core/task.h"
#include "platform/team/band.h"
#include "platform/team/team_records.h"

namespace platform::socket_io {
class SocketClient;
}

namespace platform::band {

enum class SocketStatusEvent : std::int32_t { Connected = 0, Disconnected = 1, Reconnected = 2 };
std::string_view ToString(SocketStatusEvent value) noexcept;

class NorvChatServerConnector : public host::Counted {
  public:
    static constexpr const char* kSocketPath = "/socket/";

    static NorvChatServerConnector& Instance();
    NorvChatServerConnector();
    ~NorvChatServerConnector() override;

    // Ends the socket and the routines under way (which keep the connector alive); the app's
    // end does it, since the socket's worker must not outlive the app it posts to.
    void Shutdown() noexcept;

    // Keeps the settings for every later call; throws std::invalid_argument without them.
    void Init(host::Ref<Band> band);
    bool Initialized() const noexcept { return static_cast<bool>(band_); }
    // The "band" section's time-out, read when the connector is made (3 s without one).
    float TimeoutSec() const noexcept { return timeoutSec_; }

    // A socket exists and is connected.
    bool Connected() const;
    // The server's identification has been answered on this connection.
    bool Registered() const noexcept { return registered_; }
    const std::vector<std::string>& EnteredTeamList() const noexcept { return enteredTeamList_; }
    bool ChatLogUpdated() const noexcept { return chatLogUpdated_; }

    // True when connected within the time-out (or already). A connect that timed out keeps its
    // socket, which may still connect later and say so.
    host::Task<bool> ConnectAsync();
    host::Task<bool> DisconnectAsync();

    host::Task<bool> EnterTeamChatAsync(std::string teamId, bool isForceEnter);
    host::Task<bool> LeaveTeamChatAsync(std::string teamId);
    // Without force, only while no chat log has arrived since the cache was last cleared.
    host::Task<bool> RequestAllChatLogAsync(std::string teamId, bool forceRequest);
    host::Task<bool> SendChatAsync(std::string teamId, std::string userId, std::string userName,
                                   ChatType chatType, std::string message, ChatSubType chatSubType);
    host::Task<bool> DeleteChatAsync(std::string teamId, std::string chatId);
    host::Task<bool> RequestHeartAsync(std::string teamId, std::string userId, std::string userName,
                                       ChatType chatType, std::string message);
    host::Task<bool> SendHeartAsync(std::string teamId, std::string requestUserId);
    host::Task<bool> KickAsync(std::string teamId, std::string kickedUserId);
    host::Task<bool> ResponsePrivateTeamEnterAsync(std::string teamId, std::string requestUserId,
                                                   bool result);
    host::Task<bool> CheckHeartMessageAsync(std::string userId);
    host::Task<bool> HeartMessageReceiveOk(std::string userId);

    // Forgets the rooms entered and that a chat log arrived.
    void ClearTeamChatCache();
    // Also forgets that the server identified this client.
    void ClearAllCache();

    host::Signal<const ChatMessage&> ChatMessageAdded;
    host::Signal<const std::vector<ChatMessage>&> ChatMessageListUpdated;
    host::Signal<const std::string&> TeamInvited;  // the team that accepted me
    host::Signal<const std::string&> JoinRefused;  // a team that turned my request down
    host::Signal<const HeartData&> OnlineHeartReceived;
    host::Signal<const std::string&, const std::string&> HeartCountRaised;  // requester, giver
    host::Signal<const std::vector<HeartData>&> OfflineHeartReceived;
    host::Signal<const std::string&> ChatMessageDeleted;
    host::Signal<const std::string&> KickedRequested;
    host::Signal<SocketStatusEvent> SocketStatusChanged;

  private:
    bool HasTeam() const;
    void InitSocketIO();
    host::Task<bool> EmitStringAsJsonAsync(std::string eventType, host::json::Value data);
    void OnRequestInfo(const host::json::Value& args);
    host::Task<> AnswerRequestInfo(host::Ref<socket_io::SocketClient> socket, host::json::Value info);
    void OnChat(const host::json::Value& args);
    void OnChatLog(const host::json::Value& args);
    void OnDeleteChat(const host::json::Value& args);
    void OnKick(const host::json::Value& args);
    void OnHeartReceived(const host::json::Value& args);
    void OnRaiseHeartCount(const host::json::Value& args);
    void OnHeartMessage(const host::json::Value& args);
    void OnJoinPrivateTeamResult(const host::json::Value& args);

    host::Ref<Band> band_;
    float timeoutSec_;
    host::Ref<socket_io::SocketClient> socket_;
    bool registered_ = false;
    bool connecting_ = false;
    bool disconnecting_ = false;
    std::vector<std::string> enteredTeamList_;
    bool chatLogUpdated_ = false;
    host::Subscriptions socketSignals_;
    host::TaskScope tasks_{"NorvChatServerConnector"};
};

}  // namespace platform::band
