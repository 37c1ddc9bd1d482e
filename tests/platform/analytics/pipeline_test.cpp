// The pipeline alone, with senders that record what reaches them.

#include <gtest/gtest.h>

#include <thread>

#include "foundation/config/profile.h"
#include "foundation/storage/player_prefs.h"
#include "platform/analytics/analytics.h"
#include "platform/analytics/analytics_support.h"
#include "platform/analytics/event_parameters.h"
#include "platform/core/platform.h"

namespace {

using platform::analytics::ANALYTICS_TYPE;
using platform::analytics::AnalyticsHelper;
using platform::analytics::AnalyticsManager;
using platform::analytics::AnalyticsUtils;
using platform::analytics::EventParameters;
using platform::analytics::Mask;
using platform::analytics::ParamValue;
using platform::analytics::StringDict;
using test::RecordingSender;

// Checks the path of an event through the pipeline using recorders in place of real senders:
// building and converting parameters, choosing senders by mask, consent, the queue for other
// threads, and the events stored at quit for the next run. The fixture records the main thread and
// adds one recorder for each of three sender types. On the main thread LogEvent delivers before it
// returns, so most checks follow directly. Events from other threads need a frame or a quit, and
// stored ones need a relaunch and AfterSceneLoad. The plain tests cover the parameter and text
// helpers without an app.
class PipelineTest : public testing::Test {
  protected:
    explicit PipelineTest(std::string locale = "US") : app(std::move(locale)) {
        foundation::Debugger::RecordMainThread();
        // The pointers do not own the recorders, which are members of the fixture, so the deleter
        // does nothing.
        for (auto* sender : {&inHouse, &cloud, &attribution})
            AnalyticsHelper::AddSender(std::shared_ptr<RecordingSender>(sender, [](auto*) {}));
    }
    test::PlatformApp app;
    RecordingSender inHouse{ANALYTICS_TYPE::PEMMICK};
    RecordingSender cloud{ANALYTICS_TYPE::FIREBASE};
    RecordingSender attribution{ANALYTICS_TYPE::APPSFLYER};
};

TEST(EventParametersTest, KeysAreMadeLegalAndEachSenderGetsItsOwnCopy) {
    EventParameters parameters;
    parameters.Add("two words", "a")
        .SetValues({ParamValue("item"), ParamValue(std::int64_t{3}), ParamValue(), ParamValue(0.25f)});
    parameters.CheckAndConvert();
    // Positional values are not in the dictionary yet; they become v1, v2 and so on only when a
    // sender's copy is built.
    EXPECT_EQ(parameters.ToStringDictionary(), (StringDict{{"two_words", "a"}}));

    RecordingSender sender(ANALYTICS_TYPE::PEMMICK);
    // Numbering starts at 1 and an empty value keeps its place: v3 is present with no text, so
    // 0.25 is still v4.
    auto built = parameters.Build(sender);
    EXPECT_EQ(built.ToStringDictionary(),
              (StringDict{{"two_words", "a"}, {"v1", "item"}, {"v2", "3"}, {"v3", ""}, {"v4", "0.25"}}));
    built.AddUserProperties({{"vid", "x"}, {"v1", "clash"}});
    // Five entries plus vid make six; the offered v1 is dropped and the one already there stays.
    EXPECT_EQ(built.ToStringDictionary().size(), 6u);       // the clash is skipped
    EXPECT_EQ(parameters.ToStringDictionary().size(), 1u);  // the caller's record is untouched

    EventParameters clashing;
    clashing.Add("v1", "named").SetValues({ParamValue("positional")});
    // A named v1 and the first positional value claim the same key. Build throws instead of
    // letting one silently replace the other.
    EXPECT_THROW((void)clashing.Build(sender), std::invalid_argument);
    EventParameters converted;
    converted.Add("a b", "1").Add("a_b", "2");
    // "a b" turns into "a_b", which exists already, so the conversion throws as well.
    EXPECT_THROW(converted.CheckAndConvert(), std::invalid_argument);
}

TEST(AnalyticsUtilsTest, QueriesMergeAndTextsAreCut) {
    struct Case {
        std::string uri;
        StringDict added;
        std::string expected;
    };
    // In the first case the added a replaces the old one in its place and b goes behind it.
    const Case cases[] = {
        {"http://h/?a=1", {{"a", "2"}, {"b", "3"}}, "http://h/?a=2&b=3"},
        {"http://h/?broken&a=1", {{"b", "3"}}, "http://h/?b=3"},  // a piece without "=" drops the old pairs
        {"http://h/", {}, "http://h/"},
        {"http://h/", {{"e", "x y"}}, "http://h/?e=x y"},  // values go as given (already escaped)
    };
    for (const auto& c : cases)
        EXPECT_EQ(AnalyticsUtils::AddDict2Uri(c.uri, c.added), c.expected) << c.uri;
    // An empty value still produces its key, so the number of a value always matches its position.
    EXPECT_EQ(
        AnalyticsUtils::AddEventQueries2Uri("http://h/", "ev", {ParamValue(std::int64_t{1}), ParamValue()}),
        "http://h/?e=ev&v1=1&v2=");
    // Each illegal character becomes one underscore and runs are not merged, so the length stays
    // the same.
    EXPECT_EQ(AnalyticsUtils::Convert2AlphanumericOrUnderscore("a--b c"), "a__b_c");
    // The limit includes the marker: seven characters and three underscores make ten.
    EXPECT_EQ(AnalyticsUtils::TruncateText(std::string(12, 'x'), 10, "___"), "xxxxxxx___");
    EXPECT_EQ(AnalyticsUtils::TruncateText(std::nullopt, 10, "___"), "");
    // Escaping works on UTF-8 bytes, so the accented letter becomes two escapes, while hyphens and
    // digits pass unchanged.
    EXPECT_EQ(AnalyticsUtils::EscapeDataString("2024-01-02 03:04:05 GMT/\xc3\xa9"),
              "2024-01-02%2003%3A04%3A05%20GMT%2F%C3%A9");
    EXPECT_EQ(AnalyticsHelper::SplitStrByPartLen(std::string(128, 'a'), 64).size(), 3u);
}

TEST_F(PipelineTest, TextIsCutIntoPartsByCharactersNeverInsideOne) {
    // Hangul takes three bytes a character, an accented letter two.
    std::string korean;
    for (int i = 0; i < 70; ++i)
        korean += "\xea\xb0\x80";  // one syllable
    const auto parts = AnalyticsHelper::SplitStrByPartLen(korean, 64);
    // 70 characters make parts of 64 and 6, although they fill 210 bytes.
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].size(), 64u * 3);
    EXPECT_EQ(parts[1].size(), 6u * 3);
    // This is 65 characters in 66 bytes, with the two-byte letter in 64th place. A cut after 64
    // bytes would split it; a cut by characters keeps it whole and leaves only "x".
    const std::string accents = std::string(63, 'e') + "\xc3\xa9" + "x";
    const auto cut = AnalyticsHelper::SplitStrByPartLen(accents, 64);
    EXPECT_EQ(cut[0], std::string(63, 'e') + "\xc3\xa9");
    EXPECT_EQ(cut[1], "x");
    std::string longKorean;
    for (int i = 0; i < 200; ++i)
        longKorean += "\xea\xb0\x80";
    EXPECT_EQ(AnalyticsHelper::LeftCharacters(longKorean, 192).size(), 192u * 3);
    // A text shorter than the limit comes back whole, without padding.
    EXPECT_EQ(AnalyticsHelper::LeftCharacters("ab", 192), "ab");
}

TEST_F(PipelineTest, EachMaskReachesTheSendersInsideIt) {
    struct Case {
        int mask;
        bool inHouse, cloud, attribution;
    };
    // Bit 1 stands for in-house, 4 for cloud and 8 for attribution. So 13 (8+4+1) reaches all
    // three and 14 (8+4+2) leaves out the in-house sender; none of these three answers to bit 2.
    const Case cases[] = {
        {4, false, true, false}, {7, true, true, false}, {13, true, true, true}, {14, false, true, true}};
    for (const auto& c : cases) {
        for (auto* sender : {&inHouse, &cloud, &attribution})
            sender->events.clear();
        EXPECT_TRUE(AnalyticsHelper::LogEvent("ev", Mask(c.mask), std::vector<ParamValue>{}));
        EXPECT_EQ(inHouse.events.size(), c.inHouse ? 1u : 0u) << c.mask;
        EXPECT_EQ(cloud.events.size(), c.cloud ? 1u : 0u) << c.mask;
        EXPECT_EQ(attribution.events.size(), c.attribution ? 1u : 0u) << c.mask;
    }
    // A second sender of a type held is refused, and the first keeps receiving.
    RecordingSender second(ANALYTICS_TYPE::FIREBASE);
    EXPECT_FALSE(AnalyticsHelper::AddSender(std::shared_ptr<RecordingSender>(&second, [](auto*) {})));
    EXPECT_EQ(AnalyticsHelper::SenderCount(), 3);
    // An illegal name is sent under its converted name.
    EXPECT_TRUE(AnalyticsHelper::LogEvent("a-b c", {ParamValue("x")}));
    // Logged without a mask, the event still reaches the cloud recorder, with the hyphen and the
    // space each turned into an underscore.
    EXPECT_EQ(cloud.events.back().name, "a_b_c");
    EXPECT_TRUE(second.events.empty());
}

TEST_F(PipelineTest, AFailingSenderDoesNotStopTheOthers) {
    // The real in-house sender refuses a parameter called "c" because it has a field of that name;
    // a recorder has no such fields and takes it.
    EventParameters parameters;
    parameters.Add("c", "taken").SetValues({ParamValue("1")});
    // The in-house sender names "v1" too; it fails only when the record holds it already.
    EventParameters clash;
    clash.Add("v1", "named").SetValues({ParamValue("positional")});
    // Building fails for both senders inside the mask, yet the call returns true: a sender's
    // exception stays within the pipeline.
    EXPECT_TRUE(AnalyticsHelper::LogEvent("ev", Mask(7), clash));
    EXPECT_TRUE(inHouse.events.empty());
    EXPECT_TRUE(cloud.events.empty());
    // The failure before leaves the senders registered, and the next event arrives normally.
    EXPECT_TRUE(AnalyticsHelper::LogEvent("ev", Mask(7), parameters));
    EXPECT_EQ(inHouse.events.size(), 1u);
}

TEST_F(PipelineTest, EventsFromOtherThreadsArriveInOrderAtTheNextFrameAndAtQuit) {
    std::thread worker([] {
        for (int i = 0; i < 3; ++i)
            AnalyticsHelper::LogEvent("worker" + std::to_string(i), Mask(4), std::vector<ParamValue>{});
    });
    // Joining first makes the count below exact: all three calls have finished and no frame has
    // run since.
    worker.join();
    EXPECT_TRUE(cloud.events.empty());
    EXPECT_EQ(AnalyticsManager::Instance().QueuedCount(), 3u);
    // No return from the background is needed: the next frame delivers them.
    app.Frames(1);
    EXPECT_EQ(cloud.Names(), (std::vector<std::string>{"worker0", "worker1", "worker2"}));

    std::thread late([] { AnalyticsHelper::LogEvent("late", Mask(4), std::vector<ParamValue>{}); });
    late.join();
    // No frame follows the late event, so the quit itself has to empty the queue.
    app.App().Quit();
    EXPECT_EQ(cloud.Names().back(), "late");
    EXPECT_EQ(AnalyticsManager::Instance().QueuedCount(), 0u);
}

TEST_F(PipelineTest, TheStageFunnelOpensOnceAndNamesTheFirstLevels) {
    EXPECT_TRUE(AnalyticsHelper::StartStageEvent("stage3", 3));
    // Level 3 is already open, so a second start is refused whatever stage name it carries, and
    // sends nothing.
    EXPECT_FALSE(AnalyticsHelper::StartStageEvent("again", 3));
    EXPECT_TRUE(AnalyticsHelper::EndStageEvent(true, 0, 0, 3));
    // The first end closed the level, so there is nothing left to end.
    EXPECT_FALSE(AnalyticsHelper::EndStageEvent(true, 0, 0, 3));
    EXPECT_EQ(inHouse.Names(), (std::vector<std::string>{"enter_level3", "cleared_level3"}));
    // The cloud gets each level-specific name first and the general event after it; the in-house
    // sender gets only the level-specific ones.
    EXPECT_EQ(cloud.Names(),
              (std::vector<std::string>{"enter_level3", "level_start", "cleared_level3", "level_end"}));
    inHouse.events.clear();
    // Level 6 is beyond the levels that have names of their own. The calls still succeed, but
    // nothing goes in-house.
    EXPECT_TRUE(AnalyticsHelper::StartStageEvent("stage6", 6));
    EXPECT_TRUE(AnalyticsHelper::EndStageEvent(true, 0, 0, 6));
    EXPECT_TRUE(inHouse.events.empty());
}

TEST_F(PipelineTest, CurrencyAndAccountEventsCarryTheirValues) {
    // The stage name is not an argument of the currency call; it is read from the profile and
    // comes out as v4.
    foundation::Profile::Instance().SetLastStageName("stage9");
    EXPECT_TRUE(AnalyticsHelper::LogItemUse("coin", 30, 70, "shop", 0.01f));
    // One use makes two events: a general one with named parameters for the cloud alone, and a
    // positional one that goes in-house too.
    ASSERT_EQ(cloud.events.size(), 2u);
    EXPECT_EQ(cloud.events[0].name, "spend_virtual_currency");
    EXPECT_EQ(cloud.events[0].parameters, (StringDict{{"virtual_currency_name", "coin"}, {"value", "30"}}));
    EXPECT_EQ(inHouse.events.at(0).name, "Ombrick_Use");
    EXPECT_EQ(
        inHouse.events[0].parameters,
        (StringDict{
            {"v1", "coin"}, {"v2", "30"}, {"v3", "70"}, {"v4", "stage9"}, {"v5", "shop"}, {"v6", "0.01"}}));

    // The reason has 200 characters. The first 192 fill three parts of 64, v2 to v4, and the last
    // eight are cut off.
    EXPECT_TRUE(AnalyticsHelper::LogAccountDeleteFailed(std::string(64, 'a') + std::string(64, 'b') +
                                                        std::string(72, 'c')));
    const auto& deletion = cloud.events.back();
    EXPECT_EQ(deletion.name, "account_deletion");
    EXPECT_EQ(deletion.parameters, (StringDict{{"v1", "fail"},
                                               {"v2", std::string(64, 'a')},
                                               {"v3", std::string(64, 'b')},
                                               {"v4", std::string(64, 'c')}}));
}

TEST_F(PipelineTest, StoredEventsOfAnEarlierRunAreSentOnceAtTheNextStart) {
    auto& backup = platform::analytics::BackupHandler::Instance();
    backup.SetIsPhoneBuild(true);
    // From here on events are stored for the next run instead of sent, so LogEvent returns false.
    backup.WantsToQuit();
    EXPECT_FALSE(AnalyticsHelper::LogEvent("first", Mask(4), {ParamValue("a")}));
    EXPECT_FALSE(AnalyticsHelper::LogEvent("second", Mask(13), {ParamValue(std::int64_t{2})}));
    EXPECT_TRUE(cloud.events.empty());
    // Writes the stored events out so that the relaunched app finds them.
    foundation::StoredPreferences().Save();

    app.Relaunch();  // the quit's session end is stored as well
    foundation::Debugger::RecordMainThread();
    RecordingSender cloudAgain(ANALYTICS_TYPE::FIREBASE), attributionAgain(ANALYTICS_TYPE::APPSFLYER);
    AnalyticsHelper::AddSender(std::shared_ptr<RecordingSender>(&cloudAgain, [](auto*) {}));
    AnalyticsHelper::AddSender(std::shared_ptr<RecordingSender>(&attributionAgain, [](auto*) {}));
    // Replay goes to the senders present at the time, so both recorders must be added before it.
    platform::analytics::BackupHandler::Instance().AfterSceneLoad();
    EXPECT_EQ(cloudAgain.Names(), (std::vector<std::string>{"first", "second", "session"}));
    EXPECT_EQ(cloudAgain.events[1].parameters, (StringDict{{"v1", "2"}}));
    // The mask is stored with the event: "second" had 13, which includes attribution, while
    // "first" had 4 and stays with the cloud.
    EXPECT_EQ(attributionAgain.Names(), (std::vector<std::string>{"second"}));
    // Removing the key is what makes the replay happen once; the second AfterSceneLoad finds
    // nothing and the count stays at three.
    EXPECT_FALSE(foundation::StoredPreferences().HasKey(platform::analytics::BackupHandler::kObjectsKey));
    platform::analytics::BackupHandler::Instance().AfterSceneLoad();
    EXPECT_EQ(cloudAgain.events.size(), 3u);
    // Both recorders are locals held through non-owning pointers, so the pipeline must let go of
    // them before the test returns.
    AnalyticsManager::Instance().RemoveSender(cloudAgain);
    AnalyticsManager::Instance().RemoveSender(attributionAgain);
}

class EuPipelineTest : public PipelineTest {
  protected:
    EuPipelineTest() : PipelineTest("DE") {}
};

TEST_F(EuPipelineTest, WithoutAgreedTermsNothingIsSentQueuedOrSetAndRefusalsAreNotReplayed) {
    EXPECT_FALSE(AnalyticsHelper::LogEvent("refused", Mask(15), std::vector<ParamValue>{}));
    // Consent is checked when the event is logged, on any thread, so the worker's event does not
    // even enter the queue.
    std::thread worker([] { AnalyticsHelper::LogEvent("refused", Mask(15), std::vector<ParamValue>{}); });
    worker.join();
    AnalyticsHelper::SetUserProperty("vid", "x");
    EXPECT_EQ(AnalyticsManager::Instance().QueuedCount(), 0u);
    platform::Platform::Instance().SetTOSAgreed(true);
    // Frames after the agreement would deliver anything that had been kept, so the empty lists
    // show that refused events and properties are dropped for good.
    app.Frames(2);
    EXPECT_TRUE(inHouse.events.empty());
    EXPECT_TRUE(cloud.properties.empty());
    EXPECT_TRUE(AnalyticsHelper::LogEvent("agreed", Mask(4), std::vector<ParamValue>{}));
    EXPECT_EQ(cloud.Names(), (std::vector<std::string>{"agreed"}));
}

}  // namespace
