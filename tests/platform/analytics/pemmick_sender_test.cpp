// The in-house sender and its queue against the services' real process: stopped and started,
// killed, and a loopback endpoint where a refusal has to be shown.

#include "platform/analytics/pemmick_sender.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <set>

#include "foundation/storage/player_prefs.h"
#include "host/core/codec.h"
#include "platform/analytics/analytics_support.h"

namespace {

using platform::analytics::AnalyticsHelper;
using platform::analytics::AnalyticsManager;
using platform::analytics::AnalyticsPemmickSender;
using platform::analytics::FastlogStore;
using platform::analytics::LogSchema;
using platform::analytics::LogState;
using platform::analytics::Mask;
using platform::analytics::ParamValue;

// Follows in-house records from the sender's queue on disk to the sink of a running services
// process, through outages, kills, refusals and missing consent. Launch connects the platform and
// adds a new sender, at the start and again after each relaunch. A record leaves the queue only
// when it is delivered or given up, so WaitForQueueEmpty marks the point where the sink can be
// read. Tests that need a fixed starting state write to the queue's database directly.
class PemmickSenderTest : public testing::Test {
  protected:
    explicit PemmickSenderTest(std::string locale = "US") : game(std::move(locale)) { Launch(); }
    // The app's side at every launch.
    void Launch(std::string endpoint = {}) {
        context = test::StartPlatform(game, services.BaseUrl());
        // The pipeline shares ownership of the sender while the fixture keeps a plain pointer.
        // That pointer belongs to the current launch: after a relaunch it must not be used until
        // Launch has replaced it.
        auto owned = std::make_shared<AnalyticsPemmickSender>(std::move(endpoint));
        sender = owned.get();
        AnalyticsHelper::AddSender(owned);
    }
    // Mask 1 reaches the in-house sender alone.
    void Log(const std::string& name, std::vector<ParamValue> values = {}) {
        AnalyticsHelper::LogEvent(name, Mask(1), std::move(values));
    }
    // Records in flight are still counted, so an empty queue means that each was answered or
    // dropped. It returns false if the frames run out first.
    bool WaitForQueueEmpty() {
        return test::RunWhile(game, [&] { return sender->Database().Count() > 0; });
    }

    test::AnalyticsServices services;
    test::PlatformApp game;
    std::shared_ptr<platform::PlatformContext> context;
    AnalyticsPemmickSender* sender = nullptr;
};

TEST_F(PemmickSenderTest, ARecordCarriesTheEventAndTheDeviceFieldsAndNoSecret) {
    AnalyticsHelper::SetUserProperty("OrlimId", "player-7");
    Log("Clearinfo", {ParamValue("1"), ParamValue("a b/c")});
    ASSERT_TRUE(WaitForQueueEmpty());
    const auto records = services.Records("fastlog");
    ASSERT_EQ(records.size(), 1u);
    const auto& record = records[0];
    EXPECT_EQ(record["event"], "Clearinfo");
    EXPECT_EQ(record["v1"], "1");
    EXPECT_EQ(record["v2"], "a b/c");  // escaped on the way, read back whole
    EXPECT_EQ(record["orlim_id"], "player-7");
    EXPECT_EQ(record["agreed_tos"], "False");
    EXPECT_EQ(record["platform"], "LinuxPlayer");
    // The time differs on each run, so only the length of the format is compared.
    EXPECT_EQ(record["logdate"].get<std::string>().size(), std::string("2024-01-01 00:00:00 GMT").size());
    // Each field must be present even when it has no value, so the check looks for the key and not
    // its content.
    for (const char* key : {"event",
                            "logdate",
                            "a",
                            "b",
                            "vid",
                            "v",
                            "dv",
                            "o",
                            "d",
                            "it",
                            "iv",
                            "orlim_id",
                            "tpc",
                            "tpa",
                            "ltv",
                            "iaa_revenue",
                            "iaa_reward_revenue",
                            "iaa_reward_imp",
                            "af_id",
                            "c",
                            "af_siteid",
                            "media_source",
                            "af_keywords",
                            "agreed_ad_targeting",
                            "agreed_tos",
                            "log_guid",
                            "platform"})
        EXPECT_TRUE(record.contains(key)) << key;
    for (const char* secret : {"apiKey", "session", "sessionKey", "token", "password", "devKey"})
        EXPECT_FALSE(record.contains(secret)) << secret;
    // A parameter named like a fixed field is refused by this sender.
    platform::analytics::EventParameters clash;
    clash.Add("c", "campaign");
    // The call still reports success, since one sender's refusal does not fail the event; the
    // empty queue shows that nothing was stored.
    EXPECT_TRUE(AnalyticsHelper::LogEvent("clash", Mask(1), clash));
    EXPECT_EQ(sender->Database().Count(), 0);
}

TEST_F(PemmickSenderTest, OfflinePlayIsQueuedAndEachRecordArrivesOnceWhenTheServicesComeBack) {
    services.Stop();
    for (int i = 0; i < 25; ++i)
        Log("offline" + std::to_string(i));
    // Far more passes than a record has tries: no answer at all is not a try.
    test::RunWhile(game, [] { return true; }, 60 * 12);
    // All 25 remain, those in flight included.
    EXPECT_EQ(sender->Database().Count(), 25);
    // At most ten requests are out at a time; the other fifteen or more wait in the store.
    ASSERT_LE(sender->Dispatcher()->InFlight(), 10u);
    // The services return on the same port, so the address the sender got at launch is still good.
    services.Start();
    ASSERT_TRUE(WaitForQueueEmpty());
    const auto events = services.FastlogEvents();
    EXPECT_EQ(events.size(), 25u);
    // 25 records with 25 different names: none lost and none delivered twice.
    EXPECT_EQ(std::set<std::string>(events.begin(), events.end()).size(), 25u);
}

TEST_F(PemmickSenderTest, TheQueueSurvivesAKillAndRecordsInFlightAreSentAgain) {
    services.Stop();
    Log("before_kill");
    test::RunWhile(game, [] { return true; }, 90);  // one pass: the record is in flight or waiting
    // A record left in flight by the kill, as the next start finds it.
    {
        FastlogStore store(sender->LogDatabasePath());
        auto logs = store.All();
        ASSERT_EQ(logs.size(), 1u);
        // A kill can leave this state behind with nobody waiting for the answer. Four tries are
        // still under the six after which a refused record is dropped, so the next start has to
        // send it again.
        logs[0].State = LogState::SENDING;
        logs[0].TryCount = 4;
        store.Update(logs[0]);
    }
    // A kill skips the quit, which is why no "session" event appears in the expected list, unlike
    // after the ordinary relaunch in the next test.
    const auto killed = game.Kill();
    // The services must be up before Launch, which waits for a valid server time.
    services.Start();
    game.RelaunchOn(killed);
    Launch();
    Log("after_kill");
    ASSERT_TRUE(WaitForQueueEmpty());
    auto events = services.FastlogEvents();
    // The order of arrival is not part of the rule, so the names are sorted before comparing.
    std::sort(events.begin(), events.end());
    EXPECT_EQ(events, (std::vector<std::string>{"after_kill", "before_kill"}));
}

TEST_F(PemmickSenderTest, RecordsOlderThanThreeDaysAreDroppedUnsent) {
    services.Stop();
    {
        // The records go straight into the database because one logged through the sender would
        // carry the present time.
        FastlogStore store(sender->LogDatabasePath());
        const auto now = host::Clock::UtcNow();
        // The names come from days times ten: aged40 and aged31 are past three days and must
        // vanish, aged29 is just inside and must arrive.
        for (const double days : {4.0, 3.1, 2.9}) {
            LogSchema log{
                host::Guid::NewGuid().ToString('D'),
                now - host::TimeSpan::FromDays(days),
                "aged",
                {{"event", "aged" + std::to_string(static_cast<int>(days * 10))}, {"log_guid", ""}}};
            // The id is generated inside the initialiser, so it can be copied into the log_guid
            // entry, the second pair, only afterwards.
            log.Log[1].second = log.LogSchemaId;
            store.Insert(log);
        }
    }
    game.Relaunch();  // the quit's session end waits in the queue too
    services.Start();
    Launch();
    Log("fresh");
    ASSERT_TRUE(WaitForQueueEmpty());
    auto events = services.FastlogEvents();
    std::sort(events.begin(), events.end());
    EXPECT_EQ(events, (std::vector<std::string>{"aged29", "fresh", "session"}));
}

TEST_F(PemmickSenderTest, TheSessionEndIsSentAtOnceAndTakenOnce) {
    game.App().SetPaused(true);
    // The immediate request and the queued copy carry one id; the sink keeps one.
    ASSERT_TRUE(WaitForQueueEmpty());
    // An empty queue can still leave a request in flight. Waiting for that too gives a second copy
    // time to reach the sink before the count.
    test::RunWhile(game, [&] { return sender->Dispatcher()->InFlight() > 0; });
    EXPECT_EQ(services.FastlogEvents(), (std::vector<std::string>{"session"}));
}

// An endpoint that refuses every record.
class RefusingEndpointTest : public PemmickSenderTest {
  protected:
    // The base fixture has already launched a sender aimed at the services. It is removed first
    // because the pipeline refuses a second sender of the same type, and while the pointer still
    // refers to it.
    RefusingEndpointTest() {
        refuser.Get("/log/", [this](const httplib::Request&, httplib::Response& response) {
            ++requests;
            response.status = 500;
        });
        // Binding before the thread starts makes the port known here, in time for the address
        // given to Launch.
        port = refuser.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { refuser.listen_after_bind(); });
        while (!refuser.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        AnalyticsManager::Instance().RemoveSender(*sender);
        Launch("http://127.0.0.1:" + std::to_string(port) + "/log/");
    }
    // The thread is inside the listen call until stop ends it, so the join must come second. A
    // thread still joinable at its destruction would end the program.
    ~RefusingEndpointTest() override {
        refuser.stop();
        thread.join();
    }
    httplib::Server refuser;
    std::thread thread;
    int port = 0;
    // Counted on the server's threads and read by the test, hence atomic.
    std::atomic<int> requests = 0;
};

TEST_F(RefusingEndpointTest, ARefusedRecordIsTriedSixTimesThenDropped) {
    Log("refused");
    // Here the queue empties because the record is given up, not because it arrived.
    ASSERT_TRUE(WaitForQueueEmpty());
    EXPECT_EQ(requests.load(), 6);
}

class EuPemmickSenderTest : public PemmickSenderTest {
  protected:
    EuPemmickSenderTest() : PemmickSenderTest("FR") {}
};

TEST_F(EuPemmickSenderTest, NothingReachesTheSinkBeforeTheTermsAreAgreed) {
    // Logged before agreement, so it must not be stored for later either.
    Log("refused");
    game.App().SetPaused(true);
    game.App().SetPaused(false);
    test::RunWhile(game, [] { return true; }, 150);
    EXPECT_EQ(sender->Database().Count(), 0);
    EXPECT_TRUE(services.Records("fastlog").empty());
    // Agreement opens the way only for what follows; the sink ends with the one event logged after
    // it.
    platform::Platform::Instance().SetTOSAgreed(true);
    Log("agreed");
    ASSERT_TRUE(WaitForQueueEmpty());
    EXPECT_EQ(services.FastlogEvents(), (std::vector<std::string>{"agreed"}));
}

}  // namespace
