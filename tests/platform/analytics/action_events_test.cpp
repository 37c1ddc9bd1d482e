// Action events over a recording sender: thresholds, conversion values, prices and play time.

#include "platform/analytics/action_events.h"

#include <gtest/gtest.h>

#include "foundation/config/profile.h"
#include "foundation/storage/player_prefs.h"
#include "platform/analytics/analytics_support.h"

namespace {

using platform::analytics::ActionEventBase;
using platform::analytics::ActionEventManager;
using platform::analytics::ANALYTICS_TYPE;
using platform::analytics::AnalyticsHelper;
using platform::analytics::CallResponsibility;
using platform::analytics::FirstDayPlayTimeEvent;
using platform::analytics::LifetimeActionEvent;
using test::RecordingSender;

// Runs lifetime counters, the registered catalogue of action events and the first-day play time
// conversion, and checks which event names come out and in what order. The fixture hooks two
// in-memory recorders into the pipeline, and most checks compare Sent(), the names at the
// attribution recorder, with an exact list. Catalogue tests depend on order: the install time is
// set, then RegisterGameEvents and BeforeSceneLoad run, and only then are values or prices added.
// Counters add up over a test, so each expectation builds on the calls before it.
class ActionEventsTest : public testing::Test {
  protected:
    ActionEventsTest() {
        foundation::Debugger::RecordMainThread();
        // The recorders are members of the fixture, so the shared pointers get a deleter that does
        // nothing; a normal one would delete memory that was never allocated by new.
        for (auto* sender : {&inHouse, &attribution})
            AnalyticsHelper::AddSender(std::shared_ptr<RecordingSender>(sender, [](auto*) {}));
        // An install time of now puts every test inside the first day, the only time the
        // conversion value variants are sent.
        foundation::Profile::Instance().SetInstallTime(host::DateTime::UtcNow());
    }
    // The names of what reached the attribution sender (thresholds and conversion values only).
    std::vector<std::string> Sent() const { return attribution.Names(); }

    test::PlatformApp app;
    RecordingSender inHouse{ANALYTICS_TYPE::PEMMICK};
    RecordingSender attribution{ANALYTICS_TYPE::APPSFLYER};
};

TEST_F(ActionEventsTest, ThresholdsAreSentOnceEachByTheCounterRule) {
    struct Case {
        bool interpolate, fit;
        std::vector<int> thresholds;
        std::vector<int> values;
        std::vector<std::string> sent;
    };
    // In the first case 5 passes nothing, 35 passes 10, 20 and 30 together, 36 adds nothing and 40
    // sends the last. In the second, 7 has passed both 1 and 5 but sends only K_5. In the third, 3
    // jumps over 2 unsent, 4 hits, and the later 1 and 2 lie below the value already held.
    const Case cases[] = {
        // every threshold passed, in order, even in one jump
        {true, false, {10, 20, 30, 40}, {5, 35, 36, 40}, {"K_10", "K_20", "K_30", "K_40"}},
        // only the highest reached
        {false, true, {1, 5, 10}, {7, 12}, {"K_5", "K_10"}},
        // exact hits only; a value that falls back is no change
        {false, false, {2, 4}, {3, 4, 1, 2}, {"K_4"}},
    };
    for (const auto& c : cases) {
        attribution.events.clear();
        // Every case reuses the key "K", so anything stored under it by one case must be gone
        // before the next.
        foundation::StoredPreferences().DeleteAll();
        struct Counter : LifetimeActionEvent {
            Counter(bool interpolate, bool fit, std::vector<int> t)
                : LifetimeActionEvent("K", CallResponsibility::STUDIO, fit, std::move(t)),
                  interpolate_(interpolate) {}
            bool UseInterpolation() const override { return interpolate_; }
            bool interpolate_;
        } counter(c.interpolate, c.fit, c.thresholds);
        for (const int value : c.values)
            counter.SetValue(value);
        EXPECT_EQ(Sent(), c.sent);
    }
    // A reset keeps what was sent: the same thresholds are not sent again.
    LifetimeActionEvent counter("R", CallResponsibility::PLATFORM, false, {1, 2});
    counter.SetValue(2);
    counter.Reset();
    counter.SetValue(2);
    const auto sent = Sent();
    // The list still begins with the last case's K_4, so R_2 is counted instead of comparing the
    // whole list.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "R_2"), 1);
    EXPECT_EQ(sent.back(), "R_2");
}

TEST_F(ActionEventsTest, TheCatalogueSendsConversionValuesWithinTheFirstDayAndPricesInHundredths) {
    ActionEventManager::RegisterGameEvents();
    ActionEventManager::BeforeSceneLoad();
    // Nine of the ten calls leave the attribution list empty; the counter has to stand at 10
    // before anything is sent there.
    for (int i = 0; i < 10; ++i)
        ActionEventManager::AddValue("AEO_LEVEL", 1);
    // The tenth clear: the variant first (it watches the change), then the value, then the threshold.
    EXPECT_EQ(Sent(), (std::vector<std::string>{"AEO_LEVEL_CV30", "AEO_LEVEL_10"}));
    EXPECT_EQ(inHouse.Names().back(), "AEO_LEVEL_10");
    EXPECT_EQ(inHouse.Names()[inHouse.Names().size() - 2], "AEO_LEVEL");

    attribution.events.clear();
    // 3.0 counts as 300 hundredths, short of the threshold at 500. The 2.5 that follows makes 550,
    // which passes it, and the 50 left over stay in the value.
    ActionEventManager::AddPrice("AEO_GETC", 3.0f);
    EXPECT_TRUE(Sent().empty());
    ActionEventManager::AddPrice("AEO_GETC", 2.5f);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"AEO_GETC_CV30", "AEO_GETC_500"}));
    EXPECT_EQ(ActionEventManager::GetActionEvent("AEO_GETC")->Value(), 550);
    ActionEventManager::AddPrice("AEO_GETC", 0);  // asserted, and nothing moves
    EXPECT_EQ(ActionEventManager::GetActionEvent("AEO_GETC")->Value(), 550);
}

TEST_F(ActionEventsTest, ARemoteBoundaryMovesAVariantAndADayLateItStaysSilent) {
    // 25 hours is just past the first day, so one step sends its threshold but no variant.
    foundation::Profile::Instance().SetInstallTime(host::DateTime::UtcNow().AddHours(-25));
    ActionEventManager::RegisterGameEvents();
    ActionEventManager::BeforeSceneLoad();
    ActionEventManager::AddValue("AEO_CONT", 1);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"AEO_CONT_1"}));  // no variant after the first day

    foundation::Profile::Instance().SetInstallTime(host::DateTime::UtcNow());
    app.Relaunch();
    // A relaunch needs the constructor's set-up again: the main thread, a sender and the
    // registered catalogue.
    foundation::Debugger::RecordMainThread();
    RecordingSender again(ANALYTICS_TYPE::APPSFLYER);
    AnalyticsHelper::AddSender(std::shared_ptr<RecordingSender>(&again, [](auto*) {}));
    ActionEventManager::RegisterGameEvents();
    ActionEventManager::BeforeSceneLoad();
    struct Config : platform::analytics::ActionEventConfigHelper {
        std::vector<platform::analytics::ActionEventConfig> configs{{"AEO_LEVEL_CV30", 3}};
        const std::vector<platform::analytics::ActionEventConfig>& Configs() const override {
            return configs;
        }
        // Nothing is fetched here; the test emits OnFetchComplete itself once the helper has been
        // handed over.
        void Init() override {}
    };
    auto config = std::make_shared<Config>();
    ActionEventManager::SetActionEventConfigHelper(config);
    config->OnFetchComplete.Emit(*config);
    // The boundary of 3 replaces the one that needed ten clears in the catalogue test, so the
    // third clear sends the variant, with no threshold beside it.
    for (int i = 0; i < 3; ++i)
        ActionEventManager::AddValue("AEO_LEVEL", 1);
    EXPECT_EQ(again.Names(), (std::vector<std::string>{"AEO_LEVEL_CV30"}));
    // The recorder is a local that the pipeline holds through a non-owning pointer, so it has to
    // be taken out before it goes out of scope.
    platform::analytics::AnalyticsManager::Instance().RemoveSender(again);
}

TEST(ConversionValueTest, MinutesUpToTwelveThenAStepForEveryTenthMore) {
    struct Case {
        int minutes, value;
    };
    // Past 12 each step needs about a tenth more minutes: 12, 13.2, 14.5, 16.0, 17.6. So 14
    // minutes is one step on and gives 13, while 18 is four steps on and gives 16.
    const Case cases[] = {{0, 0},   {10, 10},  {11, 11},  {12, 12},   {14, 13},   {18, 16},  {42, 25},
                          {67, 30}, {172, 40}, {446, 50}, {1157, 60}, {1400, 62}, {1539, 63}};
    for (const auto& c : cases)
        EXPECT_EQ(FirstDayPlayTimeEvent::ConversionValue(c.minutes * 60.0), c.value) << c.minutes;
    // The argument is in seconds and an unfinished minute does not count: 719 seconds is still 11.
    EXPECT_EQ(FirstDayPlayTimeEvent::ConversionValue(11 * 60 + 59), 11);
}

}  // namespace
