/*
 * Follows the server clock from its first fetch through failures, retries and loss of the network,
 * and checks the time conversions and the NTP client beside it. The fixture points the app at a
 * loopback server and records each state change, while Pump runs frames until the awaited state is
 * reached. Wall clock and stopwatch are moved separately, to show which of the two the server time
 * follows. The NTP tests build their own 48-byte replies and answer over a local UDP socket.
 */
#include "foundation/time/server_time.h"

#include <gtest/gtest.h>

#include "foundation/config/profile.h"
#include "foundation/network/web_request.h"
#include "foundation/support/app_run.h"
#include "foundation/support/device_clock.h"
#include "foundation/support/loopback_server.h"

namespace {

using foundation::ServerTime;
using foundation::ServerTimeState;

class ServerTimeTest : public testing::Test {
  protected:
    ServerTime& Start() {
        // Set before any frame is pumped, so that the fetch goes to the loopback server. The
        // listener is connected here for the same reason: a later one would miss the first
        // Receiving.
        foundation::ServiceEndpoints::Instance().apiBaseUrl = server.Url("");
        auto& time = ServerTime::Instance();
        changes = time.onStateChanged.Connect([this](ServerTimeState state) { states.push_back(state); });
        return time;
    }
    test::LoopbackServer server;
    test::DeviceClock clock;
    test::AppRun run;
    std::vector<ServerTimeState> states;
    // Declared last and so destroyed first, before the `states` vector that its callback writes
    // to.
    host::Subscription changes;
};

TEST_F(ServerTimeTest, TurnsValidAfterTheFetchAndIgnoresTheDeviceClock) {
    auto& time = Start();
    EXPECT_FALSE(time.IsValidServerTime());
    clock.seconds += 2;
    EXPECT_EQ(time.GetServerTime(), clock.utc.AddSeconds(2));  // before a fix: device time at creation

    ASSERT_TRUE(test::Pump(run.App(), [&] { return time.IsValidServerTime(); }));
    EXPECT_EQ(states, (std::vector<ServerTimeState>{ServerTimeState::Receiving, ServerTimeState::Valid}));
    EXPECT_EQ(time.GetServerTime(), host::DateTime(2024, 1, 31, 23, 59, 59));
    clock.utc = clock.utc.AddDays(-40);  // the player sets the device clock back
    // Only the stopwatch counts after the fix: the time moves on by 1.5 seconds although the wall
    // clock went back 40 days.
    clock.seconds += 1.5;
    EXPECT_EQ(time.GetServerTime(), host::DateTime(2024, 1, 31, 23, 59, 59).AddSeconds(1.5));

    time.NetworkStateChanged(false);
    EXPECT_EQ(time.State(), ServerTimeState::Invalid);
    EXPECT_EQ(time.GetServerTime(),
              host::DateTime(2024, 1, 31, 23, 59, 59).AddSeconds(1.5));  // keeps counting
}

TEST_F(ServerTimeTest, AnUnreadableAnswerIsTriedFourTimes) {
    // The trailing newline alone makes the answer unreadable; the text must match the expected
    // form exactly.
    server.SetTimeBody("20240131235959\n");
    auto& time = Start();
    // Four Receiving and one Invalid make five states. The raised frame limit leaves room for the
    // pauses between tries, which pass in virtual time.
    ASSERT_TRUE(test::Pump(run.App(), [&] { return states.size() >= 5; }, 900));
    EXPECT_EQ(time.State(), ServerTimeState::Invalid);
    EXPECT_EQ(states.size(), 5u);  // receiving per try, then invalid
    // Three pauses of one second, plus the probe and the requests' own frames.
    EXPECT_GE(run.App().Time().realTime, 3.0);
    EXPECT_LT(run.App().Time().realTime, 4.0);
    time.NetworkStateChanged(false);
    EXPECT_EQ(states.back(), ServerTimeState::Invalid);  // raised again for the same state
    EXPECT_EQ(states.size(), 6u);
}

TEST_F(ServerTimeTest, DeveloperOffsetsApplyOnlyInDeveloperMode) {
    foundation::ClientTime::Instance().SetJumpSec(60);
    auto& time = Start();
    // Without developer mode the jump of 60 seconds has no effect.
    EXPECT_EQ(foundation::ClientTime::Instance().GetClientTime(), time.GetServerTime());

    test::AppRun cheater;
    // The cheat flag is carried in the user level, and with it the same jump shows in the client
    // time.
    foundation::Profile::Instance().SetUserLv(foundation::Profile::kEnableCheat | 1024);
    foundation::ServiceEndpoints::Instance().apiBaseUrl = server.Url("");
    foundation::ClientTime::Instance().SetJumpSec(60);
    auto& cheated = ServerTime::Instance();
    EXPECT_EQ(foundation::ClientTime::Instance().GetClientTime(true), cheated.GetServerTime().AddSeconds(60));
}

TEST(TimeText, BundleIdsAndTimestamps) {
    EXPECT_EQ(ServerTime::GetBundleId("com.maker.game"), "game");
    // A name without dots is returned whole; otherwise the part after the last dot is.
    EXPECT_EQ(ServerTime::GetBundleId("game"), "game");
    EXPECT_EQ(foundation::ToDateTime(0), host::DateTime(1970, 1, 1));
    // Timestamps are in milliseconds: 1 second and 500 ms give 1500.
    EXPECT_EQ(foundation::ToTimestamp(host::DateTime(1970, 1, 1, 0, 0, 1, 500)), 1500);
}

}  // namespace

#include <thread>

#include "host/core/udp.h"

namespace {

// Builds an NTP reply that is zero except for the transmit timestamp: seconds in bytes 40 to 43,
// the binary fraction in 44 to 47.
host::Bytes NtpReply(std::uint32_t seconds, std::uint32_t fraction) {
    host::Bytes reply(48, 0);
    for (int i = 0; i < 4; ++i) {
        // Network byte order: the shifts run 24, 16, 8, 0, so the highest byte comes first.
        reply[40 + i] = static_cast<std::uint8_t>(seconds >> (24 - 8 * i));
        reply[44 + i] = static_cast<std::uint8_t>(fraction >> (24 - 8 * i));
    }
    return reply;
}

TEST(GoogleNTPTimeGetter, ReadsTheTransmitTime) {
    using Getter = foundation::GoogleNTPTimeGetter;
    // NTP counts from 1900: less 2208988800 this is 1709164800 in Unix time, the start of 29
    // February 2024. The fraction 2147483648 is half of 2^32, hence 500 ms.
    EXPECT_EQ(Getter::ReadReply(NtpReply(3918153600u, 2147483648u)),
              host::DateTime(2024, 2, 29, 0, 0, 0, 500, host::DateTimeKind::Utc));
    // A zero timestamp carries no time, and 20 bytes end before the timestamp begins; both give no
    // result.
    EXPECT_FALSE(Getter::ReadReply(NtpReply(0, 0)));
    EXPECT_FALSE(Getter::ReadReply(host::Bytes(20, 1)));
}

TEST(GoogleNTPTimeGetter, AsksOneDatagramOverUdp) {
    host::UdpSocket server;
    // Bound before the getter starts, so the port is known and the request cannot arrive too
    // early.
    ASSERT_TRUE(server.Bind("127.0.0.1"));
    std::thread answer([&] {
        // Replies only to a proper client request: 0x1B is version 3, mode 3 in the first byte of
        // a 48-byte packet.
        if (auto request = server.Receive(5);
            request && request->data.size() == 48 && request->data[0] == 0x1B)
            server.SendTo(NtpReply(3918153600u, 0), request->address, request->port);
    });
    test::AppRun run;
    auto getter = host::MakeRef<foundation::GoogleNTPTimeGetter>("127.0.0.1", server.LocalPort());
    auto task = getter->GetTime();
    // EXPECT and not ASSERT: returning before the join would destroy a running thread object,
    // which ends the process.
    EXPECT_TRUE(test::Pump(run.App(), [&] { return task.IsDone(); }, 300));
    answer.join();
    const auto answered = task.Result();
    EXPECT_TRUE(answered.success);
    EXPECT_EQ(answered.time, host::DateTime(2024, 2, 29));
}

TEST(CheckPing, NoIpv4AddressGivesMinusOneWithoutAProbe) {
    test::AppRun run;
    auto task = foundation::WebRequestHelper::Instance().CheckPing("::1", 1);
    EXPECT_TRUE(test::Pump(run.App(), [&] { return task.IsDone(); }, 300));
    EXPECT_EQ(task.Result(), -1);
}

}  // namespace
