// Offers in a lost level, by the pointer: the continue popup's strip shows the special bundles on
// offer and drops one once bought; giving up for the first time offers the don't-give-up bundle
// before the fail popup, the back key cannot send it away, and a second loss a few minutes after
// an offer declined goes straight to the fail popup.

#include "foundation/scene/screen_lock.h"
#include "game/bundles/bundle_items.h"
#include "game/bundles/bundle_popup.h"
#include "game/play/popups/continue_popup.h"
#include "game/road/road_run.h"
#include "game/shop/store_popups.h"
#include "ui/list/scroll_page.h"

namespace {

class DontGiveUpTest : public road_test::RoadRun {
  protected:
    // Loses the level in play and gives up in the continue popup, through its pages.
    ::testing::AssertionResult LoseAndGiveUp() {
        Controller()->SetAllowedMove(1);
        if (auto ended = PlayToEnd(false); !ended) return ended;
        for (int press = 0; press < 3 && TopPopup() != "BundlePopup" && TopPopup() != "FailPopup"; ++press) {
            if (auto tapped = TapPopup(game::ContinuePopup::kName, "Root/Close"); !tapped) return tapped;
            Driver().Seconds(0.8);
        }
        return ::testing::AssertionSuccess();
    }
};

TEST_F(DontGiveUpTest, GivingUpOffersTheBundleOnceAQuarterOfAnHour) {
    Launch();
    ASSERT_TRUE(WaitForTaps());
    ASSERT_TRUE(LoseAndGiveUp());
    ASSERT_TRUE(WaitForPopup("BundlePopup")) << TopPopup();
    EXPECT_TRUE(
        Driver().Find("PopupParent/BundlePopup/Root/Views/DontGiveUpLook/DontGiveUp")->IsActiveInHierarchy());
    Driver().Back();
    Driver().Seconds(0.8);
    EXPECT_EQ(TopPopup(), "BundlePopup") << "the offer is answered, not escaped";
    ASSERT_TRUE(TapPopup("BundlePopup", "Root/Close"));
    ASSERT_TRUE(WaitForPopup("FailPopup")) << TopPopup();

    // Played again and lost at once: the declined offer is not made again so soon.
    ASSERT_TRUE(TapPopup("FailPopup", "Root/Play"));
    ASSERT_TRUE(WaitForTaps());
    ASSERT_TRUE(LoseAndGiveUp());
    ASSERT_TRUE(WaitForPopup("FailPopup")) << TopPopup();
    EXPECT_EQ(game::BundleItemManager::data_DGU.CanShowDGUPopup(), 0);
    ExpectNoErrors();
}

TEST_F(DontGiveUpTest, OnceTheOfferIsBoughtTheOutOfMovesPopupStillGivesUp) {
    Launch();
    ASSERT_TRUE(WaitForTaps());
    ASSERT_TRUE(LoseAndGiveUp());
    ASSERT_TRUE(WaitForPopup("BundlePopup")) << TopPopup();
    ASSERT_TRUE(TapPopup("BundlePopup", "Root/Views/DontGiveUpLook/DontGiveUp/Buy"));
    ASSERT_TRUE(WaitForPopup(game::BuySuccessPopup::kName)) << TopPopup();
    ASSERT_TRUE(TapPopup(game::BuySuccessPopup::kName, "Root/Ok"));
    ASSERT_TRUE(WaitForPopup(game::ContinuePopup::kName)) << TopPopup();
    ASSERT_TRUE(TapPopup(game::ContinuePopup::kName, "Root/Close"));
    ASSERT_TRUE(WaitForPopup("FailPopup")) << TopPopup();
    ExpectNoErrors();
}

TEST_F(DontGiveUpTest, TheContinuePopupShowsTheSpecialBundlesOnOfferAndDropsOneBought) {
    Launch();
    ASSERT_TRUE(WaitForTaps());
    Controller()->SetAllowedMove(1);
    ASSERT_TRUE(PlayToEnd(false));
    ASSERT_TRUE(WaitForPopup(game::ContinuePopup::kName));
    const std::string strip = "PopupParent/ContinuePopup/BundleBanners";
    ASSERT_TRUE(FramesUntil(
        [&] {
            return Driver().Find(strip + "/Root") && Driver().Find(strip + "/Root")->IsActiveInHierarchy();
        },
        3));
    auto* holder = Driver().Find(strip)->GetComponent<game::BundleBannerHolder>();
    ASSERT_NE(holder, nullptr);
    // The beginner bundle is on offer from the start; on Saturdays and Sundays the weekend's first.
    const bool weekend = game::BundleItemManager::IsAvailable(game::bundle_id::kWeekend);
    const std::vector<std::string> offered = weekend
                                                 ? std::vector<std::string>{"weekendbundle", "beginnerbundle"}
                                                 : std::vector<std::string>{"beginnerbundle"};
    EXPECT_EQ(holder->specialInfos, offered);
    const std::string slot = strip + (weekend ? "/Root/Pager/Content/Slot1" : "/Root/Pager/Content/Slot0");
    ASSERT_TRUE(FramesUntil([] { return !foundation::ScreenMultiLock::IsLock(); }, 2));
    if (weekend) Driver().Find(strip + "/Root/Pager")->GetComponent<ui::ScrollPage>()->SetCurrentIndex(1);
    host::Node* banner = Driver().Find(slot)->Children().front().Get();
    ASSERT_TRUE(Driver().Tap(slot + "/" + banner->name + "/Buy")) << Driver().Error();
    ASSERT_TRUE(TapPopup("BuySuccessPopup", "Root/Ok"));
    ASSERT_TRUE(FramesUntil([&] { return TopPopup() == game::ContinuePopup::kName; }, 10)) << TopPopup();
    EXPECT_EQ(game::BundleItemManager::data_Beginner.BuyCount(), 1);
    EXPECT_EQ(holder->specialInfos,
              weekend ? std::vector<std::string>{"weekendbundle"} : std::vector<std::string>{});
    EXPECT_EQ(Driver().Find(strip)->IsActiveSelf(), weekend) << "with nothing on offer the strip goes";
    ExpectNoErrors();
}

}  // namespace
