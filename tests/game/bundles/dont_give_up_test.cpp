// The don't-give-up bundle in a lost level, by the pointer: giving up for the first time offers
// it before the fail popup, the back key cannot send it away, and a second loss a few minutes
// after an offer declined goes straight to the fail popup.

#include "game/bundles/bundle_items.h"
#include "game/play/popups/continue_popup.h"
#include "game/road/road_run.h"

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

}  // namespace
