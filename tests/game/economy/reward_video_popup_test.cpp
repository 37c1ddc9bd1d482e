// The free videos of the main page, by taps: the side button shows from the sixth cleared level
// for a player who has not paid; a video watched to its end pays 8 coins and the day's booster
// through the reward popup, one closed early pays nothing and says nothing, and after the third
// the popup closes and the button goes until the next day.
#include "game/economy/reward_popup/reward_video_popup.h"

#include <optional>

#include "game/economy/store/reward_tables.h"
#include "game/economy/store/store_data.h"
#include "game/economy/store/wallet.h"
#include "game/logs/recorded_logs.h"
#include "gifts_run.h"
#include "support/commit_cuts.h"

namespace {

using game::RewardVideoPopup;
using Result = game::Video::Result;

constexpr const char* kButton = "PageParent/MainPage/Swiper/Tabs/Home/RightUIRoot/Banners/RewardVideo";
constexpr const char* kPopup = "PopupParent/RewardVideoPopup/Root/";

class RewardVideoPopupTest : public gifts_test::GiftsRun {
  protected:
    void VideosEnd(Result result) {
        auto& hooks = game::RewardVideoHooks::Instance();
        hooks.isPossibleToShowVideo = [] { return true; };
        hooks.showRewardedVideo = [result, this](const std::string& zone,
                                                 std::function<void(Result)> closed) {
            zones.push_back(zone);
            closed(result);
        };
    }
    bool Watch() {
        return FramesUntil(
                   [] { return !foundation::ScreenMultiLock::IsLock() && !foundation::ScreenLock::IsLock(); },
                   3) &&
               TapPopup("RewardVideoPopup/Root/Watch/Label");
    }
    bool ClaimReward() {
        return Driver().WaitFor("PopupParent/RewardPopup/Root/Claim", 3) &&
               FramesUntil([] { return !foundation::ScreenMultiLock::IsLock(); }, 3) &&
               TapPopup("RewardPopup/Root/Claim/Label");
    }
    static int Count(const char* item) { return game::Wallet::GetItemCount(item); }
    std::vector<std::string> zones;
};

TEST_F(RewardVideoPopupTest, TheButtonWaitsForTheSixthClearedLevelAndAPlayerWhoHasNotPaid) {
    Launch(5, 5);
    Driver().Frames(2);
    EXPECT_FALSE(Shown(kButton)) << "five levels cleared";
    Drop();
    Launch(6, 5);
    Driver().Frames(2);
    EXPECT_TRUE(Shown(kButton));
    EXPECT_TRUE(RewardVideoPopup::CanWatchVideo());
    game::StoreData::SetIsRich(true);
    EXPECT_FALSE(RewardVideoPopup::CanWatchVideo()) << "a paying player sees no video";
}

TEST_F(RewardVideoPopupTest, EachVideoWatchedPaysCoinsAndTheDaysBoosterAndTheThirdClosesIt) {
    Launch(6, 5);
    logs_test::RecordedLogs logs;
    ASSERT_TRUE(Tap(kButton));
    ASSERT_TRUE(WaitForPopup(RewardVideoPopup::kName));
    EXPECT_EQ(Text(std::string(kPopup) + "Watch/Label"), "Watch (0/3)");
    const std::string timer = Text(std::string(kPopup) + "Timer/Text");
    EXPECT_TRUE(timer.size() == 8 && timer[2] == ':' && timer[5] == ':') << timer;
    Shot("reward_video_popup.png");

    // Closed early: nothing paid, nothing counted, no popup over it.
    VideosEnd(Result::USER_CANCELED);
    const int coins = Coins();
    ASSERT_TRUE(Watch());
    Settle();
    EXPECT_EQ(TopPopup(), RewardVideoPopup::kName);
    EXPECT_EQ(RewardVideoPopup::GetTodayWatchCount(), 0);
    EXPECT_EQ(Coins(), coins);

    VideosEnd(Result::COMPLETE_SHOW);
    struct Step {
        const char* booster;
    };
    int paid = 0;
    for (const Step& step : {Step{"rocket"}, Step{"bomb"}, Step{"spell_book"}}) {
        const int boosters = Count(step.booster);
        ASSERT_TRUE(Watch()) << step.booster;
        ASSERT_TRUE(ClaimReward()) << step.booster << " " << Why();
        ASSERT_TRUE(FramesUntil([&] { return TopPopup() != "RewardPopup"; }, 5)) << step.booster;
        ++paid;
        EXPECT_EQ(Coins(), coins + 8 * paid) << step.booster;
        EXPECT_EQ(Count(step.booster), boosters + 1) << step.booster;
        EXPECT_EQ(RewardVideoPopup::GetTodayWatchCount(), paid);
        if (paid < 3)
            EXPECT_EQ(Text(std::string(kPopup) + "Watch/Label"), "Watch (" + std::to_string(paid) + "/3)");
    }
    EXPECT_EQ(zones, (std::vector<std::string>(4, "MainCoinPopup")));
    ASSERT_TRUE(AllClosed()) << "the third video closes the popup";
    // One chance a video, the first closed early; the popup's leaving ends the last one silently.
    std::vector<std::vector<std::string>> chances;
    for (const auto& values : logs.Events("Chanceinfo"))
        chances.emplace_back(values.begin(), values.begin() + 5);
    const std::vector<std::string> failed = {"reward", "fail", "icon_touch", "RewardVideoPopup", "watchad"};
    std::vector<std::string> watched = failed;
    watched[1] = "success";
    EXPECT_EQ(chances, (std::vector<std::vector<std::string>>{failed, watched, watched, watched}));
    EXPECT_FALSE(Shown(kButton)) << "no video left today";
    NextDay();
    Driver().Frames(2);
    EXPECT_EQ(RewardVideoPopup::GetTodayWatchCount(), 0);
}

}  // namespace

namespace {

TEST_F(RewardVideoPopupTest, AWatchedVideosRewardIsWholeOrNotPaidAtEachCommitItMakes) {
    Launch(6, 5);
    test::ExpectEachCutWholeOrNotBegun({
        .file = PrefsFile(),
        .drop = [&] { Drop(); },
        .launch =
            [&] {
                Launch(-1, -1);
                VideosEnd(Result::COMPLETE_SHOW);
            },
        .flow =
            [&] {
                ASSERT_TRUE(Tap(kButton));
                ASSERT_TRUE(WaitForPopup(RewardVideoPopup::kName));
                ASSERT_TRUE(Watch());
                ASSERT_TRUE(ClaimReward()) << Why();
                ASSERT_TRUE(FramesUntil([&] { return TopPopup() != "RewardPopup"; }, 5));
            },
        // The tap on Watch is counted as it is made, whether or not a reward follows.
        .ignored = {"SHOW_COUNT_EVENT_reward_watch_all"},
    });
}

}  // namespace
