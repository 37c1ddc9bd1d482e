// The relative time phrases and the start of a week.

#include "platform/util/date_time_helper.h"

#include <gtest/gtest.h>

namespace {

using host::DateTime;
using host::TimeSpan;
using platform::DateTimeHelper;

// Holds the clock at a fixed moment, so that phrases measured from the present come out the same
// on each run.
class FriendlyRelativeTime : public ::testing::Test {
  protected:
    // Half a second into a second, so that the truncated parts show.
    const DateTime now = DateTime(2026, 12, 29, 12, 0, 0, 500, host::DateTimeKind::Utc);
    // The callback reads `now`, which is declared first and so outlives the override.
    host::Clock::Override clock{{.utcTicks = [this] { return now.Ticks(); }}};
};

TEST_F(FriendlyRelativeTime, NamesEachStepInThePastAndTheFuture) {
    struct Case {
        double seconds;  // positive: in the past
        const char* text;
    };
    // The texts are compared exactly, including the small "in" of the seconds and the capital "In"
    // of the longer steps. A unit takes over before it is full: 45 minutes already read as an hour
    // and 361 days as a year. Larger counts are cut, not rounded, so 90 minutes give "1 Hours
    // Ago".
    const Case cases[] = {
        {1, "One Second Ago"},         {30, "30 Seconds Ago"},
        {-1, "in one second"},         {-30, "in 30 seconds"},
        {90, "A Minute Ago"},          {-90, "In A Minute"},
        {30 * 60, "30 Minutes Ago"},   {-(30 * 60 - 0.3), "In 29 Minutes"},  // the minutes part is truncated
        {45 * 60, "An Hour Ago"},      {-45 * 60, "In An Hour"},
        {90 * 60, "1 Hours Ago"},      {-5 * 3600, "In 5 Hours"},
        {30 * 3600, "Yesterday"},      {-30 * 3600, "Tomorrow"},
        {3 * 86400, "3 Days Ago"},     {-3 * 86400, "In 3 Days"},
        {45 * 86400, "One Month Ago"}, {-45 * 86400, "In One Month"},
        {100 * 86400, "3 Months Ago"}, {-100 * 86400, "In 3 Months"},
        {400 * 86400, "One Year Ago"}, {-361 * 86400, "In One Year"},
        {800 * 86400, "2 Years Ago"},  {-800 * 86400, "In 2 Years"},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, since the rows share one check.
        SCOPED_TRACE(c.seconds);
        // Subtracting a negative span moves forward, so one expression covers both past and
        // future.
        EXPECT_EQ(DateTimeHelper::GetFriendlyRelativeTime(now - TimeSpan::FromSeconds(c.seconds)), c.text);
    }
    EXPECT_EQ(DateTimeHelper::GetFriendlyRelativeTime(now), "Right Now!");
}

// This overload takes a span, not a moment: a positive one lies in the past and gets no suffix, a
// negative one gets "from Now".
TEST(RelativeDate, NamesTheSpanRoundedAsItsStepSays) {
    struct Case {
        double minutes;
        const char* text;
    };
    // Minutes and hours are rounded here, not cut: 45 minutes are 0.75 hours and give "1 Hr".
    // Exact halves go to the even number, so 2.5 gives 2 but 3.5 gives 4.
    const Case cases[] = {
        {0.5, "Seconds"},         {-0.5, "Seconds from Now"},     {1, "1 Min"},
        {2.5, "2 Min"},  // halves to the even neighbour
        {3.5, "4 Min"},           {-12, "12 Min from Now"},       {45, "1 Hr"},
        {150, "2 Hrs"},  // 2.5 hours
        {210, "4 Hrs"},  // 3.5 hours
        {1440, "1 Day"},          {-5 * 1440, "5 Days from Now"}, {40 * 1440, "a Month"},
        {100 * 1440, "3 Months"}, {400 * 1440, "a Year"},         {800 * 1440, "2 Years"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minutes);
        EXPECT_EQ(DateTimeHelper::ToRelativeDate(TimeSpan::FromMinutes(c.minutes)), c.text);
    }
}

TEST(RelativeDate, MeasuresALocalTimeFromNow) {
    const DateTime now(2026, 12, 29, 12, 0, 0, 0, host::DateTimeKind::Utc);
    host::Clock::Override clock{{.utcTicks = [&now] { return now.Ticks(); }}};
    // Taken from the overridden clock as local time, so the differences below do not depend on the
    // time zone of the machine.
    const DateTime localNow = DateTime::Now();
    EXPECT_EQ(DateTimeHelper::ToRelativeDate(localNow - TimeSpan::FromHours(5)), "5 Hrs");
    EXPECT_EQ(DateTimeHelper::ToRelativeDate(localNow + TimeSpan::FromMinutes(10)), "10 Min from Now");
}

TEST(StartOfWeek, IsMidnightOfTheWeeksFirstDay) {
    const DateTime sunday(2026, 12, 27, 15, 30, 0);
    const DateTime monday(2026, 12, 28, 9, 0, 0);
    // Confirms that the date is a Sunday and that Sunday counts as 0, on which the day numbers
    // passed below rely.
    ASSERT_EQ(sunday.DayOfWeek(), 0);
    // With weeks starting on Monday, a Sunday is the last day, so the start lies six days back,
    // and 15:30 is dropped.
    EXPECT_EQ(DateTimeHelper::StartOfWeek(sunday, 1), DateTime(2026, 12, 21));
    EXPECT_EQ(DateTimeHelper::StartOfWeek(monday, 1), DateTime(2026, 12, 28));
    EXPECT_EQ(DateTimeHelper::StartOfWeek(sunday, 0), DateTime(2026, 12, 27));
    // From Monday back to the latest Wednesday is five days, the 28th to the 23rd.
    EXPECT_EQ(DateTimeHelper::StartOfWeek(monday, 3), DateTime(2026, 12, 23));
}

}  // namespace
