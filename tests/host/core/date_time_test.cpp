/*
 * Checks the calendar, text patterns, zone conversion and clock of DateTime, along with TimeSpan
 * and Stopwatch. Values are counted in ticks of 100 nanoseconds from the start of year 1, and a
 * Kind says whether they are UTC, local or unspecified. Comparing two DateTime values ignores the
 * Kind, so tests that care about it check it separately. Results that depend on the zone or the
 * current time are pinned with ZoneScope and Clock::Override, which act until their scope ends.
 */
#include "host/core/date_time.h"

#include <gtest/gtest.h>
#include <time.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "host/core/app.h"

namespace {

using host::DateTime;
using host::DateTimeKind;
using host::TimeSpan;

// Sets the device zone for one test and puts the old one back.
class ZoneScope {
  public:
    // The old value is copied into a string first, because setenv may invalidate the pointer from
    // getenv. TZ belongs to the whole process, so no other thread should be reading the zone or
    // the environment meanwhile.
    explicit ZoneScope(const char* zone) {
        if (const char* old = std::getenv("TZ")) saved_ = old;
        setenv("TZ", zone, 1);
        // The C library keeps its own copy of the zone rules, and tzset makes it read TZ again.
        tzset();
    }
    ~ZoneScope() {
        if (saved_) {
            setenv("TZ", saved_->c_str(), 1);
        } else {
            // A TZ that was missing has to be removed again, since an empty value is not the same
            // as none.
            unsetenv("TZ");
        }
        tzset();
    }

  private:
    // Empty when TZ was not set at all, which differs from holding an empty string.
    std::optional<std::string> saved_;
};

TEST(DateTime, TheRangeRunsFromYearOneToYear9999) {
    DateTime min = DateTime::MinValue();
    EXPECT_EQ(min.Ticks(), 0);
    EXPECT_EQ(min.Year(), 1);
    EXPECT_EQ(min.Month(), 1);
    EXPECT_EQ(min.Day(), 1);
    EXPECT_EQ(min.DayOfWeek(), 1);  // a Monday
    EXPECT_EQ(DateTime(1, 1, 1), min);

    DateTime max = DateTime::MaxValue();
    EXPECT_EQ(max.Format("yyyy-MM-dd HH:mm:ss.fffffff"), "9999-12-31 23:59:59.9999999");
    EXPECT_EQ(max.DayOfYear(), 365);
    // 999 milliseconds are 9,990,000 ticks, and 9,999 more give 9,999,999, the last tick before
    // the next second.
    EXPECT_EQ(DateTime(9999, 12, 31, 23, 59, 59, 999).AddTicks(9999), max);

    // Arithmetic that leaves the range throws instead of wrapping or clamping, and so do the
    // constructors for parts that name no real date or time.
    EXPECT_THROW((void)min.AddTicks(-1), std::out_of_range);
    EXPECT_THROW((void)max.AddTicks(1), std::out_of_range);
    EXPECT_THROW((void)max.AddMonths(1), std::out_of_range);
    EXPECT_THROW((void)min.Add(TimeSpan::MinValue()), std::out_of_range);
    EXPECT_THROW(DateTime(-1), std::out_of_range);
    EXPECT_THROW(DateTime(0, 1, 1), std::out_of_range);
    EXPECT_THROW(DateTime(2023, 2, 29), std::out_of_range);
    EXPECT_THROW(DateTime(2024, 1, 1, 24, 0, 0), std::out_of_range);

    EXPECT_EQ(DateTime(1970, 1, 1).Ticks(), DateTime::kUnixEpochTicks);
    // Times before 1970 count backwards: -1 is the last millisecond of 1969, not a negative
    // fraction of a second.
    EXPECT_EQ(DateTime::FromUnixMilliseconds(-1).Format("o"), "1969-12-31T23:59:59.9990000Z");
    EXPECT_EQ(DateTime(1969, 12, 31, 23, 59, 59, 999).ToUnixMilliseconds(), -1);
    // 719,162 days lie between year 1 and 1970, and each has 86,400,000 milliseconds.
    EXPECT_EQ(min.ToUnixMilliseconds(), -62135596800000);
}

TEST(DateTime, CalendarArithmetic) {
    // A day the target month lacks becomes that month's last day, so 31 January lands on 29
    // February in 2024 and on 28 February in 2023.
    EXPECT_EQ(DateTime(2024, 1, 31).AddMonths(1), DateTime(2024, 2, 29));
    EXPECT_EQ(DateTime(2023, 1, 31).AddMonths(1), DateTime(2023, 2, 28));
    // Fifteen months back from March 2024 passes two year boundaries and ends in December 2022.
    EXPECT_EQ(DateTime(2024, 3, 15).AddMonths(-15), DateTime(2022, 12, 15));
    EXPECT_EQ(DateTime(2024, 2, 29).AddYears(1), DateTime(2025, 2, 28));
    // 1900 divides by 100 but not by 400, so it is no leap year, while 2000 is. The same rule
    // reaches back to year 1.
    for (auto [year, leap] : {std::pair{1, false}, {4, true}, {1900, false}, {2000, true}, {2024, true}}) {
        EXPECT_EQ(DateTime::IsLeapYear(year), leap) << year;
    }
    DateTime start(2024, 3, 7, 18, 5, 0);
    EXPECT_EQ(start.DayOfWeek(), 4);  // Thursday
    EXPECT_EQ(start.DayOfYear(), 31 + 29 + 7);
    EXPECT_EQ(start.Date(), DateTime(2024, 3, 7));
    EXPECT_EQ(start.TimeOfDay(), TimeSpan(18, 5, 0));
    // From 18:05 to midnight is 5 hours and 55 minutes.
    EXPECT_EQ((DateTime(2024, 3, 8) - start).TotalHours(), 5.0 + 55.0 / 60);
    EXPECT_EQ(start.AddDays(-0.5), DateTime(2024, 3, 7, 6, 5, 0));
    // The half millisecond is kept: 1.5 times 10,000 ticks is 15,000.
    EXPECT_EQ(start.AddMilliseconds(1.5).Ticks() - start.Ticks(), 15'000);
    EXPECT_EQ(start.SpecifyKind(DateTimeKind::Utc).AddHours(1).Kind(), DateTimeKind::Utc);
}

TEST(DateTime, FixedPatternsWriteAndReadBack) {
    struct Case {
        DateTime value;
        const char* pattern;
        const char* text;
        bool readsBack = true;  // false where the pattern leaves out part of the date
    };
    // A single letter such as G, o or s names a whole layout. Quotes and backslashes mark literal
    // text, and FFF drops trailing zeros, together with the dot when nothing is left. A two-digit
    // year of 24 reads back as 2024.
    const Case cases[] = {
        {DateTime(2024, 3, 7, 18, 5, 9), "yyyy-MM-dd HH:mm:ss", "2024-03-07 18:05:09"},
        {DateTime(2024, 3, 7, 18, 5, 9), "MM/dd/yyyy HH:mm:ss", "03/07/2024 18:05:09"},
        {DateTime(2024, 3, 7, 18, 5, 9), "yyyy/MM/dd HH:mm:ss", "2024/03/07 18:05:09"},
        {DateTime(2024, 3, 7, 18, 5, 9), "yyyyMMddHHmmss", "20240307180509"},
        {DateTime::MinValue(), "yyyy/MM/dd HH:mm:ss", "0001/01/01 00:00:00"},
        {DateTime(9999, 12, 31, 23, 59, 59), "yyyyMMddHHmmss", "99991231235959"},
        {DateTime(2024, 3, 7, 18, 5, 9), "G", "03/07/2024 18:05:09"},
        {DateTime(2024, 3, 7, 0, 0, 0), "yyyy-MM-dd ddd", "2024-03-07 Thu"},
        {DateTime(2024, 3, 7, 0, 5, 0), "dddd d MMMM yy, h:mm tt", "Thursday 7 March 24, 12:05 AM"},
        {DateTime(2024, 11, 7, 13, 5, 0), "MMM d H:m:s t", "Nov 7 13:5:0 P", false},
        {DateTime(2024, 3, 7, 18, 5, 9, 120), "HH:mm:ss.fff", "18:05:09.120", false},
        {DateTime(2024, 3, 7, 18, 5, 9, 120), "HH:mm:ss.FFF", "18:05:09.12", false},
        {DateTime(2024, 3, 7, 18, 5, 9), "HH:mm:ss.FFF", "18:05:09", false},
        {DateTime(1, 1, 7, 18, 0, 0), "'Day' dd \\a\\t HH\"h\"", "Day 07 at 18h"},
        {DateTime(2024, 3, 7, 18, 5, 9, DateTimeKind::Utc), "o", "2024-03-07T18:05:09.0000000Z"},
        {DateTime(2024, 3, 7, 18, 5, 9, 1), "o", "2024-03-07T18:05:09.0010000"},
        {DateTime(2024, 3, 7, 18, 5, 9), "s", "2024-03-07T18:05:09"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.Format(c.pattern), c.text) << c.pattern;
        auto read = DateTime::ParseExact(c.text, c.pattern);
        ASSERT_TRUE(read) << c.pattern << " " << c.text;
        // Without the year the date is of year 1, or today's for a time alone.
        const auto expected =
            c.readsBack ? c.value.Ticks() : read->Date().Ticks() + c.value.TimeOfDay().Ticks();
        EXPECT_EQ(read->Ticks(), expected) << c.pattern << " " << c.text;
        // A text ending in Z reads back as UTC, and one without a zone stays unspecified.
        EXPECT_EQ(read->Kind(), c.value.Kind()) << c.pattern;
    }
    // Seven digits of fraction survive the round trip.
    DateTime precise = DateTime(2024, 3, 7, 18, 5, 9, DateTimeKind::Utc).AddTicks(1234567);
    // The added 1,234,567 ticks are .1234567 seconds, so a reader that stopped at milliseconds
    // would lose the last four digits.
    EXPECT_EQ(DateTime::ParseExact(precise.Format("o"), "o")->Ticks(), precise.Ticks());
}

TEST(DateTime, ExactReadingRefusesTextThatDoesNotFit) {
    // Each text misses its pattern in one way, such as a part too short or too long, another
    // separator, or a date or hour that does not exist. A weekday must agree with the date: 7
    // March 2024 was a Thursday, so "Fri" is refused. The "o" layout needs all seven digits of
    // fraction.
    const std::pair<const char*, const char*> cases[] = {
        {"2024-03-07 18:05", "yyyy-MM-dd HH:mm:ss"},
        {"2024-03-07 18:05:09 ", "yyyy-MM-dd HH:mm:ss"},
        {"2024/03/07 18:05:09", "yyyy-MM-dd HH:mm:ss"},
        {"2023-02-29 00:00:00", "yyyy-MM-dd HH:mm:ss"},
        {"2024-13-01 00:00:00", "yyyy-MM-dd HH:mm:ss"},
        {"2024-03-07 24:00:00", "yyyy-MM-dd HH:mm:ss"},
        {"2024030718050", "yyyyMMddHHmmss"},
        {"202403071805091", "yyyyMMddHHmmss"},
        {"0000/01/01 00:00:00", "yyyy/MM/dd HH:mm:ss"},
        {"3/7/2024 18:05:09", "MM/dd/yyyy HH:mm:ss"},
        {"2024-03-07 Fri", "yyyy-MM-dd ddd"},
        {"13:05 PM", "hh:mm tt"},
        {"", "yyyy"},
        {"2024-03-07T18:05:09.12Z", "o"},
    };
    for (const auto& [text, pattern] : cases) {
        EXPECT_FALSE(DateTime::ParseExact(text, pattern)) << text << " as " << pattern;
    }
    // The caller says how to take a text without a zone.
    EXPECT_EQ(DateTime::ParseExact("20240307180509", "yyyyMMddHHmmss", DateTimeKind::Utc)->Kind(),
              DateTimeKind::Utc);
}

TEST(DateTime, GeneralReadingTakesTheCommonLayouts) {
    ZoneScope zone("UTC0");
    const DateTime expected(2024, 3, 7, 18, 5, 9);
    // With slashes the month comes first unless the text starts with the year, so 3/7/2024 is 7
    // March. Blanks around the text are ignored.
    const char* texts[] = {
        "2024-03-07T18:05:09", "2024-03-07 18:05:09", " 03/07/2024 18:05:09 ",   "3/7/2024 6:05:09 PM",
        "2024/03/07 18:05:09", "2024/3/7 18:05:09",   "2024-03-07T18:05:09.000",
    };
    for (const char* text : texts) {
        auto read = DateTime::Parse(text);
        ASSERT_TRUE(read) << text;
        EXPECT_EQ(*read, expected) << text;
        EXPECT_EQ(read->Kind(), DateTimeKind::Unspecified) << text;
    }
    auto utc = DateTime::Parse("2023-02-21T10:00:00.000Z");
    ASSERT_TRUE(utc);
    EXPECT_EQ(utc->Kind(), DateTimeKind::Utc);
    EXPECT_EQ(*utc, DateTime(2023, 2, 21, 10, 0, 0));
    // A date alone means midnight.
    EXPECT_EQ(*DateTime::Parse("2024-03-07"), DateTime(2024, 3, 7));
    EXPECT_EQ(*DateTime::Parse("12/31/1999"), DateTime(1999, 12, 31));
    EXPECT_FALSE(DateTime::Parse("yesterday"));
    // Text left over after a valid date and time makes the whole reading fail.
    EXPECT_FALSE(DateTime::Parse("2024-03-07 18:05:09 GMT+9"));
}

TEST(DateTime, ConvertsThroughTheDeviceZone) {
    {
        // A POSIX zone string gives the hours to add to local time to reach UTC, so -9 means nine
        // hours ahead.
        ZoneScope zone("XST-9");  // nine hours ahead, no daylight saving
        DateTime utc(2024, 3, 7, 20, 0, 0, DateTimeKind::Utc);
        DateTime local = utc.ToLocalTime();
        // 20:00 plus nine hours is 05:00 on the next day.
        EXPECT_EQ(local, DateTime(2024, 3, 8, 5, 0, 0));
        EXPECT_EQ(local.Kind(), DateTimeKind::Local);
        EXPECT_EQ(local.ToUniversalTime(), utc);
        EXPECT_EQ(local.ToUniversalTime().Kind(), DateTimeKind::Utc);
        EXPECT_EQ(local.ToLocalTime(), local);  // already local
        EXPECT_EQ(utc.ToUniversalTime(), utc);
        // Unspecified counts as local going out and as UTC coming in.
        EXPECT_EQ(DateTime(2024, 3, 8, 5, 0, 0).ToUniversalTime(), utc);
        EXPECT_EQ(DateTime(2024, 3, 7, 20, 0, 0).ToLocalTime(), local);

        EXPECT_EQ(local.Format("o"), "2024-03-08T05:00:00.0000000+09:00");
        EXPECT_EQ(local.Format("zzz|zz|z"), "+09:00|+09|+9");
        auto read = DateTime::ParseExact(local.Format("o"), "o");
        ASSERT_TRUE(read);
        EXPECT_EQ(*read, local);
        EXPECT_EQ(read->Kind(), DateTimeKind::Local);
        // Another zone's offset is converted to this device's local time.
        EXPECT_EQ(*DateTime::Parse("2024-03-07T15:00:00-05:00"), local);

        // Near the ends the conversion clamps instead of failing.
        EXPECT_EQ(DateTime::MinValue().ToUniversalTime(), DateTime::MinValue());
        EXPECT_EQ(DateTime(DateTime::kMaxTicks, DateTimeKind::Utc).ToLocalTime().Ticks(),
                  DateTime::kMaxTicks);
        // Only results outside the range are clamped; the first moment in UTC still moves ahead to
        // 09:00.
        EXPECT_EQ(DateTime(1, 1, 1, 0, 0, 0, DateTimeKind::Utc).ToLocalTime(), DateTime(1, 1, 1, 9, 0, 0));
    }
    {
        // Five hours behind UTC, and four from the second Sunday in March to the first Sunday in
        // November. The clock changes at 02:00.
        ZoneScope zone("EST5EDT,M3.2.0,M11.1.0");
        EXPECT_EQ(DateTime(2024, 1, 15, 12, 0, 0).UtcOffset(), TimeSpan(-5, 0, 0));
        EXPECT_EQ(DateTime(2024, 7, 15, 12, 0, 0).UtcOffset(), TimeSpan(-4, 0, 0));
        // Both sides of the spring change convert back and forth.
        for (int hour : {0, 1, 3, 4}) {
            DateTime local(2024, 3, 10, hour, 30, 0, DateTimeKind::Local);
            EXPECT_EQ(local.ToUniversalTime().ToLocalTime(), local) << hour;
        }
        // One minute apart in UTC, but the offset changes between them: 06:59 less five hours is
        // 01:59, and 07:00 less four is 03:00.
        EXPECT_EQ(DateTime(2024, 3, 10, 6, 59, 0, DateTimeKind::Utc).ToLocalTime(),
                  DateTime(2024, 3, 10, 1, 59, 0));
        EXPECT_EQ(DateTime(2024, 3, 10, 7, 0, 0, DateTimeKind::Utc).ToLocalTime(),
                  DateTime(2024, 3, 10, 3, 0, 0));
    }
}

TEST(TimeSpan, ComponentsAndText) {
    TimeSpan span(1, 2, 3, 4, 567);
    EXPECT_EQ(span.ToString(), "1.02:03:04.5670000");
    EXPECT_EQ((-span).ToString(), "-1.02:03:04.5670000");
    EXPECT_EQ(TimeSpan(0, 5, 0).ToString(), "00:05:00");
    // The sign goes to the components too, so code that prints them one by one has to handle a
    // minus in each.
    EXPECT_EQ((-span).Hours(), -2);
    EXPECT_EQ(span.Format("d\\.hh\\:mm\\:ss\\.fff"), "1.02:03:04.567");
    EXPECT_EQ(TimeSpan(9, 5, 7).Format("hh:mm:ss"), "09:05:07");
    EXPECT_EQ(TimeSpan(-9, -5, -7).Format("h:m:s"), "9:5:7");  // no sign in patterns
    // The percent sign makes a lone d a custom pattern. The extra second in this span is simply
    // not shown.
    EXPECT_EQ(TimeSpan(1, 0, 0, 1).Format("%d' days'"), "1 days");
    EXPECT_EQ(TimeSpan(-1, 0, 0, 0).Format("%d' days'"), "1 days");
    EXPECT_EQ(TimeSpan(0, 5, 3).Format("m'm 's\\s"), "5m 3s");
    EXPECT_EQ(TimeSpan(2, 5, 0, 0).Format("d'd 'h\\h"), "2d 5h");
    EXPECT_EQ(TimeSpan::FromSeconds(1.5).Ticks(), 15'000'000);
    // A count too large for the ticks becomes the maximum instead of overflowing.
    EXPECT_EQ(TimeSpan::FromDays(1e300), TimeSpan::MaxValue());
    EXPECT_FALSE(TimeSpan::MinValue().ToString().empty());
}

TEST(Clock, NowAndStopwatchComeFromTheReplaceableSource) {
    std::int64_t wall = DateTime(2024, 3, 7, 18, 0, 0).Ticks();
    double monotonic = 100;
    // The lambdas hold references, so changing the two variables moves the clock. They are
    // declared before fake and thus outlive it.
    host::Clock::Override fake({[&] { return wall; }, [&] { return monotonic; }});
    {
        ZoneScope zone("XST-9");
        EXPECT_EQ(DateTime::UtcNow(), DateTime(2024, 3, 7, 18, 0, 0));
        EXPECT_EQ(DateTime::UtcNow().Kind(), DateTimeKind::Utc);
        // 18:00 UTC plus nine hours is 03:00 on the 8th, so Today also differs from the UTC date.
        EXPECT_EQ(DateTime::Now(), DateTime(2024, 3, 8, 3, 0, 0));
        EXPECT_EQ(DateTime::Today(), DateTime(2024, 3, 8));
    }
    EXPECT_EQ(host::MonotonicSeconds(), 100);  // the frame loop's real clock reads it too

    auto watch = host::Stopwatch::StartNew();
    monotonic += 1.5;
    EXPECT_EQ(watch.ElapsedMilliseconds(), 1500);
    watch.Stop();
    monotonic += 10;
    // The ten seconds passed while the watch was stopped and do not count.
    EXPECT_EQ(watch.Elapsed(), TimeSpan::FromSeconds(1.5));
    watch.Start();
    monotonic += 0.25;
    // Start goes on from the time already measured: 1.5 plus 0.25. These fractions are exact in
    // binary, so comparing for equality is sound.
    EXPECT_EQ(watch.ElapsedSeconds(), 1.75);
    watch.Restart();
    EXPECT_EQ(watch.ElapsedMilliseconds(), 0);
    // A day later on the wall clock, the next call sees the 8th, so the time is read afresh and
    // not cached.
    wall += TimeSpan::kTicksPerDay;
    EXPECT_EQ(DateTime::UtcNow().Day(), 8);
}

}  // namespace
