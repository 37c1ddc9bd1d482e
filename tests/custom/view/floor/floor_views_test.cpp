/*
 * Checks how belts, loops, portals and roads are drawn on a tile: which child nodes are shown, and
 * which sprite, turn and scale they get for a path type, a pair of directions and a draw mode.
 * Each test builds a rules entity, makes its view on the single tile of a small board and reads
 * the nodes back. The draw mode decides whether the marks for the editor appear, such as ends and
 * target numbers. Views are read straight after they are made or redrawn, except for the removable
 * road, whose update in the game shows only after a delay.
 */
#include "custom/view/floor/floor_views.h"

#include <gtest/gtest.h>

#include "custom/rules/entities/obstacles.h"
#include "custom/view/support/entity_view_scene.h"
#include "host/text/label.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/entities/floor/paths.h"
#include "kestrova/support/board_fixture.h"

namespace {

using namespace custom::view;
using kestrova::Direction;
using kestrova::DrawMode;
using kestrova::PathType;
using Names = std::set<std::string>;

class FloorViewsTest : public view_test::EntityViewScene {
  protected:
    test::Board board = test::Board::Build({"."});
    // Refers into board, so it must stay declared after it: members are initialised in the order
    // of their declaration.
    kestrova::Tile& tile = board.At(0, 0);

    // The node's turn about z brought into the range from 0 up to but not including 360, so that
    // -90 and 270 compare as the same angle.
    static float Angle(const host::Node* node) {
        float z = node->LocalEulerAngles().z;
        while (z < 0)
            z += 360;
        while (z >= 360)
            z -= 360;
        return z;
    }
};

// Opposite or unset directions give the straight piece, directions at a right angle the curve. A
// start adds "in" and its target number in the editor, an end adds "out" in a goal icon, and
// neither the game nor the palette shows any of these.
TEST_F(FloorViewsTest, ABeltPieceIsStraightOrCurvedAndShowsItsEndsOnlyOutsideTheGame) {
    struct Case {
        const char* what;
        PathType type;
        Direction input, output;
        DrawMode mode;
        // The exact set of visible children: one too many fails just as one missing does.
        Names shown;
    };
    const Case cases[] = {
        {"straight", PathType::MIDDLE, Direction::LEFT, Direction::RIGHT, DrawMode::GAME, {"line"}},
        {"curve", PathType::MIDDLE, Direction::LEFT, Direction::DOWN, DrawMode::GAME, {"curve"}},
        {"unset input", PathType::MIDDLE, Direction::NONE, Direction::RIGHT, DrawMode::GAME, {"line"}},
        {"start in the game", PathType::BEGIN, Direction::LEFT, Direction::RIGHT, DrawMode::GAME, {"line"}},
        {"start in the editor",
         PathType::BEGIN,
         Direction::LEFT,
         Direction::RIGHT,
         DrawMode::EDITOR,
         {"in", "line", "target"}},
        {"end in a goal icon",
         PathType::END,
         Direction::UP,
         Direction::DOWN,
         DrawMode::MISSION,
         {"out", "line"}},
        {"palette",
         PathType::END,
         Direction::LEFT,
         Direction::DOWN,
         DrawMode::EDITOR_FOR_PLACEMENT,
         {"line"}},
    };
    for (const auto& c : cases) {
        auto belt = host::MakeRef<kestrova::NormalConveyor>(c.type, c.input, c.output, 7);
        auto& view = Make<CustomNormalConveyorView>(&tile, *belt, c.mode);
        EXPECT_EQ(Shown(view.GetNode()), c.shown) << c.what;
        view.DestroySelf();
    }

    // LEFT to UP is a turn, so this start shows the curve together with its editor marks.
    auto straight =
        host::MakeRef<kestrova::NormalConveyor>(PathType::BEGIN, Direction::LEFT, Direction::UP, 7);
    auto& view = Make<CustomNormalConveyorView>(&tile, *straight, DrawMode::EDITOR);
    EXPECT_EQ(Shown(view.GetNode()), (Names{"in", "curve", "target"}));
    EXPECT_EQ(view.GetNode().FindChild("target")->GetComponent<host::text::Label>()->GetText(), "7");
    const host::Node* curve = view.GetNode().FindChild("curve");
    // This bend is made by mirroring: the size stays 135 on both axes and only the sign of y is
    // flipped.
    EXPECT_FLOAT_EQ(curve->LocalScale().x, 135);
    EXPECT_FLOAT_EQ(curve->LocalScale().y, -135);

    auto down = host::MakeRef<kestrova::NormalConveyor>(PathType::MIDDLE, Direction::UP, Direction::DOWN, 0);
    auto& vertical = Make<CustomNormalConveyorView>(&tile, *down);
    const host::Node* line = vertical.GetNode().FindChild("line");
    // A belt running down is the line turned to 270 degrees, with its scale left positive.
    EXPECT_NEAR(Angle(line), 270, 1e-3);
    EXPECT_FLOAT_EQ(line->LocalScale().x, 135);
}

TEST_F(FloorViewsTest, ALoopShowsTheQuarterItIsEnteredFrom) {
    struct Case {
        Direction input;
        const char* clockwise;
        const char* counter;
    };
    // Going through LEFT, DOWN, RIGHT and UP, the clockwise quarters count 0, 1, 2, 3 and the
    // counter-clockwise ones 3, 0, 1, 2, always one behind. A diagonal input has no quarter, so
    // nothing is shown.
    const Case cases[] = {{Direction::LEFT, "cw_00", "ccw_03"},
                          {Direction::DOWN, "cw_01", "ccw_00"},
                          {Direction::RIGHT, "cw_02", "ccw_01"},
                          {Direction::UP, "cw_03", "ccw_02"},
                          {Direction::UP_LEFT, nullptr, nullptr}};
    for (const auto& c : cases) {
        // The output is left at NONE throughout, since the input alone picks the quarter.
        auto cw = host::MakeRef<kestrova::ClockwiseConveyor>(PathType::MIDDLE, c.input, Direction::NONE);
        auto ccw =
            host::MakeRef<kestrova::CounterClockwiseConveyor>(PathType::MIDDLE, c.input, Direction::NONE);
        auto& cwView = Make<CustomClockwiseConveyorView>(&tile, *cw);
        auto& ccwView = Make<CustomCounterClockwiseConveyorView>(&tile, *ccw);
        EXPECT_EQ(Shown(*cwView.rt), c.clockwise ? Names{c.clockwise} : Names{});
        EXPECT_EQ(Shown(*ccwView.rt), c.counter ? Names{c.counter} : Names{});
        EXPECT_EQ(cwView.rt->rect->sizeDelta, glm::vec2(71, 71));
        cwView.DestroySelf();
        ccwView.DestroySelf();
    }
    // In the palette the tool picture replaces the quarter that LEFT would show in the game.
    auto cw = host::MakeRef<kestrova::ClockwiseConveyor>(PathType::MIDDLE, Direction::LEFT, Direction::NONE);
    auto& palette = Make<CustomClockwiseConveyorView>(&tile, *cw, DrawMode::EDITOR_FOR_PLACEMENT);
    EXPECT_EQ(Shown(*palette.rt), Names{"cw_tool"});
}

TEST_F(FloorViewsTest, BothEndsOfAPortalPairShareTheirRingAndLight) {
    auto entrance = host::MakeRef<custom::CustomEntrancePortal>(0, Direction::LEFT, 13);
    auto exit = host::MakeRef<custom::CustomExitPortal>(0, Direction::UP, 13);
    auto& in = Make<CustomEntrancePortalView>(&tile, *entrance);
    auto& out = Make<CustomExitPortalView>(&tile, *exit);
    // Colour channels are compared as fractions of 255. The sprite's tint is divided the same way
    // below, which lets the comparison be exact.
    const glm::vec4 light{255 / 255.0f, 236 / 255.0f, 68 / 255.0f, 150 / 255.0f};
    // The two views are of different classes, so both are cast to their common base to go through
    // one loop.
    for (PortalView* view : {static_cast<PortalView*>(&in), static_cast<PortalView*>(&out)}) {
        EXPECT_EQ(SpriteOf(PortalDrawer::Ring(view->portalSprite.Get())), "teleporter_3");
        const auto tint = view->lightSprite->colour;
        EXPECT_EQ(glm::vec4(tint.r, tint.g, tint.b, tint.a) / 255.0f, light);
        EXPECT_TRUE(view->portalSprite->IsActiveSelf());
        EXPECT_FALSE(view->targetText->GetNode().IsActiveSelf());
    }
    // The ring sits 53 units from the centre towards the portal's side. Counted from the right,
    // LEFT is 180 degrees and UP is 90: the entrance has its side's angle, the exit is turned half
    // round, 90 + 180 = 270.
    EXPECT_EQ(in.portalSprite->LocalPosition(), glm::vec3(-53, 0, 0));
    EXPECT_NEAR(Angle(in.portalSprite.Get()), 180, 1e-3);
    EXPECT_EQ(out.portalSprite->LocalPosition(), glm::vec3(0, 53, 0));
    EXPECT_NEAR(Angle(out.portalSprite.Get()), 270, 1e-3);
}

// The first constructor argument is 1 for a hidden portal, where the visible ones above pass 0.
// The same entity is drawn in both modes, so the difference comes from the mode alone.
TEST_F(FloorViewsTest, AHiddenPortalIsGoneInTheGameAndGreyInTheEditor) {
    auto hidden = host::MakeRef<custom::CustomEntrancePortal>(1, Direction::DOWN, 2);
    auto& game = Make<CustomEntrancePortalView>(&tile, *hidden);
    EXPECT_FALSE(game.portalSprite->IsActiveSelf());
    auto& editor = Make<CustomEntrancePortalView>(&tile, *hidden, DrawMode::EDITOR);
    EXPECT_TRUE(editor.portalSprite->IsActiveSelf());
    EXPECT_EQ(PortalDrawer::Ring(editor.portalSprite.Get())->colour.r, 128);
    EXPECT_TRUE(editor.targetText->GetNode().IsActiveSelf());
    EXPECT_EQ(editor.targetText->GetText(), "2");

    // A portal with no direction draws nothing, whatever its ring showed before.
    auto lost = host::MakeRef<custom::CustomEntrancePortal>(0, Direction::NONE, 5);
    // The view last drew portal 2. Redrawing it with a portal numbered 5 but without direction
    // must leave the old ring sprite in place.
    editor.Redraw(*lost);
    EXPECT_EQ(SpriteOf(PortalDrawer::Ring(editor.portalSprite.Get())), "teleporter_2");
}

// The sprite follows the kind of piece: spinning_top_line_1 for the start, _2 for a straight
// middle and _3 for a bend.
TEST_F(FloorViewsTest, ARemovableRoadShowsItsEndsAndCurvesAndCatchesUpLateInTheGame) {
    auto start = host::MakeRef<kestrova::RemovableRoad>(Direction::NONE, Direction::UP);
    start->SetType(PathType::BEGIN);
    auto& editor = Make<CustomRemovableRoadView>(&tile, *start, DrawMode::EDITOR);
    EXPECT_EQ(SpriteOf(editor.spriteRenderer.Get()), "spinning_top_line_1");
    EXPECT_NEAR(Angle(&editor.spriteRenderer->GetNode()), 90, 1e-3);
    // A start has no input, so only the mark for its way out is shown.
    EXPECT_FALSE(editor.editorIn->IsActiveSelf());
    EXPECT_TRUE(editor.editorOut->IsActiveSelf());

    auto bend = host::MakeRef<kestrova::RemovableRoad>(Direction::DOWN, Direction::RIGHT);
    bend->SetType(PathType::MIDDLE);
    auto& game = Make<CustomRemovableRoadView>(&tile, *bend);
    EXPECT_EQ(SpriteOf(game.spriteRenderer.Get()), "spinning_top_line_3");
    EXPECT_FALSE(game.editorOut->IsActiveSelf());
    EXPECT_NEAR(Angle(&game.spriteRenderer->GetNode()), 90, 1e-3);

    // Straightened, it shows so only a moment later.
    bend->SetOutput(Direction::UP);
    // The update must not change the sprite within the call: the bend is still there right after
    // it and has become straight by a quarter of a second later.
    game.OnUpdate(&tile, *bend, view_test::kAllLayers);
    EXPECT_EQ(SpriteOf(game.spriteRenderer.Get()), "spinning_top_line_3");
    Seconds(0.25);
    EXPECT_EQ(SpriteOf(game.spriteRenderer.Get()), "spinning_top_line_2");
}

TEST_F(FloorViewsTest, APermanentRoadCurvesAtTheTileSize) {
    auto bend = host::MakeRef<kestrova::PermanentRoad>(Direction::RIGHT, Direction::UP);
    auto& view = Make<CustomPermanentRoadView>(&tile, *bend);
    EXPECT_EQ(Shown(view.GetNode()), Names{"curve"});
    const host::Node* curve = view.GetNode().FindChild("curve");
    // Both axes are mirrored for RIGHT to UP, which amounts to half a turn of the curve, at 71
    // units a side.
    EXPECT_FLOAT_EQ(curve->LocalScale().x, -71);
    EXPECT_FLOAT_EQ(curve->LocalScale().y, -71);
    // With neither direction set the road falls back to the straight line.
    auto unset = host::MakeRef<kestrova::PermanentRoad>(Direction::NONE, Direction::NONE);
    auto& plain = Make<CustomPermanentRoadView>(&tile, *unset);
    EXPECT_EQ(Shown(plain.GetNode()), Names{"line"});
}

}  // namespace
