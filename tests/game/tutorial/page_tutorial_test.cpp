// The main page's own tutorial and its tutorial chain in the running game, by the pointer: the
// nest's tutorial once dragons open, played through each target's own tap; what it leaves on its
// targets afterwards; one chain at a time across entries; and a run that cannot make its overlay.

#include "game/main_page/page_tutorial.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "foundation/scene/screen_lock.h"
#include "game/economy/dragon/dragon_system.h"
#include "game/main_page/main_page.h"
#include "game/main_page/main_page_run.h"
#include "game/main_page/main_page_tabs.h"
#include "game/main_page/tutorial_chain.h"
#include "game/play/tutorial/dash_bound.h"
#include "host/controls/selectable.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/scene/scene.h"
#include "ui/page/page_utility.h"

namespace {

using game::MainPageTutorialHelper;
using main_page_test::kPage;

constexpr int kDragonsOpen = 7;  // cleared levels
const std::string kOverlay = std::string(kPage) + "/PageTutorialObject/SafeArea";
const std::string kNestButton = std::string(kPage) + "/TabsRoot/Buttons/Nest";

class PageTutorialTest : public main_page_test::MainPageRun {
  protected:
    PageTutorialTest() { pageTutorials = true; }

    static glm::vec2 Centre(const host::Node& node) {
        glm::vec2 corners[4];
        host::render::WorldCorners(node, corners);
        return (corners[0] + corners[2]) * 0.5f;
    }
    // The hole's tap surface stands over the target, where the player taps it.
    bool HoleOver(const host::Node& target) {
        host::Node* tap = Driver().Find(kOverlay + "/Mask_1/Tap");
        return tap && tap->IsActiveInHierarchy() && glm::distance(Centre(*tap), Centre(target)) < 0.05f;
    }
    // What the tutorial might have left on a target: canvases, raycasters, handlers.
    static std::size_t Components(const host::Node& node) { return node.Components().size(); }
    host::Node* FirstDragon() {
        auto* target = MainPageTutorialHelper::GetTutorialButton("TutorialDragonDisplayHandler");
        return target ? target->ButtonTransform() : nullptr;
    }
    bool MaskShows() { return Shown(kOverlay + "/Mask_1/Dim"); }
    static std::pair<glm::vec2, glm::vec2> Bounds(const host::Node& node) {
        glm::vec2 corners[4];
        host::render::WorldCorners(node, corners);
        return {glm::min(glm::min(corners[0], corners[1]), glm::min(corners[2], corners[3])),
                glm::max(glm::max(corners[0], corners[1]), glm::max(corners[2], corners[3]))};
    }
    // The hole's dashed frame, line and all, stays on the screen, and around the target on the
    // sides where the screen leaves it room.
    void ExpectFrameOnScreenAround(const host::Node& target) {
        host::Node* frame = Driver().Find(kOverlay + "/Mask_1/Frame");
        ASSERT_TRUE(frame && frame->IsActiveInHierarchy());
        const auto* bound = frame->GetComponent<game::DashBound>();
        ASSERT_NE(bound, nullptr);
        const glm::vec2 low(frame->WorldMatrix() * glm::vec4(bound->Mesh().boundsMin, 1));
        const glm::vec2 high(frame->WorldMatrix() * glm::vec4(bound->Mesh().boundsMax, 1));
        const auto [screenLow, screenHigh] = Bounds(*Driver().Find(kOverlay + "/Mask_1"));
        EXPECT_GE(low.x, screenLow.x - 1e-4f);
        EXPECT_GE(low.y, screenLow.y - 1e-4f);
        EXPECT_LE(high.x, screenHigh.x + 1e-4f);
        EXPECT_LE(high.y, screenHigh.y + 1e-4f);
        const auto [targetLow, targetHigh] = Bounds(target);
        // A target on the screen's right edge (the nest's button, last of five) leaves no room there.
        if (targetHigh.x < screenHigh.x - 1e-3f) EXPECT_GT(high.x, targetHigh.x);
        EXPECT_GT(high.y, targetHigh.y);
    }
    int Overlays() {
        int count = 0;
        for (host::Node* root : host::SceneManager::Current()->ActiveScene()->Roots())
            count += static_cast<int>(root->GetComponentsInChildren<game::PageTutorialObject>(true).size());
        return count;
    }
    // GF_SHOTS=dir keeps the readme's picture of the nest's tutorial.
    void Shot(const std::string& name) {
        const char* folder = std::getenv("GF_SHOTS");
        if (!folder) return;
        if (!Driver().GetWindow())
            ASSERT_TRUE(Driver().OpenWindow({.width = 720, .height = 1280, .offscreen = true}));
        Driver().Frames(2);
        EXPECT_TRUE(Driver().Screenshot(std::string(folder) + "/" + name + ".png")) << Driver().Error();
    }
    // Plays the nest's tutorial through from its first sentence.
    void PlayNestTutorial() {
        ASSERT_TRUE(FramesUntil([&] { return Shown(kOverlay + "/Tutorial_1/Box/Done"); })) << Why();
        // The sentence panel fades in whole, its sentence and button with it.
        auto* panel = Driver().Find(kOverlay + "/Tutorial_1/Box")->GetComponent<host::render::CanvasGroup>();
        ASSERT_NE(panel, nullptr);
        EXPECT_LT(panel->alpha, 0.5f);
        Driver().Seconds(0.4);
        EXPECT_EQ(panel->alpha, 1.0f);
        // The page beneath takes no tap meanwhile.
        ASSERT_TRUE(Driver().TapAt(Driver().ScreenPoint(*Driver().Find(main_page_test::kPlayButton))));
        Driver().Seconds(0.3);
        EXPECT_TRUE(TopPopup().empty());
        ASSERT_TRUE(Tap(kOverlay + "/Tutorial_1/Box/Done"));

        // The nest tab's button shows through the dimming; its tap opens the nest.
        host::Node* nest = Driver().Find(kNestButton);
        const std::size_t nestComponents = Components(*nest);
        ASSERT_TRUE(FramesUntil([&] { return MaskShows() && HoleOver(*nest); }));
        EXPECT_TRUE(Shown(kOverlay + "/Hand_1/Pivot"));
        {
            SCOPED_TRACE("the nest tab's button, on the screen's bottom edge");
            ExpectFrameOnScreenAround(*nest);
        }
        Driver().Seconds(0.3);

        ASSERT_TRUE(Driver().TapAt(Driver().ScreenPoint(*Driver().Find(kOverlay + "/Mask_1/Tap"))))
            << Driver().Error();
        ASSERT_TRUE(FramesUntil([&] { return game::MainPage::GetTabType() == game::MainPageTabType::Nest; }));
        EXPECT_EQ(Components(*nest), nestComponents);

        // Then the first dragon's cell, whose tap chooses it.
        ASSERT_TRUE(FramesUntil([&] { return MaskShows() && FirstDragon() && HoleOver(*FirstDragon()); }));
        Driver().Seconds(0.3);
        {
            SCOPED_TRACE("the first dragon's cell, on the screen's left edge");
            ExpectFrameOnScreenAround(*FirstDragon());
        }
        Shot("tutorial_nest");
        host::Node* cell = FirstDragon();
        const std::size_t cellComponents = Components(*cell);
        ASSERT_TRUE(Driver().TapAt(Driver().ScreenPoint(*Driver().Find(kOverlay + "/Mask_1/Tap"))))
            << Driver().Error();
        ASSERT_TRUE(FramesUntil(
            [&] { return game::DragonSystemHelper::SelectedDragon().Type != game::DragonType::NONE; }));
        EXPECT_EQ(Components(*cell), cellComponents);

        // The chosen dragon on display; a tap anywhere ends the tutorial.
        ASSERT_TRUE(FramesUntil([&] { return Shown(kOverlay + "/Mask_1/TapAnywhere"); }));
        Driver().Seconds(0.3);
        {
            // Its hint stands clear above the tab bar.
            glm::vec2 hint[4], bar[4];
            host::render::WorldCorners(*Driver().Find(kOverlay + "/Mask_1/TapAnywhere"), hint);
            host::render::WorldCorners(*Driver().Find(std::string(kPage) + "/TabsRoot/Bar"), bar);
            const float hintBottom = std::min({hint[0].y, hint[1].y, hint[2].y, hint[3].y});
            const float barTop = std::max({bar[0].y, bar[1].y, bar[2].y, bar[3].y});
            EXPECT_GT(hintBottom, barTop) << "the hint sits on the tab bar";
        }
        ASSERT_TRUE(Tap(kOverlay + "/Mask_1/Curtain"));
        ASSERT_TRUE(FramesUntil([&] { return !MainPageTutorialHelper::DialogueObject(); }));
    }
};

TEST_F(PageTutorialTest, TheNestTutorialPlaysOnceByTheTargetsOwnTapsAndLeavesThemAsTheyWere) {
    Launch(kDragonsOpen, 5, false);
    ASSERT_TRUE(game::DragonSystemHelper::IsOpen());
    PlayNestTutorial();
    if (HasFatalFailure()) return;
    EXPECT_TRUE(MainPageTutorialHelper::IsClearTutorial());
    EXPECT_FALSE(foundation::ScreenMultiLock::IsLock());
    EXPECT_EQ(Overlays(), 0);

    // Afterwards each target does only its own work: the home tab's and the nest's buttons switch
    // tabs, and nothing of the tutorial comes back.
    ASSERT_TRUE(Tap(std::string(kPage) + "/TabsRoot/Buttons/Home"));
    ASSERT_TRUE(FramesUntil([&] { return game::MainPage::GetTabType() == game::MainPageTabType::Home; }));
    ASSERT_TRUE(WaitForPage()) << Why();
    ASSERT_TRUE(Tap(kNestButton));
    ASSERT_TRUE(FramesUntil([&] { return game::MainPage::GetTabType() == game::MainPageTabType::Nest; }));
    Driver().Seconds(0.5);
    EXPECT_EQ(Overlays(), 0);
    EXPECT_FALSE(MainPageTutorialHelper::DialogueObject());

    // A later entry does not play it again; the chain runs once per entry.
    const int runs = game::MainPageTutorialChain::Instance().Runs();
    ui::PageUtility::Change("EmptyPage", std::string(game::MainPage::kName));
    ASSERT_TRUE(FramesUntil([&] { return game::MainPageTutorialChain::Instance().Runs() == runs + 1; }));
    ASSERT_TRUE(WaitForPageOrGreeting()) << Why();
    Driver().Seconds(1);
    EXPECT_EQ(Overlays(), 0);
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front().message;
}

// Entering the page again while its tutorial plays ends the first entry's chain: one overlay,
// one chain, and the tutorial plays through once.
TEST_F(PageTutorialTest, LeavingAndEnteringThePageNeverRunsTwoChainsSideBySide) {
    Launch(kDragonsOpen, 5, false);
    ASSERT_TRUE(FramesUntil([&] { return Shown(kOverlay + "/Tutorial_1/Box/Done"); })) << Why();
    const int runs = game::MainPageTutorialChain::Instance().Runs();
    ui::PageUtility::Change("EmptyPage", std::string(game::MainPage::kName));
    ASSERT_TRUE(FramesUntil([&] { return game::MainPageTutorialChain::Instance().Runs() == runs + 1; }));
    EXPECT_FALSE(foundation::ScreenMultiLock::IsLock() && !ui::PageManager::Instance().IsChanging());
    PlayNestTutorial();
    if (HasFatalFailure()) return;
    EXPECT_EQ(Overlays(), 0);
    EXPECT_FALSE(game::MainPageTutorialChain::Instance().IsRunning());
    EXPECT_TRUE(MainPageTutorialHelper::IsClearTutorial());
}

// An overlay that cannot be made leaves no lock, no overlay and no clear flag behind, and the
// page takes taps.
TEST_F(PageTutorialTest, ARunThatCannotMakeItsOverlayGivesTheScreenBack) {
    beforeScene = [&] {
        App().Service<host::prefab::PrefabLibrary>().AddText(
            MainPageTutorialHelper::kPrefab, "<prefab><node name=\"PageTutorialObject\"/></prefab>");
    };
    Launch(kDragonsOpen, 5, false);
    ASSERT_TRUE(FramesUntil([&] { return !log.Errors().empty(); })) << Why();
    ASSERT_TRUE(WaitForPage()) << Why();
    EXPECT_FALSE(foundation::ScreenMultiLock::IsLock());
    EXPECT_FALSE(MainPageTutorialHelper::DialogueObject());
    EXPECT_FALSE(MainPageTutorialHelper::IsClearTutorial());
    EXPECT_NE(log.Errors().front().message.find("PageTutorialObject"), std::string::npos);
}

}  // namespace
