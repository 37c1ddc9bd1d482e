// The reward-received popup, opened by a tap on the page as a feature that pays would open it.

#include "game/economy/reward_view/iap_reward_popup.h"

#include <gtest/gtest.h>

#include "game/economy/reward/reward_info.h"
#include "game/economy/reward_view/reward_drawer.h"
#include "status_fixture.h"
#include "ui/sound/haptics.h"

namespace {

using game::IapRewardPopup;
using game::RewardInfo;
using game::RewardList;

class IapRewardPopupTest : public test::StatusFixture {
  protected:
    // The page button opens the popup for `rewards`.
    void OpenOnTap(RewardList rewards, bool toDestination = true) {
        onPageTap = [this, rewards, toDestination] {
            tasks.Start(IapRewardPopup::Show(rewards, toDestination));
        };
    }
    bool PopupOpen() { return Shown("Popup Parent/IapRewardPopup"); }
    // Steps until the popup has gone, at most `seconds`.
    bool WaitClosed(double seconds) {
        for (int frame = 0; frame < static_cast<int>(seconds * 60) && PopupOpen(); ++frame)
            driver.Frame();
        driver.Frames(2);
        return !PopupOpen();
    }
    std::vector<host::Node*> Drawers() {
        std::vector<host::Node*> nodes;
        if (host::Node* row = driver.Find("Popup Parent/IapRewardPopup/Root/Rewards")) {
            for (const auto& child : row->Children())
                if (child->IsActiveSelf()) nodes.push_back(child.Get());
        }
        return nodes;
    }

    host::TaskScope tasks{"test"};
};

// An empty list used to close the popup inside its own entering, where closes are ignored, and
// left it up over the screen for good.
TEST_F(IapRewardPopupTest, AnEmptyListClosesThePopupAndGivesTheScreenBack) {
    OpenOnTap({});
    ASSERT_TRUE(TapPage());
    driver.Frames(2);
    EXPECT_TRUE(WaitClosed(3));
    EXPECT_FALSE(foundation::ScreenMultiLock::IsLock());
    EXPECT_TRUE(TapPage());  // the page takes taps again
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front().message;
}

// A first run goes straight to level 1 and the overlay never enters: coins and lives then have no
// counter to fly to. They used to fail the lookup with the screen locked.
TEST_F(IapRewardPopupTest, RewardsWithoutTheirCountersStillEndThePopup) {
    BuildOverlay();  // in the scene, never entered
    OpenOnTap({RewardInfo::Coin(50), RewardInfo::InfiniteHeart(30), RewardInfo::HeartInbox(2),
               RewardInfo::Rocket(1)});
    ASSERT_TRUE(TapPage());
    driver.Frames(2);
    EXPECT_TRUE(PopupOpen());
    EXPECT_FALSE(TapPage());  // locked while it shows
    EXPECT_TRUE(WaitClosed(6));
    EXPECT_FALSE(foundation::ScreenMultiLock::IsLock());
    EXPECT_TRUE(TapPage());
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front().message;
}

TEST_F(IapRewardPopupTest, FliesTheFirstCoinsByTheCounterAndTheRestAsIcons) {
    ShowOverlay();
    int landings = 0;
    host::Subscription pulses =
        ui::HapticPackage::Instance().onPulse.Connect([&](const ui::HapticPulse&) { ++landings; });
    // The second coin reward flies as an icon; the rocket has nowhere to go and stays hidden.
    OpenOnTap({RewardInfo::Coin(5), RewardInfo::Rocket(1), RewardInfo::Coin(7)});
    ASSERT_TRUE(TapPage());
    driver.Seconds(0.6);
    auto* popup = dynamic_cast<IapRewardPopup*>(ui::PopupManager::Instance().Find(IapRewardPopup::kName));
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(popup->RewardCoin(), nullptr);
    EXPECT_EQ(popup->RewardCoin()->count, 5);
    ASSERT_EQ(popup->Rewards().size(), 2u);
    const std::vector<host::Node*> drawers = Drawers();
    ASSERT_EQ(drawers.size(), 2u);
    driver.Seconds(2.2);                       // past the coin counter's flight and the icons' start
    EXPECT_EQ(drawers[0]->LocalScale().x, 0);  // the rocket
    EXPECT_TRUE(WaitClosed(4));
    // The group's one coin lands on the counter (one pulse); the icon lands with its own pulse
    // and the counter's.
    EXPECT_EQ(landings, 3);
    EXPECT_FALSE(foundation::ScreenMultiLock::IsLock());
    EXPECT_TRUE(TapPage());
}

TEST_F(IapRewardPopupTest, FloatUpShowsEachRewardInTurnAndFadesItOut) {
    OpenOnTap({RewardInfo::Coin(5), RewardInfo::Rocket(1), RewardInfo::InfiniteBomb(30),
               RewardInfo::BonusMaxHeart(60)},
              false);
    ASSERT_TRUE(TapPage());
    // Opening takes the popup's own entering; the timeline starts once it has shown.
    for (int frame = 0; frame < 120 && Drawers().size() < 4; ++frame)
        driver.Frame();
    const std::vector<host::Node*> drawers = Drawers();
    ASSERT_EQ(drawers.size(), 4u);
    auto alpha = [](host::Node* drawer) { return drawer->GetComponent<host::render::CanvasGroup>()->alpha; };
    driver.Seconds(0.5);
    EXPECT_GT(drawers[0]->LocalScale().x, 0.5f);
    EXPECT_EQ(drawers[3]->LocalScale().x, 0);  // starts at 0.6 s
    driver.Seconds(0.8);
    EXPECT_GT(drawers[3]->LocalScale().x, 0.5f);
    EXPECT_LT(alpha(drawers[0]), 0.05f);  // faded by 1.2 s
    EXPECT_GT(alpha(drawers[3]), 0.9f);
    EXPECT_TRUE(WaitClosed(1.5));
    EXPECT_TRUE(TapPage());
}

}  // namespace
