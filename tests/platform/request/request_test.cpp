/*
 * Checks the text cipher and the HTTP request layer, the latter against a server on the loopback
 * address. The cipher cases call Encryptor directly with a key and IV, then through the settings,
 * and hold its output against the local services' own sealing code. The request cases share a
 * fixture in which the server echoes method, body and chosen headers, so an answer shows what was
 * really sent. Answers arrive while the app runs frames, so each case starts its requests, runs
 * frames until a condition holds, and then checks the result.
 */
#include "platform/request/request.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "foundation/config/configuration.h"
#include "host/core/codec.h"
#include "local_services/core/cipher.h"
#include "platform/support/platform_app.h"
#include "support/log_capture.h"

namespace {

using platform::Encryptor;
using platform::QuenlithRequest;
using platform::Request;

// Key and IV are sixteen characters each, the length of one cipher block.
constexpr const char* kKey = "GlimmerfallCtrl1";
constexpr const char* kIv = "GlimmerfallIv016";

TEST(Encryptor, PadsPerCharacterAndSealsWholeBlocks) {
    // "a=1" gains 13 characters of code 13: one block, 24 Base64 characters.
    const auto one = Encryptor::Encrypt("a=1", kKey, kIv);
    // One block is 16 bytes, which Base64 writes as six groups of four characters. The last group
    // carries a single byte, hence the closing "==".
    ASSERT_TRUE(one);
    EXPECT_EQ(one->size(), 24u);
    EXPECT_TRUE(one->ends_with("=="));
    EXPECT_EQ(Encryptor::PKCS7_Pad("a=1"), "a=1" + std::string(13, '\x0d'));
    // Sixteen characters gain a whole block of code 16.
    EXPECT_EQ(host::Base64Decode(*Encryptor::Encrypt(std::string(16, 'x'), kKey, kIv))->size(), 32u);
    EXPECT_EQ(Encryptor::Decrypt(*one, kKey, kIv), "a=1");
    // Values with "&" and "=" travel as they are.
    EXPECT_EQ(Encryptor::Decrypt(*Encryptor::Encrypt("vid=a&b=c", kKey, kIv), kKey, kIv), "vid=a&b=c");
    // Text outside ASCII is zero-filled to a block; its unpadding then ends at a code 0 and
    // loses no character.
    const std::string korean = "\xed\x95\x9c";  // one character, three bytes
    // Only the start is compared, because padding and zero fill can stay behind the text after
    // opening.
    EXPECT_TRUE(Encryptor::Decrypt(*Encryptor::Encrypt(korean, kKey, kIv), kKey, kIv).starts_with(korean));

    // The first text is not Base64 at all. The second is, but its four characters carry three
    // bytes, which is no whole block.
    for (const char* bad : {"not base64!", "YWJj", ""})
        EXPECT_THROW(Encryptor::Decrypt(bad, kKey, kIv), std::runtime_error) << bad;
    EXPECT_EQ(Encryptor::EncodeWithKey("", "k"), "");
    EXPECT_THROW(Encryptor::EncodeWithKey("text", ""), std::invalid_argument);
    // Each character is XORed with the key, which repeats when it is shorter than the text: 0x41
    // becomes 0x40 "@" and 0x42 becomes 0x43 "C". The result is then written as Base64.
    EXPECT_EQ(Encryptor::EncodeWithKey("AB", "\x01"), host::Base64Encode(host::AsBytes("@C")));
}

// The services seal and open with the same settings: each side reads what the other wrote.
TEST(Encryptor, SpeaksTheServicesForm) {
    const local_services::core::CipherKey services{kKey, kIv};
    const std::string parameters = "protocolVer=2.1&vid=device-1";
    EXPECT_EQ(local_services::core::OpenText(*Encryptor::Encrypt(parameters, kKey, kIv), services),
              parameters);
    const std::string answer = R"({"userLv":1024,"message":[]})";
    EXPECT_EQ(Encryptor::Decrypt(*local_services::core::SealText(answer, services), kKey, kIv), answer);
}

TEST(Encryptor, TakesItsKeyFromTheSettingsAndLogsNoAnswer) {
    test::PlatformApp app;
    auto& settings = foundation::Configuration::Instance();
    // With this key setting Encrypt returns no value while Decrypt throws, so callers meet two
    // different forms of failure.
    settings.Set<std::string>(Encryptor::kKeySetting, "");
    EXPECT_FALSE(Encryptor::Encrypt("a=1"));
    EXPECT_THROW(Encryptor::Decrypt("AAAA"), std::runtime_error);
    settings.Set<std::string>(Encryptor::kKeySetting, kKey);
    settings.Set<std::string>(Encryptor::kIvSetting, kIv);
    const auto sealed = Encryptor::Encrypt("secret reply");
    ASSERT_TRUE(sealed);
    // The capture starts after sealing, so the log checks below cover the two DecryptResponse
    // calls and what follows them.
    test::LogCapture log;
    EXPECT_EQ(QuenlithRequest::DecryptResponse(*sealed), "secret reply");
    // DecryptResponse turns the exception of Decrypt into an empty string and a log line.
    EXPECT_EQ(QuenlithRequest::DecryptResponse("%%%"), "");
    EXPECT_FALSE(log.Contains("secret reply"));
    EXPECT_TRUE(log.Contains("QuenlithRequest.decrypt Fail.."));
    EXPECT_EQ(QuenlithRequest::GetParameter({}), "");
    // Base64 may contain "+", "/" and "=", so the parameter is URL-escaped and must be unescaped
    // before comparing. Equality also relies on sealing being repeatable: the same text, key and
    // IV give the same result.
    EXPECT_EQ(platform::UrlUnescape(QuenlithRequest::GetParameter({{"a", "1"}})), *Encryptor::Encrypt("a=1"));
}

// A loopback server that echoes what each request carried, or answers as the path says.
class EchoServer {
  public:
    EchoServer() {
        const auto handle = [](const httplib::Request& request, httplib::Response& response) {
            if (request.path == "/missing") {
                response.status = 404;
                response.set_content("not here", "text/plain");
                return;
            }
            // 3600 ms outlasts the three seconds after which the client gives up.
            if (request.path == "/slow") std::this_thread::sleep_for(std::chrono::milliseconds(3600));
            std::string echo = request.method + " " + request.body;
            // Headers are appended in the order of this list, not in the order they were sent, so
            // expected strings are stable.
            for (const char* name : {"X-One", "X-Two", "Content-Type"})
                if (request.has_header(name))
                    echo += std::string(" ") + name + "=" + request.get_header_value(name);
            response.set_content(echo, "text/plain");
        };
        http_.Get(".*", handle);
        http_.Post(".*", handle);
        http_.Put(".*", handle);
        http_.Patch(".*", handle);
        // Binding first makes the port known before the listening thread starts.
        port_ = http_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { http_.listen_after_bind(); });
        // Waits until the server listens, so that neither a request nor the destructor's stop can
        // come too early.
        while (!http_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~EchoServer() {
        // Stopping must come before the join, since the thread ends only when listening returns.
        http_.stop();
        thread_.join();
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

  private:
    httplib::Server http_;
    std::thread thread_;
    int port_ = 0;
};

class RequestTest : public ::testing::Test {
  protected:
    // Returns silently when the limit passes, so callers must check their condition again
    // afterwards.
    template <class Done>
    void RunUntil(Done done, int limitMs = 6000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
        while (!done() && std::chrono::steady_clock::now() < end) {
            app.Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // A faulted or unfinished task gives "<not done>", which keeps it distinct from a task that
    // finished with an empty answer.
    std::string Await(host::Task<std::string> task) {
        RunUntil([&] { return task.IsDone(); });
        return task.IsDone() && !task.IsFaulted() ? task.Result() : "<not done>";
    }

    // Declared before the app, so the server is destroyed after it and outlives the app's
    // requests.
    EchoServer server;
    test::PlatformApp app;
};

TEST_F(RequestTest, PendingHeadersGoWithTheNextRequestOnly) {
    EXPECT_TRUE(Request::SetHeader("X-One", "1"));
    EXPECT_TRUE(Request::SetHeader("X-Two", "2"));
    EXPECT_FALSE(Request::SetHeader("X-One", "again"));  // the first value stays
    std::vector<std::string> answers;
    Request::GET(server.Url("/a"), [&](const std::string& body) { answers.push_back(body); });
    Request::POST(server.Url("/b"), {{"k", "v w"}},
                  [&](const std::string& body) { answers.push_back(body); });
    RunUntil([&] { return answers.size() == 2; });
    ASSERT_EQ(answers.size(), 2u);
    // Both are in flight at once: either may answer first.
    std::sort(answers.begin(), answers.end());
    // The two spaces are the one after the method and the one before the first header, with an
    // empty body between them.
    EXPECT_EQ(answers[0], "GET  X-One=1 X-Two=2");
    EXPECT_EQ(answers[1], "POST k=v%20w Content-Type=application/x-www-form-urlencoded");

    // A pending content type replaces the JSON one of an awaited post.
    Request::SetHeader("Content-Type", "text/plain");
    EXPECT_EQ(Await(Request::PostAsync(server.Url("/c"), std::string(R"({"a":1})"))),
              R"(POST {"a":1} Content-Type=text/plain)");
}

TEST_F(RequestTest, AnErrorStatusReachesTheCallbackButNotTheAwaiter) {
    test::LogCapture log;
    std::optional<std::string> body;
    Request::GET(server.Url("/missing"), [&](const std::string& text) { body = text; });
    RunUntil([&] { return body.has_value(); });
    EXPECT_EQ(body, "not here");
    // The empty result means the task finished without a fault; a fault would read "<not done>".
    EXPECT_EQ(Await(Request::PostAsync(server.Url("/missing"), platform::RequestParameters{{"a", "b"}})), "");
    EXPECT_FALSE(log.Errors().empty());

    // Any method with a body.
    std::optional<std::string> patched;
    Request::PUT(server.Url("/p"), "PATCH", {'h', 'i'}, [&](const std::string& text) { patched = text; });
    RunUntil([&] { return patched.has_value(); });
    EXPECT_EQ(patched, "PATCH hi");

    auto unbuildable = Request::PostAsync("ftp://nowhere", std::string("{}"));
    // An address that cannot be requested faults the task at once, before any frame runs.
    EXPECT_TRUE(unbuildable.IsFaulted());
}

TEST_F(RequestTest, ASilentServerTimesOutAfterThreeSeconds) {
    test::LogCapture log;
    bool called = false;
    Request::GET(server.Url("/slow"), [&](const std::string&) { called = true; });
    auto awaited = Request::PostAsync(server.Url("/slow"), std::string("{}"));
    RunUntil([&] { return awaited.IsDone(); });
    ASSERT_TRUE(awaited.IsDone());
    EXPECT_EQ(awaited.Result(), "");
    // A few more frames give a late callback of the first request the chance to show itself.
    app.Frames(5);
    EXPECT_FALSE(called);
    EXPECT_GE(log.Errors().size(), 2u);
}

}  // namespace
