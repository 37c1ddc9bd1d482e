#include "platform/socket_io/packets.h"

#include <charconv>

namespace platform::socket_io {
namespace {

bool IsEngineType(char c) {
    return c >= '0' && c <= '6';
}

}  // namespace

std::string EncodePayload(const std::vector<EnginePacket>& packets) {
    std::string payload;
    for (std::size_t i = 0; i < packets.size(); ++i) {
        if (i) payload += kRecordSeparator;
        payload += static_cast<char>(packets[i].type);
        payload += packets[i].data;
    }
    return payload;
}

std::vector<EnginePacket> DecodePayload(std::string_view payload) {
    std::vector<EnginePacket> packets;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = payload.find(kRecordSeparator, start);
        const std::string_view part =
            payload.substr(start, end == std::string_view::npos ? end : end - start);
        if (part.empty()) throw ProtocolError("empty packet in a payload");
        if (part.front() == 'b') throw ProtocolError("binary packets are not spoken");
        if (!IsEngineType(part.front())) throw ProtocolError("unknown packet type");
        packets.push_back({static_cast<EnginePacketType>(part.front()), std::string(part.substr(1))});
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return packets;
}

OpenInfo ParseOpen(std::string_view data) {
    const auto parsed = host::json::Parse(data);
    if (!parsed || !parsed.value.IsObject()) throw ProtocolError("the open packet holds no record");
    const auto& value = parsed.value;
    OpenInfo info;
    info.sid = value["sid"].AsString();
    if (info.sid.empty()) throw ProtocolError("the open packet names no session");
    for (const auto& upgrade : value["upgrades"].Items())
        info.upgrades.push_back(upgrade.AsString());
    info.pingInterval = value["pingInterval"].AsInt(info.pingInterval);
    info.pingTimeout = value["pingTimeout"].AsInt(info.pingTimeout);
    info.maxPayload = value["maxPayload"].AsInt(info.maxPayload);
    if (info.pingInterval <= 0 || info.pingTimeout <= 0)
        throw ProtocolError("the open packet has no heartbeat");
    return info;
}

std::string EncodePacket(const Packet& packet) {
    std::string text(1, static_cast<char>(packet.type));
    if (packet.nsp != "/") text += packet.nsp + ",";
    if (packet.id) text += std::to_string(*packet.id);
    if (packet.data) text += host::json::Dump(*packet.data);
    return text;
}

Packet DecodePacket(std::string_view text) {
    if (text.empty()) throw ProtocolError("empty packet");
    const char type = text.front();
    if (type < '0' || type > '6') throw ProtocolError("unknown packet type");
    Packet packet;
    packet.type = static_cast<PacketType>(type);
    if (packet.type == PacketType::BinaryEvent || packet.type == PacketType::BinaryAck)
        throw ProtocolError("binary packets are not spoken");
    std::string_view rest = text.substr(1);
    if (!rest.empty() && rest.front() == '/') {
        const std::size_t comma = rest.find(',');
        if (comma == std::string_view::npos) throw ProtocolError("a namespace without its comma");
        packet.nsp = std::string(rest.substr(0, comma));
        rest.remove_prefix(comma + 1);
    }
    std::size_t digits = 0;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9')
        ++digits;
    if (digits) {
        std::uint64_t id = 0;
        const auto [end, error] = std::from_chars(rest.data(), rest.data() + digits, id);
        if (error != std::errc() || end != rest.data() + digits) throw ProtocolError("an id out of range");
        packet.id = id;
        rest.remove_prefix(digits);
    }
    if (!rest.empty()) {
        auto parsed = host::json::Parse(rest);
        if (!parsed) throw ProtocolError("a payload that is not JSON: " + parsed.error->ToString());
        // Only a record or a list: a bare number would read as part of the id when written again.
        if (!parsed.value.IsArray() && !parsed.value.IsObject())
            throw ProtocolError("a payload that is no record or list");
        packet.data = std::move(parsed.value);
    }
    switch (packet.type) {
        case PacketType::Event:
            if (!packet.data || !packet.data->IsArray() || packet.data->Empty() ||
                !(*packet.data)[0].IsString())
                throw ProtocolError("an event without its name");
            break;
        case PacketType::Ack:
            if (!packet.id) throw ProtocolError("an answer without its id");
            if (!packet.data || !packet.data->IsArray())
                throw ProtocolError("an answer without its arguments");
            break;
        case PacketType::ConnectError:
        case PacketType::Connect:
            if (packet.data && !packet.data->IsObject())
                throw ProtocolError("a connect payload that is no record");
            break;
        default:
            break;
    }
    return packet;
}

Packet MakeEvent(std::string_view name, std::vector<host::json::Value> args,
                 std::optional<std::uint64_t> id) {
    auto array = host::json::Value::MakeArray();
    array.PushBack(host::json::Value(name));
    for (auto& arg : args)
        array.PushBack(std::move(arg));
    return Packet{PacketType::Event, "/", id, std::move(array)};
}

}  // namespace platform::socket_io
