/*
 * Checks the backend client in two settings: against a loopback server inside the test process
 * with scripted answers, and, through the account calls, against the real services program run as
 * a child process. A scripted test sets the answer for a path, posts to that path and lets Await
 * run app frames until the task ends. The loopback server handles the request on its own threads
 * meanwhile, so scripts and recorded requests are shared under a mutex. Expired sessions are
 * announced through the BackendSession singleton, and the tests count them by subscribing to
 * onExpired.
 */
#include "platform/backend/backend_request.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <map>
#include <thread>

#include "foundation/time/server_time.h"
#include "local_services/local_services.h"
#include "platform/accounts/orlim_backend.h"
#include "platform/accounts/social_sign_in.h"
#include "platform/support/platform_app.h"
#include "support/temp_folder.h"

namespace {

using platform::BackendAnswer;
using platform::BackendClient;
using platform::BackendFailure;

// The client has no use of its own for note, so the expiry test can put the credentials phrase
// there and expect no effect.
struct Reply {
    std::string result;
    std::string reason;
    std::string note;
    template <class V>
    void Fields(V& v) {
        v("result", result);
        v("reason", reason);
        v("note", note);
    }
};

// A loopback server that answers each path as the test says, and keeps the last request of each
// (a cancelled call may still reach it after a later one).
class ScriptedServer {
  public:
    struct Script {
        int status = 200;
        std::string body;
        int delayMs = 0;
    };
    ScriptedServer() {
        // The pattern captures one path segment without its slash, so a post to "/Call" finds the
        // script stored under "Call".
        http_.Post(R"(/(\w+))", [this](const httplib::Request& request, httplib::Response& response) {
            Script script;
            {
                // The lock ends before the delay below, so a slow answer of 3000 ms does not block
                // Answer() or Last() on the test's thread. A path without a script gets a default
                // one from operator[], which is status 200 with an empty body.
                std::lock_guard lock(mutex_);
                script = scripts_[request.matches[1]];
                last_[request.matches[1]] = {request.get_header_value("apiKey"),
                                             request.get_header_value("Content-Type"), request.body};
            }
            if (script.delayMs) std::this_thread::sleep_for(std::chrono::milliseconds(script.delayMs));
            response.status = script.status;
            response.set_content(script.body, "application/json");
        });
        // Binding here, before the thread starts, settles the port at once, so Url() is right as
        // soon as the constructor returns.
        port_ = http_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { http_.listen_after_bind(); });
        // httplib's stop() acts on a running server. Without this wait a very short test could
        // call it too early, and the join in the destructor would then hang.
        while (!http_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~ScriptedServer() {
        // Stopping comes first, because it makes listen_after_bind() return and so lets the join
        // finish.
        http_.stop();
        thread_.join();
    }
    void Answer(const std::string& path, Script script) {
        std::lock_guard lock(mutex_);
        scripts_[path] = std::move(script);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    struct Request {
        std::string apiKey, contentType, body;
    };
    // Hands out a copy, so the test can read it without the lock while later requests overwrite
    // the entry. A path that was not requested gives empty strings.
    Request Last(const std::string& path) {
        std::lock_guard lock(mutex_);
        return last_[path];
    }

  private:
    httplib::Server http_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::map<std::string, Script> scripts_;
    std::map<std::string, Request> last_;
};

class BackendRequestTest : public ::testing::Test {
  protected:
    BackendRequestTest() {
        // The session object is a singleton and the callback captures this fixture, so the
        // subscription is kept in a member. That member is declared last and therefore destroyed
        // first, before the counter it changes.
        expiry = platform::BackendSession::Instance().onExpired.Connect([this] { ++expiries; });
    }
    // Runs frames, a millisecond apart, until the call ends.
    template <class T>
    T Await(host::Task<T> task) {
        // The sleep gives the server real time to answer, since frames alone could run out sooner.
        // 20,000 rounds of at least 1 ms allow 20 seconds or more, so a stuck call becomes a
        // failed expectation and not an endless loop.
        for (int frame = 0; frame < 20'000 && !task.IsDone(); ++frame) {
            game.Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(task.IsDone());
        return task.Result();
    }

    ScriptedServer server;
    test::PlatformApp game;
    int expiries = 0;
    host::Subscription expiry;
};

// Sorts answers into records and failures. An HTTP error status wins over a readable body: the
// same failure JSON is a record with 200 but HttpStatus with 404, where its reason is still passed
// on. With status 200, blank text is EmptyAnswer, while text that is not JSON, or JSON that is not
// an object, is Unreadable.
TEST_F(BackendRequestTest, AnswersTheRecordOrNoRecordWithTheReason) {
    BackendClient client("Test", server.Url(), 5);
    struct Case {
        ScriptedServer::Script script;
        BackendFailure failure;
        std::string reason;
    };
    const std::vector<Case> cases = {
        // A failure record with status 200 is a record: the caller judges "result".
        {{200, R"({"result":"failure","reason":"No such gift"})"}, BackendFailure::None, ""},
        {{404, R"({"result":"failure","reason":"No such gift"})"},
         BackendFailure::HttpStatus,
         "No such gift"},
        {{500, ""}, BackendFailure::HttpStatus, ""},
        {{200, "  \n"}, BackendFailure::EmptyAnswer, ""},
        {{200, "not json"}, BackendFailure::Unreadable, ""},
        {{200, "[1, 2]"}, BackendFailure::Unreadable, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script.body);
        server.Answer("Call", c.script);
        const BackendAnswer<Reply> answer = Await(client.Post<Reply>("/Call", "{}"));
        EXPECT_EQ(answer.failure, c.failure);
        EXPECT_EQ(answer.record.has_value(), c.failure == BackendFailure::None);
        // An empty reason in the table means that it is not checked, not that the answer must have
        // none.
        if (!c.reason.empty()) EXPECT_EQ(answer.reason, c.reason);
        if (c.script.status >= 400) EXPECT_EQ(answer.status, c.script.status);
    }
    // The table checks only that a record exists, so the first case is repeated here to look at
    // what was read into it.
    server.Answer("Call", {200, R"({"result":"failure","reason":"No such gift"})"});
    const auto record = Await(client.Post<Reply>("/Call", "{}"));
    ASSERT_TRUE(record);
    EXPECT_EQ(record.record->result, "failure");
    EXPECT_EQ(record.record->reason, "No such gift");
    EXPECT_EQ(expiries, 0);
}

// A 401 expires the session whatever its body says. With other statuses the reason field must
// equal the phrase exactly, including its capital letter, in a failure record: 403 and 200 with it
// expire, while a longer reason, a lower-case one, or the phrase as plain text under 500 do not.
TEST_F(BackendRequestTest, TheSessionExpiresOnlyOn401OrAFailureWithThatReason) {
    BackendClient client("Test", server.Url(), 5);
    struct Case {
        ScriptedServer::Script script;
        bool expires;
    };
    const std::vector<Case> cases = {
        {{401, ""}, true},
        {{401, R"({"result":"failure","reason":"Invalid authentication credentials"})"}, true},
        {{403, R"({"result":"failure","reason":"Invalid authentication credentials"})"}, true},
        {{200, R"({"result":"failure","reason":"Invalid authentication credentials"})"}, true},
        // The phrase where players write, or in other letters, is only text.
        {{200, R"({"result":"success","reason":"","note":"Invalid authentication credentials"})"}, false},
        {{400, R"({"result":"failure","reason":"team name: Invalid authentication credentials"})"}, false},
        {{200, R"({"result":"failure","reason":"invalid authentication credentials"})"}, false},
        {{500, "Invalid authentication credentials"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script.body);
        server.Answer("Call", c.script);
        // The counter runs on through the whole table, so each case compares it with its value
        // just before the call. An expiring answer must notify exactly once.
        const int before = expiries;
        const auto answer = Await(client.Post<Reply>("/Call", "{}"));
        EXPECT_EQ(expiries - before, c.expires ? 1 : 0);
        EXPECT_EQ(answer.failure == BackendFailure::SessionExpired, c.expires);
        if (c.expires) EXPECT_FALSE(answer.record);
    }
}

TEST_F(BackendRequestTest, TimesOutAndCancelsAndSendsItsHeaders) {
    // The script waits 3000 ms, longer than the limit of 1 given to the hasty client, so the call
    // ends before the answer comes.
    server.Answer("Slow", {200, R"({"result":"success"})", 3000});
    BackendClient hasty("Test", server.Url(), 1);
    const auto timedOut = Await(hasty.Post<Reply>("/Slow", "{}"));
    EXPECT_EQ(timedOut.failure, BackendFailure::Timeout);
    EXPECT_EQ(timedOut.reason, "timeout");

    host::CancellationSource cancel;
    auto pending = hasty.Post<Reply>("/Slow", "{}", cancel.Token());
    // Two frames let the call get under way, so the cancellation meets a pending call and not one
    // that has yet to start.
    game.Frames(2);
    cancel.Cancel();
    // This loop does not sleep as Await does: a cancelled call has to end within 100 frames
    // instead of waiting for the slow answer.
    for (int frame = 0; frame < 100 && !pending.IsDone(); ++frame)
        game.Frames(1);
    ASSERT_TRUE(pending.IsDone());
    EXPECT_THROW(pending.Result(), host::Cancelled);

    // The headers go as they were when the call was made, whatever changes after.
    server.Answer("Call", {200, R"({"result":"success"})"});
    BackendClient client("Test", server.Url(), 5);
    client.SetHeader("apiKey", "first");
    auto call = client.Post<Reply>("/Call", R"({"a":1})");
    // Changed while the first call is still pending. The server must see "first", which shows that
    // the call took its headers when Post ran and not when the request went out.
    client.SetHeader("apiKey", "second");
    ASSERT_TRUE(Await(std::move(call)));
    const ScriptedServer::Request sent = server.Last("Call");
    EXPECT_EQ(sent.apiKey, "first");
    EXPECT_EQ(sent.contentType, "application/json");
    EXPECT_EQ(sent.body, R"({"a":1})");

    // Without an address nothing is sent.
    BackendClient nowhere("Test", "", 5);
    EXPECT_EQ(Await(nowhere.Post<Reply>("/Call", "{}")).failure, BackendFailure::NoAddress);
}

// The account client against the services' real process.
class OrlimBackendTest : public ::testing::Test {
  protected:
    OrlimBackendTest() {
        std::string error;
        // The launch has to come before the next line, because the base address is asked of the
        // started process. A failed launch is recorded with its error text, but the constructor
        // carries on.
        EXPECT_TRUE(services.Launch(GF_SERVICES_PROGRAM, &error, 10, {"--data-dir", data.String()})) << error;
        foundation::ServiceEndpoints::Instance().apiBaseUrl = services.BaseUrl();
    }
    template <class T>
    T Await(host::Task<T> task) {
        for (int frame = 0; frame < 20'000 && !task.IsDone(); ++frame) {
            game.Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(task.IsDone());
        return task.Result();
    }

    // Declared before the process that uses it, so the folder object is created first and
    // destroyed last.
    test::TempFolder data{"gf-orlim"};
    local_services::ChildProcess services;
    test::PlatformApp game;
};

// One account goes through its whole life, and the steps depend on their order: the login uses the
// id and password from creation, the link uses the login's session, and the later refusals need
// the account to be deleted.
TEST_F(OrlimBackendTest, MakesAnAccountLogsInLinksAndDeletes) {
    using namespace platform::orlim;
    const auto made = Await(Backend::CreateId());
    ASSERT_TRUE(made) << platform::ToString(made.failure);
    EXPECT_EQ(made.record->result, "success");
    const auto login = Await(Backend::Login({made.record->userId, made.record->password}));
    ASSERT_TRUE(login);
    EXPECT_EQ(login.record->result, "success");
    const std::string session = login.record->session;

    const auto person = Await(SocialSignIn::SignIn({"GOOGLE", "Grace"}));
    ASSERT_TRUE(person) << platform::ToString(person.failure);
    const std::string id = person.record->socialId;
    const std::string token = person.record->token;
    EXPECT_EQ(Await(Backend::LinkSocialId(session, {"GOOGLE", id, token, ""})).record->result, "success");
    // Uses the session from creation, not the one from the login, so it also shows that the first
    // still works after the second was given out.
    const auto found = Await(Backend::GetSocialId(made.record->session, {"GOOGLE", id, token}));
    ASSERT_TRUE(found);
    EXPECT_EQ(found.record->userId, made.record->userId);
    EXPECT_EQ(Await(Backend::UnlinkSocialId(session, {"GOOGLE", id})).record->result, "success");
    // After unlinking, the same lookup still yields a record, and its result says "not found". A
    // missing link is therefore an answer to judge, not a failed call.
    EXPECT_EQ(Await(Backend::GetSocialId(session, {"GOOGLE", id, token})).record->result, "not found");

    EXPECT_EQ(Await(Backend::DeleteId(session)).record->result, "success");
    // The deleted account's key is refused, which expires the session on the device.
    int expiries = 0;
    // Subscribed only now, so the count covers just the calls made after the deletion.
    auto expiry = platform::BackendSession::Instance().onExpired.Connect([&] { ++expiries; });
    const auto refused = Await(Backend::GetSocialId(session, {"GOOGLE", id, token}));
    EXPECT_EQ(refused.failure, platform::BackendFailure::SessionExpired);
    EXPECT_EQ(expiries, 1);
    // Logging in to a deleted account gives a record with the result "deleted", unlike the old
    // session key, which is refused outright.
    const auto deleted = Await(Backend::Login({made.record->userId, made.record->password}));
    ASSERT_TRUE(deleted);
    EXPECT_EQ(deleted.record->result, "deleted");
    // A wrong password is a failure, not an expired session.
    const auto wrong = Await(Backend::Login({made.record->userId, "0.0"}));
    EXPECT_EQ(wrong.failure, platform::BackendFailure::HttpStatus);
    EXPECT_EQ(expiries, 1);
}

}  // namespace
