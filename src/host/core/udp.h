#pragma once
// Datagram sockets, host-name lookup and a request-reply exchange over UDP. The socket itself is
// blocking with a receive time-out; the Task forms run it on a worker thread and answer on the
// main thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/cancellation.h"
#include "host/core/codec.h"
#include "host/core/task.h"

namespace host {

struct UdpDatagram {
    Bytes data;
    std::string address;  // the sender, as numeric text
    std::uint16_t port = 0;
};

class UdpSocket {
  public:
    enum class Family { IPv4, IPv6 };

    // A socket of the family; check IsOpen (a failure is logged).
    explicit UdpSocket(Family family = Family::IPv4);
    UdpSocket(UdpSocket&& other) noexcept;
    UdpSocket& operator=(UdpSocket&& other) noexcept;
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;
    ~UdpSocket();

    bool IsOpen() const noexcept { return fd_ >= 0; }
    // Binds to a numeric address ("127.0.0.1", "::", ...) and port; port 0 picks a free one.
    bool Bind(std::string_view address, std::uint16_t port = 0);
    std::uint16_t LocalPort() const;
    // Fixes the peer, so that Send and Receive talk to it alone.
    bool Connect(std::string_view address, std::uint16_t port);
    bool Send(ByteView data);
    bool SendTo(ByteView data, std::string_view address, std::uint16_t port);
    // The next datagram, or none after `timeoutSeconds` (or on an error). Datagrams longer than
    // `maxSize` are cut to it.
    std::optional<UdpDatagram> Receive(double timeoutSeconds, std::size_t maxSize = 65536);

  private:
    int fd_ = -1;
    Family family_;
};

// The addresses of `hostName` as numeric text, in the order the name service gives them, IPv4
// and IPv6 alike; empty when the lookup fails. Blocks: call it off the main thread.
std::vector<std::string> LookUpHost(const std::string& hostName);
// The same, on a worker thread.
Task<std::vector<std::string>> LookUpHostAsync(std::string hostName, CancellationToken token = {});
// The first IPv4 address of an address list, or empty.
std::string FirstIPv4(const std::vector<std::string>& addresses);

// Sends `request` to a numeric address and waits up to `timeoutSeconds` for one reply, on a
// worker thread; none on any failure.
Task<std::optional<Bytes>> UdpExchange(std::string address, std::uint16_t port, Bytes request,
                                       double timeoutSeconds, CancellationToken token = {});

// One echo probe (ICMP echo over an unprivileged ping socket) to a numeric IPv4 address: the
// round trip in whole milliseconds, or -1 when no reply came within `timeoutSeconds` or the
// system does not allow ping sockets to this user (net.ipv4.ping_group_range).
int Ping(const std::string& address, double timeoutSeconds);
// The same, on a worker thread.
Task<int> PingAsync(std::string address, double timeoutSeconds, CancellationToken token = {});

}  // namespace host
