#pragma once
// The HTTP server of the services: the HTTP layer's server with its connections served here, so
// that a client that sends its request slowly cannot hold a worker for long.
//
// A worker serves one connection at a time. Each read waits at most the read time-out, and on
// top of that every request is bounded as a whole:
// - its header must arrive within `kHeaderSeconds` of its first byte, however it trickles in,
//   and hold at most `kMaxHeaderBytes` (the layer bounds a line, not how many there are);
// - its body must keep up a mean of `kMinBodyBytesPerSecond` after a grace of `kBodyGraceSeconds`
//   (slower than any network a game is played over, far faster than a byte now and then).
// A connection that falls behind is dropped unanswered. What a route does once it has read its
// request (a chat poll that waits for its next packet, say) is not bounded here.

#include <httplib.h>

#include <cstddef>

namespace local_services::core {

inline constexpr int kHeaderSeconds = 5;
inline constexpr std::size_t kMaxHeaderBytes = 64 << 10;
inline constexpr int kBodyGraceSeconds = 10;
inline constexpr std::size_t kMinBodyBytesPerSecond = 4 << 10;

class HttpServer : public httplib::Server {
  public:
    // The layer listens with a queue of five, which a burst of clients overflows (each one lost
    // is a reset connection): after binding, the queue is raised to `backlog`.
    void RaiseBacklog(int backlog);

  private:
    bool process_and_close_socket(socket_t socket) override;
};

}  // namespace local_services::core
