#pragma once
// The two layers of the chat socket's wire, as text: the transport's packets (one type digit and
// its data; a long-polling payload joins them with the record separator 0x1E) and, inside its
// message packets, the socket's packets ("2" an event, "3" an answer to one, "0" a connect ...,
// then an optional "/namespace,", an optional numeric id and a JSON payload). Binary packets are
// not spoken here: a payload that holds one is refused, never misread.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/json.h"

namespace platform::socket_io {

class ProtocolError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

inline constexpr char kRecordSeparator = '\x1e';

enum class EnginePacketType : char {
    Open = '0',
    Close = '1',
    Ping = '2',
    Pong = '3',
    Message = '4',
    Upgrade = '5',
    Noop = '6',
};

struct EnginePacket {
    EnginePacketType type = EnginePacketType::Noop;
    std::string data;
    friend bool operator==(const EnginePacket&, const EnginePacket&) = default;
};

std::string EncodePayload(const std::vector<EnginePacket>& packets);
// Throws ProtocolError on an empty packet, an unknown type or a binary ("b") packet.
std::vector<EnginePacket> DecodePayload(std::string_view payload);

// What the open packet tells the client; times in milliseconds.
struct OpenInfo {
    std::string sid;
    std::vector<std::string> upgrades;
    std::int64_t pingInterval = 25000;
    std::int64_t pingTimeout = 20000;
    std::int64_t maxPayload = 1000000;
};
// Throws ProtocolError when the data is not an open record with a session id.
OpenInfo ParseOpen(std::string_view data);

enum class PacketType : char {
    Connect = '0',
    Disconnect = '1',
    Event = '2',
    Ack = '3',
    ConnectError = '4',
    BinaryEvent = '5',
    BinaryAck = '6',
};

struct Packet {
    PacketType type = PacketType::Event;
    std::string nsp = "/";
    std::optional<std::uint64_t> id;
    // The payload: an array for events and answers, an object for connects and their errors;
    // none when the packet carries nothing.
    std::optional<host::json::Value> data;
};

std::string EncodePacket(const Packet& packet);
// Throws ProtocolError on anything but a well-formed text packet.
Packet DecodePacket(std::string_view text);

// An event's packet: ["name", args...].
Packet MakeEvent(std::string_view name, std::vector<host::json::Value> args,
                 std::optional<std::uint64_t> id = {});

}  // namespace platform::socket_io
