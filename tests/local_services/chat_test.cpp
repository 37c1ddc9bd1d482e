// The team chat against the standard client library, run under node (scripts/setup installs it).

#include <filesystem>
#include <future>

#include "local_services/services_process.h"
#include "support/npm_peers.h"

namespace {

using nlohmann::json;
using test::ServicesProcess;

// Built from the source directory, so the scripts are found whatever directory the test runs in.
const std::filesystem::path kHere = std::filesystem::path(GF_SOURCE_DIR) / "tests" / "local_services";

struct Member {
    std::string id;
    std::string key;
};

// The account's session serves as the key that the team requests and the chat connect carry.
Member NewMember(ServicesProcess& services) {
    const json account = services.NewAccount();
    return {account["userId"], account["session"]};
}

// Gives back an empty id when the answer holds none; nothing is asserted here, so a failure shows
// in the steps that use the id.
std::string CreateTeam(ServicesProcess& services, const Member& leader, const std::string& type) {
    const json body = {{"userName", "Ann"}, {"country", "US"}, {"name", "Chatters"},
                       {"description", ""}, {"type", type},    {"requiredLevel", 0},
                       {"score1", 1},       {"score2", 0},     {"metaData", json::object()}};
    return services.Post("/band/teams/create", body, leader.key).record.value("teamId", "");
}

void Join(ServicesProcess& services, const Member& member, const std::string& teamId) {
    const json body = {{"teamId", teamId}, {"name", "Bob"}, {"score1", 1}, {"score2", 0}};
    // A failed assertion leaves this function alone; the calling test goes on.
    ASSERT_EQ(services.Post("/band/teams/members/create", body, member.key).record.value("result", ""),
              "success");
}

void RunScript(const std::string& script, const std::vector<std::string>& arguments) {
    const auto modules = test::NpmModules("socket.io-client");
    // Without the client's modules no script runs and nothing is checked.
    if (modules.empty()) return;
    const test::NodeRun run = test::RunNode(modules, kHere / script, arguments);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // The exit code alone would let through a script that stopped early with 0, so its closing
    // summary must be there too.
    EXPECT_NE(run.output.find(" passed, 0 failed"), std::string::npos) << run.output;
}

TEST(TeamChat, TheStandardClientSpeaksToTheServicesOverPolling) {
    ServicesProcess services;
    // The stranger never joins the team; the script gets its key to try the chat from outside.
    const Member a = NewMember(services), b = NewMember(services), stranger = NewMember(services);
    const std::string teamId = CreateTeam(services, a, "Open");
    Join(services, b, teamId);
    RunScript("chat_conformance.js",
              {services.Process().BaseUrl(), a.key, a.id, b.key, b.id, stranger.key, teamId});
}

TEST(TeamChat, TheServicesHoldTheChatsRulesForStandardClients) {
    // A short heartbeat, so that a revoked session is found out within the script's wait.
    ServicesProcess services(true, {"--chat-ping-ms", "300", "--chat-ping-timeout-ms", "1000"});
    RunScript("chat_rules.js", {services.Process().BaseUrl()});
}

TEST(TeamChat, ALineTheServicesTookOutlivesTheirRestart) {
    ServicesProcess services;
    const Member a = NewMember(services);
    const std::string teamId = CreateTeam(services, a, "Private");
    RunScript("chat_log.js",
              {"say", services.Process().BaseUrl(), a.key, a.id, teamId, "kept across a restart"});
    services.Restart();
    // The address is asked for again after the restart, while the key is the old one, so the
    // session has to outlive the restart as well as the line.
    RunScript("chat_log.js",
              {"read", services.Process().BaseUrl(), a.key, a.id, teamId, "kept across a restart"});
}

TEST(TeamChat, TheTransportRefusesWhatItDoesNotSpeak) {
    ServicesProcess services;
    httplib::Client client("127.0.0.1", services.Process().Port());
    // A poll with nothing to deliver can be held until the next ping, 25 seconds by default, so
    // the client must be ready to wait longer.
    client.set_read_timeout(60);
    const std::string base = "/band/chat/socket/?EIO=4&transport=polling";
    struct Case {
        const char* what;
        std::string path;
        bool post;
        int code;
    };
    const std::vector<Case> cases = {
        {"an older protocol", "/band/chat/socket/?EIO=3&transport=polling", false, 5},
        {"another transport", "/band/chat/socket/?EIO=4&transport=websocket", false, 0},
        {"a session that does not exist", base + "&sid=nope", false, 1},
        {"a send before the handshake", base, true, 2},
    };
    for (const Case& test : cases) {
        auto answer =
            test.post ? client.Post(test.path.c_str(), "40", "text/plain") : client.Get(test.path.c_str());
        ASSERT_TRUE(answer) << test.what;
        EXPECT_EQ(answer->status, 400) << test.what;
        // All four are refused with status 400, so the code in the body is what tells the reasons
        // apart.
        EXPECT_EQ(json::parse(answer->body, nullptr, false).value("code", -1), test.code) << test.what;
    }

    // The handshake offers no upgrade and names the heartbeat and the payload bound.
    const auto open = [&] {
        auto answer = client.Get(base.c_str());
        EXPECT_TRUE(answer && answer->body.rfind('0', 0) == 0);
        // The first character is the packet type, 0 for open; the JSON starts after it.
        return json::parse(answer->body.substr(1));
    };
    const json handshake = open();
    EXPECT_EQ(handshake["upgrades"], json::array());
    EXPECT_EQ(handshake["pingInterval"], 25000);
    EXPECT_EQ(handshake["pingTimeout"], 20000);
    EXPECT_EQ(handshake["maxPayload"], 1000000);
    const std::string session = base + "&sid=" + handshake["sid"].get<std::string>();

    // A connect without a key is refused in the protocol's own packet.
    ASSERT_EQ(client.Post(session.c_str(), "40", "text/plain")->body, "ok");
    // The post is merely acknowledged; the refusal waits for the next poll. In "44" the first
    // digit marks a message and the second a connect error.
    EXPECT_EQ(client.Get(session.c_str())->body, R"(44{"message":"Invalid authentication credentials"})");

    // Two polls at once end the session: the second is refused, the first is told the close.
    auto waiting = std::async(std::launch::async, [&] {
        // A client of its own, so that the two polls travel on separate connections and really
        // overlap.
        httplib::Client other("127.0.0.1", services.Process().Port());
        other.set_read_timeout(60);
        return other.Get(session.c_str())->body;
    });
    // Gives the first poll time to arrive; otherwise the second could be the one that is held, and
    // the two expectations would be swapped.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(client.Get(session.c_str())->status, 400);
    EXPECT_EQ(waiting.get(), "1");

    // A body past the bound ends its session.
    const std::string next = base + "&sid=" + open()["sid"].get<std::string>();
    // One byte more than the maxPayload of 1000000 named in the handshake.
    EXPECT_EQ(client.Post(next.c_str(), std::string(1'000'001, '6'), "text/plain")->status, 413);
    EXPECT_EQ(client.Get(next.c_str())->body, "1");
}

// What a client sends is read within the bounds of every body: nesting past them, text that is not
// UTF-8 and a connect nested past them are refused in the protocol's own packets, and the session
// and the process go on.
TEST(TeamChat, PacketsPastTheBoundsOfEveryBodyAreRefused) {
    ServicesProcess services;
    const Member a = NewMember(services);
    httplib::Client client("127.0.0.1", services.Process().Port());
    client.set_read_timeout(10);
    const std::string base = "/band/chat/socket/?EIO=4&transport=polling";
    // Returns the whole path of a new session, ready for both posts and polls.
    const auto open = [&] {
        auto answer = client.Get(base.c_str());
        return base + "&sid=" + json::parse(answer->body.substr(1)).value("sid", "");
    };
    const auto send = [&](const std::string& session, const std::string& packets) {
        auto answer = client.Post(session.c_str(), packets, "text/plain");
        // A lost connection reads as 0, so a crash of the services shows as a failed comparison
        // and not as a null dereference.
        return answer ? answer->status : 0;
    };
    const auto poll = [&](const std::string& session) {
        auto answer = client.Get(session.c_str());
        return answer ? answer->body : "";
    };
    // Well-formed JSON of 200,000 bytes, far below the payload bound, so it is the depth that gets
    // it refused and not the size.
    const std::string deep = std::string(100'000, '[') + std::string(100'000, ']');

    const std::string refused = open();
    // The key is valid, yet the answer is the one for a bad key: the nesting beside it spoils the
    // whole connect.
    ASSERT_EQ(send(refused, R"(40{"apiKey":")" + a.key + R"(","x":)" + deep + "}"), 200);
    EXPECT_EQ(poll(refused), R"(44{"message":"Invalid authentication credentials"})");

    const std::string session = open();
    ASSERT_EQ(send(session, R"(40{"apiKey":")" + a.key + R"("})"), 200);
    EXPECT_EQ(poll(session).rfind("40", 0), 0u);
    // Carries no acknowledgement id, so no reply to it appears in the poll below. The next two
    // carry 1 and 2 after the "42".
    ASSERT_EQ(send(session, R"(42["responseInfo",{"userId":")" + a.id + R"("}])"), 200);
    ASSERT_EQ(send(session, R"(421["chat",)" + deep + "]"), 200);
    // Written without a raw literal, since the two bytes that are not UTF-8 need escapes.
    ASSERT_EQ(send(session, "422[\"chat\",{\"teamId\":\"t\",\"message\":\"\xff\xfe\"}]"), 200);
    // Both replies come in one poll, in order, parted by the 0x1e separator. "431" answers id 1
    // and "432" answers id 2.
    EXPECT_EQ(poll(session), R"(431[{"result":"failure","reason":"not an event"}])"
                             "\x1e"
                             R"(432[{"result":"failure","reason":"not an event"}])");
    EXPECT_TRUE(services.Alive());
}

// Anyone may open a session: one that answers its pings but never connects is closed a ping's
// time-out after a ping first found it unconnected.
TEST(TeamChat, ASessionThatNeverConnectsIsClosed) {
    ServicesProcess services(true, {"--chat-ping-ms", "200", "--chat-ping-timeout-ms", "600"});
    httplib::Client client("127.0.0.1", services.Process().Port());
    client.set_read_timeout(5);
    const std::string base = "/band/chat/socket/?EIO=4&transport=polling";
    auto opened = client.Get(base.c_str());
    ASSERT_TRUE(opened);
    const std::string session = base + "&sid=" + json::parse(opened->body.substr(1)).value("sid", "");
    std::string packets;
    // Twenty polls at most, so a session that is never closed fails the test and does not hang it.
    for (int i = 0; i < 20 && packets.find('1') == std::string::npos; ++i) {
        auto polled = client.Get(session.c_str());
        ASSERT_TRUE(polled);
        packets += polled->body;
        // Pings are answered, so the close cannot come from a missed pong, just from never having
        // connected.
        if (polled->body == "2") ASSERT_EQ(client.Post(session.c_str(), "3", "text/plain")->status, 200);
    }
    EXPECT_EQ(packets.back(), '1') << packets;
    // With a ping every 200 ms, the first finds the session unconnected at about 200 and the close
    // is due at about 800: some four pings and the close, five characters, with one to spare.
    EXPECT_LE(packets.size(), 6u) << packets;
    // The heartbeat goes on for the sessions after it.
    auto next = client.Get(base.c_str());
    ASSERT_TRUE(next);
    auto pinged = client.Get((base + "&sid=" + json::parse(next->body.substr(1)).value("sid", "")).c_str());
    ASSERT_TRUE(pinged);
    EXPECT_EQ(pinged->body, "2");
}

}  // namespace
