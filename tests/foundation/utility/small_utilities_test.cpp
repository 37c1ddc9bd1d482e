/*
 * Exercises several unrelated helpers: CSV rows, a bounded queue, a small random generator, a
 * daily reward calendar and a feature switch. The first three need no set-up. The last two depend
 * on the date or on stored preferences, so their tests create a DeviceClock and an AppRun before
 * touching them.
 */
#include "foundation/utility/small_utilities.h"

#include <gtest/gtest.h>

#include <sstream>

#include "foundation/storage/player_prefs.h"
#include "foundation/support/app_run.h"
#include "foundation/support/device_clock.h"

namespace {

using foundation::CsvRow;

TEST(Csv, QuotesCommasAndLineFeedsRoundTrip) {
    std::stringstream stream;
    CsvRow written{{"plain", "a \"b\", c", "two\nlines", ""}, {}};
    foundation::CsvFileWriter(stream).WriteRow(written);
    // In this raw string \n is a backslash and an n: the line feed is escaped, so a row stays on
    // one physical line. Quotes inside a field are doubled, and the field with the comma is
    // quoted.
    EXPECT_EQ(written.lineText, R"(plain,"a ""b"", c",two\nlines,)");

    CsvRow read;
    foundation::CsvFileReader reader(stream);
    ASSERT_TRUE(reader.ReadRow(read));
    // The trailing comma adds no empty last field.
    EXPECT_EQ(read.fields, (std::vector<std::string>{"plain", "a \"b\", c", "two\nlines"}));
    EXPECT_FALSE(reader.ReadRow(read));

    // A leading comma does give an empty first field, unlike a trailing one. The row "after" is
    // never reached.
    std::stringstream leading(",x\n\nafter\n");
    foundation::CsvFileReader second(leading);
    ASSERT_TRUE(second.ReadRow(read));
    EXPECT_EQ(read.fields, (std::vector<std::string>{"", "x"}));
    EXPECT_FALSE(second.ReadRow(read));  // an empty line ends reading
}

TEST(CircularQuene, KeepsTheNewest) {
    foundation::CircularQuene<int> queue(3);
    for (int i = 1; i <= 5; ++i)
        queue.Add(i);
    EXPECT_EQ(queue.Items(), (std::vector<int>{3, 4, 5}));
    // Pop takes the newest item, not the oldest.
    EXPECT_EQ(queue.Pop(), 5);
}

TEST(MSRandom, LinearCongruentialSteps) {
    foundation::MSRandom random(1);
    EXPECT_EQ(random.Next(), 41);
    foundation::MSRandom same(1);
    EXPECT_EQ(same.Next(0), 41);
    EXPECT_EQ(foundation::MSRandom(9).Next(5, 5), 5);
    foundation::MSRandom ranged(1);
    // The first draw for seed 1 is 41; 41 mod 10 is 1, and 40 + 1 gives 41 again.
    EXPECT_EQ(ranged.Next(40, 50), 41);
}

TEST(DailyReward, DaysFollowTheCalendar) {
    test::DeviceClock clock;
    test::AppRun run;
    const foundation::DailyReward calendar;
    EXPECT_TRUE(calendar.IsRewardDay());
    EXPECT_EQ(calendar.GetRewardDay(), 1);
    calendar.MarkTodayReward();
    EXPECT_FALSE(calendar.IsRewardDay());
    // One second more than a full day lands on a later date whatever the time of day at the start.
    clock.Pass(24 * 3600 + 1);
    EXPECT_EQ(calendar.GetRewardDay(), 2);
    for (int day = 2; day <= 7; ++day) {
        calendar.MarkTodayReward();
        clock.Pass(24 * 3600 + 1);
    }
    // Day 1 was marked above and the loop marked days 2 to 7, so all seven are used up and -1 says
    // that none is left.
    EXPECT_EQ(calendar.GetRewardDay(), -1);

    foundation::DailyReward repeating;
    repeating.isRepeatDailyReward = true;
    EXPECT_EQ(repeating.GetRewardDay(), 1);
    EXPECT_FALSE(repeating.HasRecivedReward(3));
}

TEST(IncrementalUpdate, FreshInstallsGetTheFeatureAtOnce) {
    test::DeviceClock clock;
    test::AppRun run;
    EXPECT_TRUE(foundation::IsIncrementalUpdateActive("newShop", 1));
    EXPECT_TRUE(foundation::StoredPreferences().HasKey("newShop"));
}

}  // namespace
