/*
 * Drives the timer manager's periodic check and its listeners on a virtual clock. Timers live in
 * an in-memory source that the tests can inspect, and server time decides when they end. Listeners
 * are called from checks that run during frames, so tests about them must run frames as well as
 * move the clock; queries on a timer need only the clock.
 */
#include "foundation/time/timer_manager.h"

#include <gtest/gtest.h>

#include <map>

#include "foundation/support/app_run.h"
#include "foundation/support/device_clock.h"
#include "foundation/time/server_time.h"
#include "support/log_capture.h"

namespace {

using foundation::TimerEventType;
using foundation::TimerManager;
using foundation::TimerType;

// Keeps start and end per key in a map, so a test can read what the manager saved.
struct MemorySource : foundation::ITimerDataSource {
    std::map<int, std::pair<host::DateTime, host::DateTime>> timers;
    bool GetTimer(int key, host::DateTime& start, host::DateTime& end) override {
        // Both dates are reset first, so an unknown key leaves default dates and not the caller's
        // old values.
        start = end = host::DateTime();
        const auto it = timers.find(key);
        if (it == timers.end()) return false;
        std::tie(start, end) = it->second;
        return true;
    }
    void SaveTimer(int key, host::DateTime start, host::DateTime end) override { timers[key] = {start, end}; }
    void ClearTimer(int key) override { timers.erase(key); }
};

// The number is the key under which the source stores the timer, hence `source.timers[6]` below.
const TimerType kHeart{6, "TeamRequestHeartCooltime"};

class TimerManagerTest : public testing::Test {
  protected:
    void SetUp() override { manager.Initialize(&source); }
    host::DateTime Now() { return foundation::ServerTime::Instance().GetServerTime(); }
    // Moves the clocks and runs the frames of that time.
    void Pass(double seconds) {
        clock.Pass(seconds);
        // Sixty frames make a second, and a fraction is cut off: 0.34 seconds give 20 frames. The
        // clock has already jumped the whole way when the first of them runs.
        run.Frames(static_cast<int>(seconds * 60));
    }
    test::DeviceClock clock;
    test::AppRun run;
    MemorySource source;
    // Declared after `run`, so that the instance is fetched once the app exists.
    TimerManager& manager = TimerManager::Instance();
};

TEST_F(TimerManagerTest, EndListenersFireOnceAndAgainAfterMoreTime) {
    int ends = 0;
    manager.AddListener(kHeart, TimerEventType::TimerEnd, [&](host::DateTime, host::DateTime) { ++ends; });
    manager.AddTimer(kHeart, 5.0);
    Pass(1);
    EXPECT_EQ(ends, 0);
    // Timer lengths are in minutes: 301 seconds have now passed against 5 minutes. The 10 seconds
    // after that show that the end is told once.
    Pass(300);
    EXPECT_EQ(ends, 1);
    Pass(10);
    EXPECT_EQ(ends, 1);
    manager.AddTimer(kHeart, 5.0);
    Pass(301);
    EXPECT_EQ(ends, 2);
}

TEST_F(TimerManagerTest, RepeatedInitialiseRunsOneLoopAndAFailingListenerDoesNotStopIt) {
    manager.Initialize(&source);
    manager.Initialize(&source);  // the teams tab opened three times
    int running = 0;
    // The failing listener comes first: those after it are still called at every check.
    manager.AddListener(kHeart, TimerEventType::TimerRunning,
                        [&](host::DateTime, host::DateTime) { throw std::runtime_error("bad label"); });
    manager.AddListener(kHeart, TimerEventType::TimerRunning,
                        [&](host::DateTime, host::DateTime) { ++running; });
    manager.AddTimer(kHeart, 10.0);
    test::LogCapture capture;
    Pass(0.34);  // the listeners join at this check
    const int before = running;
    // Checks come about three times a second, so 3.4 seconds hold about ten. Three loops side by
    // side would give about thirty.
    Pass(3.4);
    EXPECT_NEAR(running - before, 10, 1);  // one call per check, not three
    EXPECT_FALSE(capture.Errors().empty());
}

TEST_F(TimerManagerTest, AddingTimeAndRunningChecks) {
    manager.AddTimer(kHeart, 5.0);
    EXPECT_EQ(manager.GetEndTime(kHeart), Now().AddMinutes(5));
    // No frames are run here: the end time and IsRunning are worked out from the clock, without
    // waiting for a check.
    clock.Pass(3 * 60);
    manager.AddTimer(kHeart, 5.0);  // 2 minutes left: 7 from now, start kept
    EXPECT_EQ(manager.GetEndTime(kHeart), Now().AddMinutes(7));
    EXPECT_EQ(source.timers[6].first, Now().AddMinutes(-3));

    clock.Pass(3600);
    manager.AddTimer(kHeart, 5.0);  // ended an hour ago: a new window from now
    // The start moves to now as well; extending the old window would have kept it.
    EXPECT_EQ(source.timers[6].first, Now());
    EXPECT_TRUE(manager.IsRunning(kHeart));
    clock.Pass(301);
    EXPECT_FALSE(manager.IsRunning(kHeart));
    // An ended timer reports the default date, not its past end.
    EXPECT_EQ(manager.GetEndTime(kHeart), host::DateTime());
}

TEST_F(TimerManagerTest, ListenersAddedAndRemovedBeforeACheckAreNeverCalled) {
    int added = 0, removed = 0;
    manager.AddListener(kHeart, TimerEventType::TimerAdded, [&](host::DateTime, host::DateTime) { ++added; });
    const int key = manager.AddListener(kHeart, TimerEventType::TimerRunning,
                                        [&](host::DateTime, host::DateTime) { ++removed; });
    manager.RemoveListener(kHeart, key);
    // Long enough for one check, at which waiting listeners join; the one removed before it must
    // not.
    Pass(0.5);
    manager.AddTimer(kHeart, 1.0);
    const auto end = manager.GetEndTime(kHeart);
    manager.AddTimer(kHeart, end);  // the stored end: ignored, nobody told
    Pass(2);
    EXPECT_EQ(added, 1);
    EXPECT_EQ(removed, 0);
}

TEST(ToRemainTimeText, DaysEndAndClock) {
    EXPECT_EQ(foundation::ToRemainTimeText(host::TimeSpan(23, 59, 59)), "23:59:59");
    // A part of a day counts as a whole one: 1 day and 3 hours give 2.
    EXPECT_EQ(foundation::ToRemainTimeText(host::TimeSpan(1, 3, 0, 0)), "2 Days left");
    EXPECT_EQ(foundation::ToRemainTimeText(host::TimeSpan(0, 0, -5)), "Finished");
    // With a blank end text a past span falls through to the clock form, where each part keeps its
    // sign.
    EXPECT_EQ(foundation::ToRemainTimeText(host::TimeSpan(0, 0, -65), "{0:D} Days left", " "), "00:-01:-05");
}

}  // namespace
