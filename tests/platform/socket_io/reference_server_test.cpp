// Our chat socket client against the reference server (npm "socket.io" under the machine's
// node), on HTTP long-polling. Faults are the real process's: killed, or stopped by a signal.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "local_services/local_services.h"
#include "platform/socket_io/packets.h"
#include "platform/socket_io/socket_client.h"
#include "platform/support/platform_app.h"
#include "support/npm_peers.h"

namespace {

using platform::socket_io::SocketClient;
namespace json = host::json;

// Returns the first regular file called "node" in the PATH folders, in PATH order, or an empty
// string when there is none.
std::string NodeProgram() {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin";
    std::size_t start = 0;
    while (start <= folders.size()) {
        // For the last folder find returns npos, which min turns into the end of the text. With
        // "/a:/b" the folders end at 2 and 5, and start then becomes 6, which ends the loop.
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const auto candidate = std::filesystem::path(folders.substr(start, end - start)) / "node";
        // With an error code a folder that cannot be read counts as a miss instead of throwing.
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error)) return candidate.string();
        start = end + 1;
    }
    return {};
}

// The reference server as a child process.
class ReferenceServer {
  public:
    // Returns false when the npm package or node is not found, or when the process does not start.
    // With port 0 the port in use is learned from the process afterwards; a given port lets a
    // restarted server take the place of an earlier one.
    bool Start(int port = 0, int pingIntervalMs = 25000, int pingTimeoutMs = 20000) {
        const auto modules = test::NpmModules("socket.io");
        if (modules.empty()) return false;
        const std::string node = NodeProgram();
        if (node.empty()) {
            ADD_FAILURE() << "node is not on the PATH (Debian package nodejs)";
            return false;
        }
        std::string error;
        const std::string script =
            std::string(GF_SOURCE_DIR) + "/tests/platform/socket_io/reference_server.js";
        const bool started = process_.Launch(node, &error, 10,
                                             {script, modules.string(), std::to_string(port),
                                              std::to_string(pingIntervalMs), std::to_string(pingTimeoutMs)});
        EXPECT_TRUE(started) << error;
        // The port is kept here, so Url still works while the process is down.
        if (started) port_ = process_.Port();
        return started;
    }
    void Kill() {
        // SIGKILL cannot be caught, so the server gets no chance to say goodbye to its clients.
        // Terminate follows on the same ChildProcess, which a later Start launches again.
        kill(process_.Pid(), SIGKILL);
        process_.Terminate();
    }
    // A stopped process keeps its sockets open but answers nothing, so the client sees silence
    // rather than a closed connection.
    void Freeze() { kill(process_.Pid(), SIGSTOP); }
    void Thaw() { kill(process_.Pid(), SIGCONT); }
    int Port() const { return port_; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/chat/socket/"; }

  private:
    local_services::ChildProcess process_;
    int port_ = 0;
};

json::Value Auth(const std::string& key) {
    auto auth = json::Value::MakeObject();
    auth.Insert("apiKey", key);
    return auth;
}

class ReferenceServerTest : public ::testing::Test {
  protected:
    // Frames at about the real rate, so that the client's time-outs keep their meaning.
    bool RunUntil(const std::function<bool()>& done, double realSeconds = 10) {
        // The limit is measured on the real clock, not in frames, because the server runs in its
        // own process and in real time.
        const auto start = std::chrono::steady_clock::now();
        while (!done()) {
            if (std::chrono::steady_clock::now() - start > std::chrono::duration<double>(realSeconds))
                return false;
            app.Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(8));
        }
        return true;
    }
    void RunFor(double realSeconds) {
        // The condition never holds, so this runs frames for the whole time; the false result is
        // expected and ignored.
        RunUntil([] { return false; }, realSeconds);
    }
    // Call this after the server has started, since the address with its port is copied into the
    // options here. What the client reports is collected in the fixture's vectors. The client is
    // returned unopened, so a test can add handlers before the first event arrives.
    host::Ref<SocketClient> MakeClient(const std::string& key = "good-key") {
        platform::socket_io::ClientOptions options;
        options.url = server.Url();
        options.auth = Auth(key);
        options.timeoutSec = 5;
        auto client = host::MakeRef<SocketClient>(options);
        subscriptions += client->onConnect.Connect([this](const std::string& id) { connects.push_back(id); });
        subscriptions +=
            client->onDisconnect.Connect([this](const std::string& why) { disconnects.push_back(why); });
        subscriptions += client->onConnectError.Connect(
            [this](const std::string& message) { connectErrors.push_back(message); });
        subscriptions +=
            client->onReconnectAttempt.Connect([this](int attempt) { attempts.push_back(attempt); });
        // The server sends this event once a client has joined, with the id it knows the client
        // by. Waiting for it proves that events arrive, which is more than onConnect alone shows.
        client->On("requestInfo", [this](const json::Value& args, const SocketClient::Answer&) {
            requestInfos.push_back(args[0]["cid"].AsString());
        });
        return client;
    }
    // Keeps frames running while the task is pending, for at most the ten seconds that RunUntil
    // allows by default.
    template <class T>
    T Await(host::Task<T> task) {
        EXPECT_TRUE(RunUntil([&] { return task.IsDone(); }));
        return task.Result();
    }

    // Declared first and so destroyed last, after the subscriptions and the server.
    test::PlatformApp app;
    ReferenceServer server;
    host::Subscriptions subscriptions;
    std::vector<std::string> connects, disconnects, connectErrors, requestInfos;
    std::vector<int> attempts;
};

TEST_F(ReferenceServerTest, ConnectsWithItsKeyAndTradesEventsAndAnswersBothWays) {
    ASSERT_TRUE(server.Start());
    auto client = MakeClient();
    std::vector<json::Value> echoed, answered;
    client->On("echoed",
               [&](const json::Value& args, const SocketClient::Answer&) { echoed.push_back(args[0]); });
    client->On("answered",
               [&](const json::Value& args, const SocketClient::Answer&) { answered.push_back(args[0]); });
    client->On("question", [](const json::Value& args, const SocketClient::Answer& answer) {
        ASSERT_TRUE(answer);
        auto reply = json::Value::MakeObject();
        // The server passes this reply back in "answered". The 8 expected below therefore means
        // that the question carried 7.
        reply.Insert("n", args[0]["n"].AsInt() + 1);
        answer(reply);
    });
    EXPECT_FALSE(client->IsConnected());
    client->Open();
    ASSERT_TRUE(RunUntil([&] { return !requestInfos.empty(); }));
    ASSERT_EQ(connects.size(), 1u);
    EXPECT_FALSE(client->Id().empty());
    // Both sides must agree on the id.
    EXPECT_EQ(requestInfos[0], client->Id());

    // A long text with markup, the payload separator and letters beyond ASCII comes back whole.
    std::string text =
        "<b>[x]</b> \"quoted\" \\ " + std::string(1, platform::socket_io::kRecordSeparator) + " 한글 ✓ ";
    // Adds ten characters at a time, so the text ends with 450 to 459 bytes.
    while (text.size() < 450)
        text += "abcdefghij";
    auto arg = json::Value::MakeObject();
    arg.Insert("message", text);
    EXPECT_TRUE(Await(client->Emit("echo", arg)));
    ASSERT_TRUE(RunUntil([&] { return !echoed.empty(); }));
    EXPECT_EQ(echoed[0]["message"].AsString(), text);

    const auto reply = Await(client->EmitWithAck("ask", json::Value("hello"), 5));
    ASSERT_TRUE(reply);
    // The reply is the list of the answer's arguments, hence the index 0.
    EXPECT_EQ((*reply)[0]["got"].AsString(), "hello");

    EXPECT_TRUE(Await(client->Emit("askMe", json::Value())));
    ASSERT_TRUE(RunUntil([&] { return !answered.empty(); }));
    EXPECT_EQ(answered[0]["n"].AsInt(), 8);

    client->Close();
    // No frame runs between Close and these checks: the state and the disconnect reason must be in
    // place when Close returns.
    EXPECT_FALSE(client->IsConnected());
    EXPECT_FALSE(client->IsActive());
    EXPECT_EQ(disconnects, std::vector<std::string>{"io client disconnect"});
    EXPECT_FALSE(Await(client->Emit("echo", arg)));  // nothing is kept for later
}

TEST_F(ReferenceServerTest, KeepsTheOrderOfManyEventsEachWay) {
    ASSERT_TRUE(server.Start());
    auto client = MakeClient();
    std::vector<std::int64_t> seq, echoed;
    client->On("seq",
               [&](const json::Value& args, const SocketClient::Answer&) { seq.push_back(args[0].AsInt()); });
    client->On("echoed", [&](const json::Value& args, const SocketClient::Answer&) {
        echoed.push_back(args[0].AsInt());
    });
    client->Open();
    ASSERT_TRUE(RunUntil([&] { return client->IsConnected(); }));
    // The tasks are kept so that each send's own result can be checked at the end.
    std::vector<host::Task<bool>> sends;
    for (int i = 0; i < 40; ++i)
        sends.push_back(client->Emit("echo", json::Value(i)));
    sends.push_back(client->Emit("burst", json::Value(60)));
    // The burst brings 60 numbers while the 40 echoes come back, so both directions are busy at
    // once.
    ASSERT_TRUE(RunUntil([&] { return seq.size() == 60 && echoed.size() == 40; }));
    for (std::size_t i = 0; i < seq.size(); ++i)
        EXPECT_EQ(seq[i], static_cast<std::int64_t>(i));
    for (std::size_t i = 0; i < echoed.size(); ++i)
        EXPECT_EQ(echoed[i], static_cast<std::int64_t>(i));
    // The server has replied to each of these sends by now, so their tasks must be finished as
    // well.
    for (auto& sent : sends)
        EXPECT_TRUE(sent.IsDone() && sent.Result());
}

TEST_F(ReferenceServerTest, RefusedKeyEndsTheClientWithoutReconnecting) {
    ASSERT_TRUE(server.Start());
    auto client = MakeClient("stolen-key");
    client->Open();
    ASSERT_TRUE(RunUntil([&] { return !connectErrors.empty(); }));
    EXPECT_EQ(connectErrors[0], "Invalid authentication credentials");
    ASSERT_TRUE(RunUntil([&] { return !client->IsActive(); }));
    // With the default options the first reconnect delay is at most 1.5 seconds, so an attempt
    // wrongly planned after the refusal would show within this time.
    RunFor(1.5);
    EXPECT_TRUE(connects.empty());
    EXPECT_TRUE(attempts.empty());
    EXPECT_TRUE(requestInfos.empty());
}

TEST_F(ReferenceServerTest, AnswersTheServersHeartbeat) {
    // A ping every 100 ms gives up to about fifteen in the 1.5 seconds below.
    ASSERT_TRUE(server.Start(0, 100, 100));
    auto client = MakeClient();
    client->Open();
    ASSERT_TRUE(RunUntil([&] { return client->IsConnected(); }));
    RunFor(1.5);  // many pings, each to be answered within 100 ms
    EXPECT_TRUE(client->IsConnected());
    EXPECT_TRUE(disconnects.empty());
    // The flag alone could be stale, so a send proves that the connection still carries data.
    EXPECT_TRUE(Await(client->Emit("echo", json::Value(1))));
}

TEST_F(ReferenceServerTest, DisconnectByTheServerIsFinal) {
    ASSERT_TRUE(server.Start());
    auto client = MakeClient();
    client->Open();
    ASSERT_TRUE(RunUntil([&] { return client->IsConnected(); }));
    EXPECT_TRUE(Await(client->Emit("bye", json::Value())));
    ASSERT_TRUE(RunUntil([&] { return !disconnects.empty(); }));
    EXPECT_EQ(disconnects[0], "io server disconnect");
    ASSERT_TRUE(RunUntil([&] { return !client->IsActive(); }));
    // The server is still running, so a client that tried to reconnect would succeed and add a
    // second connect.
    RunFor(1.5);
    EXPECT_EQ(connects.size(), 1u);
    EXPECT_TRUE(attempts.empty());
}

TEST_F(ReferenceServerTest, ReconnectsWithANewHandshakeOnceAKilledServerIsBack) {
    ASSERT_TRUE(server.Start());
    // The client keeps the address it was made with, so the new process must listen on the same
    // port.
    const int port = server.Port();
    auto client = MakeClient();
    client->Open();
    ASSERT_TRUE(RunUntil([&] { return requestInfos.size() == 1; }));
    const std::string first = client->Id();

    server.Kill();
    ASSERT_TRUE(RunUntil([&] { return !disconnects.empty(); }));
    EXPECT_FALSE(client->IsConnected());
    // A send while disconnected fails at once and is not kept for the next connection.
    EXPECT_FALSE(Await(client->Emit("echo", json::Value(1))));
    RunFor(1);  // at least one attempt fails while nobody listens
    ASSERT_TRUE(server.Start(port));
    // Waits longer than usual because the delay between attempts grows up to five seconds.
    ASSERT_TRUE(RunUntil([&] { return requestInfos.size() == 2; }, 15));
    EXPECT_EQ(connects.size(), 2u);
    // The new process knows nothing of the old session, so a changed id shows that the client did
    // a full handshake.
    EXPECT_NE(client->Id(), first);
    EXPECT_GE(attempts.size(), 1u);
    EXPECT_TRUE(Await(client->Emit("echo", json::Value(2))));
}

TEST_F(ReferenceServerTest, FrozenServerIsNoticedByTheHeartbeatAndRejoinedOnceItThaws) {
    ASSERT_TRUE(server.Start(0, 200, 200));
    auto client = MakeClient();
    client->Open();
    ASSERT_TRUE(RunUntil([&] { return client->IsConnected(); }));
    server.Freeze();
    // Silence is noticed from the interval and the time-out the server announced, together about
    // 400 ms, so five seconds leave ample room.
    ASSERT_TRUE(RunUntil([&] { return !disconnects.empty(); }, 5));
    EXPECT_EQ(disconnects[0], "ping timeout");
    // Until this point no attempt can complete its handshake, since the stopped process answers
    // none.
    server.Thaw();
    // The longer limit covers attempts that began during the freeze and the growing delay between
    // them.
    ASSERT_TRUE(RunUntil([&] { return connects.size() == 2; }, 15));
    EXPECT_TRUE(client->IsConnected());
}

}  // namespace
