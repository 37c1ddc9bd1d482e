// Slow processes as assert records: the pooled tracker's two thresholds, a tracker taken again
// from the pool, and the start-up's own timed steps reported the same way, with the crash log's
// assertion kept for the stalls above 2500 ms; a record names the level in play.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/logs/log_helper.h"
#include "game/logs/recorded_logs.h"
#include "game/play/page/current_game_data.h"
#include "host/core/date_time.h"
#include "platform/startup/director.h"
#include "support/game_app.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace {

using game::ANRLoggingTimeTracker;

// Drives the pooled time tracker and the start-up's stall timer on a clock that moves only when a
// test adds to it, then reads back what reached the recording sender. In each timed test a scope
// or timer opens, the clock is pushed forward, and the closing brace ends the measurement, so the
// records are read after the block. The fixture's members are built in order: the folder, the app
// that runs on it, the recorder, then the clock override that reads the seconds field. They go in
// reverse, so the override is gone before the field it reads.
class SlowProcessTest : public ::testing::Test {
  protected:
    // Where each assert record so far came from, and its message.
    std::vector<std::vector<std::string>> Asserts() const {
        std::vector<std::vector<std::string>> found;
        // Values are zero-based here while the event's keys start at v1, so these are v1 and v6. A
        // record with fewer than six values makes at() throw.
        for (const auto& values : logs.Events("custom_assert"))
            found.push_back({values.at(0), values.at(5)});
        return found;
    }

    test::TempFolder folder{"gf-slow-process"};
    std::unique_ptr<host::App> app = test::StartGameOffline(folder.Path());
    logs_test::RecordedLogs logs;
    double now = 100;  // the monotonic clock, in seconds
    host::Clock::Override clock{{.monotonicSeconds = [this] { return now; }}};
};

TEST_F(SlowProcessTest, AProcessOverEitherMarkIsReportedOnceByTheHigherMarkItPassed) {
    struct Case {
        int milliseconds;
        std::vector<std::vector<std::string>> reported;
    };
    const std::string name = "LevelDataLoader.GetLevelData";
    // Both marks are exclusive: 1250 reports nothing and 2500 still counts for the lower mark. At
    // 2501 both are passed, yet a single row is expected, so a second report for the lower mark
    // would fail the comparison.
    const Case cases[] = {
        {1250, {}},
        {1251, {{"ANRLoggingTimeTracker_" + name + "_SecondWarn", "The process took more than 1250 ms."}}},
        {2500, {{"ANRLoggingTimeTracker_" + name + "_SecondWarn", "The process took more than 1250 ms."}}},
        {2501, {{"ANRLoggingTimeTracker_" + name + "_FistWarn", "The process took more than 2500 ms."}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.milliseconds);
        // The recorder gathers events across the whole test, so without this the previous case's
        // record would be compared too.
        logs.Clear();
        {
            const ANRLoggingTimeTracker::Scope scope(name);
            now += c.milliseconds / 1000.0;
        }
        EXPECT_EQ(Asserts(), c.reported);
    }
}

TEST_F(SlowProcessTest, TheRecordNamesTheLevelInPlay) {
    game::CurrentGameData::Get().levelIndex = 41;
    {
        const ANRLoggingTimeTracker::Scope scope("LevelDataLoader.GetLevelData");
        // 2000 ms lies between the two marks, which yields the single record expected below.
        now += 2;
    }
    const auto records = logs.Events("custom_assert");
    ASSERT_EQ(records.size(), 1u);
    ASSERT_EQ(records[0].size(), 6u);
    EXPECT_EQ(records[0][4], "41");
    EXPECT_EQ(records[0][2], "") << "no board is in play: neither its state nor its locked tiles";
    EXPECT_EQ(records[0][3], "");
}

TEST_F(SlowProcessTest, ATrackerTakenAgainFromThePoolStartsAfreshWithOneStartEntry) {
    ANRLoggingTimeTracker& first = ANRLoggingTimeTracker::Get("first");
    first.CheckPoint("step");
    // These three seconds belong to the first use. The zero elapsed time checked below shows they
    // don't carry over to the next one.
    now += 3;
    first.Dispose();
    // After this both references name the same tracker, so the earlier "step" entry must be gone
    // for the count of one to hold.
    ANRLoggingTimeTracker& again = ANRLoggingTimeTracker::Get("again");
    EXPECT_EQ(&again, &first) << "pooled";
    ASSERT_EQ(again.TimeTraces().size(), 1u);
    EXPECT_EQ(again.TimeTraces()[0].message, "Start");
    EXPECT_EQ(again.TotalElapsedTime(), 0);
    // With a check point of the caller's the debug text has its detailed form.
    again.CheckPoint("loaded");
    again.CheckPoint("drawn");
    EXPECT_NE(again.ExportDebugLog().find("[Detailed]"), std::string::npos);
    again.Dispose();
}

TEST_F(SlowProcessTest, AStartUpStepThatStallsIsRecordedAndOnlyALongStallIsAnAssertion) {
    struct Case {
        int milliseconds;
        std::vector<std::vector<std::string>> reported;
        // Empty when no line of Warning level or above is expected.
        std::optional<host::LogLevel> logged;  // the director's line about the stall
    };
    const std::string name = "Quenlith.Platform.InitAsync";
    const Case cases[] = {
        {1250, {}, std::nullopt},
        {1800,
         {{"ANRLoggingTimeTracker_" + name + "_SecondWarn", "The process took more than 1250 ms."}},
         host::LogLevel::Warning},
        {2501,
         {{"ANRLoggingTimeTracker_" + name + "_FistWarn", "The process took more than 2500 ms."}},
         host::LogLevel::Assert},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.milliseconds);
        logs.Clear();
        // Made anew for each case, so that lines from an earlier stall aren't counted in this one.
        test::LogCapture log;
        {
            const platform::StallTimer step(name);
            now += c.milliseconds / 1000.0;
        }
        EXPECT_EQ(Asserts(), c.reported);
        std::vector<host::LogLevel> levels;
        for (const auto& line : log.Lines())
            if (line.level >= host::LogLevel::Warning) levels.push_back(line.level);
        // The whole list is compared, so a second line at Warning or above, whatever wrote it,
        // fails the case.
        EXPECT_EQ(levels, c.logged ? std::vector{*c.logged} : std::vector<host::LogLevel>{})
            << "one line, and an assertion only above 2500 ms";
    }
}

}  // namespace
