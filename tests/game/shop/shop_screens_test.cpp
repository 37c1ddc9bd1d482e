// The shop in the running game, by the pointer alone: the shop tab and the coin counter open it,
// a coin pack bought through the local store adds its coins once and keeps them through a kill on
// the thank-you popup, and a purchase the store does not complete grants nothing and leaves every
// screen usable.
#include <gtest/gtest.h>

#include <algorithm>

#include "foundation/scene/screen_lock.h"
#include "game/bundles/bundle_items.h"
#include "game/economy/daily_gift/day_check_helper.h"
#include "game/economy/status/coin_status.h"
#include "game/economy/store/ombrick.h"
#include "game/economy/store/store_data.h"
#include "game/economy/store/store_system.h"
#include "game/main_page/main_page_run.h"
#include "game/main_page/main_page_tabs.h"
#include "game/shop/shop_popup.h"
#include "game/shop/shop_table.h"
#include "game/shop/store_popups.h"
#include "host/render/graphics.h"
#include "platform/startup/startup_popups.h"

namespace {

using game::LocalPurchaseOutcome;

constexpr const char* kShopTab = "PageParent/MainPage/Swiper/Tabs/Shop";
constexpr const char* kShopButton = "PageParent/MainPage/TabsRoot/Buttons/Shop";
constexpr const char* kHomeButton = "PageParent/MainPage/TabsRoot/Buttons/Home";
constexpr const char* kCoinCounter = "OverlayParent/StatusOverlay/Root/CoinStatus";
constexpr const char* kTabList = "PageParent/MainPage/Swiper/Tabs/Shop/Table/List/Content";

class ShopScreensTest : public main_page_test::MainPageRun {
  protected:
    static int Coins() { return game::Wallet::GetItemCount("coin"); }

    game::ShopTableHandler* TabTable() {
        host::Node* node = Driver().Find(std::string(kShopTab) + "/Table");
        return node ? node->GetComponent<game::ShopTableHandler>() : nullptr;
    }
    bool OnShopTab() {
        return game::MainPage::GetTabType() == game::MainPageTabType::Shop &&
               !foundation::ScreenMultiLock::IsLock();
    }
    // Taps the shop button and waits until the shop tab is the current one and its list is drawn.
    void OpenShopTab() {
        ASSERT_TRUE(Tap(kShopButton));
        ASSERT_TRUE(FramesUntil([&] { return OnShopTab() && Shown(std::string(kTabList) + "/coin1000"); }, 5))
            << Why();
        Settle();
    }
    bool BuyOnTab(const std::string& id) { return Tap(std::string(kTabList) + "/" + id + "/Buy"); }
    // Nothing is in the way of taps: no popup, no lock, no popup change.
    bool ScreenFree() {
        return TopPopup().empty() && !foundation::ScreenLock::IsLock() &&
               !foundation::ScreenMultiLock::IsLock() && !ui::PopupManager::Instance().IsChanging();
    }
    bool WaitScreenFree(double seconds = 8) {
        return FramesUntil([&] { return ScreenFree(); }, seconds);
    }
};

TEST_F(ShopScreensTest, TheShopTabListsTheShortShopAndACoinPackAddsItsCoinsOnce) {
    Launch(5);
    game::BundleItemManager::data_Beginner.SetBuyCount(1);
    const int before = Coins();
    OpenShopTab();
    // Short list without the beginner offer: two bundles (a weekend's bundle first on Saturdays and
    // Sundays), two coin packs and "More Offers".
    const std::vector<std::string> shortList =
        game::BundleItemManager::IsAvailable(game::bundle_id::kWeekend)
            ? std::vector<std::string>{"weekendbundle", "advancedbundle", "coin1000", "coin5000"}
            : std::vector<std::string>{"advancedbundle", "dizurivevbundle", "coin1000", "coin5000"};
    EXPECT_EQ(TabTable()->ListedIds(), shortList);
    EXPECT_TRUE(Shown(std::string(kTabList) + "/MoreOffers"));
    // On the shop tab the coin counter neither shows its plus nor takes taps.
    EXPECT_FALSE(Shown(std::string(kCoinCounter) + "/Plus"));

    ASSERT_TRUE(BuyOnTab("coin1000"));
    ASSERT_TRUE(WaitForPopup(game::BuySuccessPopup::kName)) << Why();
    EXPECT_EQ(Coins(), before + 1000);  // already granted while the thank-you shows
    ASSERT_TRUE(TapPopup("BuySuccessPopup/Root/Ok"));
    ASSERT_TRUE(WaitScreenFree()) << TopPopup();
    EXPECT_EQ(Coins(), before + 1000);
    EXPECT_TRUE(game::StoreData::IsRich());
    EXPECT_EQ(Text(std::string(kCoinCounter) + "/Count"), std::to_string(before + 1000));

    // "More Offers", last in the list, lists every row; back home and the shop is short again.
    ASSERT_TRUE(Driver().Drag({360, 1000}, {360, 400}));
    Settle();
    ASSERT_TRUE(Tap(std::string(kTabList) + "/MoreOffers"));
    Settle();
    // Six bundles (seven with a weekend's) and six coin packs.
    EXPECT_EQ(TabTable()->ListedIds().size(),
              game::BundleItemManager::IsAvailable(game::bundle_id::kWeekend) ? 13u : 12u);
    // The long list follows the finger: a drag scrolls it as far as dragged.
    {
        host::Node* list = Driver().Find(kTabList);
        ASSERT_NE(list, nullptr);
        const float start = Driver().ScreenPoint(*list).y;
        ASSERT_TRUE(Driver().Drag({360, 1000}, {360, 600}, 20)) << Driver().Error();
        EXPECT_NEAR(start - Driver().ScreenPoint(*list).y, 400, 24) << "scrolled by the drag's length";
        Settle();
    }
    ASSERT_TRUE(Tap(kHomeButton));
    ASSERT_TRUE(FramesUntil([] { return game::MainPage::GetTabType() == game::MainPageTabType::Home; }, 3));
    Settle();
    EXPECT_FALSE(TabTable()->fullOffers);
    EXPECT_TRUE(Shown(std::string(kCoinCounter) + "/Plus"));
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front().message;
}

// The goods used to be granted only after the thank-you popup closed: quitting there lost them.
TEST_F(ShopScreensTest, AKillOnTheThankYouPopupKeepsTheCoins) {
    Launch(5);
    const int before = Coins();
    OpenShopTab();
    ASSERT_TRUE(BuyOnTab("coin5000"));
    ASSERT_TRUE(WaitForPopup(game::BuySuccessPopup::kName)) << Why();
    Drop();  // killed: only what was written out survives
    Launch(-1, -1);
    EXPECT_EQ(Coins(), before + 5000);
    EXPECT_TRUE(game::StoreData::IsRich());
}

struct FailedPurchase {
    LocalPurchaseOutcome outcome;
    std::string popup;  // what the player sees, empty for none
};

class ShopFailedPurchaseTest : public ShopScreensTest,
                               public ::testing::WithParamInterface<FailedPurchase> {};

TEST_P(ShopFailedPurchaseTest, GrantsNothingAndLeavesTheScreensUsable) {
    Launch(5);
    const int before = Coins();
    OpenShopTab();
    game::LocalStoreSettings::SetNextPurchase(GetParam().outcome);
    ASSERT_TRUE(BuyOnTab("coin1000"));
    if (!GetParam().popup.empty()) {
        ASSERT_TRUE(WaitForPopup(GetParam().popup)) << Why();
        ASSERT_TRUE(TapPopup(GetParam().popup + "/Root/Ok"));
    }
    ASSERT_TRUE(WaitScreenFree()) << TopPopup();
    EXPECT_EQ(Coins(), before);
    EXPECT_FALSE(game::StoreData::IsRich());
    log.Clear();  // the broken store's failure is logged by the purchase's scope

    // The shop, the tabs and the next purchase all still work.
    ASSERT_TRUE(BuyOnTab("coin1000"));
    ASSERT_TRUE(WaitForPopup(game::BuySuccessPopup::kName)) << Why();
    ASSERT_TRUE(TapPopup("BuySuccessPopup/Root/Ok"));
    ASSERT_TRUE(WaitScreenFree());
    EXPECT_EQ(Coins(), before + 1000);
    ASSERT_TRUE(Tap(kHomeButton));
    EXPECT_TRUE(FramesUntil([] { return game::MainPage::GetTabType() == game::MainPageTabType::Home; }, 3));
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front().message;
}

INSTANTIATE_TEST_SUITE_P(Outcomes, ShopFailedPurchaseTest,
                         ::testing::Values(FailedPurchase{LocalPurchaseOutcome::Cancel, "BuyFailPopup"},
                                           FailedPurchase{LocalPurchaseOutcome::Fail, "BuyFailPopup"},
                                           FailedPurchase{LocalPurchaseOutcome::Pending, "BuyFailPopup"},
                                           FailedPurchase{LocalPurchaseOutcome::Offline, "NoConnectionPopup"},
                                           // The store throwing used to leave the screen locked.
                                           FailedPurchase{LocalPurchaseOutcome::Broken, ""}),
                         [](const auto& info) {
                             return std::string(game::LocalStoreSettings::Name(info.param.outcome));
                         });

TEST_F(ShopScreensTest, TheCoinCounterOpensTheShopTabOrOverAPopupTheShopPopup) {
    Launch(5);
    ASSERT_TRUE(Shown(std::string(kCoinCounter) + "/Plus"));
    ASSERT_TRUE(Tap(kCoinCounter));
    ASSERT_TRUE(FramesUntil([&] { return OnShopTab(); }, 3));
    ASSERT_TRUE(Tap(kHomeButton));
    ASSERT_TRUE(FramesUntil([] { return game::MainPage::GetTabType() == game::MainPageTabType::Home; }, 3));
    Settle();

    ASSERT_TRUE(Tap(main_page_test::kSettingsButton));
    ASSERT_TRUE(WaitForPopup("SettingPopup"));
    ASSERT_TRUE(Tap(kCoinCounter));
    ASSERT_TRUE(WaitForPopup(game::ShopPopup::kName)) << Why();
    // The list, its last row "More Offers" with it, ends on the panel's cream above the frame's
    // bottom border, which the panel's art draws within the lowest twelfth of its height.
    const auto heights = [&](const char* path) {
        glm::vec2 corners[4];
        host::render::WorldCorners(*Driver().Find(path), corners);
        return std::minmax({corners[0].y, corners[1].y, corners[2].y, corners[3].y});
    };
    ASSERT_NE(Driver().Find("PopupParent/ShopPopup/Root/Table"), nullptr);
    const auto [panelBottom, panelTop] = heights("PopupParent/ShopPopup/Root");
    EXPECT_GE(heights("PopupParent/ShopPopup/Root/Table").first, panelBottom + (panelTop - panelBottom) / 12);
    // Over the shop the counter takes no taps.
    EXPECT_FALSE(Shown(std::string(kCoinCounter) + "/Plus"));
    EXPECT_FALSE(Driver().Tap(kCoinCounter) && WaitForPopup("never"));
    EXPECT_EQ(TopPopup(), game::ShopPopup::kName);

    const int before = Coins();
    ASSERT_TRUE(TapPopup("ShopPopup/Root/Table/List/Content/coin1000/Buy"));
    ASSERT_TRUE(WaitForPopup(game::BuySuccessPopup::kName)) << Why();
    ASSERT_TRUE(TapPopup("BuySuccessPopup/Root/Ok"));
    ASSERT_TRUE(FramesUntil(
        [&] { return TopPopup() == game::ShopPopup::kName && !foundation::ScreenMultiLock::IsLock(); }, 8));
    EXPECT_EQ(Coins(), before + 1000);

    ASSERT_TRUE(TapPopup("ShopPopup/Root/Close"));
    ASSERT_TRUE(WaitForPopup("SettingPopup"));
    EXPECT_TRUE(Shown(std::string(kCoinCounter) + "/Plus"));  // back to taking taps
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front().message;
}

// The shop popup used to keep its list through a change of day, offering a bundle whose window
// had closed and hiding one that had opened.
TEST_F(ShopScreensTest, TheShopPopupFollowsTheOffersOfANewDay) {
    Launch(5);
    ASSERT_TRUE(Tap(main_page_test::kSettingsButton));
    ASSERT_TRUE(WaitForPopup("SettingPopup"));
    ASSERT_TRUE(Tap(kCoinCounter));
    ASSERT_TRUE(WaitForPopup(game::ShopPopup::kName)) << Why();
    host::Node* node = Driver().Find("PopupParent/ShopPopup/Root/Table");
    auto* table = node ? node->GetComponent<game::ShopTableHandler>() : nullptr;
    ASSERT_NE(table, nullptr);
    auto listed = [&](const std::string& id) {
        const auto ids = table->ListedIds();
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    };
    ASSERT_TRUE(listed("beginnerbundle"));
    ASSERT_FALSE(listed("luckybundle"));

    // The lucky window opens with the new day; the beginner bundle waits while it is on.
    foundation::DatePlayerPrefsHelper::SetDateTime(game::BundleDataModel_Lucky::kNextShowTimeKey,
                                                   game::BundleNow().AddDays(-1));
    game::DayCheckHelper::OnDayChanged().Emit();
    Settle();
    EXPECT_TRUE(listed("luckybundle"));
    EXPECT_FALSE(listed("beginnerbundle"));
    EXPECT_EQ(TopPopup(), game::ShopPopup::kName);
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front().message;
}

TEST_F(ShopScreensTest, TheBagOnTheShopTabShowsTheLevelsClearedAndTheBoostersHeld) {
    Launch(12);
    game::Wallet::Gain("bomb", 3);
    OpenShopTab();
    ASSERT_TRUE(Tap(std::string(kShopTab) + "/Inventory"));
    ASSERT_TRUE(WaitForPopup(game::InventoryPopup::kName));
    const std::string items = "PopupParent/InventoryPopup/Root/Items/";
    EXPECT_EQ(Text("PopupParent/InventoryPopup/Root/Levels/Value"), "12");
    EXPECT_EQ(Text(items + "Bomb/Count/Text"), "3");
    EXPECT_EQ(Text(items + "Tornado/Count/Text"), "0");  // never held
    // A tap outside closes it.
    ASSERT_TRUE(Driver().TapAt({10, 10}));
    EXPECT_TRUE(FramesUntil([&] { return TopPopup().empty(); }, 3));
}

TEST_F(ShopScreensTest, TheNoVideoNoteTitlesItselfByWhoOpenedIt) {
    Launch(5);
    const std::string title = "PopupParent/NoAdsPopup/Root/Ribbon/Title";
    for (const auto& [param, shown] : std::vector<std::pair<ui::HandlerParam, std::string>>{
             {ui::HandlerParam(platform::InternetConnectionPopupParam{.fromStoreSystem = true}),
              "Purchase Failed"},
             {ui::HandlerParam(platform::InternetConnectionPopupParam{.fromStoreSystem = false}),
              "Try Again"},
             {ui::HandlerParam(), "No Video"}}) {
        ui::PopupManager::Instance().Show(game::NoAdsPopup::kName, param);
        ASSERT_TRUE(WaitForPopup(game::NoAdsPopup::kName));
        EXPECT_EQ(Text(title), shown);
        ASSERT_TRUE(TapPopup("NoAdsPopup/Root/Ok"));
        ASSERT_TRUE(FramesUntil([&] { return TopPopup().empty(); }, 3));
    }
}

}  // namespace
