/*
 * Checks how the wallet loads, changes and stores its counts. Most tests set a holding, gain or
 * spend through Wallet, and compare both the resulting count and the change events; others restart
 * the game to see what reached the disk. Counts share one int with the infinite mark, so the
 * tables press on the edges where arithmetic could turn a finite count infinite. Several tests
 * build or load a wallet by hand, since EconomyRun already starts with a loaded one.
 */
#include "game/economy/store/wallet.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/storage/player_prefs.h"
#include "game/economy/economy_run.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/store/catalog.h"
#include "game/economy/store/ombrick.h"
#include "support/log_capture.h"

namespace {

using game::InventoryItem;
using game::Wallet;

// The largest 32-bit int stands for an infinite count, so the largest finite holding is one less,
// 2147483646.
constexpr int kInfinite = 2147483647;

// One event as reported. The defaulted comparison lets whole lists of events be compared, order
// included.
struct Change {
    std::string id;
    int change;
    bool operator==(const Change&) const = default;
};

class WalletTest : public testing::Test {
  protected:
    // Records every item-changed event from here on.
    void Watch() {
        changes.clear();
        // Assigning over the previous subscription must end it. Otherwise the tests that call
        // Watch for each case would record every event more than once.
        watching = Wallet::itemChangedCallback().Connect(
            [this](InventoryItem& item, int change) { changes.push_back({item.id, change}); });
    }
    // Puts raw text under the wallet's key without going through Wallet, so a test can store what
    // the wallet itself would not write. The wallet in memory is unchanged until it is loaded
    // again.
    void Store(const std::string& text) {
        foundation::StoredPreferences().SetString(game::WalletInstance::kStoreKey, text);
        foundation::StoredPreferences().Save();
    }
    game::ShopItem Shop(std::vector<game::ShopItem::Package> packages) {
        game::ShopItem item;
        item.id = "test_pack";
        item.rewards = std::move(packages);
        return item;
    }

    // Members are destroyed in reverse order: first the subscription, then the list its callback
    // writes to, and the game last.
    test::EconomyRun run;
    std::vector<Change> changes;
    host::Subscription watching;
};

TEST_F(WalletTest, AFirstRunHoldsEveryConsumableAtItsCatalogueCount) {
    auto& catalogue = game::OmbrickInstance::Context();
    // A consumable whose catalogue count is negative starts infinite.
    catalogue.scriptable.inventoryItems.push_back({});
    // The reference is taken after push_back, since growing the vector may move its elements.
    auto& gift = catalogue.scriptable.inventoryItems.back();
    gift.id = "gift";
    gift.count = -1;
    gift.consumable = true;
    test::LogCapture log;
    int loadingDone = 0;
    const auto done = Wallet::loadingDoneCallback().Connect([&] { ++loadingDone; });

    // The new wallet is made once the gift is in the catalogue, and is not valid until Load has
    // run.
    Wallet::SetCurrent(std::make_unique<game::WalletInstance>(catalogue));
    EXPECT_FALSE(Wallet::IsValid());
    // With the key still there, Load would read the stored counts and this would not be a first
    // run.
    foundation::StoredPreferences().DeleteKey(game::WalletInstance::kStoreKey);  // saved by the swap
    Wallet::current()->Load();

    EXPECT_TRUE(Wallet::IsValid());
    EXPECT_EQ(loadingDone, 1);
    // A missing store is worth a log line but not an error, as the empty error list at the end
    // shows.
    EXPECT_TRUE(log.Contains("Error loading wallet_inventory"));
    EXPECT_EQ(Wallet::GetItemCount("gift"), kInfinite);
    EXPECT_EQ(Wallet::GetItemCount("coin"), 0);
    ASSERT_NE(Wallet::Get("heart"), nullptr);
    EXPECT_EQ(Wallet::Get("glimmerpass"), nullptr);  // not consumable: held only once gained
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(WalletTest, LoadingSetsStoredCountsAndDropsIdsTheCatalogueLacks) {
    // The text is a flat list of id and count in turn. The unknown id is dropped together with its
    // 3, so the rocket still reads as 2, and the last "coin", which has no count, does not disturb
    // the 2500 already read.
    Store(R"(["coin", 2500, "retired_item", 3, "rocket", 2, "coin"])");
    test::LogCapture log;
    Watch();
    Wallet::current()->Load();

    EXPECT_EQ(Wallet::GetItemCount("coin"), 2500);
    EXPECT_EQ(Wallet::GetItemCount("rocket"), 2);
    EXPECT_EQ(changes, (std::vector<Change>{{"coin", 2500}, {"rocket", 2}}));
    EXPECT_TRUE(log.Contains("Wallet.Load ItemID Not Found : retired_item"));
    EXPECT_EQ(Wallet::Get("retired_item"), nullptr);
    EXPECT_EQ(Wallet::ToJson().find("retired_item"), std::string::npos);
}

TEST_F(WalletTest, AnUnreadableStoredWalletIsKeptAsideAndNotOverwrittenByTheNextSave) {
    const std::string broken = R"(["coin", 900, "heart")";  // cut short
    Store(broken);
    run.Kill();

    EXPECT_EQ(Wallet::GetItemCount("coin"), 0);  // the fresh counts serve
    // This gain and the save write a new wallet over the same key, which is the moment the broken
    // text would be lost if it had not been moved to its own key.
    Wallet::Gain("coin", 50, "test");
    EXPECT_TRUE(Wallet::Save());
    run.Kill();

    auto& prefs = foundation::StoredPreferences();
    EXPECT_EQ(prefs.GetString(game::WalletInstance::kUnreadableKey), broken);
    EXPECT_EQ(Wallet::GetItemCount("coin"), 50);
}

TEST_F(WalletTest, AGainKeepsAFiniteCountFiniteAndOnlyTheInfiniteCountMakesItInfinite) {
    struct Case {
        int held;
        int count;
        int expected;
    };
    // Each row is held, gained, expected. 2147483640 + 100 stops at 2147483646 instead of
    // overflowing, and 5 - 10 stops at 0. Only a gain of exactly kInfinite makes a finite count
    // infinite. A holding of -1 already counts as infinite and is left as it is.
    const Case cases[] = {
        {10, 5, 15},
        {2147483640, 100, 2147483646},  // would wrap to a negative, infinite count
        {2147483646, 1, 2147483646},
        {5, -10, 0},  // below zero would read as infinite too
        {5, -2147483647 - 1, 0},
        {0, kInfinite, kInfinite},
        {kInfinite, -5, kInfinite},  // an infinite holding stays
        {-1, 100, -1},
    };
    for (const auto& c : cases) {
        // Sets the count behind the wallet's back, without an event, and before Watch clears the
        // list.
        Wallet::Get("coin")->count = c.held;
        Watch();
        Wallet::Gain("coin", c.count, "test");
        EXPECT_EQ(Wallet::GetItemCount("coin"), c.expected) << c.held << " + " << c.count;
        // The event carries the amount asked for, not the amount applied: gaining -10 while
        // holding 5 reports -10 although the count fell by 5.
        EXPECT_EQ(changes, (std::vector<Change>{{"coin", c.count}}));
    }
}

TEST_F(WalletTest, ASpendFailsOnNothingHeldLeavesInfiniteAloneAndStopsAtZero) {
    struct Case {
        std::string id;
        int held;
        int use;
        bool result;
        int after;
        std::vector<Change> events;
    };
    // Spending 100 out of 60 succeeds, leaves 0 and reports -100, so a caller that needs the full
    // price must compare the count first. With nothing held the spend fails and reports nothing,
    // and an infinite holding succeeds without a change or an event.
    const Case cases[] = {
        {"coin", 60, 100, true, 0, {{"coin", -100}}},
        {"coin", 0, 1, false, 0, {}},
        {"coin", kInfinite, 5, true, kInfinite, {}},
        {"coin", 30, 10, true, 20, {{"coin", -10}}},
    };
    for (const auto& c : cases) {
        Wallet::Get(c.id)->count = c.held;
        Watch();
        EXPECT_EQ(Wallet::Use(c.id, c.use, "test"), c.result) << c.held;
        EXPECT_EQ(Wallet::GetItemCount(c.id), c.after) << c.held;
        EXPECT_EQ(changes, c.events) << c.held;
    }
    test::LogCapture log;
    // The pass has never been gained, so the wallet has no entry to spend from. That is logged,
    // unlike an entry whose count is 0.
    EXPECT_FALSE(Wallet::Use("glimmerpass", 1));
    EXPECT_TRUE(log.Contains("Wallet Error : Use of non-existing item [glimmerpass]"));
}

TEST_F(WalletTest, AnInfinitePackageMakesTheHoldingInfiniteAndItsRefundRestoresTheCatalogueCount) {
    Wallet::Gain(Shop({{"rocket", kInfinite}, {"coin", 300}}), "iap");
    EXPECT_EQ(Wallet::GetItemCount("rocket"), kInfinite);
    EXPECT_EQ(Wallet::GetItemCount("coin"), 300);
    Wallet::Gain(Shop({{"coin", 200}}), "iap");

    Watch();
    // Coins are subtracted, 300 + 200 - 300 = 200, but nothing can be subtracted from an infinite
    // count, so the rocket goes back to its catalogue count of 0.
    Wallet::Refund(Shop({{"rocket", kInfinite}, {"coin", 300}, {"glimmerpass", 1}}));
    EXPECT_EQ(Wallet::GetItemCount("rocket"), 0);
    EXPECT_EQ(Wallet::GetItemCount("coin"), 200);
    // The pass was never held, so its package is skipped.
    EXPECT_EQ(changes, (std::vector<Change>{{"rocket", -kInfinite}, {"coin", -300}}));
}

TEST_F(WalletTest, ASavedWalletComesBackInOrderWithZeroAndInfiniteCounts) {
    Wallet::Gain("glimmerpass", 1, "iap");
    Wallet::Gain("coin", 1200);
    Wallet::Gain("bomb", kInfinite);
    // Spending the pass down to 0 keeps its entry. It must come back after the restart as held
    // with 0, not as never held.
    Wallet::Use("glimmerpass", 1);
    ASSERT_TRUE(Wallet::Save());
    const auto saved = Wallet::ToJson();
    run.Kill();

    // Comparing the whole text covers the order of the entries as well as their counts.
    EXPECT_EQ(Wallet::ToJson(), saved);
    EXPECT_EQ(Wallet::GetItemCount("bomb"), kInfinite);
    ASSERT_NE(Wallet::Get("glimmerpass"), nullptr);
    EXPECT_EQ(Wallet::GetItemCount("glimmerpass"), 0);
}

TEST_F(WalletTest, EveryChangeIsWrittenOutAtOnceOrWithItsBatch) {
    Wallet::Gain("coin", 300, "test");
    Wallet::Use("coin", 100, "test");
    // No Save is called here: 300 - 100 = 200 is already on disk after the two changes.
    EXPECT_NE(run.OnDisk(game::WalletInstance::kStoreKey).find(R"("coin",200)"), std::string::npos);
    {
        // While the batch lives, changes stay in memory. Its end at the closing brace writes the
        // coins and the gift flag together, so a kill in between cannot keep one without the
        // other.
        const game::StoredWriteBatch batch;
        Wallet::Gain("coin", 50, "daily_gift");
        foundation::StoredPreferences().SetInt("GIFT_TAKEN", 1);
        EXPECT_EQ(run.OnDisk(game::WalletInstance::kStoreKey).find(R"("coin",250)"), std::string::npos);
    }
    EXPECT_NE(run.OnDisk(game::WalletInstance::kStoreKey).find(R"("coin",250)"), std::string::npos);
    run.Kill();
    EXPECT_EQ(Wallet::GetItemCount("coin"), 250);
    EXPECT_EQ(foundation::StoredPreferences().GetInt("GIFT_TAKEN"), 1);
}

TEST_F(WalletTest, AWalletThatIsNotLoadedAnswersButCannotBeSaved) {
    // A new wallet replaces the loaded one and Load is left out on purpose. A gain is then
    // accepted with a log line, but saving is refused, which keeps unloaded counts from replacing
    // the stored ones.
    Wallet::SetCurrent(std::make_unique<game::WalletInstance>(game::OmbrickInstance::Context()));
    test::LogCapture log;
    Wallet::Gain("coin", 5);
    EXPECT_FALSE(Wallet::Save());
    EXPECT_TRUE(log.Contains("Accessing Unloaded Wallet"));
    EXPECT_TRUE(log.Contains("Can't Save non initialized Wallet"));
}

TEST_F(WalletTest, TheLegacyBalanceMovesIntoAnEmptyHolding) {
    // The old balance lives under a key of its own, outside the inventory text, and moves only
    // into a holding that is empty. A repeated call therefore leaves 750 and does not make it
    // 1500.
    foundation::StoredPreferences().SetInt(game::WalletInstance::kLegacyBalanceKey, 750);
    Wallet::MigrationFromBalanceToInventory("coin");
    EXPECT_EQ(Wallet::GetItemCount("coin"), 750);
    Wallet::MigrationFromBalanceToInventory("coin");  // not again once something is held
    EXPECT_EQ(Wallet::GetItemCount("coin"), 750);
}

}  // namespace
