#include "foundation/storage/player_prefs.h"

#include <gtest/gtest.h>

#include "foundation/support/app_run.h"

namespace {

struct Streak {
    int days = 0;
    std::string last;
    template <class V>
    void Fields(V& v) {
        v("days", days);
        v("last", last);
    }
};

TEST(StoredValues, HandlesReadDefaultsAndSurviveARelaunch) {
    test::AppRun run;
    const foundation::IntPlayerPrefs count{"count"};
    EXPECT_EQ(count.Get(7), 7);
    EXPECT_FALSE(foundation::StoredPreferences().HasKey("count"));  // a read writes nothing
    count.Set(3);
    foundation::FloatPlayerPrefs{"rate"}.Set(0.25f);
    foundation::StringPlayerPrefs{"name"}.Set("kim");
    foundation::JsonPlayerPrefs<Streak>("streak").Set({4, "mon"});
    run.Relaunch();

    EXPECT_EQ(count.Get(7), 3);
    EXPECT_EQ(foundation::FloatPlayerPrefs{"rate"}.Get(), 0.25f);
    EXPECT_EQ(foundation::StringPlayerPrefs{"name"}.Get(), "kim");
    EXPECT_EQ(foundation::StringPlayerPrefs{"rate"}.Get("none"), "none");  // another kind: the default
    foundation::JsonPlayerPrefs<Streak> streak("streak");
    EXPECT_EQ(streak.Get({}).days, 4);
    EXPECT_EQ(foundation::StoredPreferences().GetString("streak"), R"({"days":4,"last":"mon"})");
}

TEST(JsonPlayerPrefs, KeepsTheValueItReadOrWrote) {
    test::AppRun run;
    foundation::JsonPlayerPrefs<Streak> streak("streak");
    const Streak fallback{9, "x"};
    EXPECT_EQ(&streak.Get(fallback), &fallback);
    EXPECT_EQ(streak.Find(), nullptr);
    streak.Set({1, "a"});
    foundation::StoredPreferences().SetString("streak", R"({"days":2})");
    EXPECT_EQ(streak.Get(fallback).days, 1);  // written behind it: not seen
    foundation::StoredPreferences().SetString("broken", "{");
    foundation::JsonPlayerPrefs<Streak> broken("broken");
    EXPECT_EQ(&broken.Get(fallback), &fallback);  // a corrupt text gives the default
    EXPECT_EQ(foundation::StoredPreferences().GetString("broken"), "{");
}

TEST(PlayerPrefsCacher, AMissKeepsTheFirstDefaultUntilClear) {
    test::AppRun run;
    auto& cache = foundation::PlayerPrefsCacher::Instance();
    EXPECT_EQ(cache.GetInt("k", 7), 7);
    EXPECT_EQ(cache.GetInt("k", 9), 7);
    EXPECT_EQ(cache.GetString("k", "s"), "s");  // kinds are kept apart
    cache.Clear();
    EXPECT_EQ(cache.GetInt("k", 9), 9);

    foundation::CachedFloatPlayerPrefs rate{"rate"};
    rate.Set(1.5f);
    foundation::StoredPreferences().SetFloat("rate", 2.5f);
    EXPECT_EQ(rate.Get(), 1.5f);
    EXPECT_EQ(foundation::FloatPlayerPrefs{"rate"}.Get(), 2.5f);
}

}  // namespace

namespace {

TEST(DateTimePlayerPrefs, StoredWithoutFractionAndBadTextGivesTheDefault) {
    test::AppRun run;
    const host::DateTime fallback(2000, 1, 1);
    const foundation::DateTimePlayerPrefs date{"date", fallback};
    EXPECT_EQ(date.Get(), fallback);
    date.Set(host::DateTime(2024, 3, 5, 14, 7, 9, 750));
    EXPECT_EQ(foundation::StringPlayerPrefs{"date"}.Get(), "03/05/2024 14:07:09");
    EXPECT_EQ(date.Get(), host::DateTime(2024, 3, 5, 14, 7, 9));
    foundation::StringPlayerPrefs{"date"}.Set("yesterday");
    EXPECT_EQ(date.Get(), fallback);

    const foundation::CachedDateTimePlayerPrefs cached{"cached", fallback};
    cached.Set(host::DateTime(2024, 1, 2, 3, 4, 5));
    foundation::StringPlayerPrefs{"cached"}.Set("01/01/2023 00:00:00");
    EXPECT_EQ(cached.Get(), host::DateTime(2024, 1, 2, 3, 4, 5));
}

}  // namespace
