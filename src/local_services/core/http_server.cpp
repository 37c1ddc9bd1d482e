#include "local_services/core/http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

namespace local_services::core {
namespace {

using Clock = std::chrono::steady_clock;

// Whether `socket` is ready for `events` within `wait`; a wait of zero or less only looks.
bool WaitFor(int socket, short events, Clock::duration wait) {
    const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(wait).count();
    pollfd entry{socket, events, 0};
    int ready = 0;
    do {
        ready = ::poll(&entry, 1, static_cast<int>(std::max<std::int64_t>(milliseconds, 0)));
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

void AddressText(const sockaddr_storage& address, std::string& ip, int& port) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        port = ntohs(v4.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
        port = ntohs(v6.sin6_port);
    }
    ip = text;
}

// One connection as the HTTP layer reads and writes it, with the bounds on a whole request (see
// the header) over the layer's time-out for each read.
class ConnectionStream final : public httplib::Stream {
  public:
    ConnectionStream(int socket, Clock::duration readWait, Clock::duration writeWait)
        : socket_(socket), readWait_(readWait), writeWait_(writeWait) {}

    // A request begins with its header.
    void BeginRequest() {
        inBody_ = false;
        headerBytes_ = 0;
        deadline_ = Clock::now() + std::chrono::seconds(kHeaderSeconds);
    }
    // Its header is in: what is read now is its body.
    void BeginBody() {
        inBody_ = true;
        bodyStart_ = Clock::now();
        bodyBytes_ = 0;
    }

    // Bytes read past the end of the last request: the start of the next one.
    bool HasBuffered() const { return offset_ < filled_; }

    bool is_readable() const override { return HasBuffered() || WaitFor(socket_, POLLIN, ReadWait()); }
    bool is_writable() const override { return WaitFor(socket_, POLLOUT, writeWait_); }

    ssize_t read(char* data, size_t size) override {
        if (!inBody_ && headerBytes_ >= kMaxHeaderBytes) return -1;
        if (offset_ >= filled_) {
            if (ReadWait() <= Clock::duration::zero() || !WaitFor(socket_, POLLIN, ReadWait())) return -1;
            // A large read goes straight to the caller; small ones (the header's lines) are served
            // from the buffer.
            if (size >= buffer_.size()) return Counted(Receive(data, size));
            const ssize_t received = Receive(buffer_.data(), buffer_.size());
            if (received <= 0) return received;
            offset_ = 0;
            filled_ = static_cast<std::size_t>(received);
        }
        const std::size_t taken = std::min(size, filled_ - offset_);
        std::memcpy(data, buffer_.data() + offset_, taken);
        offset_ += taken;
        return Counted(static_cast<ssize_t>(taken));
    }

    ssize_t write(const char* data, size_t size) override {
        if (!is_writable()) return -1;
        ssize_t sent = 0;
        do {
            sent = ::send(socket_, data, size, MSG_NOSIGNAL);
        } while (sent < 0 && errno == EINTR);
        return sent;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (getpeername(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            AddressText(address, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            AddressText(address, ip, port);
    }
    socket_t socket() const override { return socket_; }

  private:
    // How long the next read may wait: the time-out of a read, or less when the request must be
    // further along sooner. Zero or less: the request has fallen behind.
    Clock::duration ReadWait() const {
        Clock::time_point deadline = deadline_;
        if (inBody_) {
            const auto earned = std::chrono::microseconds(static_cast<std::int64_t>(
                static_cast<double>(bodyBytes_) * 1e6 / static_cast<double>(kMinBodyBytesPerSecond)));
            deadline = bodyStart_ + std::chrono::seconds(kBodyGraceSeconds) + earned;
        }
        return std::min(readWait_, deadline - Clock::now());
    }

    ssize_t Receive(char* data, std::size_t size) {
        ssize_t received = 0;
        do {
            received = ::recv(socket_, data, size, 0);
        } while (received < 0 && errno == EINTR);
        return received;
    }

    ssize_t Counted(ssize_t read) {
        if (read > 0) (inBody_ ? bodyBytes_ : headerBytes_) += static_cast<std::size_t>(read);
        return read;
    }

    const int socket_;
    const Clock::duration readWait_;
    const Clock::duration writeWait_;
    bool inBody_ = false;
    Clock::time_point deadline_ = Clock::time_point::max();
    Clock::time_point bodyStart_;
    std::size_t bodyBytes_ = 0;
    std::size_t headerBytes_ = 0;
    std::array<char, 4096> buffer_{};
    std::size_t offset_ = 0;
    std::size_t filled_ = 0;
};

}  // namespace

void HttpServer::RaiseBacklog(int backlog) {
    ::listen(svr_sock_, backlog);
}

// The layer's own loop over a connection's requests, with each request bounded as a whole.
bool HttpServer::process_and_close_socket(socket_t socket) {
    ConnectionStream stream(
        socket, std::chrono::seconds(read_timeout_sec_) + std::chrono::microseconds(read_timeout_usec_),
        std::chrono::seconds(write_timeout_sec_) + std::chrono::microseconds(write_timeout_usec_));
    bool served = false;
    for (std::size_t left = keep_alive_max_count_; left > 0 && svr_sock_ != INVALID_SOCKET; --left) {
        // An idle connection waits for its next request no longer than the keep-alive time-out; a
        // request sent right behind the last one is there already.
        if (!stream.HasBuffered() && !WaitFor(socket, POLLIN, std::chrono::seconds(keep_alive_timeout_sec_)))
            break;
        stream.BeginRequest();
        bool closed = false;
        served =
            process_request(stream, left == 1, closed, [&stream](httplib::Request&) { stream.BeginBody(); });
        if (!served || closed) break;
    }
    ::shutdown(socket, SHUT_RDWR);
    ::close(socket);
    return served;
}

}  // namespace local_services::core
