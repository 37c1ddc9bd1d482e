// The cloud analytics, remote configuration and attribution senders against the services' real
// process, and the consent rule across all three sinks.

#include "platform/analytics/cloud_senders.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include "foundation/config/profile.h"
#include "platform/analytics/analytics_support.h"
#include "platform/analytics/pemmick_sender.h"
#include "platform/config/configuration_table.h"
#include "support/log_capture.h"

namespace {

using platform::analytics::ActionEventConfig;
using platform::analytics::AnalyticsAppsflyerSender;
using platform::analytics::AnalyticsFirebaseSender;
using platform::analytics::AnalyticsHelper;
using platform::analytics::AnalyticsPemmickSender;
using platform::analytics::AppsFlyerManager;
using platform::analytics::EventParameters;
using platform::analytics::FirebaseActionEventConfigHelper;
using platform::analytics::Mask;
using platform::analytics::ParamValue;

// Sends events through the cloud, attribution and in-house senders to a running services process
// and reads back the records its sinks wrote. The fixture starts the services, brings the platform
// up against their address, fills in the configuration table and adds the three senders. The
// attribution client starts only when a test calls StartAttribution, so events can be logged
// before it exists. Delivery takes frames and real time, so checks first run frames until a record
// appears, or run out the full limit to show that none does.
constexpr const char* kDevKey = "dev-key-6f1e2d";

class CloudSendersTest : public testing::Test {
  protected:
    explicit CloudSendersTest(std::string locale = "US") : game(std::move(locale)) {
        context = test::StartPlatform(game, services.BaseUrl());
        // The table is in place before any sender or client is created, and the app id in it is
        // the one expected in the attribution start record.
        host::App::Get()
            .Service<platform::LoadedConfigurationTable>()
            .table = platform::ConfigurationTable::Parse(
            std::string(
                R"({"bundle": "com.glimmerfall.game", "storeType": "GoogleStore", "appsflyer_appid": ")") +
            kDevKey + "\"}");
        // The fixture keeps this sender so that a test can ask how many events it still holds; the
        // other two are watched through their sinks.
        AnalyticsHelper::AddSender(attribution);
        AnalyticsHelper::AddSender(std::make_shared<AnalyticsFirebaseSender>());
        AnalyticsHelper::AddSender(std::make_shared<AnalyticsPemmickSender>());
    }
    void StartAttribution() {
        manager = std::make_shared<AppsFlyerManager>();
        manager->Initialize();
    }
    // It stops at the first frame where the condition is false, or after 5000 frames. A condition
    // that is always true therefore runs all 5000, at least five seconds, which is how the tests
    // wait to prove silence.
    template <class Condition>
    bool RunWhile(Condition busy) {
        return test::RunWhile(game, busy, 5000);
    }
    void SetRemoteConfig(const std::string& value) {
        httplib::Client client(services.BaseUrl());
        // The data set is JSON text carried as a string inside the JSON body, not a nested array.
        const nlohmann::json body = {{"values", {{"ActionEventConfigDataSet", value}}}};
        auto answer = client.Post("/developer/SetRemoteConfig", body.dump(), "application/json");
        ASSERT_TRUE(answer && answer->status == 200);
    }

    test::LogCapture log;
    // Members are built in this order and destroyed in reverse: the services are running before
    // the app starts and outlive it, and the log capture spans both.
    test::AnalyticsServices services;
    test::PlatformApp game;
    std::shared_ptr<platform::PlatformContext> context;
    std::shared_ptr<AppsFlyerManager> manager;
    std::shared_ptr<AnalyticsAppsflyerSender> attribution = std::make_shared<AnalyticsAppsflyerSender>();
};

TEST_F(CloudSendersTest, CloudEventsKeepNumbersAsNumbersAndCutLongTexts) {
    EventParameters parameters;
    parameters.Add("long", std::string(150, 'x')).Add("half", 2.5).SetValues({ParamValue(std::int64_t{3})});
    // Mask 4 reaches the cloud sender alone.
    AnalyticsHelper::LogEvent("typed", Mask(4), parameters);
    ASSERT_TRUE(RunWhile([&] { return services.Records("cloud").empty(); }));
    const auto values = services.Records("cloud")[0]["values"];
    // 150 characters become 97 plus the three of the marker, exactly 100.
    EXPECT_EQ(values["long"], std::string(97, 'x') + "___");
    EXPECT_EQ(values["half"], 2.5);
    // A positional value arrives as text even when it was given as an integer, while the named 2.5
    // stays a number.
    EXPECT_EQ(values["v1"], "3");
    EXPECT_TRUE(log.Contains("String_parameter_values_can_be_up_to_100_characters_long"));
}

TEST_F(CloudSendersTest, TheRemoteBoundariesAreFetchedAndTheLastGoodCopyServesOffline) {
    SetRemoteConfig(R"([{"key":"AEO_LEVEL_CV30","cv30BoundaryValue":3}])");
    // The callback captures this, so a Fetch must stay where it was built. It is connected before
    // Init so that the report cannot be missed.
    struct Fetch {
        std::shared_ptr<FirebaseActionEventConfigHelper> helper =
            std::make_shared<FirebaseActionEventConfigHelper>();
        bool done = false;
        host::Subscription heard;
        Fetch() {
            heard = helper->OnFetchComplete.Connect([this](auto&) { done = true; });
            helper->Init();
            EXPECT_FALSE(done);  // reported later, never inside Init
        }
    };
    {
        // The inner scope ends this helper before the services stop, so the second one starts with
        // no list in memory and must find the kept copy.
        Fetch online;
        ASSERT_TRUE(RunWhile([&] { return !online.done; }));
        ASSERT_EQ(online.helper->Configs().size(), 1u);
        EXPECT_EQ(online.helper->Configs()[0].cv30BoundaryValue, 3);
    }
    services.Stop();
    Fetch offline;
    ASSERT_TRUE(RunWhile([&] { return !offline.done; }));
    ASSERT_EQ(offline.helper->Configs().size(), 1u);
    EXPECT_EQ(offline.helper->Configs()[0].key, "AEO_LEVEL_CV30");

    // An object is valid JSON but not the expected list; the result is an empty list and a log
    // line, not an exception.
    EXPECT_TRUE(FirebaseActionEventConfigHelper::SafeDeserialize("{}").empty());
    EXPECT_TRUE(log.Contains("fail deserialize config : "));
}

TEST_F(CloudSendersTest, AttributionStartsWithTheAppIdAloneAndSendsWaitingEventsInOrder) {
    // No client is running yet, so both events wait in the attribution sender until
    // StartAttribution.
    AnalyticsHelper::LogEvent("first", Mask(8), std::vector<ParamValue>{});
    AnalyticsHelper::LogEvent("second", Mask(8), std::vector<ParamValue>{});
    StartAttribution();
    ASSERT_TRUE(RunWhile([&] { return services.Records("attribution_start").empty(); }));
    EXPECT_EQ(services.Records("attribution_start")[0]["appId"], "com.glimmerfall.game");
    AnalyticsHelper::LogEvent("third", Mask(8), std::vector<ParamValue>{});
    ASSERT_TRUE(RunWhile([&] { return services.Records("attribution").size() < 3; }));
    const auto records = services.Records("attribution");
    EXPECT_EQ(records[0]["name"], "first");
    EXPECT_EQ(records[1]["name"], "second");
    EXPECT_EQ(records[2]["name"], "third");
    // The client's id is a property of every sender, in-house records included.
    EXPECT_EQ(records[2]["values"]["af_id"], AppsFlyerManager::Client().GetAppsFlyerId());

    // The dev key reaches no log line and no record.
    for (const auto& line : log.Lines())
        EXPECT_EQ(line.message.find(kDevKey), std::string::npos) << line.message;
    for (const char* sink : {"attribution", "attribution_start", "cloud", "fastlog"})
        for (const auto& record : services.Records(sink))
            EXPECT_EQ(record.dump().find(kDevKey), std::string::npos) << sink;

    // A refusal of targeted ads stops the client: later events reach nobody in this run, and
    // none is held in memory for a client that will not run again.
    platform::Platform::Instance().SetTargetingAdsAgreed(false);
    for (int i = 0; i < 3; ++i)
        AnalyticsHelper::LogEvent("after_refusal", Mask(8), std::vector<ParamValue>{});
    // Runs the full 5000 frames, so a late delivery would have time to show up as a fourth record.
    RunWhile([] { return true; });
    EXPECT_EQ(services.Records("attribution").size(), 3u);
    EXPECT_EQ(attribution->Waiting(), 0u);
}

TEST_F(CloudSendersTest, TheDayOfReturnReachesAttributionAsTheClientStartsWithoutWaitingForAnotherEvent) {
    // 7.2 days count as seven whole days, and the extra fifth keeps the test clear of the day's
    // edge. No event is logged here, so whatever arrives comes from the start itself.
    foundation::Profile::Instance().SetInstallTime(host::DateTime::Now() - host::TimeSpan::FromDays(7.2));
    StartAttribution();
    ASSERT_TRUE(RunWhile([&] { return services.Records("attribution").empty(); }));
    const auto records = services.Records("attribution");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["name"], "af_d7");
    EXPECT_EQ(records[0]["values"]["af_d7"], "1");
    // It follows the client's start, and the day's event of the default senders goes beside it.
    EXPECT_EQ(services.Records("attribution_start").size(), 1u);
    ASSERT_TRUE(RunWhile([&] { return services.Records("cloud").empty(); }));
    EXPECT_EQ(services.Records("cloud")[0]["name"], "d7");
}

// With this locale the terms count as not agreed until the player accepts them, and the test below
// never does.
class EuCloudSendersTest : public CloudSendersTest {
  protected:
    EuCloudSendersTest() : CloudSendersTest("DE") {}
};

TEST_F(EuCloudSendersTest, WithoutAgreedTermsNothingReachesAnySink) {
    StartAttribution();
    AnalyticsHelper::SetUserProperty("vid", "device");
    // Mask 15 includes all three senders, so only the missing consent can keep the event from a
    // sink.
    AnalyticsHelper::LogEvent("everywhere", Mask(15), {ParamValue("x")});
    AnalyticsHelper::LogItemEarn("coin", 5, 5, "test", 0.01f);
    game.App().SetPaused(true);  // the session end
    game.App().SetPaused(false);
    RunWhile([] { return true; });
    for (const char* sink : {"fastlog", "cloud", "cloud_property", "attribution", "attribution_start"})
        EXPECT_TRUE(services.Records(sink).empty()) << sink;
    // The client was asked to start but must stay down, not merely send nothing.
    EXPECT_FALSE(manager->IsInitialized());
}

}  // namespace
