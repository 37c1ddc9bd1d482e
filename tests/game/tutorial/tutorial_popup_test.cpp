// The level tutorials played through the pointer on the play page: level 1's steps, the one tap
// it lets through, and its end with or without a popup above it; a booster's first use at its
// unlock level, with its cut-out and dashed outline on the bar.

#include "game/play/tutorial/tutorial_popup.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "foundation/storage/player_prefs.h"
#include "game/economy/booster/booster_data.h"
#include "game/economy/store/wallet.h"
#include "game/play/booster/booster_handler.h"
#include "game/play/booster/ingame_booster_handler.h"
#include "game/play/page/play_page_fixture.h"
#include "game/play/tutorial/dash_bound.h"
#include "game/tutorial/tutorial_setup.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/render/trail.h"
#include "support/let_go.h"
#include "ui/developer/developer_tools.h"
#include "ui/popup/memory_policy.h"

namespace {

using game::TutorialPopup;

class TutorialPopupTest : public play_page_test::PlayPageFixture {
  protected:
    TutorialPopupTest() {
        game::InstallTutorials(app);
        game::TutorialManager::ClearTutorialCacheData();
        // GF_SHOTS=dir keeps pictures of two steps for the readme.
        if (std::getenv("GF_SHOTS"))
            EXPECT_TRUE(driver.OpenWindow({.width = 720, .height = 1280, .offscreen = true}))
                << driver.Error();
    }
    void Shot(const std::string& name) {
        if (const char* folder = std::getenv("GF_SHOTS"))
            EXPECT_TRUE(driver.Screenshot(std::string(folder) + "/" + name + ".png")) << driver.Error();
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
    kestrova::Tile& AnyPiece() {
        for (const auto& tile : Controller()->PlayingTiles())
            if (tile->IsVisible() && tile->Piece()) return *tile;
        return *Controller()->PlayingTiles().front();
    }
    // The dashed outlines of the step shown, with the dashes they draw.
    std::vector<const game::DashBound*> Outlines() const {
        std::vector<const game::DashBound*> found;
        if (TutorialPopup* popup = Popup())
            if (host::Node* root = popup->boundRoot.Get())
                for (const auto& child : root->Children())
                    if (const auto* bound = child->GetComponent<game::DashBound>()) found.push_back(bound);
        return found;
    }
    static std::size_t Dashes(const game::DashBound& bound) {
        const auto* renderer = bound.GetNode().GetComponent<host::render::MeshRenderer>();
        return renderer ? renderer->indices.size() / 6 : 0;
    }
    ::testing::AssertionResult TapBooster(game::BoosterType type) {
        game::BoosterHandler* button = game::BoosterHandler::BoundButton(type);
        if (!button) return ::testing::AssertionFailure() << "no button for the booster";
        if (!driver.TapAt(driver.ScreenPoint(button->GetNode())))
            return ::testing::AssertionFailure() << driver.Error();
        return ::testing::AssertionSuccess();
    }
    // Plays the tutorial to its last step: the goal panel, then the one tap it shows.
    ::testing::AssertionResult PlayToLastStep() {
        if (auto entered = EnterLevelOne(); !entered) return entered;
        if (auto tapped = TapInPopup(TutorialPopup::kName, "TapArea"); !tapped) return tapped;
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
    ASSERT_EQ(Outlines().size(), 1u);
    EXPECT_GT(Dashes(*Outlines()[0]), 8u);
    {
        // The panel reaches near the screen's right edge; its outline, line and all, stays on it.
        const auto& outline = *Outlines()[0];
        const glm::vec3 low = outline.GetNode().WorldMatrix() * glm::vec4(outline.Mesh().boundsMin, 1);
        const glm::vec3 high = outline.GetNode().WorldMatrix() * glm::vec4(outline.Mesh().boundsMax, 1);
        glm::vec2 screen[4];
        host::render::WorldCorners(*Popup()->boundRoot, screen);
        const glm::vec2 screenLow = glm::min(glm::min(screen[0], screen[1]), glm::min(screen[2], screen[3]));
        const glm::vec2 screenHigh = glm::max(glm::max(screen[0], screen[1]), glm::max(screen[2], screen[3]));
        EXPECT_GE(low.x, screenLow.x);
        EXPECT_LE(high.x, screenHigh.x);
        EXPECT_LE(high.y, screenHigh.y);
        // It still goes round the panel on its other sides.
        glm::vec2 panel[4];
        host::render::WorldCorners(Page()->missionBackground->GetNode(), panel);
        EXPECT_LT(low.x, glm::min(glm::min(panel[0], panel[1]), glm::min(panel[2], panel[3])).x);
    }
    EXPECT_FALSE(TutorialPopup::CanPlay());
    EXPECT_FALSE(Popup()->hand->IsActiveInHierarchy());
    EXPECT_EQ(Popup()->continueLabel->GetText(), "Skip");
    // The stencil-masked dimming is the only shade: the popup's curtain stays clear, else it
    // would darken the cut-outs too.
    const host::Node* curtain = Popup()->GetNode().FindChild("Curtain");
    ASSERT_NE(curtain, nullptr);
    EXPECT_EQ(curtain->GetComponent<host::render::UiImage>()->GetColour().a, 0.0f);
    // It waits for nothing: a tap anywhere, even on a tile, goes on, and plays no tile.
    ASSERT_TRUE(TapTile(TileAt(3, 4)));
    ASSERT_TRUE(AtStep(1));
    EXPECT_EQ(Page()->MovesUsed(), 0);
    driver.Seconds(0.5);
    Shot("tutorial_level");
    // The tap step leaves the screen to the shown tiles.
    EXPECT_FALSE(Popup()->tapArea->IsActiveInHierarchy());
    EXPECT_TRUE(TutorialPopup::CanPlay());
    EXPECT_EQ(CutOuts(), 1);
    // The three cells' outline spans them: 3 tiles across, 1 high, in the tiles' own space.
    ASSERT_EQ(Outlines().size(), 1u);
    {
        const auto& mesh = Outlines()[0]->Mesh();
        EXPECT_NEAR(mesh.boundsMax.x - mesh.boundsMin.x, 3 * 1.2f + 0.18f, 0.01f);
        EXPECT_NEAR(mesh.boundsMax.y - mesh.boundsMin.y, 1.2f + 0.18f, 0.01f);
        const glm::vec3 left = Outlines()[0]->GetNode().WorldMatrix() * glm::vec4(mesh.boundsMin, 1);
        const glm::vec3 right = Outlines()[0]->GetNode().WorldMatrix() * glm::vec4(mesh.boundsMax, 1);
        const float middle = (left.x + right.x) / 2;
        EXPECT_NEAR(middle, Page()->gameView->GetTileView(TileAt(3, 4))->GetNode().WorldPosition().x, 0.02f);
    }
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
    // Its tap hint keeps clear of the button below the text: it stands above the text.
    ASSERT_TRUE(Popup()->tapHint->IsActiveInHierarchy());
    EXPECT_LT(Popup()->continueButton->WorldPosition().y, Popup()->descriptionBox->WorldPosition().y);
    EXPECT_GT(Popup()->tapHint->WorldPosition().y, Popup()->descriptionBox->WorldPosition().y);

    ASSERT_TRUE(TapInPopup(TutorialPopup::kName, "Ok"));
    ASSERT_TRUE(RunUntil([&] { return !TutorialOpen(); }));
    EXPECT_EQ(foundation::StoredPreferences().GetInt("LAST_CLEARED_TUTORIAL_INDEX@PLAY@1"), 1);
    // Afterwards every tile is the player's again.
    ASSERT_TRUE(WaitForTaps());
    ASSERT_TRUE(TapTile(*BestTile()));
    ASSERT_TRUE(RunUntil([&] { return Page()->MovesUsed() == 2; }));
    ExpectNoErrors();
}

// The tornado opens on level 16: after its free pack, the tutorial cuts out and outlines its
// button, lets only it be picked, and goes as the pick arms it. Afterwards the bar is as ever.
TEST_F(TutorialPopupTest, ABoosterIsIntroducedAtItsUnlockLevelAndOnlyItAnswers) {
    using game::BoosterType;
    using game::IngameBoosterHandler;
    game::Wallet::Gain("ice_arrow", 2);
    ui::PageUtility::Change(game::PlayPage::kPageName, LevelParam(15));
    ASSERT_TRUE(TapInPopup("BoosterStoreUnlockPopup", "Claim"));
    ASSERT_TRUE(RunUntil(
        [&] { return PopupShown(TutorialPopup::kName) && TutorialPopup::CurrentStepIndex() == 0; }, 20));
    driver.Seconds(0.5);
    EXPECT_EQ(CutOuts(), 1);
    ASSERT_EQ(Outlines().size(), 1u);
    EXPECT_GT(Dashes(*Outlines()[0]), 8u);
    // The outline rings the tornado's button.
    const glm::vec3 button =
        game::BoosterHandler::BoundButton(BoosterType::TORNADO)->GetNode().WorldPosition();
    EXPECT_NEAR(Outlines()[0]->GetNode().WorldPosition().x, button.x, 0.01f);
    ASSERT_TRUE(TapInPopup(TutorialPopup::kName, "TapArea"));
    ASSERT_TRUE(AtStep(1));
    driver.Seconds(0.5);
    Shot("tutorial_booster");
    EXPECT_NEAR(Popup()->hand->WorldPosition().x, button.x, 0.01f);
    EXPECT_EQ(Popup()->continueLabel->GetText(), "OK");

    // Another booster, though held and unlocked, does not answer; nor does the board.
    ASSERT_TRUE(TapBooster(BoosterType::HORIZONTAL));
    driver.Seconds(0.3);
    EXPECT_EQ(IngameBoosterHandler::SelectedIngameBooster(), nullptr);
    EXPECT_EQ(TutorialPopup::CurrentStepIndex(), 1);
    EXPECT_EQ(BestTile(), nullptr);  // no tile is the player's
    ASSERT_TRUE(TapTile(AnyPiece()));
    driver.Seconds(0.3);
    EXPECT_EQ(Page()->MovesUsed(), 0);

    ASSERT_TRUE(TapBooster(BoosterType::TORNADO));
    ASSERT_TRUE(RunUntil([&] { return !TutorialOpen(); }));
    ASSERT_NE(IngameBoosterHandler::SelectedIngameBooster(), nullptr);
    EXPECT_EQ(IngameBoosterHandler::SelectedIngameBooster()->boosterType, BoosterType::TORNADO);
    // The armed tornado goes off on any tile.
    driver.Seconds(0.3);
    ASSERT_TRUE(TapTile(AnyPiece()));
    ASSERT_TRUE(RunUntil([&] { return IngameBoosterHandler::SelectedIngameBooster() == nullptr; }));
    ASSERT_TRUE(WaitForTaps());
    // With the tutorial gone, the other booster arms as it always does.
    ASSERT_TRUE(TapBooster(BoosterType::HORIZONTAL));
    driver.Frames(3);
    ASSERT_NE(IngameBoosterHandler::SelectedIngameBooster(), nullptr);
    EXPECT_EQ(IngameBoosterHandler::SelectedIngameBooster()->boosterType, BoosterType::HORIZONTAL);
    IngameBoosterHandler::DeselectPlayBooster();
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
    ASSERT_TRUE(TapInPopup(TutorialPopup::kName, "TapArea"));
    ASSERT_TRUE(AtStep(1));
    ui::PageUtility::Change("MainPage");
    ASSERT_TRUE(RunUntil([&] { return PageShown("MainPage"); }));
    ASSERT_TRUE(RunUntil([&] { return !TutorialOpen(); }));
    EXPECT_FALSE(TutorialPopup::IsProcessingTutorial());
    EXPECT_EQ(foundation::StoredPreferences().GetInt("LAST_CLEARED_TUTORIAL_INDEX@PLAY@1"), 0);
    ASSERT_TRUE(EnterLevelOne());
    ExpectNoErrors();
}

// The button that reads "Skip" ends the tutorial there and then, from the first step or from
// one that waits for a tap.
TEST_F(TutorialPopupTest, SkippingEndsTheTutorialAndABoosterPickLaterClosesNothing) {
    AddStandInPage("MainPage");
    for (const int step : {0, 1}) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(EnterLevelOne());
        if (step == 1) ASSERT_TRUE(TapInPopup(TutorialPopup::kName, "TapArea"));
        ASSERT_TRUE(AtStep(step));
        driver.Seconds(0.5);
        ASSERT_EQ(Popup()->continueLabel->GetText(), "Skip");
        ASSERT_TRUE(TapInPopup(TutorialPopup::kName, "Ok"));
        ASSERT_TRUE(RunUntil([&] { return !TutorialOpen(); }));
        EXPECT_EQ(TutorialPopup::CurrentStepIndex(), step);
        EXPECT_EQ(foundation::StoredPreferences().GetInt("LAST_CLEARED_TUTORIAL_INDEX@PLAY@1"), 1);
        ASSERT_TRUE(WaitForTaps());
        EXPECT_EQ(Page()->MovesUsed(), 0);
        if (step == 0) {
            ui::PageUtility::Change("MainPage");
            ASSERT_TRUE(RunUntil([&] { return PageShown("MainPage"); }));
        }
    }
    // Nothing the tutorial joined is left: a booster pick now changes no popup.
    AddStandInPopup("NoticeAbove");
    ui::PopupManager::Instance().Show("NoticeAbove");
    ASSERT_TRUE(RunUntil([&] { return PopupShown("NoticeAbove"); }));
    game::IngameBoosterHandler::OnSelectPlayBooster()();
    driver.Seconds(0.5);
    EXPECT_TRUE(PopupShown("NoticeAbove"));
}

// The developer's S key goes on to the next step while a tutorial shows, and only then. (The
// play page binds S to its level screenshots too; a press fires both.)
TEST_F(TutorialPopupTest, TheDevelopersKeyGoesOnWhileATutorialShowsAndLeavesWithIt) {
    auto& keys = ui::HotKeyHelper::Instance();
    keys.Initialize({});
    const auto next = [&]() -> const ui::HotKeyBinding* {
        for (const auto& entry : keys.KeyRegistries())
            if (entry.binding.keyCode == host::render::KeyCode::S && entry.binding.comment == "튜토리얼 Next")
                return &entry.binding;
        return nullptr;
    };
    ASSERT_TRUE(EnterLevelOne());
    const ui::HotKeyBinding* binding = next();
    ASSERT_NE(binding, nullptr);
    binding->method();
    ASSERT_TRUE(AtStep(1));
    ASSERT_TRUE(TapInPopup(TutorialPopup::kName, "Ok"));
    ASSERT_TRUE(RunUntil([&] { return !TutorialOpen(); }));
    EXPECT_EQ(next(), nullptr);
}

// The app ending in the frame after the popup entered lets its tree go with the first step still
// to come (the routine started as it entered waits for the next frame): the popup ends its own
// routines then, which would otherwise hold it and be held by it for good.
TEST_F(TutorialPopupTest, APopupLetGoAsItEntersIsFreedWithItsRoutines) {
    host::Ref<host::Node> tree =
        app.Service<host::prefab::PrefabLibrary>().Instantiate(ui::PopupPrefabPath(TutorialPopup::kName));
    ASSERT_TRUE(tree);
    auto* popup = tree->GetComponent<TutorialPopup>();
    ASSERT_NE(popup, nullptr);
    const game::TutorialPopupParameter param{.levelIndex = 0};
    popup->OnWillEnter(param);
    popup->OnDidEnter(param);
    EXPECT_EQ(test::HeldAfterLetGo(std::move(tree)), std::vector<std::string>{});
}

}  // namespace
