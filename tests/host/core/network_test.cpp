/*
 * Exercises an HTTP client and UDP helpers against peers on the local machine. The HTTP tests run
 * a real server on its own thread while the test thread steps the app's frames, since requests
 * make progress only as frames and network waits alternate. Exchange ties this together: it sends,
 * steps until the task is done and hands back the response. The app's clock is virtual, so
 * deadlines in the tests are measured with a real stopwatch. The UDP tests poll their tasks in the
 * same way, with short sleeps between frames.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "host/core/app.h"
#include "host/core/date_time.h"
#include "host/core/http.h"
#include "host/core/udp.h"

namespace {

using host::HttpError;
using host::HttpRequest;

// Steps frames until `done` holds, waiting on the network in between; false after ten real seconds.
template <class Done>
bool RunFramesUntil(host::App& app, host::HttpClient& client, Done done) {
    // Real time is needed here because the app under test runs on a virtual clock.
    auto watch = host::Stopwatch::StartNew();
    // The condition is asked before the time check, so work that finishes during the last frame
    // still counts as success.
    while (!done()) {
        if (watch.ElapsedSeconds() > 10) return false;
        client.Wait(0.005);
        app.RunFrame();
    }
    return true;
}

// The server's handlers run on other threads than the test, so whatever they share with it, here
// only the release flag, goes through the mutex. The client is used from the test thread alone.
class HttpTest : public testing::Test {
  protected:
    void SetUp() override {
        server.Get("/hello", [](const httplib::Request&, httplib::Response& response) {
            response.set_header("X-Kind", "greeting");
            response.set_content("hello there", "text/plain");
        });
        server.Post("/echo", [](const httplib::Request& request, httplib::Response& response) {
            // The request's own headers and body length are sent back as response headers, so a
            // test can see what really went over the wire. A missing Content-Type becomes a
            // visible marker instead of an empty value.
            response.set_header("X-Content-Type", request.has_header("Content-Type")
                                                      ? request.get_header_value("Content-Type")
                                                      : "<none>");
            response.set_header("X-Custom", request.get_header_value("X-Custom"));
            response.set_header("X-Length", std::to_string(request.body.size()));
            response.set_content(request.body, "application/octet-stream");
        });
        server.Get("/missing", [](const httplib::Request&, httplib::Response& response) {
            response.status = 404;
            response.set_content("no such page", "text/plain");
        });
        server.Get("/moved", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("/hello");
        });
        server.Get("/big", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(std::string(300000, 'x'), "application/octet-stream");
        });
        // Holds the answer back until TearDown sets the flag or five seconds pass. The tests that
        // use it give up or cancel long before that.
        server.Get("/stall", [this](const httplib::Request&, httplib::Response& response) {
            std::unique_lock lock(mutex);
            released.wait_for(lock, std::chrono::seconds(5), [this] { return release; });
            response.set_content("late", "text/plain");
        });
        server.set_keep_alive_max_count(1);  // so that stopping does not wait on idle connections
        // The system picks a free port, so parallel runs do not collide. Binding comes before the
        // thread starts, which makes the port known to the test thread without further locking.
        port = server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        thread = std::thread([this] { server.listen_after_bind(); });
        // A stop that comes before the listening starts is lost, and the join then waits for ever.
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void TearDown() override {
        {
            // The flag changes under the mutex so that a handler between testing it and falling
            // asleep cannot miss the wake-up.
            std::lock_guard lock(mutex);
            release = true;
        }
        // Waking the stalled handlers comes before the join: the listening thread ends only after
        // its handlers have, so otherwise a test could hang here for up to five seconds.
        released.notify_all();
        server.stop();
        thread.join();
    }

    // Usable only after SetUp has bound the server, since the port is 0 until then.
    std::string Url(std::string_view path) const { return fmt::format("http://127.0.0.1:{}{}", port, path); }
    HttpRequest Request(std::string method, std::string_view path) const {
        HttpRequest request;
        request.method = std::move(method);
        request.url = Url(path);
        return request;
    }
    // Sends and steps frames until the answer is in.
    host::HttpResponse Exchange(HttpRequest request) {
        // The expectation below is not an ASSERT because those cannot be used in a function that
        // returns a value.
        auto task = client.Send(std::move(request));
        EXPECT_TRUE(RunFramesUntil(app, client, [&] { return task.IsDone(); }));
        return task.Result();
    }

    // Must stay declared before the client, which is a reference to a service taken from this app
    // during construction.
    host::App app{host::AppOptions{.virtualClock = true}};
    host::HttpClient& client = app.Service<host::HttpClient>();
    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::mutex mutex;
    std::condition_variable released;
    // Guarded by the mutex and waited on through the condition variable.
    bool release = false;
};

TEST_F(HttpTest, AnswersWithStatusHeadersAndBody) {
    auto hello = Exchange(Request("GET", "/hello"));
    EXPECT_TRUE(hello.Ok()) << hello.errorText;
    EXPECT_EQ(hello.status, 200);
    EXPECT_EQ(hello.Text(), "hello there");
    // The server sent this header as X-Kind, so the lookup has to ignore case.
    EXPECT_EQ(hello.Header("x-kind"), "greeting");

    // The redirect is followed inside the client: the caller sees the final 200 and the text of
    // /hello, not the 302.
    auto moved = Exchange(Request("GET", "/moved"));
    EXPECT_EQ(moved.status, 200);
    EXPECT_EQ(moved.Text(), "hello there");

    // A HEAD request reaches the GET handler, and the headers arrive without the body.
    auto head = Exchange(Request("HEAD", "/hello"));
    EXPECT_EQ(head.status, 200);
    EXPECT_TRUE(head.body.empty());
    EXPECT_EQ(head.Header("X-Kind"), "greeting");

    // Exactly the caller's headers go out: none added when the caller gives none.
    auto post = Request("POST", "/echo");
    post.SetBody("{\"a\":1}");
    post.headers = {{"Content-Type", "application/json"}, {"X-Custom", "seven"}};
    // Exchange takes its request by value, so this one is copied and can be changed and sent again
    // below.
    auto echoed = Exchange(post);
    EXPECT_EQ(echoed.Text(), "{\"a\":1}");
    EXPECT_EQ(echoed.Header("X-Content-Type"), "application/json");
    EXPECT_EQ(echoed.Header("X-Custom"), "seven");

    // A client that filled in a default content type for a POST would fail here.
    post.headers.clear();
    EXPECT_EQ(Exchange(post).Header("X-Content-Type"), "<none>");
    // A POST without a body must still complete, and the server must see a length of zero.
    auto empty = Exchange(Request("POST", "/echo"));
    EXPECT_TRUE(empty.Ok()) << empty.errorText;
    EXPECT_EQ(empty.Header("X-Length"), "0");
}

TEST_F(HttpTest, FailuresAreToldApart) {
    // A 404 is an error to the caller although the exchange itself worked, so status and body are
    // filled in as well.
    auto missing = Exchange(Request("GET", "/missing"));
    EXPECT_EQ(missing.error, HttpError::Http);
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.Text(), "no such page");  // the error body is kept
    EXPECT_NE(missing.errorText.find("404"), std::string::npos) << missing.errorText;

    // A port that is bound but not listening refuses connections.
    int bound = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so the port is 0 and bind lets the system choose one.
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof where;
    ASSERT_EQ(::bind(bound, reinterpret_cast<sockaddr*>(&where), size), 0);
    // Reads back the port the system chose. The socket stays open until the request has failed, so
    // no other process can take the port meanwhile.
    ASSERT_EQ(::getsockname(bound, reinterpret_cast<sockaddr*>(&where), &size), 0);
    const int closedPort = ntohs(where.sin_port);
    HttpRequest refused;
    refused.url = fmt::format("http://127.0.0.1:{}/", closedPort);
    auto network = Exchange(refused);
    EXPECT_EQ(network.error, HttpError::Network);
    // No response ever arrived, so there is no status to report.
    EXPECT_EQ(network.status, 0);
    EXPECT_FALSE(network.errorText.empty());
    ::close(bound);

    // Other schemes are refused before anything is sent.
    HttpRequest local;
    local.url = "file:///etc/passwd";
    // Sent without stepping a frame: the task has to be finished already when Send returns.
    auto refusedAtOnce = client.Send(local);
    ASSERT_TRUE(refusedAtOnce.IsDone());
    EXPECT_EQ(refusedAtOnce.Result().error, HttpError::Network);

    auto big = Request("GET", "/big");
    // The page has 300000 bytes, so the limit is crossed early and the transfer ends as an error,
    // with no more than the limit kept in the body.
    big.maxResponseBytes = 1000;
    auto tooLarge = Exchange(big);
    EXPECT_EQ(tooLarge.error, HttpError::Network);
    EXPECT_LE(tooLarge.body.size(), 1000u);
}

TEST_F(HttpTest, ProgressIsVisibleFromFrameToFrame) {
    // Start hands out the operation itself, which can be asked for its progress while it runs;
    // Send gives only a task.
    auto operation = client.Start(Request("GET", "/big"));
    std::uint64_t lastBytes = 0;
    double lastProgress = 0;
    bool ordered = true;
    ASSERT_TRUE(RunFramesUntil(app, client, [&] {
        // Runs once before each frame and compares with the previous sample before replacing it.
        // The flag stays false after a single step backwards.
        ordered = ordered && operation->BytesReceived() >= lastBytes &&
                  operation->DownloadProgress() >= lastProgress;
        lastBytes = operation->BytesReceived();
        lastProgress = operation->DownloadProgress();
        return operation->IsDone();
    }));
    EXPECT_TRUE(ordered);
    EXPECT_EQ(operation->BytesReceived(), 300000u);
    EXPECT_EQ(operation->DownloadProgress(), 1.0);
    EXPECT_EQ(operation->Response().body.size(), 300000u);
    // A finished operation no longer counts as active, even while the caller still holds it.
    EXPECT_EQ(client.ActiveCount(), 0u);
}

TEST_F(HttpTest, TimeOutAndCancellation) {
    auto slow = Request("GET", "/stall");
    // Far below the five seconds the server may stall, so the timeout must come first.
    slow.timeoutSeconds = 0.2;
    auto timedOut = Exchange(slow);
    EXPECT_EQ(timedOut.error, HttpError::TimedOut);
    EXPECT_EQ(timedOut.errorText, "timeout");

    host::CancellationSource cancel;
    auto task = client.Send(Request("GET", "/stall"), cancel.Token());
    // A few frames get the request under way, so that the cancellation meets an active operation
    // and not one that never started.
    for (int i = 0; i < 5; ++i)
        app.RunFrame();
    ASSERT_FALSE(task.IsDone());
    EXPECT_EQ(client.ActiveCount(), 1u);
    // No frame runs between this and the checks: the task must fault and the operation leave the
    // client within the call. A timeout, by contrast, gives an ordinary response with an error.
    cancel.Cancel();
    ASSERT_TRUE(task.IsFaulted());
    EXPECT_THROW(std::rethrow_exception(task.Error()), host::Cancelled);
    EXPECT_EQ(client.ActiveCount(), 0u);

    // An operation cancelled by hand keeps what it knows and says why it ended.
    auto operation = client.Start(Request("GET", "/stall"));
    app.RunFrame();
    operation->Cancel();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(operation->Response().error, HttpError::Cancelled);
    EXPECT_TRUE(operation->Result().IsFaulted());
}

TEST(Udp, ExchangesDatagramsAndTimesOut) {
    host::App app{host::AppOptions{.virtualClock = true}};
    host::UdpSocket server;
    // No port is named, so the one to talk to is read from the socket afterwards.
    ASSERT_TRUE(server.Bind("127.0.0.1"));
    const auto port = server.LocalPort();
    ASSERT_NE(port, 0);
    EXPECT_FALSE(server.Receive(0.01));  // nothing has come

    // Answers one datagram with its bytes reversed, so 1, 2, 3 comes back as 3, 2, 1 and cannot be
    // mistaken for the data that was sent.
    std::thread answer([&] {
        if (auto request = server.Receive(5)) {
            host::Bytes reply(request->data.rbegin(), request->data.rend());
            server.SendTo(reply, request->address, request->port);
        }
    });
    auto task = host::UdpExchange("127.0.0.1", port, host::Bytes{1, 2, 3}, 5);
    auto watch = host::Stopwatch::StartNew();
    // Ten seconds is longer than the exchange's own limit of five, so a lost answer ends the task
    // before it ends this loop.
    while (!task.IsDone() && watch.ElapsedSeconds() < 10) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        app.RunFrame();
    }
    // Joined before the ASSERT, which may return early: destroying a thread that is still joinable
    // would terminate the process.
    answer.join();
    ASSERT_TRUE(task.IsDone());
    EXPECT_EQ(task.Result(), (host::Bytes{3, 2, 1}));

    // The server reads but never answers.
    auto silent = host::UdpExchange("127.0.0.1", port, host::Bytes{9}, 0.05);
    // The stopwatch still runs from the first exchange, so both loops share the ten seconds.
    while (!silent.IsDone() && watch.ElapsedSeconds() < 10) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        app.RunFrame();
    }
    ASSERT_TRUE(silent.IsDone());
    EXPECT_FALSE(silent.Result());
    EXPECT_FALSE(host::UdpSocket().SendTo(host::Bytes{1}, "not an address", 1));
}

TEST(Udp, NameLookupRunsOffTheMainThread) {
    host::App app{host::AppOptions{.virtualClock = true}};
    auto task = host::LookUpHostAsync("localhost");
    EXPECT_FALSE(task.IsDone());  // taken up at a later frame, never inline
    auto watch = host::Stopwatch::StartNew();
    while (!task.IsDone() && watch.ElapsedSeconds() < 10) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        app.RunFrame();
    }
    ASSERT_TRUE(task.IsDone());
    auto addresses = task.Result();
    EXPECT_FALSE(addresses.empty());
    EXPECT_TRUE(host::LookUpHost("").empty());

    // The two IPv6 entries are passed over and the first IPv4 one wins, not the later loopback
    // address.
    EXPECT_EQ(host::FirstIPv4({"::1", "fe80::1", "10.0.0.7", "127.0.0.1"}), "10.0.0.7");
    EXPECT_EQ(host::FirstIPv4({"::1"}), "");  // IPv6 alone gives nothing to probe
}

TEST(Udp, PingAnswersARoundTripOrMinusOne) {
    EXPECT_EQ(host::Ping("::1", 0.1), -1);        // the probe speaks IPv4 only
    EXPECT_EQ(host::Ping("localhost", 0.1), -1);  // a name must be looked up first
    // Ping sockets may be closed to this user; then every probe answers -1.
    int probe = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
    // The test opens the same kind of socket itself to learn which outcome to expect on this
    // machine.
    if (probe < 0) {
        EXPECT_EQ(host::Ping("127.0.0.1", 0.1), -1);
        return;
    }
    ::close(probe);
    // Zero counts as an answer; only a negative value means failure.
    EXPECT_GE(host::Ping("127.0.0.1", 2), 0);
}

}  // namespace
