// The consolation for rewarded videos that fail: its rotation of rewards, and by taps over the
// heart store, the second failed video of a day opens it, its claim pays the reward under
// "life_showfail" and flies it to its counter; the next failure that day gets the usual answer.
#include <algorithm>
#include <map>

#include "foundation/storage/player_prefs.h"
#include "game/economy/economy_run.h"
#include "game/economy/heart_store/heart_store_popup.h"
#include "game/economy/reward_popup/video_show_fail_reward_popup.h"
#include "game/economy/store/reward_tables.h"
#include "gifts_run.h"
#include "platform/promotion/guidelines.h"

namespace {

using game::RewardType;
using game::VideoShowFailRewardPopup;
using Result = game::Video::Result;

// Writes the stored counter directly, which lets a test choose the turn without showing the popup
// that many times.
void SetShowCount(int n) {
    foundation::StoredPreferences().SetInt(VideoShowFailRewardPopup::kShowCountKey, n);
}

TEST(VideoShowFailRewardTest, TheRewardsTakeTurnsByTheShowCountAndTheBoosterRowsDrawByWeight) {
    test::EconomyRun run;
    struct Case {
        // One show count and the reward it must lead to; for booster rows the item is left empty
        // because it is drawn.
        int count;
        RewardType type;
        int amount;
        bool booster;  // a ready booster drawn; else the item below
        const char* item;
    };
    // Four rewards take turns, so 4 is back at the first and 7 gives the same coins as 3. The
    // negative count must give the first reward: a plain remainder of -3 by 4 is -3 in C++, which
    // is no row.
    for (const Case& c :
         {Case{0, RewardType::TIME, 15, false, "infinite_heart"}, Case{1, RewardType::TIME, 15, true, ""},
          Case{2, RewardType::COUNT, 1, true, ""}, Case{3, RewardType::COUNT, 50, false, "coin"},
          Case{4, RewardType::TIME, 15, false, "infinite_heart"},
          Case{7, RewardType::COUNT, 50, false, "coin"},
          Case{-3, RewardType::TIME, 15, false, "infinite_heart"}}) {
        SetShowCount(c.count);
        const auto reward = VideoShowFailRewardPopup::PickReward();
        ASSERT_TRUE(reward) << c.count;
        EXPECT_EQ(reward->type, c.type) << c.count;
        EXPECT_EQ(reward->count, c.amount) << c.count;
        if (!c.booster) {
            EXPECT_EQ(reward->itemId, c.item) << c.count;
            // A drawn item can differ from run to run, so booster rows are checked only for being
            // one of the ready boosters.
            continue;
        }
        EXPECT_NE(std::find(game::RewardInfo::ReadyBoosters.begin(), game::RewardInfo::ReadyBoosters.end(),
                            reward->itemId),
                  game::RewardInfo::ReadyBoosters.end())
            << c.count << " " << reward->itemId;
    }
    // The draw is weighted, not fixed: many picks meet every ready booster, the rocket most.
    SetShowCount(2);
    std::map<std::string, int> seen;
    // The show count stays at 2 through all these picks, because picking does not move the turn
    // on; otherwise coins and infinite hearts would appear among the items.
    for (int i = 0; i < 400; ++i)
        ++seen[VideoShowFailRewardPopup::PickReward()->itemId];
    // Read before the lookups below, since operator[] adds an entry for a missing key and would
    // change the size.
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_GT(seen["rocket"], seen["spell_book"]);
}

// Replaces the video hooks so that videos seem available but always fail, and counts how many were
// asked for.
class VideoShowFailRewardPopupTest : public gifts_test::GiftsRun {
  protected:
    void FailEveryVideo() {
        auto& hooks = game::RewardVideoHooks::Instance();
        hooks.isPossibleToShowVideo = [] { return true; };
        // Answers before returning, so the failure reaches the game within the tap itself and no
        // video time has to pass. It captures the fixture, which must outlive any use of the hook.
        hooks.showRewardedVideo = [this](const std::string&, std::function<void(Result)> closed) {
            ++shown;
            closed(Result::SHOW_FAILED);
        };
    }
    bool WatchInStore() { return TapPopup("HeartStorePopup/Root/Buttons/WatchAd/Orange"); }
    int shown = 0;
};

TEST_F(VideoShowFailRewardPopupTest, TheSecondFailedVideoOfADayPaysOneConsolationAndCountsIt) {
    Launch(3, 2);
    // With no hearts left, tapping play opens the heart store instead of a level.
    Hearts(0);
    // The coin turn has a fixed item and amount, so the payment can be checked to the coin.
    SetShowCount(3);  // the coin turn
    FailEveryVideo();
    const int coins = Coins();
    ASSERT_TRUE(Tap(main_page_test::kPlayButton));
    ASSERT_TRUE(WaitForPopup(game::HeartStorePopup::kName));

    ASSERT_TRUE(WatchInStore());
    Settle();
    EXPECT_EQ(shown, 1);
    EXPECT_NE(TopPopup(), VideoShowFailRewardPopup::kName) << "one failure owes nothing yet";
    // Another popup may answer the first failure and cover the store. It has to be closed, or the
    // second tap on the watch button would not reach it.
    if (TopPopup() != game::HeartStorePopup::kName) {  // the usual "no ads" answer
        Driver().Back();
        Settle();
    }
    ASSERT_EQ(TopPopup(), game::HeartStorePopup::kName);

    ASSERT_TRUE(WatchInStore());
    ASSERT_TRUE(WaitForPopup(VideoShowFailRewardPopup::kName));
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(Text("PopupParent/VideoShowFailRewardPopup/Root/Gift/Drawer/Count"), "x50");
    // The count went from 3 to 4 when the popup appeared, before any claim, so the next
    // consolation is already the following reward.
    EXPECT_EQ(VideoShowFailRewardPopup::ShowCount(), 4) << "the show is counted";
    EXPECT_EQ(Coins(), coins) << "nothing is paid before the claim";
    Shot("video_show_fail_reward_popup.png");

    // Waits until the opening has released the screen lock, as a tap on the claim button has to
    // get through.
    ASSERT_TRUE(FramesUntil([] { return !foundation::ScreenMultiLock::IsLock(); }, 3));
    ASSERT_TRUE(TapPopup("VideoShowFailRewardPopup/Root/Claim/Label"));
    // The wallet and the closing popup are awaited separately, since the coins are not bound to
    // arrive in the frame in which the heart store is on top again.
    ASSERT_TRUE(FramesUntil([&] { return Coins() == coins + 50; }, 5)) << Coins();
    ASSERT_TRUE(FramesUntil([this] { return TopPopup() == game::HeartStorePopup::kName; }, 10)) << TopPopup();
    EXPECT_FALSE(platform::promotion::VideoShowFailHandleGuide::IsRewardNeed()) << "once a day";
}

}  // namespace
