// The chat socket's payloads and packets from arbitrary text: a refusal or packets that write
// back to the same text and read again to the same packets.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/socket_io/packets.h"

using namespace platform::socket_io;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const auto packets = DecodePayload(text);
        if (EncodePayload(packets) != text) std::abort();
    } catch (const ProtocolError&) {
    }
    try {
        const Packet packet = DecodePacket(text);
        const Packet again = DecodePacket(EncodePacket(packet));
        if (again.type != packet.type || again.nsp != packet.nsp || again.id != packet.id) std::abort();
        if (again.data.has_value() != packet.data.has_value()) std::abort();
        if (packet.data && host::json::Dump(*again.data) != host::json::Dump(*packet.data)) std::abort();
    } catch (const ProtocolError&) {
    }
    try {
        (void)ParseOpen(text);
    } catch (const ProtocolError&) {
    }
    return 0;
}
