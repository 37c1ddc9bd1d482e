// The coin and heart counters on the real status overlay prefab.

#include <gtest/gtest.h>

#include <functional>

#include "foundation/scene/asset_pool.h"
#include "game/economy/lives/inbox_system.h"
#include "game/economy/reward/reward_info.h"
#include "game/economy/reward_view/gained_reward_item.h"
#include "status_fixture.h"
#include "ui/sound/haptics.h"

namespace {

using game::CoinStatus;
using game::HeartStatus;
using game::StatusOverlay;
using game::Wallet;

class CountersTest : public test::StatusFixture {
  protected:
    std::string heart = std::string(kRoot) + "HeartStatus/";
    std::string coin = std::string(kRoot) + "CoinStatus/";
};

TEST_F(CountersTest, TheHeartCounterShowsLivesTimeAndFullness) {
    StandIn("HeartStorePopup");  // the plus sign promises the heart store
    struct Case {
        const char* what;
        int count;
        bool infinite;
        host::TimeSpan left;
        const char* countText;  // null: the count is hidden
        const char* time;       // null: the time is hidden
        bool full, plus, infinity;
    };
    const Case cases[] = {
        {"full lives", 5, false, {}, "5", nullptr, true, false, false},
        {"refilling", 3, false, host::TimeSpan(0, 20, 5), "3", "20:05", false, true, false},
        {"infinite", 5, true, host::TimeSpan(2, 10, 0), nullptr, "2h 10m", false, false, true},
    };
    ShowOverlay();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lives.count = c.count;
        lives.infinite = c.infinite;
        lives.SetTimeLeft(c.left);
        driver.Seconds(1.1);  // the counter redraws once a second
        EXPECT_EQ(Shown(heart + "Heart/Count"), c.countText != nullptr);
        if (c.countText) EXPECT_EQ(Text(heart + "Heart/Count"), c.countText);
        EXPECT_EQ(Shown(heart + "Time"), c.time != nullptr);
        if (c.time) EXPECT_EQ(Text(heart + "Time"), c.time);
        EXPECT_EQ(Shown(heart + "Full"), c.full);
        EXPECT_EQ(Shown(heart + "Plus"), c.plus);
        EXPECT_EQ(Shown(heart + "Heart/Infinity"), c.infinity);
    }
    // A frozen counter leaves its last drawing, countdown and all.
    HeartStatus::DisableAutoUpdate();
    lives.infinite = false;
    lives.count = 1;
    driver.Seconds(1.1);
    EXPECT_TRUE(Shown(heart + "Heart/Infinity"));
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front().message;
}

TEST_F(CountersTest, AHeartTapOpensTheInboxAtFullLivesOnlyWithMail) {
    StandIn("HeartStorePopup");
    StandIn("InboxPopup");
    ShowOverlay();
    auto tapHeart = [&] {
        EXPECT_TRUE(driver.Tap(heart.substr(0, heart.size() - 1))) << driver.Error();
        driver.Frames(2);
        auto* top = ui::PopupManager::Instance().CurrentPopup();
        std::string name = top ? top->GetName() : "";
        ui::PopupManager::Instance().CloseAllImmediate();
        driver.Frames(2);
        return name;
    };
    lives.count = 5;
    EXPECT_FALSE(Shown(heart + "Inbox/Badge"));
    EXPECT_EQ(tapHeart(), "");  // full with an empty inbox: nothing opens
    game::InboxSystem::AddHeartMail(1, "test");
    game::InboxSystem::AddHeartMail(1, "test");
    EXPECT_TRUE(Shown(heart + "Inbox/Badge"));
    EXPECT_EQ(Text(heart + "Inbox/Badge/Text"), "2");
    EXPECT_EQ(tapHeart(), "InboxPopup");
    lives.count = 2;
    EXPECT_EQ(tapHeart(), "HeartStorePopup");
}

// A flight cut short (the overlay closed or the counter switched off on the way) used to leave its
// heart taken from the pool, so that each later flight made another one.
TEST_F(CountersTest, EveryWayOutOfAHeartFlightGivesTheHeartBack) {
    ShowOverlay();
    struct Case {
        const char* what;
        std::function<void()> cut;
        std::function<void()> restore;
    };
    const Case cases[] = {
        {"landing", [] {}, [] {}},
        {"overlay closed", [] { ui::OverlayManager::Instance().Close(StatusOverlay::kName); },
         [this] { EnterOverlay(); }},
        {"counter disabled", [this] { Heart().SetEnabled(false); }, [this] { Heart().SetEnabled(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Heart().Animate1Heart(game::RewardInfo::Heart(1));
        driver.Seconds(0.3);
        EXPECT_EQ(foundation::Pool::GetUsingItems(HeartStatus::PoolingName).size(), 1u);
        c.cut();
        driver.Seconds(2);
        EXPECT_TRUE(foundation::Pool::GetUsingItems(HeartStatus::PoolingName).empty());
        // The one heart made serves every flight.
        EXPECT_EQ(foundation::PoolManager::Instance().GetPool(HeartStatus::PoolingName).pooledObjects.size(),
                  1u);
        c.restore();
    }
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front().message;
}

TEST_F(CountersTest, AFrozenCoinCounterKeepsItsNumberUntilCoinsLand) {
    Wallet::Gain("coin", 1000 - Wallet::GetItemCount("coin"), "test");
    ShowOverlay();
    EXPECT_EQ(Text(coin + "Count"), "1000");
    StatusOverlay::DisableAutoUpdate();
    Wallet::Gain("coin", 200, "test");
    driver.Frame();
    EXPECT_EQ(Text(coin + "Count"), "1000");
    EXPECT_FALSE(Coin().statusButton->IsInteractable());

    // A coin's arrival counts up from the number shown to the wallet's.
    Coin().OnArrived(nullptr);
    driver.Seconds(0.35);
    const int midway = std::stoi(Text(coin + "Count"));
    EXPECT_GT(midway, 1000);
    EXPECT_LT(midway, 1200);
    driver.Seconds(0.5);
    EXPECT_EQ(Text(coin + "Count"), "1200");

    // Unfreezing shows the wallet at once and gives the button back.
    StatusOverlay::DisableAutoUpdate();
    Wallet::Gain("coin", 50, "test");
    CoinStatus::EnableAutoUpdate();
    EXPECT_EQ(Text(coin + "Count"), "1250");
    EXPECT_TRUE(Coin().statusButton->IsInteractable());
}

// The overlay closing in the middle of a count-up (the main page left while coins still count)
// used to leave the counter thinking one ran, so later arrivals never counted up again.
TEST_F(CountersTest, ACountUpCutShortLeavesTheNextArrivalCounting) {
    Wallet::Gain("coin", 1000 - Wallet::GetItemCount("coin"), "test");
    ShowOverlay();
    StatusOverlay::DisableAutoUpdate();
    Wallet::Gain("coin", 200, "test");
    Coin().OnArrived(nullptr);
    driver.Seconds(0.2);
    ui::OverlayManager::Instance().Close(StatusOverlay::kName);
    driver.Seconds(1);

    EnterOverlay();  // still frozen: it shows the number it was frozen at
    EXPECT_EQ(Text(coin + "Count"), "1000");
    Wallet::Gain("coin", 100, "test");
    Coin().OnArrived(nullptr);
    driver.Seconds(0.35);
    const int midway = std::stoi(Text(coin + "Count"));
    EXPECT_GT(midway, 1000);
    EXPECT_LT(midway, 1300);
    driver.Seconds(0.5);
    EXPECT_EQ(Text(coin + "Count"), "1300");
}

TEST_F(CountersTest, AGroupCoinFlightFliesOneCoinUpToTenAndSixAbove) {
    ShowOverlay();
    int landings = 0;  // each coin that lands gives the counter's pulse
    host::Subscription pulses =
        ui::HapticPackage::Instance().onPulse.Connect([&](const ui::HapticPulse&) { ++landings; });
    for (const auto& [won, flying] : {std::pair{10, 1}, std::pair{11, 6}}) {
        SCOPED_TRACE(won);
        landings = 0;
        host::Task<> flight = Coin().AnimateGroupCoin(won);
        EXPECT_TRUE(Coin().coinRewardGroup->GetNode().IsActiveSelf());
        for (int frame = 0; frame < 300 && !flight.IsDone(); ++frame)
            driver.Frame();
        ASSERT_TRUE(flight.IsDone());
        EXPECT_EQ(landings, flying);
        EXPECT_FALSE(Coin().coinRewardGroup->GetNode().IsActiveSelf());
    }
}

// Like the plus sign, the press effect promises the screen behind a counter: none while the shop
// or the heart store is switched off, though the buttons still follow the freeze.
TEST_F(CountersTest, ACounterPressesLikeAButtonOnlyWhereATapOpensSomething) {
    ShowOverlay();
    lives.count = 3;  // refilling: a tap would lead to the heart store
    driver.Seconds(1.1);
    ASSERT_TRUE(Coin().statusTweener && Heart().statusTweener);
    EXPECT_FALSE(Coin().statusTweener->IsEnabled());
    EXPECT_FALSE(Heart().statusTweener->IsEnabled());
    EXPECT_TRUE(Coin().statusButton->IsInteractable());

    StandIn("ShopPopup");
    StandIn("HeartStorePopup");
    StatusOverlay::ShowDownUnderPopup(true);  // re-reads the coin counter's state
    driver.Seconds(1.1);
    EXPECT_TRUE(Coin().statusTweener->IsEnabled());
    EXPECT_TRUE(Heart().statusTweener->IsEnabled());
}

TEST_F(CountersTest, TheCoinCounterOpensTheShopOnlyWhereOneExists) {
    ShowOverlay();
    const std::string button = coin.substr(0, coin.size() - 1);
    EXPECT_FALSE(Shown(coin + "Plus"));
    ASSERT_TRUE(driver.Tap(button)) << driver.Error();
    EXPECT_EQ(mainPage.shopTabVisits, 0);

    StandIn("ShopPopup");
    StatusOverlay::ShowDownUnderPopup(true);  // re-reads the plus sign
    EXPECT_TRUE(Shown(coin + "Plus"));
    ASSERT_TRUE(driver.Tap(button)) << driver.Error();
    EXPECT_EQ(mainPage.shopTabVisits, 1);  // no popup open: the main page's shop tab

    StandIn("SomePopup");
    ui::PopupManager::Instance().Show("SomePopup");
    driver.Frames(2);
    ASSERT_TRUE(driver.Tap(button)) << driver.Error();
    driver.Frames(2);
    ASSERT_NE(ui::PopupManager::Instance().CurrentPopup(), nullptr);
    EXPECT_EQ(ui::PopupManager::Instance().CurrentPopup()->GetName(), "ShopPopup");
    EXPECT_EQ(mainPage.shopTabVisits, 1);
}

// The main page as the game has it: a component of a page that is destroyed while a level plays.
// It counts its shop tab visits where the test can still read them once it is gone.
class MainPageComponent : public host::Component, public game::IMainCoinStatusListener {
  public:
    int* shopTabVisits = nullptr;
    void GoToShopTab() override { ++*shopTabVisits; }
};

TEST_F(CountersTest, ACoinTapWithTheMainPageGoneOpensNothing) {
    BuildOverlay();
    int shopTabVisits = 0;
    host::Ref<host::Node> page = host::Node::Create("MainPage", &driver.Stage());
    auto& listener = page->AddComponent<MainPageComponent>();
    listener.shopTabVisits = &shopTabVisits;
    StatusOverlay::SetLazyHeartMediator(lives);
    StatusOverlay::SetLazyCoinMediator(listener);
    ui::OverlayManager::Instance().Show(StatusOverlay::kName);
    StandIn("ShopPopup");
    driver.Frames(2);
    const std::string button = coin.substr(0, coin.size() - 1);
    ASSERT_TRUE(driver.Tap(button)) << driver.Error();
    EXPECT_EQ(shopTabVisits, 1);

    page->Destroy();
    driver.Frames(2);
    ASSERT_TRUE(driver.Tap(button)) << driver.Error();
    EXPECT_EQ(shopTabVisits, 1);
    EXPECT_EQ(ui::PopupManager::Instance().CurrentPopup(), nullptr);
}

}  // namespace
