#pragma once
// A chat socket client over HTTP long-polling: the transport's handshake, its heartbeat (the
// server pings at its interval; no packet within interval plus time-out ends the connection),
// packets joined per request, then the socket's connect (with its auth record), events,
// answers to events, and disconnect. No upgrade is asked for.
//
// Rules callers rely on:
// - The polling runs on a worker thread of the client's own; every connect, disconnect, event and
//   answer reaches its listeners on the main thread, in the order the server sent them.
// - After a lost connection the client reconnects by itself with growing delays (1 s doubling up
//   to 5 s, each moved by up to half at random) and makes a new handshake and connect each time.
//   It does not come back after `Close`, after the server disconnected it, or after the server
//   refused the connect (`onConnectError`): `Open` starts it again.
// - `Emit` completes true once the server took the request that carried the event; false when
//   not connected, when the transport failed, or after the time-out. Nothing is kept for a later
//   connection.
// - The client must go before the app whose frame loop it posts to.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "host/core/completion.h"
#include "host/core/counted.h"
#include "host/core/json.h"
#include "host/core/signal.h"
#include "host/core/task.h"

namespace host {
class Scheduler;
}

namespace platform::socket_io {

struct ClientOptions {
    // The transport's address, path included ("http://host:port/chat/socket/").
    std::string url;
    // The connect packet's payload; null for none.
    host::json::Value auth;
    // The handshake's time-out, and of every send.
    double timeoutSec = 20;
    bool reconnection = true;
    double reconnectionDelaySec = 1;
    double reconnectionDelayMaxSec = 5;
    double randomizationFactor = 0.5;
    // Past any proxy the environment names.
    bool direct = false;
};

// Why a connection ended, as the listeners hear it.
inline constexpr std::string_view kClientDisconnect = "io client disconnect";
inline constexpr std::string_view kServerDisconnect = "io server disconnect";
inline constexpr std::string_view kTransportClose = "transport close";
inline constexpr std::string_view kTransportError = "transport error";
inline constexpr std::string_view kPingTimeout = "ping timeout";
inline constexpr std::string_view kParseError = "parse error";

// The delay before reconnection attempt `attempt` (0 first), with `random` in [0, 1).
double ReconnectDelay(const ClientOptions& options, int attempt, double random);

class SocketClient : public host::Counted {
  public:
    // Called with the event's arguments (a JSON array, the name left out) and, when the server
    // asked for an answer, a function that sends it (empty otherwise).
    using Answer = std::function<void(host::json::Value args)>;
    using Handler = std::function<void(const host::json::Value& args, const Answer& answer)>;

    explicit SocketClient(ClientOptions options);
    ~SocketClient() override;
    SocketClient(const SocketClient&) = delete;
    SocketClient& operator=(const SocketClient&) = delete;

    const ClientOptions& Options() const noexcept { return options_; }
    // Replaces the connect packet's payload for the next connect.
    void SetAuth(host::json::Value auth);

    // Starts connecting (nothing while already active).
    void Open();
    // Sends a disconnect when connected and ends the connection; no reconnection follows.
    void Close();
    // Connecting, connected or waiting to reconnect.
    bool IsActive() const noexcept { return static_cast<bool>(worker_); }
    // The socket's connect was answered and no disconnect heard since.
    bool IsConnected() const noexcept { return connected_; }
    // The connection's id as the server gave it; empty while not connected.
    const std::string& Id() const noexcept { return id_; }

    // One handler per event name; a later one replaces it.
    void On(const std::string& event, Handler handler);
    host::Task<bool> Emit(std::string event, host::json::Value arg);
    // The answer's arguments, or none when not connected, on a failure or after `timeoutSec`.
    host::Task<std::optional<host::json::Value>> EmitWithAck(std::string event, host::json::Value arg,
                                                             double timeoutSec);

    host::Signal<const std::string&> onConnect;       // the connection's id
    host::Signal<const std::string&> onDisconnect;    // the reason
    host::Signal<const std::string&> onConnectError;  // the server's message
    host::Signal<int> onReconnectAttempt;             // 1 for the first

  private:
    struct Worker;
    struct Inbox;
    friend struct Worker;

    // Main-thread ends of what the worker posts.
    void HandleConnect(std::uint64_t session, std::string id);
    void HandleDisconnect(std::uint64_t session, std::string reason);
    void HandleConnectError(std::string message);
    void HandleMessage(std::uint64_t session, std::string text);
    void HandleSent(std::uint64_t sendId, bool ok);
    void HandleStopped();
    // Queues an encoded packet for the connection now open; 0 when there is none.
    std::uint64_t Queue(std::string text);
    host::Task<bool> AwaitSent(std::uint64_t sendId, double timeoutSec);
    void FailPending();
    void StopWorker();

    ClientOptions options_;
    host::Scheduler* scheduler_;
    std::shared_ptr<Inbox> inbox_;
    std::unique_ptr<Worker> worker_;
    bool connected_ = false;
    std::uint64_t generation_ = 0;  // counts Open calls
    std::uint64_t session_ = 0;     // the worker's connection whose connect was heard
    std::string id_;
    std::map<std::string, Handler> handlers_;
    std::uint64_t nextSendId_ = 0;
    std::map<std::uint64_t, host::CompletionSource<bool>> sends_;
    std::uint64_t nextAckId_ = 0;
    std::map<std::uint64_t, host::CompletionSource<std::optional<host::json::Value>>> acks_;
};

}  // namespace platform::socket_io
