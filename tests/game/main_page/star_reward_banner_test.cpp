// The star chest of the main page's left side bar, in the running game: its price and reward tier
// by the stars spent, the stars won since it last animated held back until its gain animation
// counts them in, and a tap that opens a full chest or says how many stars it takes.
#include "game/main_page/star_reward_banner.h"

#include "game/economy/booster/double_score.h"
#include "game/economy/lives/heart_manager.h"
#include "game/economy/reward_view/gauges.h"
#include "game/economy/reward_view/iap_reward_popup.h"
#include "game/main_page/main_page_widgets.h"
#include "host/controls/selectable.h"
#include "main_page_run.h"
#include "ui/page/page_utility.h"
#include "ui/toast/toast.h"

namespace {

using game::StarRewardBanner;
using Tier = StarRewardBanner::RewardTierType;

constexpr const char* kBanner = "PageParent/MainPage/Swiper/Tabs/Home/LeftUIRoot/Banners/StarReward";
const std::string kStar = "star";

class StarRewardBannerTest : public main_page_test::MainPageRun {
  protected:
    // `stars` in the wallet with `spent` more spent on chests before, `pending` of them won since
    // the banner last animated; the page then enters anew.
    void Stars(int stars, int spent, int pending) {
        game::Wallet::Use(kStar, game::Wallet::GetItemCount(kStar));
        game::Wallet::Gain(kStar, stars);
        game::PlayerInfo::SetHighestClearedLevelIndex(stars + spent);
        StarRewardBanner::SetGainedStarCount(pending);
    }
    void Reenter() {
        ui::PageUtility::Change(game::EmptyPage::kName, std::string(game::MainPage::kName));
        ASSERT_TRUE(FramesUntil([this] { return !Banner(); }));
        ASSERT_TRUE(FramesUntil([this] { return Banner() && !ui::PageManager::Instance().IsChanging(); }));
        Driver().Frames(2);  // its first frame draws it from the data
    }
    StarRewardBanner* Banner() {
        host::Node* node = Driver().Find(kBanner);
        return node && node->IsActiveInHierarchy() ? node->GetComponent<StarRewardBanner>() : nullptr;
    }
    std::string Part(const char* path) { return std::string(kBanner) + path; }
    bool ChestTakesTaps() {
        host::Node* tap = Driver().Find("PopupParent/RewardChestPopup/Root/Chest/Tap");
        auto* button = tap ? tap->GetComponent<host::controls::Button>() : nullptr;
        return button && button->IsInteractable() && !foundation::ScreenMultiLock::IsLock();
    }
};

TEST_F(StarRewardBannerTest, ThePriceAndTheRewardGrowWithTheStarsSpent) {
    Launch(0);
    struct Case {
        int spent;
        int price;
        Tier tier;
    };
    const Case cases[] = {{0, 10, Tier::Tier1},   {9, 10, Tier::Tier1},   {10, 10, Tier::Tier2},
                          {19, 10, Tier::Tier2},  {20, 20, Tier::Tier3},  {99, 20, Tier::Tier3},
                          {100, 30, Tier::Tier3}, {219, 30, Tier::Tier3}, {220, 40, Tier::Tier4},
                          {499, 40, Tier::Tier4}, {500, 50, Tier::Tier4}};
    for (const Case& one : cases) {
        Stars(3, one.spent, 0);
        EXPECT_EQ(StarRewardBanner::UsedStarCount(), one.spent);
        EXPECT_EQ(StarRewardBanner::MaxStarCount(), one.price) << one.spent;
        EXPECT_EQ(StarRewardBanner::RewardTier(), one.tier) << one.spent;
    }

    // The first chests give a quarter hour of lives and two of the three boosters.
    Stars(0, 0, 0);
    for (int draw = 0; draw < 10; ++draw) {
        const game::RewardList rewards = StarRewardBanner::GetRewardInfos();
        ASSERT_EQ(rewards.size(), 3u);
        EXPECT_EQ(rewards[0]->itemId, "infinite_heart");
        EXPECT_NE(rewards[1]->itemId, rewards[2]->itemId);
        for (const auto& booster : {rewards[1], rewards[2]})
            EXPECT_TRUE(booster->itemId == "rocket" || booster->itemId == "bomb" ||
                        booster->itemId == "spell_book")
                << booster->itemId;
    }
    Stars(0, 300, 0);
    const game::RewardList big = StarRewardBanner::GetRewardInfos();
    ASSERT_EQ(big.size(), 8u);
    EXPECT_EQ(big[0]->itemId, "coin");
    EXPECT_EQ(big[0]->count, 250);
}

TEST_F(StarRewardBannerTest, WonStarsWaitForTheGainAnimationAndAFullChestOpensForItsPrice) {
    Launch(0);
    // Twelve stars, two of them from the last level, against a price of ten.
    Stars(12, 0, 2);
    Reenter();
    StarRewardBanner* banner = Banner();
    EXPECT_EQ(StarRewardBanner::CurrentStarCount(), 10);
    EXPECT_TRUE(Shown(Part("/Gauge/Full"))) << "full before the animation";
    EXPECT_FALSE(Shown(Part("/Gauge/Normal")));

    // Once the bars are in, the two stars pop up, jump into the chest and are counted in.
    ASSERT_TRUE(FramesUntil([&] { return Shown(Part("/Icon/Gain")); }, 3));
    EXPECT_EQ(Text(Part("/Icon/Gain/Count")), "+2");
    EXPECT_TRUE(banner->CanAnim());
    ASSERT_TRUE(FramesUntil([&] { return !banner->CanAnim(); }, 3));
    EXPECT_EQ(StarRewardBanner::CurrentStarCount(), 12);
    ASSERT_TRUE(WaitForPage()) << Why();
    EXPECT_FALSE(Shown(Part("/Icon/Gain")));
    EXPECT_TRUE(Shown(Part("/FullMark"))) << "the full marker pops in after the bar";

    // The tap spends the price, grants the chest's rewards and shows them.
    const int hearts = game::HeartManager::Instance().GetCurrentHeartCount();
    ASSERT_TRUE(Tap(Part("/Bg")));
    // The chest comes up with its rewards, opens on a tap and claims them.
    ASSERT_TRUE(WaitForPopup("RewardChestPopup")) << Why();
    EXPECT_EQ(game::Wallet::GetItemCount(kStar), 12) << "spent only once the chest has closed";
    ASSERT_TRUE(FramesUntil([this] { return ChestTakesTaps(); }, 3));
    ASSERT_TRUE(TapPopup("RewardChestPopup/Root/Chest/Tap"));
    ASSERT_TRUE(Driver().WaitFor("PopupParent/RewardChestPopup/Root/Chest/Claim", 3)) << Why();
    ASSERT_TRUE(FramesUntil([this] { return ChestTakesTaps(); }, 3));
    ASSERT_TRUE(TapPopup("RewardChestPopup/Root/Chest/Claim"));
    ASSERT_TRUE(WaitForPopup(game::IapRewardPopup::kName)) << Why();
    EXPECT_EQ(game::Wallet::GetItemCount(kStar), 2);
    EXPECT_TRUE(game::HeartManager::Instance().IsInfiniteHeart()) << hearts;
    Driver().Back();
    ASSERT_TRUE(FramesUntil([this] { return TopPopup().empty(); }, 5));
    EXPECT_TRUE(Shown(Part("/Gauge/Normal")));
    EXPECT_EQ(Text(Part("/Gauge/Normal")), "2<cspace=-2> <size=85%>/</size> </cspace>10");
    EXPECT_FALSE(Shown(Part("/FullMark"))) << "the full mark goes with the spent stars";
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front().message;
}

TEST_F(StarRewardBannerTest, UnderDoubleScoreTheGainCountsTheLevelsShareFirstThenTheWhole) {
    Launch(0);
    struct Case {
        int pending;
        const char* first;
        const char* then;
    };
    for (const Case one : {Case{4, "+2", "+4"}, Case{3, "+1.5", "+3"}}) {
        SCOPED_TRACE(one.pending);
        Stars(one.pending, 0, one.pending);
        game::DoubleScoreHolder::SetDoubleScoreGame(true);
        Reenter();
        ASSERT_TRUE(FramesUntil([&] { return Shown(Part("/Icon/Gain")); }, 3));
        EXPECT_EQ(Text(Part("/Icon/Gain/Count")), one.first);
        ASSERT_TRUE(FramesUntil([&] { return Text(Part("/Icon/Gain/Count")) == one.then; }, 1));
        EXPECT_TRUE(Shown(Part("/Icon/Gain"))) << "the whole shows before the jump";
        ASSERT_TRUE(WaitForPage()) << Why();
        EXPECT_EQ(StarRewardBanner::GainedStarCount(), 0);
    }
}

TEST_F(StarRewardBannerTest, AChestThatIsNotFullOnlySaysHowManyStarsItTakes) {
    Launch(0);
    Stars(4, 0, 0);
    Reenter();
    ASSERT_TRUE(WaitForPage()) << Why();
    EXPECT_FALSE(Shown(Part("/Icon/Gain"))) << "nothing pending, nothing animates";
    ASSERT_TRUE(Tap(Part("/Bg")));
    Settle();
    EXPECT_EQ(TopPopup(), "");
    EXPECT_EQ(game::Wallet::GetItemCount(kStar), 4);
    auto* toast = ui::ToastMessageSystem::Instance();
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->messageText->GetText(), "Collect 10 Stars\nfrom levels to open!");
}

}  // namespace
