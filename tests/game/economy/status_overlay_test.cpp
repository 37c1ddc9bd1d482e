// The status overlay: raising over popups and lowering back, reward flights and the coin jar.

#include <gtest/gtest.h>

#include "game/economy/reward/reward_info.h"
#include "game/economy/reward_view/gain_item_helper.h"
#include "status_fixture.h"
#include "ui/sound/haptics.h"

namespace {

using game::CoinStatus;
using game::RewardInfo;
using game::StatusOverlay;
using game::Wallet;
using host::render::SortingLayer;

// Shared ground for the raise, reward flight and coin jar tests. Overlay state is read through the
// scene itself (canvas, button, plus sign), so a test sees what the player would see.
class StatusOverlayTest : public test::StatusFixture {
  protected:
    // Dereferences the component unchecked, so overlayNode must already exist and carry a Canvas
    // when this is called.
    host::render::Canvas& OverlayCanvas() { return *overlayNode->GetComponent<host::render::Canvas>(); }
    // Reads the button's interactable flag alone; the plus sign is a separate sign of the same
    // state and is checked through coinPlus.
    bool CoinBlocked() { return !Coin().statusButton->IsInteractable(); }
    std::string coinPlus = std::string(kRoot) + "CoinStatus/Plus";
};

// BuildOverlay creates the overlay without entering it, unlike ShowOverlay in the other tests.
// Both kinds of raise must then save nothing on the stack, or a later lowering would restore a
// state that never was.
TEST_F(StatusOverlayTest, NothingMovesBeforeTheOverlayFirstEntered) {
    BuildOverlay();
    StatusOverlay::ShowUpOnPopup(false);
    StatusOverlay::ShowUpOnShopTab();
    EXPECT_TRUE(StatusOverlay::StatusActiveStack().empty());
    EXPECT_FALSE(ui::OverlayManager::Instance().IsActive(StatusOverlay::kName));
    // A reward flown then has no counter to land on: it shrinks where it is, and nothing is held.
    host::Ref<host::Node> icon = host::Node::Create("Icon", &driver.Stage());
    icon->EnsureRect();
    host::Task<> flight = game::GainItemHelper::AnimateGainItem(*icon, RewardInfo::Coin(5));
    driver.Seconds(1);
    EXPECT_TRUE(flight.IsDone());
    EXPECT_EQ(icon->LocalScale().x, 0);
    EXPECT_FALSE(foundation::ScreenMultiLock::IsLock());
}

TEST_F(StatusOverlayTest, RaisesSortAboveTheTopPopupAndLoweringsRestoreInOrder) {
    StandIn("ShopPopup");
    ShowOverlay();
    StandIn("ProbePopup");
    auto& probe = *dynamic_cast<ui::BasePopupHandler*>(ui::PopupManager::Instance().Find("ProbePopup"));
    // The popup gets a canvas of its own before it is shown, because its layer and order are what
    // the raise is compared with below.
    probe.GetNode().AddComponent<host::render::Canvas>();
    ui::PopupManager::Instance().Show("ProbePopup");
    driver.Frames(2);
    const host::render::Canvas& popupCanvas = *probe.Canvas();

    // Two raises are stacked here. The first puts the overlay one above the popup; the second,
    // narrowed to HeartStatus, also hides the coin counter. The first lowering undoes only the
    // narrowing, so the order stays at the popup's plus one, and the second returns to Tool and 0.
    StatusOverlay::ShowUpOnPopup();
    EXPECT_EQ(OverlayCanvas().sortingLayer, popupCanvas.sortingLayer);
    EXPECT_EQ(OverlayCanvas().sortingOrder, popupCanvas.sortingOrder + 1);
    StatusOverlay::ShowUpOnPopup(true, true, "HeartStatus");
    EXPECT_FALSE(Coin().GetNode().IsActiveSelf());
    StatusOverlay::ShowDownUnderPopup();
    EXPECT_TRUE(Coin().GetNode().IsActiveSelf());
    EXPECT_EQ(OverlayCanvas().sortingOrder, popupCanvas.sortingOrder + 1);
    StatusOverlay::ShowDownUnderPopup();
    EXPECT_EQ(OverlayCanvas().sortingLayer, SortingLayer::Tool);
    EXPECT_EQ(OverlayCanvas().sortingOrder, 0);
    // Lowering with nothing saved restores the default state.
    StatusOverlay::ShowDownUnderPopup();
    EXPECT_EQ(OverlayCanvas().sortingLayer, SortingLayer::Tool);
    EXPECT_TRUE(Heart().GetNode().IsActiveSelf() && Coin().GetNode().IsActiveSelf());
}

// With no popup on screen there is no canvas to sort above, so the overlay ends on Default with
// order 0, not on its resting Tool layer. The narrowing to hearts still applies.
TEST_F(StatusOverlayTest, AHeartOnlyRaiseWithNoPopupHasNoLayer) {
    ShowOverlay();
    StatusOverlay::ShowUpOnPopup(true, true, "HeartStatus");
    EXPECT_TRUE(Heart().GetNode().IsActiveSelf());
    EXPECT_FALSE(Coin().GetNode().IsActiveSelf());
    EXPECT_EQ(OverlayCanvas().sortingLayer, SortingLayer::Default);
    EXPECT_EQ(OverlayCanvas().sortingOrder, 0);
}

// How the coin button comes back after a raise that blocked it.
TEST_F(StatusOverlayTest, LoweringGivesTheCoinButtonBackOnlyWhereItAgrees) {
    StandIn("ShopPopup");
    ShowOverlay();
    struct Case {
        const char* what;
        // Whether auto update is switched on again before the lowering, which is one of the two
        // ways to get the button back.
        bool followWalletFirst;
        bool force;
        bool blockedAfter;
    };
    // A plain lowering leaves the button blocked and its plus hidden. Either force, or
    // EnableAutoUpdate called beforehand, brings back both.
    const Case cases[] = {
        {"lowered directly", false, false, true},
        {"lowered with force", false, true, false},
        {"unfrozen, then lowered", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Passing false is what blocks the coin button; the raises in the sorting test leave the
        // argument out or pass true.
        StatusOverlay::ShowUpOnPopup(false);
        EXPECT_TRUE(CoinBlocked());
        EXPECT_FALSE(Shown(coinPlus));
        if (c.followWalletFirst) CoinStatus::EnableAutoUpdate();
        StatusOverlay::ShowDownUnderPopup(c.force);
        EXPECT_EQ(CoinBlocked(), c.blockedAfter);
        EXPECT_EQ(Shown(coinPlus), !c.blockedAfter);
        StatusOverlay::ShowDownUnderPopup(true);  // back to a tappable counter for the next case
    }
    // The shop tab keeps the button blocked whatever lowers the overlay.
    StatusOverlay::ShowUpOnShopTab();
    // Even the forced lowering, which freed the button in the table above, has no effect on the
    // shop tab's block. ShowDownOnShopTab has to end it.
    StatusOverlay::ShowDownUnderPopup(true);
    EXPECT_TRUE(CoinBlocked());
    StatusOverlay::ShowDownOnShopTab();
    EXPECT_FALSE(CoinBlocked());
}

TEST_F(StatusOverlayTest, RewardGainFliesTheFirstLifeThenTheFirstCoins) {
    ShowOverlay();
    // Declared before the subscription, whose callback captures it by reference, so that it
    // outlives that object.
    int pulses = 0;
    host::Subscription counted =
        ui::HapticPackage::Instance().onPulse.Connect([&](const ui::HapticPulse&) { ++pulses; });

    // Nothing to fly: no lock, done at once.
    host::Task<> boosters = StatusOverlay::AnimateRewardGain(RewardInfo::Rocket(2));
    EXPECT_TRUE(boosters.IsDone());
    EXPECT_FALSE(foundation::ScreenMultiLock::IsLock());

    // Turned off first so that the AutoUpdate checks at the end prove the flight switches both
    // counters back on.
    StatusOverlay::DisableAutoUpdate();
    host::Task<> gain = StatusOverlay::AnimateRewardGain(game::RewardList{
        RewardInfo::Coin(8), RewardInfo::Coin(500), RewardInfo::Heart(1), RewardInfo::Heart(1)});
    // The lock is held as soon as the call returns, before a frame has run, so no tap can slip in
    // ahead of the flight.
    EXPECT_TRUE(foundation::ScreenMultiLock::IsLock());
    EXPECT_FALSE(TapPage());
    // The frame limit turns a flight that never ends into a failed assertion instead of a hanging
    // test.
    for (int frame = 0; frame < 400 && !gain.IsDone(); ++frame)
        driver.Frame();
    ASSERT_TRUE(gain.IsDone());
    EXPECT_FALSE(foundation::ScreenMultiLock::IsLock());
    // One heart lands (one pulse) and the first 8 coins fly as one coin (one pulse): the second
    // coin reward and the second life fly nothing.
    EXPECT_EQ(pulses, 2);
    EXPECT_TRUE(CoinStatus::AutoUpdate());
    EXPECT_TRUE(game::HeartStatus::AutoUpdate());
    EXPECT_TRUE(TapPage());
}

TEST_F(StatusOverlayTest, TheCoinJarFliesInWhenBroken) {
    // Gains the difference to reach exactly 300 whatever the wallet held: from 50 it would gain
    // 250.
    Wallet::Gain("coin", 300 - Wallet::GetItemCount("coin"), "test");
    ShowOverlay();
    // The jar is told of the 120 coins before the wallet gains them. The wallet then holds 420
    // while the counter keeps showing 300, the part outside the jar.
    StatusOverlay::AddCoinJar(120);
    Wallet::Gain("coin", 120, "level");
    driver.Frame();
    EXPECT_TRUE(StatusOverlay::WillBreakCoinJar());
    EXPECT_EQ(Text(std::string(kRoot) + "CoinStatus/Count"), "300");
    host::Task<> jar = StatusOverlay::BreakCoinJarAsync();
    for (int frame = 0; frame < 400 && !jar.IsDone(); ++frame)
        driver.Frame();
    ASSERT_TRUE(jar.IsDone());
    // The counter is read a second after the task ends, when it must have reached 300 + 120 = 420.
    driver.Seconds(1);
    EXPECT_EQ(Text(std::string(kRoot) + "CoinStatus/Count"), "420");
    EXPECT_FALSE(StatusOverlay::WillBreakCoinJar());
    EXPECT_TRUE(StatusOverlay::BreakCoinJarAsync().IsDone());  // empty: nothing to do
}

}  // namespace
