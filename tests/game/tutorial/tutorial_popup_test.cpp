// Level 1's tutorial played through the pointer on the play page: its steps, the one tap it
// lets through, and its end with or without a popup above it.

#include "game/tutorial/tutorial_popup.h"

#include <gtest/gtest.h>

#include "foundation/storage/player_prefs.h"
#include "game/play/booster/ingame_booster_handler.h"
#include "game/play/page/play_page_fixture.h"
#include "game/tutorial/tutorial_setup.h"
#include "host/render/graphics.h"

namespace {

using game::TutorialPopup;

class TutorialPopupTest : public play_page_test::PlayPageFixture {
  protected:
    TutorialPopupTest() {
        game::InstallTutorials(app);
        game::TutorialManager::ClearTutorialCacheData();
    }

    // Enters level 1 and waits until its tutorial shows step `step` (from 0).
    ::testing::AssertionResult EnterLevelOne() {
        ui::PageUtility::Change(game::PlayPage::kPageName, LevelParam(0));
        if (!RunUntil(
                [&] { return PopupShown(TutorialPopup::kName) && TutorialPopup::CurrentStepIndex() == 0; },
                20))
            return ::testing::AssertionFailure() << "level 1's tutorial never showed";
        return ::testing::AssertionSuccess();
    }
    bool AtStep(int step) {
        const bool reached = RunUntil([&] { return TutorialPopup::CurrentStepIndex() == step; }, 10);
        for (const auto& line : log.Errors())
            ADD_FAILURE() << line.category << ": " << line.message;
        return reached;
    }
    TutorialPopup* Popup() const {
        return dynamic_cast<TutorialPopup*>(ui::PopupManager::Instance().Find(TutorialPopup::kName));
    }
    bool TutorialOpen() const {
        for (const auto& item : ui::PopupManager::Instance().Stack())
            if (item->IsPopupAlive() && item->Popup().GetName() == TutorialPopup::kName) return true;
        return false;
    }
    kestrova::Tile& TileAt(int x, int y) {
        return *Controller()->Tiles()[static_cast<std::size_t>(y * Controller()->Width() + x)];
    }
    int CutOuts() const {
        int count = 0;
        if (TutorialPopup* popup = Popup())
            if (host::Node* root = popup->maskRoot.Get())
                for (const auto& child : root->Children())
                    if (child->GetComponent<host::render::SpriteMask>()) ++count;
        return count;
    }
    // Plays the tutorial to its last step: the goal panel, then the one tap it shows.
    ::testing::AssertionResult PlayToLastStep() {
        if (auto entered = EnterLevelOne(); !entered) return entered;
        if (auto tapped = TapInPopup(TutorialPopup::kName, "Ok"); !tapped) return tapped;
        if (!AtStep(1)) return ::testing::AssertionFailure() << "the tap step never came";
        driver.Seconds(0.5);
        if (auto tapped = TapTile(TileAt(3, 4)); !tapped) return tapped;
        if (!AtStep(2)) return ::testing::AssertionFailure() << "the last step never came";
        return ::testing::AssertionSuccess();
    }
};

TEST_F(TutorialPopupTest, LevelOneGuidesTheFirstTapAndTakesOnlyTheShownTiles) {
    ASSERT_TRUE(EnterLevelOne());
    driver.Seconds(0.5);
    // The goal panel first: cut out, no hand, the board takes no tap.
    EXPECT_EQ(CutOuts(), 1);
    EXPECT_FALSE(TutorialPopup::CanPlay());
    EXPECT_FALSE(Popup()->hand->IsActiveInHierarchy());
    ASSERT_TRUE(TapTile(TileAt(3, 4)));
    driver.Seconds(0.3);
    EXPECT_EQ(Page()->MovesUsed(), 0);

    ASSERT_TRUE(TapInPopup(TutorialPopup::kName, "Ok"));
    ASSERT_TRUE(AtStep(1));
    driver.Seconds(0.5);
    EXPECT_TRUE(TutorialPopup::CanPlay());
    EXPECT_EQ(CutOuts(), 1);
    EXPECT_TRUE(Popup()->hand->IsActiveInHierarchy());
    EXPECT_EQ(Popup()->continueLabel->GetText(), "Skip");
    // The hand points at the cell it names.
    auto* pointed = Page()->gameView->GetTileView(TileAt(3, 4));
    ASSERT_NE(pointed, nullptr);
    EXPECT_NEAR(Popup()->hand->WorldPosition().x, pointed->GetNode().WorldPosition().x, 0.01);
    // A tile outside the cut-out does nothing; the shown one is played.
    ASSERT_TRUE(TapTile(TileAt(0, 0)));
    driver.Seconds(0.3);
    EXPECT_EQ(Page()->MovesUsed(), 0);
    EXPECT_EQ(TutorialPopup::CurrentStepIndex(), 1);
    ASSERT_TRUE(TapTile(TileAt(3, 4)));
    ASSERT_TRUE(AtStep(2));
    EXPECT_EQ(Page()->MovesUsed(), 1);
    EXPECT_FALSE(TutorialPopup::CanPlay());
    EXPECT_EQ(Popup()->continueLabel->GetText(), "OK");

    ASSERT_TRUE(TapInPopup(TutorialPopup::kName, "Ok"));
    ASSERT_TRUE(RunUntil([&] { return !TutorialOpen(); }));
    EXPECT_EQ(foundation::StoredPreferences().GetInt("LAST_CLEARED_TUTORIAL_INDEX@PLAY@1"), 1);
    // Afterwards every tile is the player's again.
    ASSERT_TRUE(WaitForTaps());
    ASSERT_TRUE(TapTile(*BestTile()));
    ASSERT_TRUE(RunUntil([&] { return Page()->MovesUsed() == 2; }));
    ExpectNoErrors();
}

TEST_F(TutorialPopupTest, APopupAboveTheTutorialAsItEndsNeverLeavesTheBoardStuck) {
    AddStandInPopup("NoticeAbove");
    ASSERT_TRUE(PlayToLastStep());
    ui::PopupManager::Instance().Show("NoticeAbove");
    ASSERT_TRUE(RunUntil([&] { return PopupShown("NoticeAbove"); }));
    Popup()->ShowNextTutorial();
    // The tutorial leaves from under the popup above it ...
    ASSERT_TRUE(RunUntil([&] { return !TutorialOpen(); }));
    EXPECT_FALSE(TutorialPopup::IsProcessingTutorial());
    EXPECT_TRUE(TutorialPopup::CanPlay());
    // ... and once that one closes the board takes taps.
    ui::PopupManager::Instance().CloseByName("NoticeAbove");
    ASSERT_TRUE(WaitForTaps());
}

TEST_F(TutorialPopupTest, LeavingTheLevelMidTutorialTakesTheTutorialAlongAndItRunsAgainNextTime) {
    AddStandInPage("MainPage");
    ASSERT_TRUE(EnterLevelOne());
    ASSERT_TRUE(TapInPopup(TutorialPopup::kName, "Ok"));
    ASSERT_TRUE(AtStep(1));
    ui::PageUtility::Change("MainPage");
    ASSERT_TRUE(RunUntil([&] { return PageShown("MainPage"); }));
    ASSERT_TRUE(RunUntil([&] { return !TutorialOpen(); }));
    EXPECT_FALSE(TutorialPopup::IsProcessingTutorial());
    EXPECT_EQ(foundation::StoredPreferences().GetInt("LAST_CLEARED_TUTORIAL_INDEX@PLAY@1"), 0);
    ASSERT_TRUE(EnterLevelOne());
    ExpectNoErrors();
}

TEST_F(TutorialPopupTest, SkippingEndsTheTutorialAndABoosterPickLaterClosesNothing) {
    ASSERT_TRUE(EnterLevelOne());
    driver.Seconds(0.5);
    Popup()->OnClickSkip();
    ASSERT_TRUE(RunUntil([&] { return !TutorialOpen(); }));
    ASSERT_TRUE(WaitForTaps());
    // Nothing the tutorial joined is left: a booster pick now changes no popup.
    AddStandInPopup("NoticeAbove");
    ui::PopupManager::Instance().Show("NoticeAbove");
    ASSERT_TRUE(RunUntil([&] { return PopupShown("NoticeAbove"); }));
    game::IngameBoosterHandler::OnSelectPlayBooster()();
    driver.Seconds(0.5);
    EXPECT_TRUE(PopupShown("NoticeAbove"));
}

}  // namespace
