/*
 * Checks how time spans are written and how a team countdown is kept in the stored preferences.
 * The timer manager gets its team timers from the shared TeamTimerSource, so it is initialized
 * with that source before use, and again after the run is killed. The stored form is a small JSON
 * text with a start and an end time.
 */
#include "game/team/team_timers.h"

#include <gtest/gtest.h>

#include "../economy/economy_run.h"
#include "foundation/storage/player_prefs.h"
#include "foundation/time/timer_manager.h"

namespace {

using game::team::FormatSpan;
using game::team::TeamTimers;
using game::team::TeamTimerSource;
using game::team::TeamTimerType;
using game::team::TimerFormat;
using host::TimeSpan;

TEST(TeamTimeText, EachFormatWritesSpansAsTheScreensShowThem) {
    // Reward leaves out zero hours after whole days, and the space ending "2d 3h " is part of the
    // text. Heart adds an hours field only from one hour up. Past a day, Event stops at the hours
    // where Default goes on to the seconds.
    struct Case {
        TimeSpan span;
        TimerFormat format;
        const char* text;
    } const cases[] = {
        {TimeSpan(2, 0, 0, 0), TimerFormat::Reward, "2 Days"},
        {TimeSpan(2, 3, 0, 0), TimerFormat::Reward, "2d 3h "},
        {TimeSpan(0, 3, 5, 0), TimerFormat::Reward, "3h 05m"},
        {TimeSpan(0, 0, 45, 0), TimerFormat::Reward, "45m"},
        {TimeSpan(0, 0, 59, 30), TimerFormat::Heart, "59:30"},
        {TimeSpan(0, 1, 5, 0), TimerFormat::Heart, "01:05:00"},
        {TimeSpan(1, 5, 0, 0), TimerFormat::Event, "1D 05h"},
        {TimeSpan(1, 5, 0, 0), TimerFormat::Default, "1D 05:00:00"},
        {TimeSpan(0, 3, 59, 59), TimerFormat::Default, "03:59:59"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatSpan(c.span, c.format), c.text) << c.text;
}

class TeamTimersTest : public testing::Test {
  protected:
    host::Preferences& Prefs() { return foundation::StoredPreferences(); }
    test::EconomyRun run;
};

TEST_F(TeamTimersTest, TheLivesRequestCoolDownIsKeptUnderItsKeyAndSurvivesARestart) {
    auto& timers = foundation::TimerManager::Instance();
    timers.Initialize(&TeamTimerSource::Shared());
    timers.AddTimer(TeamTimerType::TeamRequestHeartCooltime, 240.0);
    EXPECT_TRUE(timers.IsRunning(TeamTimerType::TeamRequestHeartCooltime));
    const std::string stored = Prefs().GetString("TIMER_KEY_6");
    // Finding the prefix at position 0 means the text starts with it; the times themselves depend
    // on the clock and are not compared.
    EXPECT_EQ(stored.rfind(R"({"startTimeString":")", 0), 0u) << stored;
    EXPECT_NE(stored.find(R"(","destTimeString":")"), std::string::npos) << stored;

    // Written out at once: a killed app keeps the cool-down.
    run.Kill();
    auto& again = foundation::TimerManager::Instance();
    again.Initialize(&TeamTimerSource::Shared());
    EXPECT_TRUE(again.IsRunning(TeamTimerType::TeamRequestHeartCooltime));
    again.RemoveTimer(TeamTimerType::TeamRequestHeartCooltime);
    // Removing a timer must erase its stored text too, or the next start would bring it back.
    EXPECT_FALSE(Prefs().HasKey("TIMER_KEY_6"));
    EXPECT_FALSE(again.IsRunning(TeamTimerType::TeamRequestHeartCooltime));
}

TEST_F(TeamTimersTest, AnUnreadableStoredCountdownIsNoCountdown) {
    // The first is no JSON, the second has month 13 and an end that is no date, and the third has
    // dashes and no time of day.
    for (const char* text : {"not json", R"({"startTimeString":"2026/13/01 00:00:00","destTimeString":"x"})",
                             R"({"startTimeString":"2026-01-01","destTimeString":"2026-01-02"})"}) {
        Prefs().SetString("TIMER_KEY_6", text);
        EXPECT_EQ(TeamTimers::Instance().TryGetTimer("TIMER_KEY_6"), nullptr) << text;
    }
    Prefs().SetString("TIMER_KEY_6",
                      R"({"startTimeString":"2026/01/01 10:00:00","destTimeString":"2026/01/01 14:00:00"})");
    // The same key failed three times just before, so each lookup must go by the text stored now.
    const auto* timer = TeamTimers::Instance().TryGetTimer("TIMER_KEY_6");
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->destTime.Hour(), 14);
}

}  // namespace
