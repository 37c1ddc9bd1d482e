/*
 * Implements an HTTP long-polling transport: a GET without a session id opens a session, later
 * GETs collect its queued packets, and other methods bring the client's packets in. One mutex
 * guards the session map, the queues and the stop flag, while a heartbeat thread pings sessions,
 * ends those that stop answering and clears away closed ones. Closing only marks a session, which
 * stays in the map until a poll has taken its close packet or its linger time runs out. Event
 * handlers are called with the mutex released, so they may call Send or Close, which lock it
 * themselves.
 */
#include "local_services/chat/polling.h"

#include <nlohmann/json.hpp>

#include "local_services/core/secrets.h"

namespace local_services::chat {
namespace {

constexpr char kSeparator = '\x1e';
constexpr const char* kTextType = "text/plain; charset=UTF-8";

// Packet types of the transport.
constexpr char kOpen = '0';
constexpr char kClose = '1';
constexpr char kPing = '2';
constexpr char kPong = '3';
constexpr char kMessage = '4';
constexpr char kNoop = '6';

// A closed session waits this long for a last poll to take what was left for it.
constexpr auto kClosedLinger = std::chrono::seconds(5);

}  // namespace

void AnswerTransportError(httplib::Response& response, int code, const char* message) {
    response.status = 400;
    response.set_content(nlohmann::json{{"code", code}, {"message", message}}.dump(), "application/json");
}

// The heartbeat thread starts within the initializer list, so whatever Heartbeat uses must be
// declared before heartbeat_ in the class, as members are built in declaration order.
Polling::Polling(PollingOptions options, PollingEvents events)
    : options_(options), events_(std::move(events)), heartbeat_([this] { Heartbeat(); }) {}

Polling::~Polling() {
    Shutdown();
}

void Polling::Serve(const httplib::Request& request, httplib::Response& response) {
    if (request.get_param_value("EIO") != "4")
        return AnswerTransportError(response, 5, "Unsupported protocol version");
    if (request.get_param_value("transport") != "polling")
        return AnswerTransportError(response, 0, "Transport unknown");
    const std::string sid = request.get_param_value("sid");
    if (sid.empty()) {
        if (request.method != "GET") return AnswerTransportError(response, 2, "Bad handshake method");
        return Handshake(response);
    }
    if (request.method == "GET") return Poll(sid, response);
    return Receive(sid, request.body, response);
}

void Polling::Handshake(httplib::Response& response) {
    const std::string sid = core::RandomToken(16);
    {
        std::lock_guard lock(mutex_);
        // Checked under the same lock that Shutdown takes to set the flag, so no session can be
        // added after Shutdown has walked the map.
        if (stopping_) return AnswerTransportError(response, 3, "Bad request");
        auto session = std::make_shared<Session>();
        session->nextPing = Clock::now() + options_.pingInterval;
        sessions_.emplace(sid, std::move(session));
    }
    // Lets the heartbeat recompute its sleep, since the new session's first ping may be due sooner
    // than the time it is waiting for.
    wake_.notify_one();
    const nlohmann::json open = {{"sid", sid},
                                 {"upgrades", nlohmann::json::array()},
                                 {"pingInterval", options_.pingInterval.count()},
                                 {"pingTimeout", options_.pingTimeout.count()},
                                 {"maxPayload", options_.maxPayload}};
    response.set_content(std::string(1, kOpen) + open.dump(), kTextType);
}

void Polling::Poll(const std::string& sid, httplib::Response& response) {
    std::unique_lock lock(mutex_);
    const auto found = sessions_.find(sid);
    if (found == sessions_.end()) return AnswerTransportError(response, 1, "Session ID unknown");
    // The wait below releases the mutex, so the poll keeps its own reference to the session
    // instead of relying on the map entry.
    const std::shared_ptr<Session> session = found->second;
    bool closedNow = false;
    if (session->polling) {
        // Two polls at once: the client is broken, and the session ends.
        closedNow = CloseLocked(*session);
        session->ready.notify_all();
        lock.unlock();
        if (closedNow && events_.closed) events_.closed(sid);
        return AnswerTransportError(response, 3, "Bad request");
    }
    // The next ping wakes an idle poll; the bound only guards against a stalled heartbeat.
    if (waitingPolls_ < options_.maxWaitingPolls) {
        // Once maxWaitingPolls are parked, further polls skip the wait and are answered at once
        // with what is queued or a noop. The flag stays set while the mutex is released: it
        // exposes a second poll and keeps the heartbeat from erasing the session.
        session->polling = true;
        ++waitingPolls_;
        session->ready.wait_for(lock, options_.pingInterval + options_.pingTimeout,
                                [&] { return !session->out.empty() || session->closed || stopping_; });
        --waitingPolls_;
        session->polling = false;
    }
    std::string body;
    for (const std::string& packet : session->out) {
        if (!body.empty()) body += kSeparator;
        body += packet;
    }
    session->out.clear();
    // The close packet comes in a poll of its own after what was queued, as the client reads a
    // close before the messages beside it.
    if ((session->closed || stopping_) && (body.empty() || stopping_)) {
        // With "4bye" queued on a closed session, one poll returns "4bye" and leaves the session
        // in place, and the next returns "1" and erases it. During shutdown the close packet
        // replaces whatever was queued.
        body = kClose;
        sessions_.erase(sid);
    }
    // Reached when the wait ran out or was skipped with nothing queued; the client still gets a
    // valid packet and can poll again.
    if (body.empty()) body = kNoop;
    response.set_content(body, kTextType);
}

void Polling::Receive(const std::string& sid, const std::string& body, httplib::Response& response) {
    std::vector<std::string> messages;
    bool closedNow = false;
    {
        std::lock_guard lock(mutex_);
        const auto found = sessions_.find(sid);
        if (found == sessions_.end()) return AnswerTransportError(response, 1, "Session ID unknown");
        Session& session = *found->second;
        // A session closed here still hands its last packets to the next poll; what the client
        // sends meanwhile is let go.
        if (session.closed) {
            response.set_content("ok", "text/html");
            return;
        }
        // The limit applies to the whole body, and an oversized one ends the session without any
        // of its packets being read.
        if (body.size() > options_.maxPayload) {
            closedNow = CloseLocked(session);
            session.ready.notify_all();
            response.status = 413;
        } else {
            std::size_t start = 0;
            while (start <= body.size() && !closedNow) {
                // For "4hi", a separator and "3" (5 bytes), the first packet ends at 3 and the
                // next starts at 4; no separator follows, so min gives 5, and start becomes 6,
                // ending the loop. An empty body or a trailing separator yields an empty packet,
                // which closes the session.
                const std::size_t end = std::min(body.find(kSeparator, start), body.size());
                const std::string_view packet(body.data() + start, end - start);
                start = end + 1;
                if (packet.empty()) {
                    closedNow = CloseLocked(session);
                } else if (packet[0] == kMessage) {
                    messages.emplace_back(packet.substr(1));
                } else if (packet[0] == kPong) {
                    // The maximum time point means that no pong is awaited, so the heartbeat's
                    // deadline check cannot fire until a ping sets it again.
                    session.pongDeadline = Clock::time_point::max();
                } else if (packet[0] == kPing) {
                    session.out.emplace_back(1, kPong);
                } else if (packet[0] == kClose) {
                    closedNow = CloseLocked(session);
                } else if (packet[0] != kNoop) {
                    // Binary and unknown packets are not spoken here.
                    closedNow = CloseLocked(session);
                }
            }
            session.ready.notify_all();
        }
    }
    // Messages that preceded a closing packet in the same body are still delivered, and before the
    // closed event.
    for (const std::string& message : messages)
        if (events_.message) events_.message(sid, message);
    if (closedNow && events_.closed) events_.closed(sid);
    if (response.status == 413) return;
    response.set_content("ok", "text/html");
}

// True means only that the message was queued for a poll, not that the client received it; an
// unknown or closed session gives false.
bool Polling::Send(const std::string& sid, std::string message) {
    std::lock_guard lock(mutex_);
    const auto found = sessions_.find(sid);
    if (found == sessions_.end() || found->second->closed) return false;
    found->second->out.push_back(kMessage + std::move(message));
    found->second->ready.notify_all();
    return true;
}

void Polling::Close(const std::string& sid) {
    bool closedNow = false;
    {
        std::lock_guard lock(mutex_);
        const auto found = sessions_.find(sid);
        if (found == sessions_.end()) return;
        closedNow = CloseLocked(*found->second);
        found->second->ready.notify_all();
    }
    if (closedNow && events_.closed) events_.closed(sid);
}

// The caller must hold mutex_ and wake the session's poll itself. Only the call that makes the
// change returns true, so however many paths close a session, its closed event is raised once.
bool Polling::CloseLocked(Session& session) {
    if (session.closed) return false;
    session.closed = true;
    session.closedAt = Clock::now();
    return true;
}

void Polling::Shutdown() {
    std::vector<std::string> closed;
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        stopping_ = true;
        for (auto& [sid, session] : sessions_) {
            if (CloseLocked(*session)) closed.push_back(sid);
            session->ready.notify_all();
        }
    }
    wake_.notify_all();
    // Joined without the mutex, which Heartbeat needs to finish its pass. Shutdown must therefore
    // not be called from a handler running on the heartbeat thread, as a thread cannot join
    // itself.
    if (heartbeat_.joinable()) heartbeat_.join();
    for (const std::string& sid : closed)
        if (events_.closed) events_.closed(sid);
}

void Polling::Heartbeat() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        const auto now = Clock::now();
        auto next = now + std::chrono::seconds(1);
        // Ids are copied out because the sessions may be gone by the time the handlers run
        // unlocked.
        std::vector<std::string> pinged, timedOut;
        for (auto it = sessions_.begin(); it != sessions_.end();) {
            Session& session = *it->second;
            if (session.closed) {
                // Nobody came for what was left: the session goes.
                if (!session.polling && now - session.closedAt > kClosedLinger) {
                    it = sessions_.erase(it);
                    continue;
                }
            } else if (now >= session.pongDeadline) {
                CloseLocked(session);
                session.ready.notify_all();
                timedOut.push_back(it->first);
            } else if (now >= session.nextPing) {
                session.out.emplace_back(1, kPing);
                session.ready.notify_all();
                session.nextPing = now + options_.pingInterval;
                // Only the first unanswered ping sets the deadline. With an interval of 10 s and a
                // timeout of 25 s, a ping at 10 s sets it to 35 s, and the pings at 20 s and 30 s
                // do not push it back.
                if (session.pongDeadline == Clock::time_point::max())
                    session.pongDeadline = now + options_.pingTimeout;
                pinged.push_back(it->first);
            }
            // Closed sessions need no wake time of their own: the one-second cap on next brings
            // the loop back to check their linger.
            if (!session.closed) next = std::min({next, session.nextPing, session.pongDeadline});
            ++it;
        }
        if (!pinged.empty() || !timedOut.empty()) {
            lock.unlock();
            for (const std::string& sid : timedOut)
                if (events_.closed) events_.closed(sid);
            for (const std::string& sid : pinged)
                if (events_.pinged) events_.pinged(sid);
            lock.lock();
            // The map may have changed while unlocked, which makes next stale, so the pass starts
            // over and checks stopping_ again before any sleep.
            continue;
        }
        wake_.wait_until(lock, next);
    }
}

}  // namespace local_services::chat
