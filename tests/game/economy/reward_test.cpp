/*
 * Follows rewards from their making to the place where they end up: wallet counts, countdown
 * timers or inbox mails. RewardManager::GainRewards sends each reward by its kind, while a bought
 * ShopItem takes a path of its own, on which lives go to the wallet instead of the inbox. Minutes
 * of infinite lives become time only once HeartManager follows the wallet, so the test that needs
 * this queries lives first.
 */
#include <gtest/gtest.h>

#include "foundation/time/countdown_timers.h"
#include "foundation/utility/random.h"
#include "game/economy/economy_run.h"
#include "game/economy/lives/heart_manager.h"
#include "game/economy/lives/inbox_system.h"
#include "game/economy/reward/reward_info.h"
#include "game/economy/store/wallet.h"
#include "game/logs/recorded_logs.h"

namespace {

using game::RewardInfo;
using game::RewardManager;
using game::RewardType;
using game::Wallet;

class RewardTest : public testing::Test {
  protected:
    // Null means that no timer was ever set under the key, so check for it before asking whether
    // the timer is done.
    foundation::CountdownTimer* Timer(const std::string& key) {
        return foundation::CountdownTimerManager::Instance().GetTimer(key);
    }
    test::EconomyRun run;
};

TEST_F(RewardTest, EachRewardGoesWhereItBelongs) {
    game::HeartManager::Instance().GetCurrentHeartCount();  // sets lives up
    game::HeartManager::Instance().GetCurrentHeartCount();  // and starts following the wallet
    // The two rocket rewards carry the same 15 on purpose: one is minutes for a timer, the other a
    // count for the wallet. The coin reward appears twice to show that equal entries add up to 100
    // and are not merged.
    RewardManager::GainRewards({RewardInfo::Heart(3), RewardInfo::InfiniteRocket(15), RewardInfo::Rocket(15),
                                RewardInfo::InfiniteHeart(30), RewardInfo::DoubleScore(10),
                                RewardInfo::Coin(50), RewardInfo::Coin(50)},
                               "daily_gift");
    EXPECT_EQ(game::InboxSystem::MailCount(), 3);
    // Looks at the oldest mail without removing it, as the count of three after the restart
    // confirms.
    EXPECT_EQ(game::InboxSystem::TakeMailOf(0)->SentFrom, "daily_gift");
    // These five come from the first query's fill. The three rewarded lives are in the inbox and
    // add nothing here.
    EXPECT_EQ(Wallet::GetItemCount("heart"), 5);
    EXPECT_EQ(Wallet::GetItemCount("rocket"), 15);
    ASSERT_NE(Timer("TIMER_INFINITE_ROCKET"), nullptr);
    EXPECT_FALSE(Timer("TIMER_INFINITE_ROCKET")->IsDone());
    ASSERT_NE(Timer("TIMER_DOUBLE_SCORE"), nullptr);
    // Minutes of infinite lives go to the wallet, where the lives rules turn them into time.
    EXPECT_EQ(Wallet::GetItemCount("infinite_heart"), 0);
    EXPECT_TRUE(game::HeartManager::Instance().IsInfiniteHeart());
    EXPECT_EQ(Wallet::GetItemCount("coin"), 100);

    // Everything reached the disk.
    run.Kill();
    EXPECT_EQ(game::InboxSystem::MailCount(), 3);
    EXPECT_EQ(Wallet::GetItemCount("coin"), 100);
    EXPECT_NE(Timer("TIMER_INFINITE_ROCKET"), nullptr);
}

TEST_F(RewardTest, EachGrantedRewardIsLoggedAsEarnedAtItsPlaceUnderItsShownName) {
    logs_test::RecordedLogs logs;
    RewardManager::GainRewards({RewardInfo::Coin(50), RewardInfo::InfiniteRocket(15), RewardInfo::Heart(2)},
                               "daily_gift");
    using T = logs_test::RecordedLogs::Transaction;
    // The last column is 50 for the coins and 0 for the other two, which go to a timer and to the
    // inbox and not into a wallet count.
    const std::vector<T> earned = {{"Earn", "daily_gift", "coin", "50", "50"},
                                   {"Earn", "daily_gift", "infinite_rocket", "15", "0"},
                                   {"Earn", "daily_gift", "heart", "2", "0"}};
    // The wallet's own record of the coins' gain (with no place) comes first; lives wait in the inbox.
    const auto logged = logs.Transactions();
    // Guards the step back from the end below, which would pass the beginning of a shorter list.
    ASSERT_GE(logged.size(), earned.size());
    EXPECT_EQ(std::vector<T>(logged.end() - static_cast<std::ptrdiff_t>(earned.size()), logged.end()),
              earned);
}

TEST_F(RewardTest, TheRaisedCapRewardFillsLivesToEight) {
    game::HeartManager::Instance().GetCurrentHeartCount();
    RewardManager::GainRewards({RewardInfo::BonusMaxHeart(60)}, "seasonpass_free");
    // The grant itself raises the stock from five to eight, with no lives query in between.
    EXPECT_EQ(Wallet::GetItemCount("heart"), 8);
    EXPECT_TRUE(game::HeartManager::Instance().IsBonusMaxHeart());
}

TEST_F(RewardTest, ABoughtShopItemBecomesRewardsForDisplayAndGrant) {
    game::ShopItem bundle;
    bundle.rewards = {{"coin", 500}, {"rocket_timer", 60}, {"heart", 5}};
    // For display the lives are left out, and "rocket_timer" turns into "rocket" with type TIME
    // and 60 as its length.
    const auto shown = RewardManager::CreateRewardInfosFromShopItemRewards(bundle.rewards);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0]->itemId, "coin");
    EXPECT_EQ(shown[0]->type, RewardType::COUNT);
    EXPECT_EQ(shown[1]->itemId, "rocket");
    EXPECT_EQ(shown[1]->type, RewardType::TIME);
    EXPECT_EQ(shown[1]->count, 60);

    // This list keeps all three entries under their shop ids, each as a plain count, so it does
    // not match the display list by position.
    const auto all = RewardManager::ShopItemToRewardInfos(bundle);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1]->itemId, "rocket_timer");
    EXPECT_EQ(all[1]->type, RewardType::COUNT);

    RewardManager::WalletGainAllRewardFrom(bundle, "iap");
    EXPECT_EQ(Wallet::GetItemCount("coin"), 500);
    // No lives query ran in this test, so the stock began at 0 and all five are the purchase's.
    EXPECT_EQ(Wallet::GetItemCount("heart"), 5);  // a purchase's lives go to the wallet
    EXPECT_EQ(Wallet::GetItemCount("rocket_timer"), 0);
    EXPECT_NE(Timer("TIMER_INFINITE_ROCKET"), nullptr);
}

TEST_F(RewardTest, OnlyPeriodsOfReadyBoostersAreTimeBoosters) {
    EXPECT_EQ(RewardInfo::InfiniteBomb(5)->GetDisplayName(), "infinite_bomb");
    EXPECT_EQ(RewardInfo::Bomb(5)->GetDisplayName(), "bomb");
    EXPECT_FALSE(RewardInfo::InfiniteHeart(5)->IsTimeBooster());
    // A TIME type is not enough: the item must also be one of the ready boosters, and "fire_ball"
    // is not.
    EXPECT_FALSE(RewardInfo(RewardType::TIME, "fire_ball", 5).IsTimeBooster());
}

TEST_F(RewardTest, RandomRewardsStayInTheirRange) {
    // A fixed seed makes the 500 draws the same in each run, so the check for the lowest value
    // cannot fail by chance.
    foundation::SharedRandom() = foundation::Random(7);
    bool sawLow = false;
    for (int i = 0; i < 500; ++i) {
        // The lower bound can be drawn and the upper cannot: 100 to 149 are possible, 150 is not.
        const int coins = RewardInfo::RandomCoin(100, 150)->count;
        ASSERT_GE(coins, 100);
        ASSERT_LT(coins, 150);
        sawLow |= coins == 100;
        EXPECT_TRUE(RewardInfo::RandomInfiniteReadyBooster(5)->IsTimeBooster());
    }
    EXPECT_TRUE(sawLow);
}

}  // namespace
