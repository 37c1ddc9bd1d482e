/*
 * Checks how simple timers are displayed, and that their ends survive a relaunch.
 */
#include "foundation/time/simple_timers.h"

#include <gtest/gtest.h>

#include "foundation/storage/player_prefs.h"
#include "foundation/support/app_run.h"
#include "foundation/support/device_clock.h"

namespace {

TEST(SimpleTimers, DisplayAndStoredEnds) {
    test::DeviceClock clock;
    test::AppRun run;
    auto& timers = foundation::SimpleTimerManager::Instance();
    const auto now = host::DateTime::Now();
    // The display leaves out whole days, so a day and two hours shows only 02.
    EXPECT_EQ(timers.SetTimer("box", now.Add(host::TimeSpan(1, 2, 3, 4))).Display(), "02:03:04");
    // Each part carries its own sign: -65 seconds is -1 minute and -5 seconds.
    EXPECT_EQ(timers.SetTimer("late", now.AddSeconds(-65)).Display(), "00:-01:-05");
    EXPECT_TRUE(timers.GetTimer("late")->IsDone());
    run.Relaunch();
    auto& fresh = foundation::SimpleTimerManager::Instance();
    ASSERT_TRUE(fresh.GetTimer("box"));
    EXPECT_EQ(fresh.GetTimer("box")->DestTime(), now.Add(host::TimeSpan(1, 2, 3, 4)));
    foundation::StringPlayerPrefs{"bad"}.Set("soon");
    EXPECT_FALSE(fresh.GetTimer("bad"));
    // Text that is no date gives no timer and stays stored.
    EXPECT_EQ(foundation::StringPlayerPrefs{"bad"}.Get(), "soon");
}

}  // namespace
