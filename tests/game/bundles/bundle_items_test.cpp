// Offer bundles: when each kind is on offer and when the main page pops it, over a moved clock.

#include "game/bundles/bundle_items.h"

#include <gtest/gtest.h>

#include "foundation/config/profile.h"
#include "foundation/storage/player_prefs.h"
#include "foundation/time/game_time.h"
#include "game/economy/economy_run.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/store/item_ids.h"
#include "game/economy/store/wallet.h"
#include "support/log_capture.h"
#include "ui/theme/theme.h"

namespace {

using game::BundleItemManager;
namespace id = game::bundle_id;

class BundleItemsTest : public ::testing::Test {
  protected:
    BundleItemsTest() {
        // Saturday 2030-06-01, noon: every zone of the world still calls it the same day but
        // the far Pacific, so weekdays hold wherever the test runs.
        run.clock.utc = host::DateTime(2030, 6, 1, 12, 0, 0, host::DateTimeKind::Utc);
        // Has to come after the clock is set, because the lucky bundle's first week is counted
        // from this moment.
        foundation::Profile::Instance().InstallTime();  // installed now
    }
    void PassDays(double days) { run.clock.Pass(days * 86400); }
    void PassMinutes(double minutes) { run.clock.Pass(minutes * 60); }
    // Asking is more than a read: the first check after the wait opens the window, so the place of
    // a call in a test decides when the window starts and ends.
    static bool Lucky() { return BundleItemManager::IsAvailable(id::kLucky); }

    // Declared ahead of the run, so it is built before it and destroyed after it.
    test::LogCapture log;
    test::EconomyRun run;
};

TEST_F(BundleItemsTest, BeginnerBundleIsPoppedFromTheFourthClearedLevelUntilShownOrBought) {
    auto& beginner = BundleItemManager::data_Beginner;
    // Being on offer and being due to pop are separate answers: at index 3 the bundle is on offer
    // but not yet due, from index 4 it is both.
    game::PlayerInfo::SetHighestClearedLevelIndex(3);
    EXPECT_FALSE(BundleItemManager::IsPopupShowtime(id::kBeginner));
    EXPECT_TRUE(BundleItemManager::IsAvailable(id::kBeginner));

    game::PlayerInfo::SetHighestClearedLevelIndex(4);
    // The fixture's day is a Saturday, yet the beginner bundle is the one picked.
    EXPECT_EQ(BundleItemManager::GetBundleIdWhenEnterMainPage(), std::optional<std::string>(id::kBeginner));
    BundleItemManager::SetAsEverShown(id::kBeginner);
    EXPECT_FALSE(BundleItemManager::IsPopupShowtime(id::kBeginner));
    EXPECT_TRUE(BundleItemManager::IsAvailable(id::kBeginner)) << "shown, still on offer";

    int heard = 0;
    const auto subscription = BundleItemManager::OnBundleBuy().Connect([&] { ++heard; });
    BundleItemManager::CountUpPurchaseOf(id::kBeginner);
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(beginner.BuyCount(), 1);
    EXPECT_FALSE(BundleItemManager::IsAvailable(id::kBeginner));

    BundleItemManager::CountUpPurchaseOf(id::kHardLevel);
    EXPECT_EQ(heard, 1) << "bundles without a count raise nothing";
}

TEST_F(BundleItemsTest, LuckyWindowOpensAWeekAfterInstallForADayThenRestsAWeek) {
    // Installed today: nothing for nine days, since nothing asked for a week.
    EXPECT_FALSE(Lucky());
    PassDays(6.9);
    EXPECT_FALSE(Lucky());
    PassDays(2.1);  // day 9: the first check past the week opens the window
    EXPECT_TRUE(Lucky());
    EXPECT_TRUE(BundleItemManager::IsPopupShowtime(id::kLucky));
    EXPECT_EQ(BundleItemManager::GetBundleIdWhenEnterMainPage(), std::optional<std::string>(id::kLucky))
        << "the lucky bundle pops even on a weekend";
    ASSERT_TRUE(BundleItemManager::GetTimer(id::kLucky));
    // The day runs from the check that opened the window, not from the end of the first week, so
    // this window closes on day 10 and not on day 8. The tolerance is 0.01 hours, or 36 seconds.
    EXPECT_NEAR((BundleItemManager::GetTimer(id::kLucky)->DestTime() - game::BundleNow()).TotalHours(), 24,
                0.01);
    EXPECT_FALSE(BundleItemManager::IsAvailable(id::kBeginner)) << "beginner waits while lucky is on";

    PassDays(0.99);
    EXPECT_TRUE(Lucky());
    PassDays(0.02);  // day 10: over
    EXPECT_FALSE(Lucky());
    // Day 16.91, still short of a week after the window closed on day 10; the next step reaches
    // 17.11, just past it.
    PassDays(6.9);
    EXPECT_FALSE(Lucky());
    PassDays(0.2);  // day 17
    EXPECT_TRUE(Lucky());

    BundleItemManager::CountUpPurchaseOf(id::kLucky);
    EXPECT_FALSE(Lucky()) << "bought once, gone for good";
}

TEST_F(BundleItemsTest, PayingPlayerKeepsTheRunningLuckyWindowButGetsNoNewOne) {
    PassDays(8);
    // This check opens the window on day 8, so it must come before the paying mark is set.
    ASSERT_TRUE(Lucky());
    foundation::StoredPreferences().SetInt("STOREPOPUP_ISRICH_KEY", 1);
    PassDays(0.5);
    EXPECT_TRUE(Lucky());
    // Day 38.5 is far past both the window's day and the week of rest, so a player without the
    // mark would be due a new window.
    PassDays(30);
    EXPECT_FALSE(Lucky());
}

TEST_F(BundleItemsTest, WeekendBundleIsPoppedOncePerWeekNumberOnWeekends) {
    auto& weekend = BundleItemManager::data_Weekend;
    EXPECT_TRUE(BundleItemManager::IsAvailable(id::kWeekend));
    EXPECT_TRUE(BundleItemManager::IsPopupShowtime(id::kWeekend));
    // Date() drops the noon hour: from Saturday midnight to Monday midnight is 2 days, while from
    // the clock's own time it would be 1.5.
    EXPECT_EQ((weekend.GetTimer().DestTime() - game::BundleNow().Date()).TotalDays(), 2) << "to Monday";
    weekend.OnShowPopup();
    PassDays(1);  // Sunday, the same week
    EXPECT_TRUE(BundleItemManager::IsAvailable(id::kWeekend));
    EXPECT_FALSE(BundleItemManager::IsPopupShowtime(id::kWeekend));
    PassDays(1);  // Monday
    EXPECT_FALSE(BundleItemManager::IsAvailable(id::kWeekend));
    PassDays(5);  // the next Saturday
    EXPECT_TRUE(BundleItemManager::IsPopupShowtime(id::kWeekend));
    // Week 1 is the short run from Tuesday to Sunday, and Monday the 7th starts week 2. Weeks turn
    // on Mondays, so a Saturday and its Sunday share one number and one popup.
    EXPECT_EQ(game::WeekOfYear(host::DateTime(2030, 1, 6)), 1);  // 2030 starts on a Tuesday
    EXPECT_EQ(game::WeekOfYear(host::DateTime(2030, 1, 7)), 2);
}

TEST_F(BundleItemsTest, DontGiveUpOfferFollowsTheLastOfferAndTheCoinsHeld) {
    auto& dgu = BundleItemManager::data_DGU;
    EXPECT_EQ(dgu.CanShowDGUPopup(), 1) << "never shown";
    struct Case {
        double minutesAgo;
        bool bought;
        int coins;
        int offer;
    };
    // After a purchase, offer 2 comes back at 20 minutes with 800 coins but not with 1200, and at
    // 200 minutes even with 1200. After a refusal nothing is offered at 10 minutes, and offer 1
    // returns at 16.
    const Case cases[] = {
        {20, true, 800, 2}, {20, true, 1200, 0}, {200, true, 1200, 2}, {10, false, 0, 0}, {16, false, 0, 1},
    };
    for (const Case& c : cases) {
        // Every row records a new showing and its outcome, so its minutes count from here and not
        // from an earlier row.
        dgu.OnDGUShowed();
        c.bought ? dgu.OnDGUPurchased() : dgu.OnDGUClosed();
        const std::string coin(game::item::kCoin);
        // Empties the wallet first, so that the coins held are exactly the row's number and not
        // added to what was left.
        game::Wallet::Use(coin, game::Wallet::GetItemCount(coin), "test");
        game::Wallet::Gain(coin, c.coins, "test");
        PassMinutes(c.minutesAgo);
        EXPECT_EQ(dgu.CanShowDGUPopup(), c.offer) << c.minutesAgo << " min, bought " << c.bought;
    }
}

TEST_F(BundleItemsTest, HardLevelBundleIsPoppedOncePerLevelAndNotRightAfterABuy) {
    // Level 57 is very hard, 56 normal, 55 hard (numbers; indexes one less).
    ui::ThemeHooks::Get().levelDifficulty = [](int number) {
        // The hook is given level numbers while the bundle calls take indexes: index 56 asks for
        // number 57, gets 2 and so the super hard bundle.
        return number == 57 ? 2 : number == 55 ? 1 : 0;
    };
    using Hard = game::BundleDataModel_HardLevel;
    EXPECT_EQ(Hard::GetBundleId(56), std::optional<std::string>(id::kSuperHardLevel));
    EXPECT_EQ(Hard::GetBundleId(54), std::optional<std::string>(id::kHardLevel));
    EXPECT_EQ(Hard::GetBundleId(55), std::nullopt);

    EXPECT_TRUE(Hard::CanShowPopup(56));
    BundleItemManager::SetDidShowNow(id::kSuperHardLevel);
    PassMinutes(1);
    EXPECT_FALSE(Hard::CanShowPopup(56));
    PassDays(1);
    EXPECT_FALSE(Hard::CanShowPopup(56)) << "a level pops once, ever";
    EXPECT_FALSE(Hard::CanShowPopup(54)) << "an earlier level no more";
    EXPECT_FALSE(Hard::CanShowPopup(55)) << "a normal level has no bundle";

    EXPECT_TRUE(Hard::CanShowBanner(56));
    // Writes the purchase time straight into the preferences, so only the buy date changes and no
    // purchase is counted.
    foundation::DatePlayerPrefsHelper::SetDateTime("STORE_ITEM_BUY_DATETIME_superhardlevel",
                                                   game::BundleNow());
    EXPECT_FALSE(Hard::CanShowBanner(56));
    // Takes back the mark of the level shown, which alone would refuse index 56, so that the
    // refusal below comes from the recent purchase.
    Hard::SetLastShowedLevelIndex(0);
    EXPECT_FALSE(Hard::CanShowPopup(56)) << "bought within a day";
    PassDays(1.01);
    EXPECT_TRUE(Hard::CanShowBanner(56));
    EXPECT_TRUE(Hard::CanShowPopup(56));
    // The hooks are shared beyond this test, so the made-up difficulties are removed before
    // another test can see them.
    ui::ThemeHooks::Get().levelDifficulty = {};
}

TEST_F(BundleItemsTest, UnknownIdsAreNeitherOfferedNorDue) {
    // The hard level and Glimmer Pass ids are real constants, yet these three general calls answer
    // for them as for an unknown id; the hard level bundle is asked about through its own model.
    for (const char* other : {"", "coin1000", id::kHardLevel, id::kGlimmerPass}) {
        EXPECT_FALSE(BundleItemManager::IsAvailable(other)) << other;
        EXPECT_FALSE(BundleItemManager::IsPopupShowtime(other)) << other;
        EXPECT_FALSE(BundleItemManager::GetTimer(other)) << other;
    }
}

}  // namespace
