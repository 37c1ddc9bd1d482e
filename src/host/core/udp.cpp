/*
 * Wraps datagram sockets, name lookup and echo probes in calls that report failure by false, an
 * empty result or -1 instead of throwing on network errors. UdpSocket owns one descriptor, with -1
 * for none, and its operations test IsOpen before using it. Addresses travel as numeric text and
 * are converted to and from socket structures by two helpers, so host names must go through
 * LookUpHost first. The Task functions move their arguments into a closure and hand the blocking
 * work to RunInBackground.
 */
#include "host/core/udp.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <utility>

#include "host/core/background.h"
#include "host/core/log.h"

namespace host {
namespace {

// A numeric address and port as a socket address of the family; false when it does not parse.
bool ToSocketAddress(UdpSocket::Family family, std::string_view address, std::uint16_t port,
                     sockaddr_storage& out, socklen_t& size) {
    std::memset(&out, 0, sizeof out);
    // inet_pton needs a terminated string, which a view does not promise, hence the copy.
    std::string text(address);
    if (family == UdpSocket::Family::IPv4) {
        auto* v4 = reinterpret_cast<sockaddr_in*>(&out);
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        size = sizeof(sockaddr_in);
        // The text must belong to the given family: an IPv4 address fails for an IPv6 socket and
        // the other way round.
        return inet_pton(AF_INET, text.c_str(), &v4->sin_addr) == 1;
    }
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&out);
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(port);
    size = sizeof(sockaddr_in6);
    return inet_pton(AF_INET6, text.c_str(), &v6->sin6_addr) == 1;
}

// For a family other than IPv4 or IPv6 the address comes out empty and `port` is left as it was,
// so callers set it beforehand.
void FromSocketAddress(const sockaddr_storage& in, std::string& address, std::uint16_t& port) {
    char text[INET6_ADDRSTRLEN] = {};
    if (in.ss_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(&in);
        inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
        port = ntohs(v4->sin_port);
    } else if (in.ss_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&in);
        inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
        port = ntohs(v6->sin6_port);
    }
    address = text;
}

constexpr std::string_view kUdpCategory = "Network";

}  // namespace

UdpSocket::UdpSocket(Family family) : family_(family) {
    // Close-on-exec keeps the descriptor from leaking into programs started by this process.
    fd_ = ::socket(family == Family::IPv4 ? AF_INET : AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (fd_ < 0) LogError(kUdpCategory, "Could not open a UDP socket: {}", std::strerror(errno));
}

UdpSocket::UdpSocket(UdpSocket&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), family_(other.family_) {}

UdpSocket& UdpSocket::operator=(UdpSocket&& other) noexcept {
    // Without this test a self-move would close the descriptor the object is about to keep.
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        family_ = other.family_;
    }
    return *this;
}

UdpSocket::~UdpSocket() {
    if (fd_ >= 0) ::close(fd_);
}

bool UdpSocket::Bind(std::string_view address, std::uint16_t port) {
    sockaddr_storage where;
    socklen_t size = 0;
    if (!IsOpen() || !ToSocketAddress(family_, address, port, where, size)) return false;
    return ::bind(fd_, reinterpret_cast<sockaddr*>(&where), size) == 0;
}

// Gives the port the system picked after Bind with port 0. It is 0 for a closed socket or one that
// has no port yet.
std::uint16_t UdpSocket::LocalPort() const {
    sockaddr_storage where{};
    socklen_t size = sizeof where;
    if (!IsOpen() || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&where), &size) != 0) return 0;
    std::string address;
    std::uint16_t port = 0;
    FromSocketAddress(where, address, port);
    return port;
}

bool UdpSocket::Connect(std::string_view address, std::uint16_t port) {
    sockaddr_storage where;
    socklen_t size = 0;
    if (!IsOpen() || !ToSocketAddress(family_, address, port, where, size)) return false;
    // For UDP this sends nothing. It records the peer, so success does not show that anyone is
    // listening there.
    return ::connect(fd_, reinterpret_cast<sockaddr*>(&where), size) == 0;
}

bool UdpSocket::Send(ByteView data) {
    // A datagram goes out whole or not at all, so any other count is a failure. An empty datagram
    // is valid and returns true.
    return IsOpen() &&
           ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(data.size());
}

bool UdpSocket::SendTo(ByteView data, std::string_view address, std::uint16_t port) {
    sockaddr_storage where;
    socklen_t size = 0;
    if (!IsOpen() || !ToSocketAddress(family_, address, port, where, size)) return false;
    return ::sendto(fd_, data.data(), data.size(), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&where), size) ==
           static_cast<ssize_t>(data.size());
}

std::optional<UdpDatagram> UdpSocket::Receive(double timeoutSeconds, std::size_t maxSize) {
    if (!IsOpen()) return std::nullopt;
    pollfd ready{fd_, POLLIN, 0};
    // Rounded up so that a short positive wait, such as 0.0002 seconds, becomes 1 ms and not a
    // mere poll. Zero or less takes what is already queued.
    const int waitMs = timeoutSeconds <= 0 ? 0 : static_cast<int>(std::ceil(timeoutSeconds * 1000));
    int rc = 0;
    do {
        rc = ::poll(&ready, 1, waitMs);
    } while (rc < 0 && errno == EINTR);
    if (rc <= 0) return std::nullopt;
    UdpDatagram datagram;
    // The buffer is opened to the full limit for the call and shrunk to the received length
    // afterwards.
    datagram.data.resize(maxSize);
    sockaddr_storage from{};
    socklen_t size = sizeof from;
    // Non-blocking although poll reported data: the kernel can still discard a datagram, for
    // instance for a bad checksum, and a blocking read would then outlast the time-out.
    ssize_t got = ::recvfrom(fd_, datagram.data.data(), maxSize, MSG_DONTWAIT,
                             reinterpret_cast<sockaddr*>(&from), &size);
    // A count of 0 is an empty datagram, not an end of stream, and is returned like the others.
    if (got < 0) return std::nullopt;
    datagram.data.resize(static_cast<std::size_t>(got));
    FromSocketAddress(from, datagram.address, datagram.port);
    return datagram;
}

std::vector<std::string> LookUpHost(const std::string& hostName) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Naming one socket type keeps the resolver from listing an address once per type.
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    std::vector<std::string> addresses;
    if (hostName.empty() || ::getaddrinfo(hostName.c_str(), nullptr, &hints, &found) != 0) return addresses;
    for (addrinfo* entry = found; entry; entry = entry->ai_next) {
        sockaddr_storage where{};
        // Copied into storage large and aligned enough for either family, with the length capped
        // at its size.
        std::memcpy(&where, entry->ai_addr, std::min<std::size_t>(entry->ai_addrlen, sizeof where));
        std::string address;
        std::uint16_t port = 0;
        FromSocketAddress(where, address, port);
        // A linear search keeps the resolver's order, which sorting or a set would lose; such
        // lists are short.
        if (!address.empty() && std::find(addresses.begin(), addresses.end(), address) == addresses.end()) {
            addresses.push_back(address);
        }
    }
    ::freeaddrinfo(found);
    return addresses;
}

Task<std::vector<std::string>> LookUpHostAsync(std::string hostName, CancellationToken token) {
    return RunInBackground<std::vector<std::string>>(
        [hostName = std::move(hostName)] { return LookUpHost(hostName); }, std::move(token));
}

std::string FirstIPv4(const std::vector<std::string>& addresses) {
    for (const auto& address : addresses) {
        in_addr parsed{};
        // The list mixes both families as plain text, so parsing is what tells them apart.
        if (inet_pton(AF_INET, address.c_str(), &parsed) == 1) return address;
    }
    return {};
}

Task<std::optional<Bytes>> UdpExchange(std::string address, std::uint16_t port, Bytes request,
                                       double timeoutSeconds, CancellationToken token) {
    return RunInBackground<std::optional<Bytes>>(
        [address = std::move(address), port, request = std::move(request),
         timeoutSeconds]() -> std::optional<Bytes> {
            in6_addr probe{};
            // Text that is not IPv6 is tried as IPv4. If it is neither, Connect fails and the
            // result is empty.
            const bool v6 = inet_pton(AF_INET6, address.c_str(), &probe) == 1;
            UdpSocket socket(v6 ? UdpSocket::Family::IPv6 : UdpSocket::Family::IPv4);
            if (!socket.Connect(address, port) || !socket.Send(request)) return std::nullopt;
            // Since the socket is connected, datagrams from other senders are not delivered as the
            // reply. The closure does not look at the token, so once begun this wait lasts until a
            // reply, an error or the time-out.
            auto reply = socket.Receive(timeoutSeconds);
            if (!reply) return std::nullopt;
            return std::move(reply->data);
        },
        std::move(token));
}

int Ping(const std::string& address, double timeoutSeconds) {
    sockaddr_in target{};
    target.sin_family = AF_INET;
    if (inet_pton(AF_INET, address.c_str(), &target.sin_addr) != 1) return -1;
    // The kernel fills in the identifier and checksum of a ping socket's echo requests.
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd < 0) return -1;
    // Closes the descriptor on each of the returns below.
    struct Close {
        int fd;
        ~Close() { ::close(fd); }
    } closeOnExit{fd};

    icmphdr request{};
    request.type = ICMP_ECHO;
    request.un.echo.sequence = htons(1);
    // A network round trip, measured on the steady clock of the thread that waits for it.
    const auto sent = std::chrono::steady_clock::now();
    if (::sendto(fd, &request, sizeof request, 0, reinterpret_cast<sockaddr*>(&target), sizeof target) < 0)
        return -1;
    // A fixed end time, from which the loop works out what is left, so interruptions and unrelated
    // packets do not prolong the wait. A negative time-out counts as zero.
    const auto deadline = sent + std::chrono::duration<double>(std::max(0.0, timeoutSeconds));
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd ready{fd, POLLIN, 0};
        // Clamped because a negative value would make poll wait without limit.
        int rc = ::poll(&ready, 1, static_cast<int>(std::max<std::int64_t>(0, left.count())));
        if (rc < 0 && errno == EINTR) continue;
        if (rc <= 0) return -1;
        icmphdr reply{};
        // Other messages, short ones and foreign sequence numbers are passed over and the wait
        // goes on.
        if (::recv(fd, &reply, sizeof reply, MSG_DONTWAIT) >= static_cast<ssize_t>(sizeof reply) &&
            reply.type == ICMP_ECHOREPLY && reply.un.echo.sequence == request.un.echo.sequence) {
            auto elapsed = std::chrono::steady_clock::now() - sent;
            // Fractions are cut off, so a reply after 0.8 ms returns 0. That is a success; failure
            // is -1.
            return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
        }
    }
}

Task<int> PingAsync(std::string address, double timeoutSeconds, CancellationToken token) {
    return RunInBackground<int>(
        [address = std::move(address), timeoutSeconds] { return Ping(address, timeoutSeconds); },
        std::move(token));
}

}  // namespace host
