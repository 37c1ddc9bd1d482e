/*
 * Builds floor panels on a single tile, draws them with their views and checks which child nodes
 * show, when the sparkle plays and how scales change over time. The rule entity comes first, then
 * Make binds a view to the shared tile, and the outcome is read through Shown as a set of node
 * names or from the view's own members. Tests that watch an animation step it with Seconds and
 * look both before and after its end.
 */
#include "custom/view/panels/panel_views.h"

#include <gtest/gtest.h>

#include "custom/rules/config/colors.h"
#include "custom/rules/entities/obstacles.h"
#include "custom/view/support/entity_view_scene.h"
#include "host/render/particles.h"
#include "host/text/label.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/entities/floor/floor_entities.h"
#include "kestrova/entities/pieces/eaters.h"
#include "kestrova/support/board_fixture.h"

namespace {

using namespace custom::view;
using kestrova::ColorIndex;
using kestrova::DrawMode;
using Names = std::set<std::string>;

class PanelViewsTest : public view_test::EntityViewScene {
  protected:
    // The board has to stay declared before the tile: members are initialised in this order, and
    // the reference points into the board.
    test::Board board = test::Board::Build({"R"});
    kestrova::Tile& tile = board.At(0, 0);
};

TEST_F(PanelViewsTest, ColourPanelsShowTheirColourAndNothingOutsideTheirTables) {
    struct Case {
        ColorIndex colour;
        Names changing, eating;
    };
    // ALL is expected on the changing panel alone and RANDOM on the eating one alone, while colour
    // 9 has no node in either and must leave both bare.
    const Case cases[] = {{ColorIndex::ALL, {"all"}, {}},
                          {ColorIndex::RANDOM, {}, {"random"}},
                          {custom::CustomColorIndex::RED, {"red"}, {"red"}},
                          {custom::CustomColorIndex::ORANGE, {"orange"}, {"orange"}},
                          {ColorIndex(9), {}, {}}};
    for (const auto& c : cases) {
        auto changing = host::MakeRef<kestrova::ChangeColorPanel>(c.colour);
        auto eating = host::MakeRef<kestrova::EatColorPanel>(c.colour);
        auto& changeView = Make<CustomChangeColorPanelView>(&tile, *changing);
        auto& eatView = Make<CustomEatColorPanelView>(&tile, *eating);
        Names shown = Shown(changeView.GetNode());
        shown.erase("particle");  // never switched off, so that a sparkle runs to its end
        EXPECT_EQ(shown, c.changing) << c.colour.Value();
        EXPECT_EQ(Shown(eatView.GetNode()), c.eating) << c.colour.Value();
        changeView.DestroySelf();
        eatView.DestroySelf();
    }
}

TEST_F(PanelViewsTest, EveryChangingPanelSparklesWhenAnyColourChanges) {
    auto first = host::MakeRef<kestrova::ChangeColorPanel>(custom::CustomColorIndex::BLUE);
    auto second = host::MakeRef<kestrova::ChangeColorPanel>(ColorIndex::ALL);
    auto& one = Make<CustomChangeColorPanelView>(&tile, *first);
    auto& two = Make<CustomChangeColorPanelView>(&tile, *second);
    EXPECT_FALSE(one.particle->IsPlaying());
    // The panels stand for BLUE and ALL while the tile holds the piece built from "R", so the
    // sparkle may not depend on the panel's own colour.
    for (auto* view : {&one, &two})
        view->OnChangeColor(tile, *tile.Piece());
    EXPECT_TRUE(one.particle->IsPlaying());
    EXPECT_TRUE(two.particle->IsPlaying());
    // A redraw meanwhile leaves the sparkle on.
    one.OnUpdate(&tile, *first, view_test::kAllLayers);
    EXPECT_TRUE(one.particle->GetNode().IsActiveSelf());
}

TEST_F(PanelViewsTest, ASwitchPanelShowsItsGroupAndItsOrderOnlyInTheEditor) {
    auto panel = host::MakeRef<kestrova::SwitchPanel>(3);
    panel->SetOrder(12);
    // Both views draw the same panel with its order already set, so the draw mode alone decides
    // whether the 12 shows.
    auto& game = Make<CustomSwitchPanelView>(&tile, *panel);
    EXPECT_EQ(Shown(game.GetNode()), Names{"3"});
    auto& editor = Make<CustomSwitchPanelView>(&tile, *panel, DrawMode::EDITOR);
    EXPECT_EQ(Shown(editor.GetNode()), (Names{"3", "order"}));
    EXPECT_EQ(editor.GetNode().FindChild("order")->GetComponent<host::text::Label>()->GetText(), "12");
    // Group 6 has no node to show, so the redraw must switch off the 3 left from before and put
    // nothing in its place.
    panel->SetGroup(6);
    game.OnUpdate(&tile, *panel, view_test::kAllLayers);
    EXPECT_TRUE(Shown(game.GetNode()).empty());
}

TEST_F(PanelViewsTest, AnEatingPanelShrinksAwayOnAnyHit) {
    auto eating = host::MakeRef<kestrova::EatColorPanel>(custom::CustomColorIndex::GREEN);
    auto& view = Make<CustomEatColorPanelView>(&tile, *eating);
    auto hit = view.OnHit(*playView, tile, *eating, kestrova::HitType::ABILITY);
    EXPECT_FALSE(hit.IsDone());
    Seconds(0.35);
    EXPECT_TRUE(hit.IsDone());
    EXPECT_NEAR(view.GetNode().LocalScale().x, 0, 1e-5);
}

TEST_F(PanelViewsTest, TheCoverMakerRestartsItsAnimationAndLetsTheCoverFollowAMomentLater) {
    auto maker = host::MakeRef<kestrova::MakeDurableCoverPanel>();
    auto& view = Make<CustomMakeDurableCoverPanelView>(&tile, *maker);
    // The view's first pop has to settle before the resting scale is read, or the later
    // comparisons would be against a scale still in motion.
    Seconds(0.5);
    const glm::vec3 rest = view.animator->LocalScale();
    auto played = view.PlayAnimation();
    EXPECT_LT(view.animator->LocalScale().x, rest.x);  // popping in again from nothing
    // The task is still open at 0.05 s and done by 0.12 s, but the scale is compared only at 0.52
    // s, because the task's end does not mean that the pop has settled.
    Seconds(0.05);
    EXPECT_FALSE(played.IsDone());
    Seconds(0.07);
    EXPECT_TRUE(played.IsDone());
    Seconds(0.4);
    EXPECT_NEAR(view.animator->LocalScale().x, rest.x, 1e-3);
}

}  // namespace
