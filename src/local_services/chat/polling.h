#pragma once
// The real-time transport of the team chat: sessions of the long-polling transport, protocol 4.
// A client opens a session with a GET that carries no `sid`, then polls with GETs (answered when
// there is something to send, or at the next ping) and sends with POSTs; packets in one body are
// joined by the record separator (0x1E). No upgrade is offered. The services ping every session
// at `pingInterval`, and a session that does not answer within `pingTimeout` is closed.
//
// Rules for the owner: the event callbacks run on the HTTP threads and the heartbeat thread with
// no lock of this class held, so they may call `Send` and `Close`; `Shutdown` must come before
// the HTTP server stops, since it is what wakes the polls that wait.

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace local_services::chat {

struct PollingOptions {
    std::chrono::milliseconds pingInterval{25'000};
    std::chrono::milliseconds pingTimeout{20'000};
    std::size_t maxPayload = 1'000'000;
    // A waiting poll holds an HTTP worker: past this many at once, a poll is answered at once
    // (with what is queued, or a noop) so that the other routes always find workers.
    std::size_t maxWaitingPolls = 192;
};

struct PollingEvents {
    std::function<void(const std::string& sid, std::string_view message)> message;
    // The session ended: closed by the client, timed out, or closed here.
    std::function<void(const std::string& sid)> closed;
    // At each ping: the owner may close a session whose right to go on has ended.
    std::function<void(const std::string& sid)> pinged;
};

class Polling {
  public:
    Polling(PollingOptions options, PollingEvents events);
    ~Polling();
    Polling(const Polling&) = delete;
    Polling& operator=(const Polling&) = delete;

    // Answers a GET or POST of the transport.
    void Serve(const httplib::Request& request, httplib::Response& response);
    // Queues a message packet; false when the session is gone.
    bool Send(const std::string& sid, std::string message);
    // Ends a session: what is queued and a close packet still reach its next poll.
    void Close(const std::string& sid);
    // Ends every session and wakes every poll; the heartbeat stops.
    void Shutdown();

  private:
    using Clock = std::chrono::steady_clock;
    struct Session {
        std::deque<std::string> out;
        std::condition_variable ready;
        bool polling = false;
        bool closed = false;
        Clock::time_point nextPing;
        Clock::time_point pongDeadline = Clock::time_point::max();
        Clock::time_point closedAt;
    };

    void Handshake(httplib::Response& response);
    void Poll(const std::string& sid, httplib::Response& response);
    void Receive(const std::string& sid, const std::string& body, httplib::Response& response);
    // Under the lock: marks a session closed; true when it was open.
    bool CloseLocked(Session& session);
    void Heartbeat();

    const PollingOptions options_;
    const PollingEvents events_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;  // the heartbeat's
    std::map<std::string, std::shared_ptr<Session>> sessions_;
    std::size_t waitingPolls_ = 0;
    bool stopping_ = false;
    std::thread heartbeat_;
};

// Error answers of the transport: {"code": code, "message": message} with status 400.
void AnswerTransportError(httplib::Response& response, int code, const char* message);

}  // namespace local_services::chat
