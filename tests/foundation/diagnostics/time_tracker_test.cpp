/*
 * Times stretches of work between check points and checks the report built from them. The timing
 * tests read a fake clock in seconds that they move by hand, so the expected milliseconds are
 * exact. A holder keeps trackers by key, an automatic one logs on destruction, and the last test
 * covers coloured log lines.
 */
#include "foundation/diagnostics/time_tracker.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/log_capture.h"

namespace {

using foundation::TimeTracker;

// The returned function reads now through this object, so the clock must stay in place for as long
// as its trackers use it.
struct FakeClock {
    double now = 100;
    TimeTracker::Clock Get() {
        return [this] { return now; };
    }
};

TEST(TimeTracker, CheckPointsAndReport) {
    FakeClock clock;
    TimeTracker tracker("Boot", clock.Get());
    // Construction records a first trace by itself, which counts here but is not listed in the
    // report.
    EXPECT_EQ(tracker.Count(), 1u);
    EXPECT_EQ(tracker.LastElapsedTime(), 0);
    clock.now += 0.012;
    tracker.CheckPoint("A");
    clock.now += 0.018;
    tracker.CheckPoint("B");
    EXPECT_EQ(tracker.LastElapsedTime(), 18);
    EXPECT_EQ(tracker.ExportDebugLog(),
              "TimeTracker_Boot\n 12 | 18 \n\n[Detailed]\n[1] A: 12ms\n[2] B: 18ms");

    tracker.Stop();
    clock.now += 5;
    // 12 + 18 = 30: the five seconds after Stop are not counted.
    EXPECT_EQ(tracker.TotalElapsedTime(), 30);
    tracker.Restart();
    EXPECT_EQ(tracker.TotalElapsedTime(), 0);
}

TEST(TimeTracker, ReportBreaksAfterEveryTenthValue) {
    FakeClock clock;
    TimeTracker tracker("T", clock.Get());
    for (int i = 0; i < 11; ++i) {
        clock.now += 0.001;
        tracker.CheckPoint("p");
    }
    const auto report = tracker.ExportDebugLog();
    const auto first = report.find('\n') + 1;
    const auto line = report.substr(first, report.find('\n', first) - first);
    // Ten values need nine bars; the eleventh value starts the next line.
    EXPECT_EQ(std::ranges::count(line, '|'), 9) << line;
    EXPECT_EQ(report.substr(report.find('\n', first) + 1, 4), " 1 \n");
}

TEST(TimeTracker, BatchesAndDispose) {
    FakeClock clock;
    const auto sizes = [&](int checkPoints) {
        TimeTracker tracker("T", clock.Get());
        for (int i = 0; i < checkPoints; ++i)
            tracker.CheckPoint("p");
        std::vector<std::size_t> result;
        for (const auto& batch : tracker.ExportImpalaLog())
            result.push_back(batch.size());
        return result;
    };
    // A batch holds up to 15 check points, and a tracker without check points still gives one
    // empty batch.
    EXPECT_EQ(sizes(30), (std::vector<std::size_t>{15, 15}));
    EXPECT_EQ(sizes(16), (std::vector<std::size_t>{15, 1}));
    EXPECT_EQ(sizes(0), (std::vector<std::size_t>{0}));

    TimeTracker tracker("T", clock.Get());
    clock.now += 0.007;
    tracker.Dispose();
    tracker.CheckPoint("again");
    // Dispose removed the starting trace, so the count is 1 and not 2, and the new check point
    // still measures from construction.
    ASSERT_EQ(tracker.Count(), 1u);
    EXPECT_EQ(tracker.TimeTraces()[0].elapsedTime, 7);
    EXPECT_EQ(tracker.TimeTraces()[0].totalTime, 7);
}

TEST(TimeTrackerHolder, KeysReplaceAndEnd) {
    test::LogCapture capture;
    FakeClock clock;
    foundation::TimeTrackerHolder holder;
    holder.StartTimeCheck("load", std::nullopt, clock.Get()).CheckPoint("first");
    auto& second = holder.StartTimeCheck("load", "Loading", clock.Get());
    EXPECT_EQ(holder.GetTimeTracker("load"), &second);
    // One trace means a new tracker: the check point named first went with the tracker that was
    // replaced.
    EXPECT_EQ(second.Count(), 1u);
    EXPECT_EQ(holder.CheckTime("missing", "x"), nullptr);
    auto ended = holder.EndTimeTracking("load");
    ASSERT_TRUE(ended);
    EXPECT_EQ(holder.GetTimeTracker("load"), nullptr);
    EXPECT_TRUE(capture.Contains("TimeTracker_Loading"));
}

TEST(AutoTimeTracker, ReportsItsEndWhenItGoes) {
    test::LogCapture capture;
    {
        // The inner block ends the tracker's life while the capture is still there to receive its
        // last line.
        foundation::AutoTimeTracker tracker("Splash");
    }
    EXPECT_TRUE(capture.Contains("Splash :: End Process"));
}

}  // namespace

#include "foundation/diagnostics/colored_debug.h"
#include "foundation/support/app_run.h"

namespace {

TEST(ColoredDebug, PrefixLineFirstAndBadColoursRefused) {
    test::AppRun run;
    test::LogCapture capture;
    // 7 names no colour, and the throw must come before anything is logged.
    EXPECT_THROW(foundation::ColoredDebug::Log("x", static_cast<foundation::DebugColor>(7)),
                 std::out_of_range);
    EXPECT_TRUE(capture.Lines().empty());
    foundation::ColoredDebug::SetEnablePrefix(true);
    foundation::ColoredDebug::Log("board", foundation::DebugColor::Red);
    ASSERT_EQ(capture.Lines().size(), 2u);
    EXPECT_EQ(capture.Lines()[0].message, std::string(21, '#'));
    EXPECT_EQ(capture.Lines()[1].message, "board");
    EXPECT_EQ(foundation::ColoredDebug::GetHtmlColorCode(foundation::DebugColor::Orange), "FAD656");
}

}  // namespace
