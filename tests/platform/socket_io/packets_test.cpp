/*
 * Checks the text forms of the chat socket protocol and the reconnect delay, with plain function
 * calls and no network. A payload splits into engine packets, and the data of a message packet is
 * itself the text of a socket packet, which is decoded in a second step. The valid cases also
 * encode what was decoded and expect the very same text, so a change to either direction shows up
 * here. Malformed input at each level must throw ProtocolError.
 */
#include "platform/socket_io/packets.h"

#include <gtest/gtest.h>

#include "platform/socket_io/socket_client.h"

namespace {

using namespace platform::socket_io;
namespace json = host::json;

TEST(SocketPackets, PayloadsSplitOnTheRecordSeparatorAndJoinBack) {
    // The leading digit is the engine type: 0 opens, 2 pings, 4 carries a message. In "42[...]"
    // the 4 is removed here and the 2 stays in the data as the socket packet's own type.
    const std::string payload = std::string("0{\"sid\":\"a\"}") + kRecordSeparator + "2" + kRecordSeparator +
                                "42[\"chat\",{\"m\":\"x\"}]";
    const auto packets = DecodePayload(payload);
    ASSERT_EQ(packets.size(), 3u);
    EXPECT_EQ(packets[0], (EnginePacket{EnginePacketType::Open, "{\"sid\":\"a\"}"}));
    EXPECT_EQ(packets[1], (EnginePacket{EnginePacketType::Ping, ""}));
    EXPECT_EQ(packets[2], (EnginePacket{EnginePacketType::Message, "2[\"chat\",{\"m\":\"x\"}]"}));
    EXPECT_EQ(EncodePayload(packets), payload);
}

TEST(SocketPackets, MalformedPayloadsAreRefused) {
    // Refused are no packet at all, an unknown type, a binary packet, and a separator at the end
    // or the start, which would leave an empty packet beside it.
    for (const std::string& bad :
         {std::string(""), std::string("9"), std::string("bAAAA"), std::string("2") + kRecordSeparator,
          std::string(1, kRecordSeparator) + "2"})
        EXPECT_THROW(DecodePayload(bad), ProtocolError) << bad;
}

TEST(SocketPackets, OpenRecordGivesTheSessionAndItsHeartbeat) {
    const auto info =
        ParseOpen(R"({"sid":"s1","upgrades":[],"pingInterval":300,"pingTimeout":200,"maxPayload":1000})");
    EXPECT_EQ(info.sid, "s1");
    EXPECT_TRUE(info.upgrades.empty());
    EXPECT_EQ(info.pingInterval, 300);
    EXPECT_EQ(info.pingTimeout, 200);
    EXPECT_EQ(info.maxPayload, 1000);
    EXPECT_THROW(ParseOpen(R"({"upgrades":[]})"), ProtocolError);
    EXPECT_THROW(ParseOpen("not json"), ProtocolError);
    EXPECT_THROW(ParseOpen(R"({"sid":"s","pingInterval":0})"), ProtocolError);
}

TEST(SocketPackets, PacketsReadAsTheyAreWritten) {
    struct Case {
        std::string text;
        PacketType type;
        std::string nsp;
        // No id and id 0 are different: the acknowledgement "30[...]" below answers id 0.
        std::optional<std::uint64_t> id;
        std::string data;  // the payload as JSON text, empty for none
    };
    const Case cases[] = {
        {"0", PacketType::Connect, "/", {}, ""},
        {"0{\"apiKey\":\"k\"}", PacketType::Connect, "/", {}, "{\"apiKey\":\"k\"}"},
        {"1", PacketType::Disconnect, "/", {}, ""},
        {"2[\"chat\",{\"a\":1}]", PacketType::Event, "/", {}, "[\"chat\",{\"a\":1}]"},
        {"212[\"ask\"]", PacketType::Event, "/", 12, "[\"ask\"]"},
        {"2/admin,7[\"x\"]", PacketType::Event, "/admin", 7, "[\"x\"]"},
        {"30[{\"ok\":true}]", PacketType::Ack, "/", 0, "[{\"ok\":true}]"},
        {"4{\"message\":\"no\"}", PacketType::ConnectError, "/", {}, "{\"message\":\"no\"}"},
    };
    // The parts are read in a fixed order: type, namespace up to a comma, id digits, JSON. So
    // "2/admin,7[...]" is an event in "/admin" with id 7. The namespace "/" is left out when
    // writing.
    for (const auto& c : cases) {
        const Packet packet = DecodePacket(c.text);
        EXPECT_EQ(packet.type, c.type) << c.text;
        EXPECT_EQ(packet.nsp, c.nsp) << c.text;
        EXPECT_EQ(packet.id, c.id) << c.text;
        EXPECT_EQ(packet.data ? json::Dump(*packet.data) : "", c.data) << c.text;
        EXPECT_EQ(EncodePacket(packet), c.text);
    }
}

TEST(SocketPackets, MalformedPacketsAreRefused) {
    // Among these are events without a name in text form, an acknowledgement without an id, a
    // namespace without its comma, and an id too large for 64 bits.
    for (const std::string bad : {"", "9", "2", "2{}", "2[]", "2[1]", "3[1]", "31{}", "2/admin[\"x\"]",
                                  "2[\"x\"", "51-[\"x\",{\"_placeholder\":true,\"num\":0}]", "0[1]",
                                  "299999999999999999999[\"x\"]", "1 2", "1\"x\""})
        EXPECT_THROW(DecodePacket(bad), ProtocolError) << bad;
}

TEST(SocketPackets, TextWithTheSeparatorStaysInsideItsPacket) {
    // Chat text is the players': a separator in it must not split the payload.
    auto arg = json::Value::MakeObject();
    arg.Insert("message", std::string("a") + kRecordSeparator + "b");
    std::vector<json::Value> args;
    args.push_back(arg);
    const std::string text = EncodePacket(MakeEvent("chat", std::move(args)));
    // JSON text escapes control characters, so the raw separator cannot appear; reading the JSON
    // restores it.
    EXPECT_EQ(text.find(kRecordSeparator), std::string::npos);
    const auto packets = DecodePayload("4" + text + kRecordSeparator + "3");
    ASSERT_EQ(packets.size(), 2u);
    // Element 0 of the data is the event name, so the first argument is element 1.
    EXPECT_EQ((*DecodePacket(packets[0].data).data)[1]["message"].AsString(),
              std::string("a") + kRecordSeparator + "b");
}

TEST(SocketReconnection, DelaysGrowToTheirCapWithBoundedJitter) {
    const ClientOptions options;
    EXPECT_DOUBLE_EQ(ReconnectDelay(options, 0, 0.5), 1);
    EXPECT_DOUBLE_EQ(ReconnectDelay(options, 1, 0.5), 2);
    EXPECT_DOUBLE_EQ(ReconnectDelay(options, 2, 0.5), 4);
    // The base delay doubles from 1, so attempt 3 would wait 8 and is cut to 5.
    EXPECT_DOUBLE_EQ(ReconnectDelay(options, 3, 0.5), 5);
    EXPECT_DOUBLE_EQ(ReconnectDelay(options, 1000, 0.5), 5);
    // The last argument is the random draw: 0 halves the delay, 0.5 leaves it alone, and values
    // near 1 add half.
    EXPECT_DOUBLE_EQ(ReconnectDelay(options, 0, 0), 0.5);
    EXPECT_NEAR(ReconnectDelay(options, 0, 0.999999), 1.5, 1e-5);
    EXPECT_NEAR(ReconnectDelay(options, 1, 0.999999), 3, 1e-5);
    // Jitter is applied before the cap: 4 grows to 6 and is then cut to 5.
    EXPECT_DOUBLE_EQ(ReconnectDelay(options, 2, 1), 5);  // never above the cap
}

}  // namespace
