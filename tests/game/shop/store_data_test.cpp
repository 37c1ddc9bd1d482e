// The shop's rows and paying flag, the grant of a bought product, the rows the shop table lists
// under each state of the offers, and the weighted tables, videos and weeks of the reward
// features.
#include "game/economy/store/store_data.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>

#include "foundation/scene/screen_lock.h"
#include "foundation/storage/player_prefs.h"
#include "foundation/time/game_time.h"
#include "foundation/utility/random.h"
#include "game/economy/economy_run.h"
#include "game/economy/status/coin_status.h"
#include "game/economy/store/reward_tables.h"
#include "game/economy/store/store_system.h"
#include "game/economy/store/wallet.h"
#include "game/shop/shop_table.h"
#include "host/scene/node.h"
#include "support/log_capture.h"

namespace {

using game::StoreData;
using game::StoreSystem;

// The member run is constructed before the constructor's body, so StoreData::Initialize already
// works on the fresh storage and wallet of that run. A test that kills the run has to call
// Initialize again itself.
class StoreDataTest : public testing::Test {
  protected:
    StoreDataTest() { StoreData::Initialize(); }
    // The result of the lookup is dereferenced unchecked, so the id must name a product of the
    // catalogue.
    static game::ShopItem& Item(const std::string& id) { return *StoreData::FindShopItem(id); }
    test::EconomyRun run;
};

TEST_F(StoreDataTest, EveryRowHasItsCatalogueProductAndTheRowOfItsKind) {
    for (const auto* table :
         {&StoreData::CoinItems(), &StoreData::BundleItems(), &StoreData::SpecialBundleItems(),
          &StoreData::ConditionalBundleItems(), &StoreData::CustomBundleItems()}) {
        // Rows are compared by address, not by content: FindInfo must hand back the very object
        // the table owns. An id used twice, in one table or across the five, therefore fails for
        // at least one of its rows.
        for (const auto& row : *table) {
            EXPECT_NE(StoreData::FindShopItem(row->itemId), nullptr) << row->itemId;
            EXPECT_EQ(StoreData::FindInfo(row->itemId), row.get());
            EXPECT_EQ(row->shopItemId, row->itemId);
        }
    }
    // Coin packs grow in coins and give more coins for the money the bigger they are.
    double lastPerDollar = 0;
    // Starting from zero also demands that the smallest pack gives at least one coin.
    int lastCoins = 0;
    for (const auto& row : StoreData::CoinItems()) {
        const auto& item = Item(row->itemId);
        const int coins = item.rewards.front().count;
        // The price is decimal text, and the division is done in double. A pack of 1000 coins
        // priced "2.00" would come to 500 coins for each unit of money.
        const double perDollar = coins / std::stod(item.price);
        EXPECT_GT(coins, lastCoins) << row->itemId;
        // Equal value is allowed between neighbouring packs, while the coins themselves must
        // strictly grow. The table's order matters, since each row is measured against the one
        // before it.
        EXPECT_GE(perDollar, lastPerDollar) << row->itemId;
        lastCoins = coins;
        lastPerDollar = perDollar;
    }
}

TEST_F(StoreDataTest, TheBundleRowCopiesTheBundleFieldsOnlyFromABundle) {
    const game::StoreBundleInfo weekend(*StoreData::FindInfo("weekendbundle"));
    EXPECT_EQ(weekend.background, game::BundleBackgroundSprite::WEEKEND);
    EXPECT_EQ(weekend.customTitle, "ui_shop_title_weekend");
    EXPECT_EQ(weekend.bonusPercent, 60);
    // A coin row goes through the same conversion but has no bundle fields to copy: its id comes
    // over, and the background, bonus and treasure flag stay at their defaults.
    const game::StoreBundleInfo fromCoins(*StoreData::FindInfo("coin1000"));
    EXPECT_EQ(fromCoins.itemId, "coin1000");
    EXPECT_EQ(fromCoins.background, game::BundleBackgroundSprite::DEFAULT);
    EXPECT_EQ(fromCoins.bonusPercent, 0);
    EXPECT_FALSE(fromCoins.treasure);
}

TEST_F(StoreDataTest, TheGrantStampsTheBuyTimeMarksThePlayerAndIsWrittenOutAtOnce) {
    EXPECT_FALSE(StoreData::IsRich());  // nothing stored: the store module's flag, not set
    const int coins = game::Wallet::GetItemCount("coin");
    StoreSystem::GiveIapItem(Item("advancedbundle"));

    const std::string key = StoreSystem::GetBuyTimeKey("advancedbundle");
    EXPECT_EQ(key, "STORE_ITEM_BUY_DATETIME_advancedbundle");
    // The stamp is read from the disk before the run is killed, so it is there only if the grant
    // wrote it out itself.
    const std::string stamp = run.OnDisk(key);
    // Only the shape is checked here, as in 2026/01/05 09:30:00; the value is checked by reading
    // it back through the date helper.
    EXPECT_TRUE(std::regex_match(stamp, std::regex(R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2})"))) << stamp;
    EXPECT_EQ(foundation::DatePlayerPrefsHelper::GetSavedDateTime(key),
              foundation::DatePlayerPrefsHelper::GetStandardTime());
    // Paying stays true although the store module itself has no flag.
    EXPECT_TRUE(StoreData::IsRich());
    EXPECT_FALSE(game::Ombrick::IsRich());

    // After the kill only the written state is left, and StoreData is set up anew as at a start.
    // Coins are compared with the count before the grant, 6000 more, but fire_ball with a plain 2,
    // which relies on a wallet that began without any.
    run.Kill();
    StoreData::Initialize();
    EXPECT_EQ(game::Wallet::GetItemCount("coin"), coins + 6000);
    EXPECT_EQ(game::Wallet::GetItemCount("fire_ball"), 2);
    EXPECT_TRUE(StoreData::IsRich());
    // In spite of the Now in its name, the reset does not stamp the present time: the key then
    // reads as a default DateTime.
    StoreSystem::ResetLastBuyTimeNow("advancedbundle");
    EXPECT_EQ(foundation::DatePlayerPrefsHelper::GetSavedDateTime(key), host::DateTime());
}

TEST_F(StoreDataTest, APurchaseGrantsTellsTheListenersAndGivesTheCountersBack) {
    test::LogCapture log;
    std::vector<std::string> heard, answered;
    // Declared after the vectors, the subscription is destroyed before the one its listener writes
    // to.
    host::Subscription listening =
        StoreSystem::OnShopItemStatusChanged().Connect([&](const std::string& id) { heard.push_back(id); });
    const int coins = game::Wallet::GetItemCount("coin");
    auto answer = [&](const game::PurchaseOutput& output) {
        answered.push_back(output.ok ? "ok" : "failed");
    };
    run.Frames(3);  // the store connection opens
    // Without its animation; then the pass, whose package no display shows, with it.
    StoreSystem::Tasks().Start(StoreSystem::BuyItemAsync(&Item("coin1000"), "test", answer, false));
    // A purchase runs as a task over several frames. The first gets its frames before the second
    // starts, so that the order of ids in heard is settled.
    run.Frames(5);
    StoreSystem::Tasks().Start(StoreSystem::BuyItemAsync(&Item("glimmerpass"), "test", answer, true));
    run.Frames(5);
    EXPECT_EQ(heard, (std::vector<std::string>{"coin1000", "glimmerpass"}));
    EXPECT_EQ(answered, (std::vector<std::string>{"ok", "ok"}));
    EXPECT_EQ(game::Wallet::GetItemCount("coin"), coins + 1000);
    EXPECT_EQ(game::Wallet::GetItemCount("glimmerpass"), 1);
    EXPECT_TRUE(game::CoinStatus::AutoUpdate());  // frozen for the flight, none came, free again
    EXPECT_TRUE(log.Errors().empty());

    // No frame is run after this start, so the refusal of a null item has to happen within the
    // call. The log was empty just before, which makes its first error the one from here.
    StoreSystem::Tasks().Start(StoreSystem::BuyItemAsync(nullptr, "test", answer));
    EXPECT_EQ(answered.size(), 2u);  // nothing bought, nobody answered
    ASSERT_FALSE(log.Errors().empty());
    EXPECT_NE(log.Errors().front().message.find("BuyItemAsync"), std::string::npos);
}

TEST_F(StoreDataTest, WithNothingStoredThePayingFlagFollowsTheStoreModule) {
    // The flag is written under the store module's key and not through SetIsRich, so StoreData has
    // no value of its own and must fall back on the module's.
    foundation::StoredPreferences().SetString(game::StoreConstants::IsRichKey(), "yes");
    run.Relaunch();
    EXPECT_TRUE(StoreData::IsRich());
    // A stored false is not the same as nothing stored: it overrides the module's "yes", where a
    // missing value would let it through.
    StoreData::SetIsRich(false);  // a stored flag wins
    EXPECT_FALSE(StoreData::IsRich());
}

// The rows the shop lists, for each state of the offers.
struct Listing {
    // The state and the rows expected from it. The beginner offer has a switch of its own, apart
    // from the set of available ids, because the table asks two different hooks.
    std::string name;
    bool full;
    bool beginnerOnSale;
    bool rich;
    std::set<std::string> available;
    std::vector<std::string> rows;
};

class ShopListingTest : public StoreDataTest, public testing::WithParamInterface<Listing> {};

TEST_P(ShopListingTest, ListsTheRowsOfTheState) {
    const Listing& listing = GetParam();
    auto& hooks = game::ShopHooks::Instance();
    // The hooks and the paying flag are all set before UpdateStoreItemTable, since the rows depend
    // on them.
    hooks.isBeginnerBundlePurchasable = [&] { return listing.beginnerOnSale; };
    hooks.isBundleAvailable = [&](const std::string& id) { return listing.available.count(id) > 0; };
    StoreData::SetIsRich(listing.rich);
    host::Ref<host::Node> node = host::Node::Create("Table");
    auto& table = node->AddComponent<game::ShopTableHandler>();
    table.fullOffers = listing.full;
    table.UpdateStoreItemTable();
    // The comparison covers the order too, which is the only thing the paying flag changes in the
    // short list.
    EXPECT_EQ(table.ListedIds(), listing.rows);
}

const std::vector<std::string> kAllCoins{"coin1000",  "coin5000",  "coin10000",
                                         "coin25000", "coin50000", "coin100000"};

// The first list is taken by value, so the copy is extended and the shared list of coin packs
// stays as it is.
std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A short list has two coin packs after its offers. Available specials come first and ordinary
// bundles fill what is left: two specials leave no room, one leaves room for advancedbundle. A
// paying player gets the ordinary bundles in reverse order. In these cases dizurivevbundle is
// listed only while the beginner offer is not on sale, which is why the full list with every
// special lacks it.
INSTANTIATE_TEST_SUITE_P(
    States, ShopListingTest,
    testing::Values(
        // One offer row fewer than the list allows: the beginner's own bundle stands in for the other.
        Listing{"BeginnerOnSale", false, true, false, {}, {"advancedbundle", "coin1000", "coin5000"}},
        Listing{"BeginnerBought",
                false,
                false,
                false,
                {},
                {"advancedbundle", "dizurivevbundle", "coin1000", "coin5000"}},
        Listing{"BeginnerBoughtRich",
                false,
                false,
                true,
                {},
                {"dizurivevbundle", "advancedbundle", "coin1000", "coin5000"}},
        Listing{"TwoSpecials",
                false,
                false,
                false,
                {"glimmerpass", "weekendbundle"},
                {"glimmerpass", "weekendbundle", "coin1000", "coin5000"}},
        Listing{"OneSpecial",
                false,
                false,
                false,
                {"luckybundle"},
                {"luckybundle", "advancedbundle", "coin1000", "coin5000"}},
        Listing{"FullWithEverySpecial",
                true,
                true,
                false,
                {"glimmerpass", "weekendbundle", "beginnerbundle", "luckybundle"},
                Join({"glimmerpass", "weekendbundle", "beginnerbundle", "mysteriousbundle", "advancedbundle",
                      "expertbundle", "proficientbundle", "masterbundle"},
                     kAllCoins)},
        Listing{"FullRich",
                true,
                false,
                true,
                {},
                Join({"masterbundle", "proficientbundle", "expertbundle", "advancedbundle",
                      "mysteriousbundle", "dizurivevbundle"},
                     kAllCoins)}),
    [](const auto& info) { return info.param.name; });

TEST(RewardProbTableTest, DrawsByWeightAndNothingFromWeightsOfZero) {
    using game::RewardAndProbInfo;
    test::EconomyRun run;
    const auto coins = std::make_shared<RewardAndProbInfo>(game::RewardType::COUNT, "coin", 50, 45);
    const auto bomb = std::make_shared<RewardAndProbInfo>(game::RewardType::COUNT, "bomb", 1, 35);
    const auto rocket = std::make_shared<RewardAndProbInfo>(game::RewardType::COUNT, "rocket", 1, 20);
    // The weights 45, 35 and 20 add up to 100 and are laid end to end: draws 0 to 44 give the
    // coins, 45 to 79 the bomb and 80 to 99 the rocket. The draws below sit on both edges of each
    // range.
    const game::RewardProbTable table({coins, bomb, rocket});
    for (const auto& [draw, expected] : std::vector<std::pair<int, std::shared_ptr<RewardAndProbInfo>>>{
             {0, coins}, {44, coins}, {45, bomb}, {79, bomb}, {80, rocket}, {99, rocket}})
        EXPECT_EQ(table.EntryAt(draw), expected) << draw;

    // A fixed seed keeps the 10000 picks from varying between runs. A weight of 45 in 100 expects
    // 4500 of them, and the margin of 200 is about four standard deviations.
    foundation::SharedRandom() = foundation::Random(7);
    // Counting by address works because Pick returns the table's own entry; a copy would be
    // counted under another key.
    std::map<const RewardAndProbInfo*, int> picks;
    for (int i = 0; i < 10000; ++i)
        ++picks[table.Pick().get()];
    EXPECT_NEAR(picks[coins.get()], 4500, 200);
    EXPECT_NEAR(picks[bomb.get()], 3500, 200);
    EXPECT_NEAR(picks[rocket.get()], 2000, 200);

    const game::RewardProbTable empty(
        {std::make_shared<RewardAndProbInfo>(game::RewardType::COUNT, "coin", 5, 0),
         std::make_shared<RewardAndProbInfo>(game::RewardType::COUNT, "bomb", 1, 0)});
    // With a total weight of zero there is no entry to choose, so callers of Pick must be ready
    // for null.
    EXPECT_EQ(empty.Pick(), nullptr);
}

TEST(RewardVideoAdsTest, AnswersEveryCallAndLocksTheScreenOnlyWhileAnAdShows) {
    test::EconomyRun run;
    using Result = game::Video::Result;
    int successes = 0;
    host::Subscription success =
        game::RewardVideoAds::OnSuccessAdRewardWatching().Connect([&] { ++successes; });
    // Empty means not answered yet, which keeps a missing answer apart from every real result.
    std::optional<Result> answer;
    auto listen = [&](Result result) { answer = result; };

    // Ads switched off: no video, at once, with the screen left alone.
    game::RewardVideoAds::ShowVideoAd("MainCoinPopup", listen);
    EXPECT_EQ(answer, Result::NOT_POSSIBLE_TO_SHOW);
    EXPECT_FALSE(foundation::ScreenLock::IsLock());

    std::function<void(Result)> close;
    auto& hooks = game::RewardVideoHooks::Instance();
    hooks.isPossibleToShowVideo = [] { return true; };
    hooks.showRewardedVideo = [&](const std::string&, std::function<void(Result)> closed) {
        close = std::move(closed);
    };
    for (Result result : {Result::USER_CANCELED, Result::COMPLETE_SHOW}) {
        // Without the reset, the answer of the previous round would still be there when the check
        // for no answer yet runs.
        answer.reset();
        game::RewardVideoAds::ShowVideoAd("HeartStorePopup", listen);
        EXPECT_TRUE(foundation::ScreenLock::IsLock());
        EXPECT_FALSE(answer);
        close(result);
        EXPECT_FALSE(foundation::ScreenLock::IsLock());
        EXPECT_EQ(answer, result);
    }
    EXPECT_EQ(successes, 1);  // the cancelled view sent nothing
}

// A first week cut short by the new year still counts as week 1. With 1 January 2026 a Thursday,
// week 1 is only the 1st to the 4th, and 31 December, day 365, falls in week (364 + 3) / 7 + 1 =
// 53, where 3 is the number of days from Monday to Thursday. ISO 8601 numbering differs: it puts 1
// January 2023 in the last week of 2022.
TEST(WeekOfYearTest, WeeksStartOnMondayAndTheFirstHoldsTheFirstOfJanuary) {
    using host::DateTime;
    struct Case {
        DateTime date;
        int week;
    };
    for (const Case& c :
         {Case{DateTime(2026, 1, 1), 1},                                    // a Thursday
          Case{DateTime(2026, 1, 4), 1},                                    // the Sunday after
          Case{DateTime(2026, 1, 5), 2},                                    // Monday starts week 2
          Case{DateTime(2024, 1, 1), 1},                                    // a Monday
          Case{DateTime(2024, 1, 8), 2}, Case{DateTime(2026, 12, 31), 53},  // a Thursday again
          Case{DateTime(2023, 1, 1), 1},                                    // a Sunday: a week of one day
          Case{DateTime(2023, 1, 2), 2}})
        EXPECT_EQ(game::GetWeekOfYear(c.date), c.week) << c.date.Year() << "-" << c.date.DayOfYear();
}

}  // namespace
