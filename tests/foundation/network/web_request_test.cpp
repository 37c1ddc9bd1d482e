/*
 * Sends requests to a local test server and checks how each outcome is reported. A request can be
 * awaited as a task or given a callback, and either form delivers an error record plus a payload;
 * its id allows it to be stopped. Requests move forward as the app runs frames, so a test pumps
 * the app until the result is there.
 */
#include "foundation/network/web_request.h"

#include <gtest/gtest.h>

#include "foundation/support/app_run.h"
#include "foundation/support/loopback_server.h"

namespace {

using foundation::WebRequestHelper;
using foundation::WebResult;

class WebRequestTest : public testing::Test {
  protected:
    // Runs frames until the task is done. The check is EXPECT because ASSERT returns without a
    // value and would not compile in a function that returns one.
    template <class T>
    WebResult<T> Await(host::Task<WebResult<T>> task) {
        EXPECT_TRUE(test::Pump(run.App(), [&] { return task.IsDone(); }));
        return task.Result();
    }
    // Order matters: the helper is fetched once the app exists, and at the end the app goes before
    // the server it talks to.
    test::LoopbackServer server;
    test::AppRun run;
    WebRequestHelper& helper = WebRequestHelper::Instance();
};

TEST_F(WebRequestTest, AnswersErrorsAndIdsInOrder) {
    auto ok = Await(helper.Get(server.Url("/ok"), 5));
    EXPECT_EQ(helper.LastRequestId(), 2);  // the first request of a run
    EXPECT_TRUE(ok.first.Ok());
    EXPECT_EQ(ok.second, "fine");

    auto missing = Await(helper.Get(server.Url("/missing"), 5));
    EXPECT_EQ(helper.LastRequestId(), 3);
    EXPECT_TRUE(missing.first.isHttpError);
    EXPECT_FALSE(missing.first.isNetworkError);
    EXPECT_EQ(missing.second, "nope");  // an error status keeps its body

    auto refused = Await(helper.Get("http://127.0.0.1:1/none", 5));
    // No server answered, so this is a network error with a text, unlike the missing page above,
    // which had a status and a body.
    EXPECT_TRUE(refused.first.isNetworkError);
    EXPECT_FALSE(refused.first.text.empty());

    auto head = Await(helper.Head(server.Url("/ok"), 5));
    ASSERT_TRUE(head.second);
    EXPECT_TRUE(head.first.Ok());
}

TEST(WebRequestError, OnlyAFinishedTransferCountsAsSuccess) {
    // Callers read "both flags clear" as success, so every failure kind must raise one of them.
    struct Case {
        host::HttpError error;
        bool network, http;
    };
    // A row pairs an error kind with the flags it must give; an error status raises the HTTP flag
    // alone, while a timeout or a cancel counts as a network error.
    for (const auto& c :
         {Case{host::HttpError::None, false, false}, Case{host::HttpError::Http, false, true},
          Case{host::HttpError::Network, true, false}, Case{host::HttpError::TimedOut, true, false},
          Case{host::HttpError::Cancelled, true, false}}) {
        host::HttpResponse response;
        response.error = c.error;
        const auto error = foundation::WebRequestError::From(response);
        EXPECT_EQ(error.isNetworkError, c.network) << static_cast<int>(c.error);
        EXPECT_EQ(error.isHttpError, c.http) << static_cast<int>(c.error);
        if (c.network) EXPECT_FALSE(error.text.empty()) << static_cast<int>(c.error);
    }
}

TEST_F(WebRequestTest, IdleTimeOutSparesATricklingTransfer) {
    auto silent = Await(helper.Get(server.Url("/silent"), 0.5f));
    EXPECT_TRUE(silent.first.isNetworkError);
    EXPECT_EQ(silent.first.text, "timeout");
    EXPECT_EQ(silent.second, "");

    // The limit is the same half second, but arriving bytes keep the transfer from counting as
    // idle, so it completes with its 15 characters.
    auto trickle = Await(helper.Get(server.Url("/trickle"), 0.5f));
    EXPECT_TRUE(trickle.first.Ok()) << trickle.first.text;
    EXPECT_EQ(trickle.second, std::string(15, 'x'));
    EXPECT_EQ(helper.RunningCount(), 0u);
}

TEST_F(WebRequestTest, FramesOfHalfASecondOrMoreDoNotCountAsIdle) {
    auto silent = helper.Get(server.Url("/silent"), 1.0f);
    auto& frames = run.App().GetScheduler();
    // Five ticks of 0.7 add up to 3.5 seconds, well past the limit of 1, yet none of it counts.
    // Then 0.4 + 0.4 = 0.8 stays under the limit, and the third 0.4 makes 1.2 and ends the
    // request.
    for (int i = 0; i < 5; ++i)
        frames.Tick(0.7);  // back from the background: nothing counts
    EXPECT_FALSE(silent.IsDone());
    frames.Tick(0.4);
    frames.Tick(0.4);
    EXPECT_FALSE(silent.IsDone());  // 0.8 s idle
    frames.Tick(0.4);
    ASSERT_TRUE(silent.IsDone());
    EXPECT_EQ(silent.Result().first.text, "timeout");
}

TEST_F(WebRequestTest, PostHeadersAreTheCallersOrTextPlain) {
    auto plain = Await(helper.Post(server.Url("/echo"), "hi", 5));
    // The echo answers with the content type, a bar, then the body, so the default type shows even
    // when the body is empty.
    EXPECT_EQ(plain.second, "text/plain|hi");
    auto json = Await(
        helper.Post(server.Url("/echo"), "{}", 5, host::HttpHeaders{{"Content-Type", "application/json"}}));
    EXPECT_EQ(json.second, "application/json|{}");
    auto empty = Await(helper.Post(server.Url("/echo"), "", 5));
    EXPECT_EQ(empty.second, "text/plain|");
}

TEST_F(WebRequestTest, CallbackFormsCarryTheirPayload) {
    std::optional<std::vector<std::uint8_t>> bytes;
    std::optional<bool> headed;
    helper.PostBinary(server.Url("/echo"), {'a', 'b'}, 5,
                      [&](foundation::WebRequestError error, std::vector<std::uint8_t> body) {
                          EXPECT_TRUE(error.Ok());
                          bytes = std::move(body);
                      });
    helper.Head(server.Url("/missing"), 5,
                [&](foundation::WebRequestError error, std::optional<host::HttpHeaders> headers) {
                    headed = error.isHttpError && headers.has_value();
                });
    // This waits for both optionals to be filled, whatever headed holds; its value is checked
    // after the pump.
    EXPECT_TRUE(test::Pump(run.App(), [&] { return bytes && headed; }));
    const std::string text(bytes->begin(), bytes->end());
    EXPECT_EQ(text, "application/octet-stream|ab");
    EXPECT_TRUE(*headed);
}

TEST_F(WebRequestTest, StoppedRequestsFailOrCallBackCanceled) {
    auto awaited = helper.Get(server.Url("/silent"), 30);
    // Read before the next request starts, because that one replaces the last id.
    const int awaitedId = helper.LastRequestId();
    std::optional<foundation::WebRequestError> called;
    const int callbackId = helper.Get(
        server.Url("/silent"), 30, [&](foundation::WebRequestError error, std::string) { called = error; });
    EXPECT_EQ(callbackId, awaitedId + 1);
    EXPECT_EQ(helper.RunningCount(), 2u);

    helper.StopRequest(awaitedId);
    helper.StopRequest(callbackId);
    helper.StopRequest(999);  // never issued: ignored
    EXPECT_TRUE(test::Pump(run.App(), [&] { return awaited.IsDone() && called.has_value(); }));
    // The same stop shows up in two ways: the awaited form throws, the callback form gets a
    // network error.
    EXPECT_THROW(awaited.Result(), host::Cancelled);
    EXPECT_TRUE(called->isNetworkError);
    EXPECT_EQ(called->text, "canceled");

    helper.StopRequest(awaitedId);  // no longer running: a later request is not touched
    auto later = Await(helper.Get(server.Url("/ok"), 5));
    EXPECT_TRUE(later.first.Ok());
}

}  // namespace
