#include "platform/socket_io/socket_client.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <deque>
#include <mutex>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/diagnostics/debugger.h"
#include "host/core/app.h"
#include "host/core/entropy.h"
#include "host/core/http.h"
#include "host/core/scheduler.h"
#include "platform/socket_io/packets.h"

namespace platform::socket_io {
namespace {

using foundation::Debugger;
using Clock = std::chrono::steady_clock;

// How long a goodbye may hold up `Close`.
constexpr double kGoodbyeSeconds = 1;
// The longest single wait of the worker, so that it looks at its deadlines often enough.
constexpr double kWorkerSliceSeconds = 0.25;

std::string EncodeQueryValue(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

double ReconnectDelay(const ClientOptions& options, int attempt, double random) {
    const double base = std::min(options.reconnectionDelaySec * std::pow(2.0, std::min(attempt, 30)),
                                 options.reconnectionDelayMaxSec);
    const double moved = base * (1 + options.randomizationFactor * (2 * random - 1));
    return std::clamp(moved, 0.0, options.reconnectionDelayMaxSec);
}

// Main-thread work posted by the worker reaches the client only while it lives.
struct SocketClient::Inbox {
    SocketClient* owner = nullptr;
};

struct SocketClient::Worker {
    struct Outgoing {
        std::uint64_t sendId = 0;
        std::uint64_t session = 0;
        std::string text;
    };
    enum class End { Stop, Reconnect, Finish };

    ClientOptions options;
    host::Scheduler* scheduler;
    std::shared_ptr<Inbox> inbox;
    std::uint64_t generation;  // which Open made this worker: what an older one posts is dropped
    std::mt19937 random;
    host::HttpClient http{host::HttpClient::Polling::ByOwner};

    std::mutex mutex;  // guards the two below
    std::deque<Outgoing> outbox;
    bool stopping = false;

    std::thread thread;

    Worker(ClientOptions o, host::Scheduler* s, std::shared_ptr<Inbox> i, std::uint64_t g, std::uint32_t seed)
        : options(std::move(o)), scheduler(s), inbox(std::move(i)), generation(g), random(seed) {}

    template <class F>
    void Post(F work) {
        scheduler->Post([box = inbox, g = generation, work = std::move(work)]() mutable {
            if (box->owner && box->owner->generation_ == g) work(*box->owner);
        });
    }
    bool Stopping() {
        std::lock_guard lock(mutex);
        return stopping;
    }
    void Wake() { http.Wake(); }

    void Run() {
        int attempt = 0;
        std::uint64_t session = 0;
        while (true) {
            bool connected = false;
            const End end = Session(++session, connected);
            if (end == End::Stop) break;
            if (end == End::Finish || !options.reconnection) {
                Post([](SocketClient& client) { client.HandleStopped(); });
                break;
            }
            if (connected) attempt = 0;
            const double delay =
                ReconnectDelay(options, attempt++, std::uniform_real_distribution<>(0, 1)(random));
            const auto start = Clock::now();
            while (!Stopping() && SecondsSince(start) < delay)
                http.Wait(std::min(kWorkerSliceSeconds, delay - SecondsSince(start)));
            if (Stopping()) break;
            Post([attempt](SocketClient& client) { client.onReconnectAttempt.Emit(attempt); });
        }
    }

    // Runs `request` to its end; none when stopped first.
    std::optional<host::HttpResponse> Fetch(host::HttpRequest request) {
        auto operation = http.Start(std::move(request));
        while (!operation->IsDone()) {
            if (Stopping()) {
                operation->Cancel();
                return std::nullopt;
            }
            http.Wait(kWorkerSliceSeconds);
            http.Poll();
        }
        return operation->Response();
    }

    host::HttpRequest Request(std::string method, std::string url, double timeoutSec) const {
        host::HttpRequest request;
        request.method = std::move(method);
        request.url = std::move(url);
        request.timeoutSeconds = timeoutSec;
        request.connectTimeoutSeconds = std::min(timeoutSec, options.timeoutSec);
        request.direct = options.direct;
        return request;
    }
    host::HttpRequest PostRequest(const std::string& url, const std::string& payload,
                                  double timeoutSec) const {
        auto request = Request("POST", url, timeoutSec);
        request.headers = {{"Content-Type", "text/plain;charset=UTF-8"}};
        request.SetBody(payload);
        return request;
    }

    // One connection: the handshake, the connect, then polling until it ends. `connected` tells
    // whether the server answered the connect.
    End Session(std::uint64_t session, bool& connected) {
        FailQueued(session);
        const std::string base = options.url + (options.url.find('?') == std::string::npos ? "?" : "&") +
                                 "EIO=4&transport=polling";
        auto opened = Fetch(Request("GET", base, options.timeoutSec));
        if (!opened) return End::Stop;
        if (!opened->Ok()) {
            Debugger::Verbose("SocketClient :: handshake failed : " + opened->errorText);
            return End::Reconnect;
        }
        OpenInfo info;
        std::vector<EnginePacket> first;
        try {
            first = DecodePayload(opened->Text());
            if (first.empty() || first.front().type != EnginePacketType::Open)
                throw ProtocolError("the handshake did not open");
            info = ParseOpen(first.front().data);
            first.erase(first.begin());
        } catch (const ProtocolError& error) {
            Debugger::Warning(std::string("SocketClient :: handshake unreadable : ") + error.what());
            return End::Reconnect;
        }
        const std::string url = base + "&sid=" + EncodeQueryValue(info.sid);
        const double heartbeat = static_cast<double>(info.pingInterval + info.pingTimeout) / 1000;

        std::vector<std::string> internal;  // the transport's own packets, sent first
        {
            Packet connect{PacketType::Connect, "/", std::nullopt, std::nullopt};
            if (!options.auth.IsNull()) connect.data = options.auth;
            internal.push_back(std::string(1, static_cast<char>(EnginePacketType::Message)) +
                               EncodePacket(connect));
        }
        std::string reason;
        End end = End::Reconnect;
        auto heard = Clock::now();
        host::Ref<host::HttpOperation> poll;
        host::Ref<host::HttpOperation> send;
        std::vector<std::uint64_t> sending;

        // Handles the server's packets; false when they end the connection.
        auto receive = [&](std::vector<EnginePacket> packets) {
            heard = Clock::now();
            for (auto& packet : packets) {
                switch (packet.type) {
                    case EnginePacketType::Ping:
                        internal.push_back(std::string(1, static_cast<char>(EnginePacketType::Pong)));
                        break;
                    case EnginePacketType::Close:
                        reason = kTransportClose;
                        return false;
                    case EnginePacketType::Message:
                        if (!ReceiveMessage(session, packet.data, connected, reason, end)) return false;
                        break;
                    default:
                        break;
                }
            }
            return true;
        };

        bool open = receive(std::move(first));
        while (open) {
            if (Stopping()) {
                end = End::Stop;
                reason = kClientDisconnect;
                if (connected) {
                    // A goodbye: the socket's disconnect, then the transport's close.
                    std::string bye = std::string(1, static_cast<char>(EnginePacketType::Message)) + "1";
                    bye += kRecordSeparator;
                    bye += static_cast<char>(EnginePacketType::Close);
                    auto goodbye = http.Start(PostRequest(url, bye, kGoodbyeSeconds));
                    const auto start = Clock::now();
                    while (!goodbye->IsDone() && SecondsSince(start) < kGoodbyeSeconds) {
                        http.Wait(0.05);
                        http.Poll();
                    }
                }
                break;
            }
            if (!poll) poll = http.Start(Request("GET", url, heartbeat + options.timeoutSec));
            if (!send) {
                std::string payload = TakePayload(session, internal, sending, info.maxPayload);
                if (!payload.empty()) send = http.Start(PostRequest(url, payload, options.timeoutSec));
            }
            http.Wait(kWorkerSliceSeconds);
            http.Poll();

            if (poll && poll->IsDone()) {
                const auto response = poll->Response();
                poll.Reset();
                if (!response.Ok()) {
                    reason = response.error == host::HttpError::Http ? kTransportClose : kTransportError;
                    break;
                }
                try {
                    open = receive(DecodePayload(response.Text()));
                } catch (const ProtocolError& error) {
                    Debugger::Warning(std::string("SocketClient :: payload unreadable : ") + error.what());
                    reason = kParseError;
                    break;
                }
                if (!open) break;
            }
            if (send && send->IsDone()) {
                const bool ok = send->Response().Ok();
                send.Reset();
                for (const auto id : std::exchange(sending, {}))
                    Post([id, ok](SocketClient& client) { client.HandleSent(id, ok); });
                if (!ok) {
                    reason = kTransportError;
                    break;
                }
            }
            if (SecondsSince(heard) > heartbeat) {
                reason = kPingTimeout;
                break;
            }
        }
        if (poll) poll->Cancel();
        // A send under way may have reached the server before the end (an event that made the
        // server disconnect, for one): its answer decides, within a short wait.
        const auto ending = Clock::now();
        while (send && !send->IsDone() && SecondsSince(ending) < kGoodbyeSeconds) {
            http.Wait(0.05);
            http.Poll();
        }
        if (send && send->IsDone()) {
            const bool ok = send->Response().Ok();
            for (const auto id : std::exchange(sending, {}))
                Post([id, ok](SocketClient& client) { client.HandleSent(id, ok); });
        }
        if (send) send->Cancel();
        for (const auto id : sending)
            Post([id](SocketClient& client) { client.HandleSent(id, false); });
        FailQueued(0);
        if (connected)
            Post([session, reason](SocketClient& client) { client.HandleDisconnect(session, reason); });
        return end;
    }

    // One socket packet; false when it ends the connection.
    bool ReceiveMessage(std::uint64_t session, const std::string& text, bool& connected, std::string& reason,
                        End& end) {
        Packet packet;
        try {
            packet = DecodePacket(text);
        } catch (const ProtocolError& error) {
            Debugger::Warning(std::string("SocketClient :: packet unreadable : ") + error.what());
            return true;  // one bad packet is dropped; the connection stays
        }
        if (packet.nsp != "/") return true;
        switch (packet.type) {
            case PacketType::Connect: {
                connected = true;
                std::string id = packet.data ? (*packet.data)["sid"].AsString() : std::string{};
                Post([session, id = std::move(id)](SocketClient& client) mutable {
                    client.HandleConnect(session, std::move(id));
                });
                return true;
            }
            case PacketType::ConnectError: {
                std::string message = packet.data ? (*packet.data)["message"].AsString() : std::string{};
                Post([message = std::move(message)](SocketClient& client) mutable {
                    client.HandleConnectError(std::move(message));
                });
                reason = kServerDisconnect;
                end = End::Finish;
                return false;
            }
            case PacketType::Disconnect:
                reason = kServerDisconnect;
                end = End::Finish;
                return false;
            case PacketType::Event:
            case PacketType::Ack:
                Post([session, text](SocketClient& client) { client.HandleMessage(session, text); });
                return true;
            default:
                return true;
        }
    }

    // Joins the transport's own packets, then the events queued for this connection, within the
    // server's bound; the ids of the events taken go to `sending`.
    std::string TakePayload(std::uint64_t session, std::vector<std::string>& internal,
                            std::vector<std::uint64_t>& sending, std::int64_t maxPayload) {
        std::string payload;
        auto add = [&](const std::string& packet) {
            if (!payload.empty() &&
                static_cast<std::int64_t>(payload.size() + 1 + packet.size()) > maxPayload)
                return false;
            if (!payload.empty()) payload += kRecordSeparator;
            payload += packet;
            return true;
        };
        while (!internal.empty() && add(internal.front()))
            internal.erase(internal.begin());
        std::lock_guard lock(mutex);
        while (!outbox.empty()) {
            auto& next = outbox.front();
            if (next.session != session) {
                Post([id = next.sendId](SocketClient& client) { client.HandleSent(id, false); });
                outbox.pop_front();
                continue;
            }
            if (!add(std::string(1, static_cast<char>(EnginePacketType::Message)) + next.text)) break;
            sending.push_back(next.sendId);
            outbox.pop_front();
        }
        return payload;
    }

    // Fails what waits in the outbox for any connection but `keep`.
    void FailQueued(std::uint64_t keep) {
        std::lock_guard lock(mutex);
        std::deque<Outgoing> kept;
        for (auto& item : outbox) {
            if (keep != 0 && item.session == keep) {
                kept.push_back(std::move(item));
                continue;
            }
            Post([id = item.sendId](SocketClient& client) { client.HandleSent(id, false); });
        }
        outbox = std::move(kept);
    }
};

SocketClient::SocketClient(ClientOptions options)
    : options_(std::move(options)),
      scheduler_(&host::App::Get().GetScheduler()),
      inbox_(std::make_shared<Inbox>(Inbox{this})) {}

SocketClient::~SocketClient() {
    inbox_->owner = nullptr;
    StopWorker();
    FailPending();
}

void SocketClient::SetAuth(host::json::Value auth) {
    options_.auth = std::move(auth);
}

void SocketClient::Open() {
    if (worker_) return;
    session_ = 0;
    worker_ = std::make_unique<Worker>(options_, scheduler_, inbox_, ++generation_, host::Entropy());
    worker_->thread = std::thread([worker = worker_.get()] { worker->Run(); });
}

void SocketClient::Close() {
    if (!worker_) return;
    const bool wasConnected = connected_;
    StopWorker();
    if (wasConnected) {
        connected_ = false;
        id_.clear();
        FailPending();
        onDisconnect.Emit(std::string(kClientDisconnect));
    }
}

void SocketClient::StopWorker() {
    if (!worker_) return;
    {
        std::lock_guard lock(worker_->mutex);
        worker_->stopping = true;
    }
    worker_->Wake();
    if (worker_->thread.joinable()) worker_->thread.join();
    worker_.reset();
    // What the worker posted for these may never arrive now.
    for (auto& [id, source] : std::exchange(sends_, {}))
        source.TrySetResult(false);
}

void SocketClient::FailPending() {
    for (auto& [id, source] : std::exchange(acks_, {}))
        source.TrySetResult(std::nullopt);
}

void SocketClient::On(const std::string& event, Handler handler) {
    handlers_[event] = std::move(handler);
}

std::uint64_t SocketClient::Queue(std::string text) {
    if (!worker_ || !connected_) return 0;
    const std::uint64_t id = ++nextSendId_;
    {
        std::lock_guard lock(worker_->mutex);
        worker_->outbox.push_back({id, session_, std::move(text)});
    }
    worker_->Wake();
    return id;
}

host::Task<bool> SocketClient::AwaitSent(std::uint64_t sendId, double timeoutSec) {
    if (sendId == 0) co_return false;
    auto source = sends_[sendId];
    auto& scheduler = *scheduler_;
    const double deadline = scheduler.Time().unscaledTime + timeoutSec;
    co_await host::WaitUntil([&] { return source.IsDone() || scheduler.Time().unscaledTime >= deadline; });
    sends_.erase(sendId);
    const bool* ok = source.Result();
    co_return ok && *ok;
}

host::Task<bool> SocketClient::Emit(std::string event, host::json::Value arg) {
    if (!connected_) co_return false;
    std::vector<host::json::Value> args;
    args.push_back(std::move(arg));
    const auto id = Queue(EncodePacket(MakeEvent(event, std::move(args))));
    co_return co_await AwaitSent(id, options_.timeoutSec);
}

host::Task<std::optional<host::json::Value>> SocketClient::EmitWithAck(std::string event,
                                                                       host::json::Value arg,
                                                                       double timeoutSec) {
    if (!connected_) co_return std::nullopt;
    const std::uint64_t ackId = nextAckId_++;
    auto answer = acks_[ackId];
    std::vector<host::json::Value> args;
    args.push_back(std::move(arg));
    const auto sendId = Queue(EncodePacket(MakeEvent(event, std::move(args), ackId)));
    if (!co_await AwaitSent(sendId, timeoutSec)) {
        acks_.erase(ackId);
        co_return std::nullopt;
    }
    auto& scheduler = *scheduler_;
    const double deadline = scheduler.Time().unscaledTime + timeoutSec;
    co_await host::WaitUntil([&] { return answer.IsDone() || scheduler.Time().unscaledTime >= deadline; });
    acks_.erase(ackId);
    const auto* result = answer.Result();
    co_return result ? *result : std::nullopt;
}

void SocketClient::HandleConnect(std::uint64_t session, std::string id) {
    session_ = session;
    connected_ = true;
    id_ = std::move(id);
    onConnect.Emit(id_);
}

void SocketClient::HandleDisconnect(std::uint64_t session, std::string reason) {
    if (session != session_ || !connected_) return;
    connected_ = false;
    id_.clear();
    FailPending();
    onDisconnect.Emit(reason);
}

void SocketClient::HandleConnectError(std::string message) {
    onConnectError.Emit(message);
}

void SocketClient::HandleStopped() {
    // The worker ended by itself (refused, disconnected by the server, or no reconnection).
    if (!worker_) return;
    if (worker_->thread.joinable()) worker_->thread.join();
    worker_.reset();
    for (auto& [id, source] : std::exchange(sends_, {}))
        source.TrySetResult(false);
}

void SocketClient::HandleSent(std::uint64_t sendId, bool ok) {
    if (auto it = sends_.find(sendId); it != sends_.end()) it->second.TrySetResult(ok);
}

void SocketClient::HandleMessage(std::uint64_t session, std::string text) {
    if (session != session_ || !connected_) return;
    Packet packet = DecodePacket(text);  // read once already on the worker
    auto& items = packet.data->Items();
    if (packet.type == PacketType::Ack) {
        if (auto it = acks_.find(*packet.id); it != acks_.end())
            it->second.TrySetResult(std::move(*packet.data));
        return;
    }
    const std::string name = items.front().AsString();
    items.erase(items.begin());
    const auto handler = handlers_.find(name);
    if (handler == handlers_.end()) return;
    Answer answer;
    if (packet.id) {
        answer = [box = inbox_, session, id = *packet.id](host::json::Value args) {
            SocketClient* client = box->owner;
            if (!client || client->session_ != session) return;
            if (!args.IsArray()) {
                auto array = host::json::Value::MakeArray();
                array.PushBack(std::move(args));
                args = std::move(array);
            }
            client->Queue(EncodePacket(Packet{PacketType::Ack, "/", id, std::move(args)}));
        };
    }
    // A copy: the handler may replace itself.
    const Handler call = handler->second;
    call(*packet.data, answer);
}

}  // namespace platform::socket_io
