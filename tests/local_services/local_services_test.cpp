/*
 * Starts the local services and asks them over HTTP on the loopback address, as a client would.
 * Most tests run a Server inside the test process: its clock or store release is set first, then
 * Start, and then Port tells the client where to connect. The child process test launches the
 * services program instead and takes the port from its base URL. Each test makes its own server or
 * child, so nothing published in one is seen in another.
 */
#include "local_services/local_services.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <regex>

namespace {

TEST(LocalServices, AnswersTheProbeAndTheTimeService) {
    // 2026-12-28 16:30:05 UTC
    local_services::Server server([] { return std::int64_t{1798475405}; });
    ASSERT_TRUE(server.Start());
    ASSERT_GT(server.Port(), 0);
    httplib::Client client("127.0.0.1", server.Port());
    auto probe = client.Head("/entry");
    // A request that got no answer converts to false, and reading its status would then
    // dereference nothing. ASSERT ends the test before that.
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->status, 200);
    auto time = client.Get("/api/time.php");
    ASSERT_TRUE(time);
    EXPECT_EQ(time->status, 200);
    EXPECT_EQ(time->body, "20261228163005");
    auto missing = client.Get("/api/unknown");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
}

TEST(LocalServices, AnswersTheUpdateCheckWithWhatIsPublishedForTheApp) {
    local_services::Server server;
    // Published before Start, so the first request already finds it.
    server.SetStoreRelease(
        {.app = "game",
         .version = "1.4.0",
         .versionCode = 140,
         .suggestions = {{"1.3.0", 130, 2, "New levels"}, {"1.4.0", 140, 5, "Update now"}}});
    ASSERT_TRUE(server.Start());
    httplib::Client client("127.0.0.1", server.Port());
    auto suggestions = client.Get("/api/storeupdate/game");
    ASSERT_TRUE(suggestions);
    EXPECT_EQ(suggestions->status, 200);
    // Compared as raw text, which also fixes the order of the keys and the absence of spaces.
    EXPECT_EQ(suggestions->body,
              R"([{"version":"1.3.0","versionCode":130,"priority":2,"message":"New levels"},)"
              R"({"version":"1.4.0","versionCode":140,"priority":5,"message":"Update now"}])");
    auto version = client.Get("/api/storeupdate/game/version");
    ASSERT_TRUE(version);
    EXPECT_EQ(version->body, R"({"version":"1.4.0","versionCode":140})");

    // Another app has nothing published, and a name that is not a word is not looked up.
    auto other = client.Get("/api/storeupdate/other");
    ASSERT_TRUE(other);
    EXPECT_EQ(other->body, "[]");
    auto otherVersion = client.Get("/api/storeupdate/other/version");
    ASSERT_TRUE(otherVersion);
    EXPECT_EQ(otherVersion->status, 404);
    auto odd = client.Get("/api/storeupdate/..%2Fsecret");
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->status, 404);
}

// A server told of no release answers like one asked about an unknown app: an empty list of
// suggestions, but 404 for the version.
TEST(LocalServices, PublishesNoReleaseUntilToldOfOne) {
    local_services::Server server;
    ASSERT_TRUE(server.Start());
    httplib::Client client("127.0.0.1", server.Port());
    auto suggestions = client.Get("/api/storeupdate/game");
    ASSERT_TRUE(suggestions);
    EXPECT_EQ(suggestions->body, "[]");
    auto version = client.Get("/api/storeupdate/game/version");
    ASSERT_TRUE(version);
    EXPECT_EQ(version->status, 404);
}

TEST(LocalServices, FormatsTimesInUtc) {
    EXPECT_EQ(local_services::FormatTimeService(0), "19700101000000");
    // 2000 is divisible by 400 and so has a 29 February. Both cases also show that months, days
    // and hours are padded to two digits.
    EXPECT_EQ(local_services::FormatTimeService(951782400), "20000229000000");  // a leap day
}

TEST(LocalServices, RunsInAChildProcessThatEndsWithUs) {
    local_services::ChildProcess child;
    std::string error;
    ASSERT_TRUE(child.Launch(GF_SERVICES_PROGRAM, &error)) << error;
    // Kept in a variable because the match holds iterators into this string, and the port is read
    // from it later.
    const std::string url = child.BaseUrl();
    std::smatch match;
    ASSERT_TRUE(std::regex_match(url, match, std::regex(R"(http://127\.0\.0\.1:(\d+))")));
    httplib::Client client("127.0.0.1", std::stoi(match[1]));
    // Asked straight after Launch with no wait or retry, so Launch must not return before the
    // child accepts connections.
    auto time = client.Get("/api/time.php");
    ASSERT_TRUE(time);
    // The child runs on its own clock, so just the shape of the answer can be checked: fourteen
    // digits.
    EXPECT_TRUE(std::regex_match(time->body, std::regex(R"(\d{14})")));
    child.Terminate();
    // Checked without waiting, so Terminate has to return after the child has ended.
    EXPECT_FALSE(child.IsRunning());
    // Keeps the request that is meant to fail from holding up the test for long.
    client.set_connection_timeout(1);
    EXPECT_FALSE(client.Get("/api/time.php"));
}

TEST(LocalServices, ReportsAProgramThatCannotStart) {
    local_services::ChildProcess child;
    std::string error;
    EXPECT_FALSE(child.Launch("/nonexistent/glimmerfall-services", &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace

namespace {
TEST(LocalServices, StopsAtOnceAfterStarting) {
    for (int i = 0; i < 20; ++i) {  // a stop right after the start must not be lost
        local_services::Server server;
        ASSERT_TRUE(server.Start());
        // Nothing is checked after Stop: the test passes when all twenty rounds come back from it.
        server.Stop();
    }
}
}  // namespace
