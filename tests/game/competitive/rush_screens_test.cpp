// The star rush by taps against the services' real process: the side bar's star with the
// player's rank, the standings with the player's row, and once the season is over the final rank
// with its reward, claimed by a tap and paid once.

#include "game/competitive/rush_screens.h"

#include "foundation/scene/screen_lock.h"
#include "game/competitive/rush_manager.h"
#include "game/competitive/rush_rules.h"
#include "game/economy/daily_gift/daily_gift_manager.h"
#include "game/economy/store/wallet.h"
#include "race_run.h"

namespace {

using game::RushButton;
using game::VardaRushHelper;
using game::VardaRushManager;

constexpr const char* kButton = "PageParent/MainPage/Swiper/Tabs/Home/RightUIRoot/Banners/Rush";

class RushScreens : public race_test::RaceRun {
  protected:
    RushScreens() {
        LoadRush();  // open on any day, which the services' weekly season is not on its last
        beforeScene = [earlier = beforeScene] {
            if (earlier) earlier();  // the race's tutorial and door seen
            VardaRushManager::SetHaveEverSeenTutorialPopup(true);
            VardaRushManager::SetHaveEverSeenThisSeasonOpenPopup(true);
            game::DailyGiftHelper::SetDidToday();
        };
    }
    RushButton* Button() {
        host::Node* node = Driver().Find(kButton);
        return node ? node->GetComponent<RushButton>() : nullptr;
    }
    bool ButtonIs(RushButton::State state) {
        return FramesUntil(
            [&] {
                return Button() && Button()->ButtonState == state && Shown(std::string(kButton) + "/Icon");
            },
            10);
    }
    static int Coins() { return game::Wallet::GetItemCount("coin"); }
    // Past the new day's greetings, to the standings the page's entry opens, or to the page.
    void PutAwayGreetings() {
        for (int i = 0; i < 6; ++i) {
            ASSERT_TRUE(WaitForPageOrGreeting()) << Why();
            const std::string top = TopPopup();
            if (top.empty() || top == game::RushPopup::kName) break;
            // Eight days away, the player may be greeted back with a gift (where the server's time
            // had come in when the page chose its greetings): it and the rewards it shows are claimed.
            const bool closes = Shown("PopupParent/" + top + "/Root/Close");
            ASSERT_TRUE(TapPopup(top + (closes ? "/Root/Close" : "/Root/Claim"))) << top;
            Settle();
        }
    }
};

TEST_F(RushScreens, TheStandingsShowTheRankAndTheSeasonsEndPaysItOnceByTaps) {
    Launch(31);
    ASSERT_TRUE(ServiceReady()) << Why();
    ASSERT_EQ(Await(VardaRushHelper::Join()), game::JoinResultType::Success);
    for (int level = 0; level < 3; ++level)
        ASSERT_TRUE(Await(VardaRushHelper::Submit()));
    VardaRushManager::Instance().SendRedraw();
    ASSERT_TRUE(ButtonIs(RushButton::State::InProgress)) << Why();
    EXPECT_EQ(Text(std::string(kButton) + "/Icon/Rank/Text"), "1");

    ASSERT_TRUE(Tap(std::string(kButton) + "/Icon/Bg"));
    ASSERT_TRUE(WaitForPopup(game::RushPopup::kName)) << Why();
    host::Node* list = Driver().Find("PopupParent/RushPopup/Root/Board/List");
    auto* handler = list ? list->GetComponent<game::VardaRushHandler>() : nullptr;
    ASSERT_TRUE(handler);
    ASSERT_TRUE(FramesUntil([&] { return handler->State() == game::VardaRushState::Connected; }, 10))
        << Why();
    EXPECT_FALSE(handler->itemDatas.empty());
    EXPECT_EQ(Text("PopupParent/RushPopup/Root/Head/Trophy/Rank"), "1");
    EXPECT_FALSE(Shown("PopupParent/RushPopup/Root/Claim")) << "the season still runs";
    ASSERT_TRUE(TapPopup("RushPopup/Root/Head/HowToPlay"));
    ASSERT_TRUE(WaitForPopup(game::HowToPlayRushPopup::kName)) << Why();
    ASSERT_TRUE(FramesUntil([] { return !foundation::ScreenMultiLock::IsLock(); })) << "the pictures pop in";
    ASSERT_TRUE(TapPopup("HowToPlayRushPopup/Root/Ok"));
    ASSERT_TRUE(FramesUntil([&] { return TopPopup() == game::RushPopup::kName; }, 5)) << Why();
    ASSERT_TRUE(TapPopup("RushPopup/Root/SmallClose"));
    ASSERT_TRUE(FramesUntil([&] { return TopPopup() != game::RushPopup::kName; }, 5));

    // The season over: the standings offer the first place's reward, and a tap pays it once.
    AdvanceServices(8 * 24 * 3600);
    Relaunch();
    ASSERT_TRUE(ServiceReady()) << Why();
    ASSERT_NO_FATAL_FAILURE(PutAwayGreetings());
    if (TopPopup() != game::RushPopup::kName) {
        ASSERT_TRUE(ButtonIs(RushButton::State::InProgress)) << Why();
        ASSERT_TRUE(Tap(std::string(kButton) + "/Icon/Bg"));
        ASSERT_TRUE(WaitForPopup(game::RushPopup::kName)) << Why();
    }
    ASSERT_TRUE(FramesUntil([&] { return Shown("PopupParent/RushPopup/Root/Claim"); }, 10)) << Why();
    EXPECT_TRUE(Shown("PopupParent/RushPopup/Root/Head/Reward"));
    const int coins = Coins();
    ASSERT_TRUE(TapPopup("RushPopup/Root/Claim"));
    ASSERT_TRUE(FramesUntil(
        [] { return !VardaRushManager::Instance().PaidMark() && !VardaRushHelper::GetMyData(); }, 20))
        << Why();
    EXPECT_EQ(Coins(), coins + 200);
    Driver().Seconds(2);
    EXPECT_EQ(Coins(), coins + 200) << "paid once";
}

}  // namespace
