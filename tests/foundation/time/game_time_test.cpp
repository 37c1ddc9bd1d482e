/*
 * Exercises stored daily and weekly counters, calendar helpers and persistent countdown timers
 * against a clock that the tests move by hand. The fixture takes over the clock, then starts an
 * app on a temporary data folder. A test writes through the helpers, lets time pass or relaunches
 * the app, and reads back both through the helpers and from the raw preferences, so the stored
 * format is pinned too. Where the server's time matters, a fixed answer is injected and frames are
 * run until it has arrived.
 */
#include "foundation/time/game_time.h"

#include <gtest/gtest.h>

#include "foundation/storage/player_prefs.h"
#include "foundation/support/app_run.h"
#include "foundation/support/device_clock.h"
#include "foundation/time/countdown_timers.h"
#include "foundation/time/server_time.h"
#include "support/log_capture.h"

namespace {

using foundation::CountdownTimerManager;
using foundation::DatePlayerPrefsHelper;
using foundation::TimeHelper;

// A time service that answers one fixed time.
struct FixedTime : foundation::BaseTimeGetter {
    explicit FixedTime(host::DateTime utc) : utc(utc) {}
    // Awaits nothing, so the answer is complete as soon as the coroutine runs.
    host::Task<foundation::TimeAnswer> GetTime() override { co_return foundation::TimeAnswer{true, utc, 0}; }
    host::DateTime utc;
};

class GameTimeTest : public testing::Test {
  protected:
    // The day is taken from the helper's own standard time, so expectations hold whatever the
    // machine's time zone is.
    host::DateTime Today() { return DatePlayerPrefsHelper::GetStandardTime().Date(); }
    // Moves the stopwatch as well as the wall clock. A known server time counts on by the
    // stopwatch, so moving only `utc` would leave the server on its old day.
    void NextDay() { clock.Pass(24 * 3600); }
    // The server's time, `utc` now, becomes known to the running app.
    void ServerTimeKnownAt(host::DateTime utc) {
        auto& time = foundation::ServerTime::Instance();
        time.SwitchTo(host::MakeRef<FixedTime>(utc));
        time.RunGetServerTime(0);
        // The answer arrives over frames, so they are run one at a time, up to 60, until the time
        // is valid.
        for (int i = 0; i < 60 && !time.IsValidServerTime(); ++i)
            run.Frames(1);
        // A failed ASSERT leaves only this helper. Callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE so that the test stops as well.
        ASSERT_TRUE(time.IsValidServerTime());
    }
    // Must stay declared before `run`: members are built in order and destroyed in reverse, so the
    // app starts and quits under the overridden clock.
    test::DeviceClock clock;
    test::AppRun run;
};

TEST_F(GameTimeTest, DidTodayAndWithinTime) {
    // A stored date of tomorrow counts as done today by default, and does not when the second
    // argument is false.
    DatePlayerPrefsHelper::SetDateTime("gift", Today().AddDays(1));
    EXPECT_TRUE(DatePlayerPrefsHelper::GetDidToday("gift"));
    EXPECT_FALSE(DatePlayerPrefsHelper::GetDidToday("gift", false));

    DatePlayerPrefsHelper::SetDidToday("gift", false);
    // Clearing writes the default date as text instead of removing the key, and both queries below
    // read that date as not done.
    EXPECT_EQ(foundation::StringPlayerPrefs{"gift"}.Get(), "0001/01/01 00:00:00");
    EXPECT_FALSE(DatePlayerPrefsHelper::GetDidToday("gift"));
    EXPECT_FALSE(DatePlayerPrefsHelper::GetDidWithinTime("gift", host::TimeSpan(1, 0, 0, 0)));
    DatePlayerPrefsHelper::SetDidNow("gift", true);
    EXPECT_TRUE(DatePlayerPrefsHelper::GetDidWithinTime("gift", host::TimeSpan(0, 1, 0)));
    // The widest possible window must still accept a moment just recorded, without overflowing.
    EXPECT_TRUE(DatePlayerPrefsHelper::GetDidWithinTime("gift", host::TimeSpan::MaxValue()));
}

TEST_F(GameTimeTest, DailyCountersTurnAtLocalMidnight) {
    ASSERT_NO_FATAL_FAILURE(ServerTimeKnownAt(clock.utc));
    EXPECT_EQ(DatePlayerPrefsHelper::GetCountToday("spins", 5), 5);
    // The first read stored its default of 5, so the default of 9 is not used; adding 2 then gives
    // 7.
    EXPECT_EQ(DatePlayerPrefsHelper::GetCountToday("spins", 9), 5);
    DatePlayerPrefsHelper::AddCountToday("spins", 2);
    EXPECT_EQ(DatePlayerPrefsHelper::GetCountToday("spins", 9), 7);
    NextDay();
    DatePlayerPrefsHelper::AddCountToday("spins", 2);  // resets to its own default 0 first
    // The add above already opened the new day at 0 + 2, so this default of 5 does not apply.
    EXPECT_EQ(DatePlayerPrefsHelper::GetCountToday("spins", 5), 2);
}

TEST_F(GameTimeTest, ADayTurnsAtLocalMidnight) {
    // A run started a minute before local midnight, so that its server clock starts there.
    clock.utc = host::DateTime(2030, 6, 1, 23, 59, 0, host::DateTimeKind::Local).ToUniversalTime();
    test::AppRun beforeMidnight;
    EXPECT_EQ(DatePlayerPrefsHelper::GetCountToday("hearts", 0), 0);
    DatePlayerPrefsHelper::SetCountToday("hearts", 4);
    clock.Pass(30);
    EXPECT_EQ(DatePlayerPrefsHelper::GetCountToday("hearts", 0), 4);
    // 23:59:30 was still the same day; 60 seconds more make it 00:00:30 of the next, and the
    // default is returned.
    clock.Pass(60);
    EXPECT_EQ(DatePlayerPrefsHelper::GetCountToday("hearts", 0), 0);
}

// A start on a device clock a day ahead of the server's: until the server's time is known the
// device's new day reads as a fresh count but is not marked, so the server's day keeps its count
// (no second free day) and the server's next day still starts afresh.
TEST_F(GameTimeTest, ADeviceDayAheadOfTheServerTimeIsNotMarkedBeforeThatTimeIsKnown) {
    // Kept from before the device clock moves, so that the second fetch answers with the same
    // server day as the first.
    const host::DateTime server = clock.utc;
    ASSERT_NO_FATAL_FAILURE(ServerTimeKnownAt(server));
    DatePlayerPrefsHelper::AddCountToday("spins", 1);
    const std::string mark = foundation::StringPlayerPrefs{"spins_LAST_DATE_CHECK_KEY"}.Get();
    clock.utc = clock.utc.AddDays(1);
    run.Relaunch();
    EXPECT_EQ(DatePlayerPrefsHelper::GetCountToday("spins"), 0);
    EXPECT_EQ(foundation::StringPlayerPrefs{"spins_LAST_DATE_CHECK_KEY"}.Get(), mark);
    // The helper reports 0 while the stored count is still 1: a read on an unconfirmed day writes
    // neither the count nor the mark.
    EXPECT_EQ(foundation::IntPlayerPrefs{"spins"}.Get(0), 1);

    ASSERT_NO_FATAL_FAILURE(ServerTimeKnownAt(server));
    // The confirmed day matches the stored mark again, so the count of 1 is back.
    EXPECT_EQ(DatePlayerPrefsHelper::GetCountToday("spins"), 1);
    NextDay();
    EXPECT_EQ(DatePlayerPrefsHelper::GetCountToday("spins"), 0);
}

TEST_F(GameTimeTest, WeeklyCountersResetInANewWeek) {
    // This first read also marks the current week; the direct write of 8 below therefore counts as
    // this week's value.
    EXPECT_EQ(DatePlayerPrefsHelper::GetCountThisWeek("race", 3), 3);
    foundation::IntPlayerPrefs{"race"}.Set(8);
    EXPECT_EQ(DatePlayerPrefsHelper::GetCountThisWeek("race", 3), 8);
    // Seven days on is always another week, whatever weekday the start falls on.
    for (int i = 0; i < 7; ++i)
        NextDay();
    EXPECT_EQ(DatePlayerPrefsHelper::GetCountThisWeek("race", 3), 3);

    // An unreadable week marker is replaced, so that the counter still resets a week later.
    foundation::StringPlayerPrefs{"league_이번주대표날짜키"}.Set("next monday");
    foundation::IntPlayerPrefs{"league"}.Set(8);
    // The bad marker does not cost the player the count: 8 is kept, and the current week is marked
    // in its place.
    EXPECT_EQ(DatePlayerPrefsHelper::GetCountThisWeek("league", 3), 8);
    for (int i = 0; i < 7; ++i)
        NextDay();
    EXPECT_EQ(DatePlayerPrefsHelper::GetCountThisWeek("league", 3), 3);
}

TEST(TimeHelper, WeeksStartOnMonday) {
    const host::DateTime sunday(2024, 3, 10), monday(2024, 3, 11), nextSunday(2024, 3, 17);
    // Neighbouring days can lie in different weeks, while Monday and the Sunday six days later
    // share one.
    EXPECT_FALSE(TimeHelper::IsOnSameWeekBetween(sunday, monday));
    EXPECT_TRUE(TimeHelper::IsOnSameWeekBetween(monday, nextSunday));
    // Even one and the same date gives false here, so a caller cannot assume that a date shares a
    // week with itself.
    EXPECT_FALSE(TimeHelper::IsOnSameWeekBetween(host::DateTime(1999, 5, 5), host::DateTime(1999, 5, 5)));
    // Weekday numbers start with Sunday as 0, the index with Monday as 0, so Sunday becomes 6.
    EXPECT_EQ(TimeHelper::DayOfWeekIndex(0), 6);
    EXPECT_EQ(TimeHelper::DayOfWeekIndex(1), 0);
    EXPECT_EQ(TimeHelper::GetEventTimerFormat(host::TimeSpan(23, 59, 59)), "hh':'mm':'ss");
    EXPECT_EQ(TimeHelper::GetEventTimerFormat(host::TimeSpan(1, 0, 0, 1)), "%d' days'");
    // A negative day part also picks the days format: the choice is not simply whether the span is
    // at least one day.
    EXPECT_EQ(TimeHelper::GetEventTimerFormat(host::TimeSpan(-1, 0, 0, 0)), "%d' days'");
}

TEST_F(GameTimeTest, NextAndCurrentWeekDays) {
    const auto today = host::DateTime::Now().Date();
    const auto next = TimeHelper::GetNextDateTo(today.DayOfWeek(), false);
    EXPECT_EQ(next, today.AddDays(7));  // the same weekday: a week later
    const auto sunday = TimeHelper::GetCurrentWeekDateTime(false, 0, 6);
    EXPECT_EQ(sunday.DayOfWeek(), 0);
    EXPECT_EQ(sunday.Hour(), 6);
    EXPECT_TRUE(TimeHelper::IsOnSameWeekBetween(sunday, today));
    // Sunday closes the week, so it is never before today. If today is itself Sunday, the hour of
    // 6 still puts it after today's midnight.
    EXPECT_GT(sunday, today);
}

TEST_F(GameTimeTest, CountdownsAddTimeAndSurviveARelaunch) {
    auto& timers = CountdownTimerManager::Instance();
    EXPECT_EQ(timers.GetTimer("TIMER_HEART"), nullptr);
    const auto now = foundation::ServerTimeManager::GetLocalTime(true);
    auto& timer = timers.SetTimer("TIMER_HEART", now.AddMinutes(10), true);
    EXPECT_EQ(timers.GetTimer("TIMER_HEART"), &timer);  // the same object
    timers.AddTimeToTimer("TIMER_HEART", 30, true);
    EXPECT_EQ(timer.DestTime(), now.AddMinutes(40));
    // Pins the stored text, field order included, since later launches read it back.
    EXPECT_EQ(foundation::StringPlayerPrefs{"TIMER_HEART"}.Get(),
              R"({"startTimeString":"0001/01/01 00:00:00","destTimeString":")" + timer.DestTimeString() +
                  R"(","useServerTime":true})");

    // The end at 40 minutes is now 20 minutes past. Adding 30 to it would leave only 10, so a
    // finished timer is extended from the present instead: 60 + 30 = 90 minutes after `now`.
    clock.Pass(3600);
    timers.AddTimeToTimer("TIMER_HEART", 30, true);  // finished: from now
    EXPECT_EQ(timer.DestTime(), now.AddSeconds(3600).AddMinutes(30));
    EXPECT_EQ(timer.Display(), "30m 0s");

    run.Relaunch();
    // The manager is fetched anew after the relaunch; references taken before it are not used
    // again.
    auto* loaded = CountdownTimerManager::Instance().GetTimer("TIMER_HEART");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->DestTime(), now.AddSeconds(3600).AddMinutes(30));
    EXPECT_EQ(loaded->StartTime(), host::DateTime());  // no start recorded yet
    CountdownTimerManager::Instance().RemoveTimer("TIMER_HEART");
    EXPECT_EQ(CountdownTimerManager::Instance().GetTimer("TIMER_HEART"), nullptr);

    test::LogCapture capture;
    foundation::StringPlayerPrefs{"TIMER_BAD"}.Set("{oops");
    EXPECT_EQ(CountdownTimerManager::Instance().GetTimer("TIMER_BAD"), nullptr);
    EXPECT_EQ(capture.Errors().size(), 1u);
    // Unreadable text gives no timer and one logged error, but is left in place and not
    // overwritten.
    EXPECT_EQ(foundation::StringPlayerPrefs{"TIMER_BAD"}.Get(), "{oops");
}

TEST(CountdownFormats, ChosenBySpan) {
    using M = CountdownTimerManager;
    struct Case {
        host::TimeSpan span;
        const char* format;
    };
    // Two units are shown at most, and a zero second unit is dropped: 1:00:59 gives hours alone,
    // and 2 days with 30 minutes gives days alone.
    const Case cases[] = {
        {host::TimeSpan(0, 5, 3), "m'm 's\\s"},    {host::TimeSpan(1, 0, 59), "h\\h"},
        {host::TimeSpan(3, 5, 0), "h'h 'm\\m"},    {host::TimeSpan(2, 0, 30, 0), "d\\d"},
        {host::TimeSpan(1, 1, 0, 0), "d'd 'h\\h"}, {host::TimeSpan(0, 0, -65), "m'm 's\\s"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(M::GetTimeFormat(c.span), c.format) << c.span.ToString();
    EXPECT_EQ(M::GetHeartTimeFormat(host::TimeSpan(0, 59, 59)), "mm\\:ss");
    EXPECT_EQ(M::GetHeartTimeFormat(host::TimeSpan(1, 0, 0)), "h\\h");
    EXPECT_EQ(M::GetHeartTimeFormat(host::TimeSpan(1, 0, 30, 0)), "d\\d");
    // Formatting drops the sign, so 65 seconds overdue reads like 65 seconds left.
    EXPECT_EQ(host::TimeSpan(0, 0, -65).Format("m'm 's\\s"), "1m 5s");
}

}  // namespace
