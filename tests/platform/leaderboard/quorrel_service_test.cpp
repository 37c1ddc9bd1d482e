/*
 * Drives the leaderboard helper of one device against a real services process, from login through
 * uploads to cached reads. The fixture launches the services and then calls Start, which installs
 * the helper and runs frames until it is ready; a test can call Start again after a relaunch.
 * Helper calls return tasks that finish only while frames run, so Await pumps the app until the
 * task is done. The number of active HTTP requests shows whether reads share a fetch or come from
 * the cache. One test stops the services to check what the helper gives without them.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "foundation/time/server_time.h"
#include "host/core/http.h"
#include "local_services/local_services.h"
#include "platform/accounts/orlim_helper.h"
#include "platform/leaderboard/quorrel_helper.h"
#include "platform/support/platform_app.h"
#include "support/temp_folder.h"

namespace {

using namespace platform::quorrel;
using platform::orlim::OrlimHelper;

// The test keeps a shared pointer to this object and changes its fields while it is installed. An
// empty country means the game has none to offer, and the helper then uses the device locale.
class Hooks : public IExternalFunctionsDelegate {
  public:
    bool IsReadyTeamAPI() const override { return true; }
    std::string MyTeamId() const override { return teamId; }
    std::string MyName() const override { return "Ann"; }
    std::optional<std::string> MyCountry() const override { return country; }
    std::string teamId;
    std::optional<std::string> country;
};

// The leaderboard helper of one device against the services' real process.
class QuorrelServiceTest : public ::testing::Test {
  protected:
    QuorrelServiceTest() {
        std::string error;
        EXPECT_TRUE(
            services.Launch(GF_SERVICES_PROGRAM, &error, 10, {"--data-dir", data.String(), "--developer"}))
            << error;
        Start();
    }
    // The helper is installed before login begins, because its readiness follows from the login's
    // end. Right after Install it must be not ready and have a player refresh pending.
    void Start() {
        foundation::ServiceEndpoints::Instance().apiBaseUrl = services.BaseUrl();
        QuorrelHelper::Install();
        EXPECT_FALSE(QuorrelHelper::IsReady());
        EXPECT_TRUE(QuorrelHelper::IsWillUpdatePlayersCache());
        OrlimHelper::Instance().Init();
        RunWhile([] { return !QuorrelHelper::IsReady(); });
    }
    template <class Condition>
    void RunWhile(Condition busy) {
        // Each turn sleeps at least 300 microseconds, so a condition that never clears holds the
        // test for six seconds or more before the loop gives up.
        for (int frame = 0; frame < 20'000 && busy(); ++frame) {
            game.Frames(1);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    }
    // Blocking on the task would never finish it, since its progress comes from the frames run
    // here.
    template <class T>
    T Await(host::Task<T> task) {
        RunWhile([&] { return !task.IsDone(); });
        EXPECT_TRUE(task.IsDone());
        return task.Result();
    }
    // Counts the active requests of the whole app, not just the leaderboard's, so a check on it
    // needs other traffic to have ended.
    static std::size_t InFlight() { return host::App::Get().Service<host::HttpClient>().ActiveCount(); }

    test::TempFolder data{"gf-quorrel"};
    local_services::ChildProcess services;
    test::PlatformApp game;
};

TEST_F(QuorrelServiceTest, AnUploadedScoreIsRankedAndReadsShareOneFetch) {
    ASSERT_TRUE(QuorrelHelper::IsReady());
    const auto* before = Await(QuorrelHelper::GetGlobalPlayerItemDataCollection());
    ASSERT_NE(before, nullptr);
    // Nothing has been uploaded for this fresh user, so the list loads but holds no own row.
    EXPECT_FALSE(before->HasRank());
    EXPECT_TRUE(QuorrelHelper::IsFirstUpload());

    // The same shape as the metadata of a player row, so the team name and badge can be checked
    // after the round trip through the services.
    platform::MetaMap meta{
        {"teamInfo",
         host::json::ParseOrThrow(R"({"teamId":"t1","teamName":"Tide","metaData":{"badgeIndex":4}})")}};
    ASSERT_TRUE(Await(QuorrelHelper::UploadPlayerDataAsync("Ann", 42, 42, meta)));
    EXPECT_FALSE(QuorrelHelper::IsFirstUpload());
    // The upload reserved a refresh: fifty reads in one frame make one request.
    game.Frames(2);
    std::vector<host::Task<const QuorrelPlayerItemDataCollection*>> reads;
    // All fifty reads are issued before another frame runs, so they meet the same pending refresh.
    for (int i = 0; i < 50; ++i)
        reads.push_back(QuorrelHelper::GetLocalPlayerItemDataCollection());
    std::size_t most = 0;
    RunWhile([&] {
        // Sampled before every frame: the peak must be exactly 1, which rules out both a request
        // per read and an answer without any request.
        most = std::max(most, InFlight());
        return !reads.front().IsDone();
    });
    EXPECT_EQ(most, 1u);
    // No further frames run after the first read completes, so the others must have been completed
    // together with it.
    for (auto& read : reads)
        ASSERT_TRUE(read.IsDone());
    const auto* local = reads.front().Result();
    ASSERT_NE(local, nullptr);
    ASSERT_TRUE(local->HasRank());
    const auto& mine = *local->MyItemData();
    EXPECT_EQ(mine.Rank(), 1);
    EXPECT_EQ(mine.Score1(), 42);
    EXPECT_EQ(mine.Country(), QuorrelHelper::Country());
    EXPECT_TRUE(mine.HasTeam());
    EXPECT_EQ(mine.TeamBadgeIndex(), 4);
    EXPECT_EQ(mine.TeamName(), "Tide");

    // Fresh within the hour: no request.
    auto cached = QuorrelHelper::GetGlobalPlayerItemDataCollection();
    // The task is done as soon as it is returned, without a single frame, which is only possible
    // from the cache.
    EXPECT_TRUE(cached.IsDone());
    EXPECT_EQ(InFlight(), 0u);

    // A name that spells the refused-key text is only a name.
    ASSERT_TRUE(
        Await(QuorrelHelper::UploadPlayerDataAsync("Invalid authentication credentials", 43, 43, {})));
    QuorrelHelper::UpdateAllCaches();
    // Waits for both the pending mark and the active requests to clear, so that the read below
    // sees the refreshed list and not the one from before this upload.
    RunWhile([] { return QuorrelHelper::IsWillUpdatePlayersCache() || InFlight() > 0; });
    const auto* global = Await(QuorrelHelper::GetGlobalPlayerItemDataCollection());
    ASSERT_TRUE(global && global->HasRank());
    EXPECT_EQ(global->MyItemData()->Name(), "Invalid authentication credentials");
    // The login state would be the casualty if the text in a successful answer were taken for a
    // refused key.
    EXPECT_EQ(OrlimHelper::Instance().CurrentState(), platform::orlim::LoginState::Connected);

    const auto* friends = Await(QuorrelHelper::GetFriendItemDataCollection());
    ASSERT_NE(friends, nullptr);
    // HasData concerns the presence of a list, so a user without friends can pass.
    EXPECT_TRUE(friends->HasData());
}

TEST_F(QuorrelServiceTest, TheTeamListGivesTheCapacityAndTheHooksNameTheTeam) {
    const auto* teams = Await(QuorrelHelper::GetGlobalTeamItemDataCollection());
    ASSERT_NE(teams, nullptr);
    EXPECT_TRUE(teams->HasData());
    // Checked after the team list is read, because the capacity comes with it; without the
    // services it is 0.
    EXPECT_GT(QuorrelHelper::TeamCapacity(), 0);

    auto hooks = std::make_shared<Hooks>();
    hooks->country = "FR";
    QuorrelHelper::SetExternalFunctionsDelegate(hooks);
    EXPECT_EQ(QuorrelHelper::Country(), "FR");
    // Cleared through the test's own pointer with no new call to install the hooks, so the helper
    // has to ask them for the country at each use.
    hooks->country.reset();
    EXPECT_EQ(QuorrelHelper::Country(), platform::NativeInterface::GetCurrentLocaleID());
}

TEST_F(QuorrelServiceTest, WithoutTheServicesTheHelperIsReadyWithoutRowsAndKeepsTheFirstUploadMark) {
    // The services stop before the relaunch, so the new run's login and first fetches find nobody
    // listening. Start still has to reach readiness, or the game would wait forever when offline.
    services.Terminate();
    game.Relaunch();
    Start();
    ASSERT_TRUE(QuorrelHelper::IsReady());
    const auto* players = Await(QuorrelHelper::GetLocalPlayerItemDataCollection());
    // Failure is an existing collection without data, not a null pointer, so callers can read it
    // either way.
    ASSERT_NE(players, nullptr);
    EXPECT_FALSE(players->HasData());
    // A failed upload reports false and must not use up the first-upload mark, which only a
    // successful one clears.
    EXPECT_FALSE(Await(QuorrelHelper::UploadPlayerDataAsync("Ann", 1, 1, {})));
    EXPECT_TRUE(QuorrelHelper::IsFirstUpload());
    EXPECT_EQ(QuorrelHelper::TeamCapacity(), 0);
}

}  // namespace
