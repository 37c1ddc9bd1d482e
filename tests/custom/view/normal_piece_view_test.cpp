/*
 * Checks how a normal piece's view picks its sprite, tint and sorting layer, and how it reacts to
 * a failed tap and to being destroyed. The fixture registers the components and view pools, then
 * Make takes a view from the pool and binds it to an entity through OnCreate, the step that draws
 * it. Tests build a tiny board for the entity, make a view, and read the result back from its
 * renderer or node. The tests that make many views give each one up with DestroySelf before making
 * the next.
 */
#include "custom/view/pieces/normal_piece_view.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "custom/rules/config/colors.h"
#include "custom/view/view_setup.h"
#include "foundation/scene/asset_pool.h"
#include "host/prefab/prefab.h"
#include "host/render/sprite.h"
#include "kestrova/model/tile.h"
#include "kestrova/support/board_fixture.h"
#include "kestrova_view/board/play_game_view.h"
#include "support/ui_scene.h"
#include "ui/components.h"

namespace {

using namespace custom::view;
using kestrova::ColorIndex;
using kestrova::DrawMode;
using kestrova::Layer;

constexpr auto kAllLayers = static_cast<Layer>(21004);

class NormalPieceViewTest : public test::UiScene {
  protected:
    // Make looks its view up by name in the pools, so all of this has to run before the first call
    // to it.
    NormalPieceViewTest() {
        auto& prefabs = app.Service<host::prefab::PrefabLibrary>();
        ui::RegisterComponents(prefabs.GetRegistry());
        RegisterComponents(prefabs.GetRegistry());
        RegisterViewPools();
    }

    // The tile may be null, in which case the view is drawn from the entity alone. The null check
    // is an EXPECT because googletest's ASSERT macros only work in functions that return void.
    CustomNormalPieceView& Make(kestrova::Tile* tile, kestrova::Entity& entity,
                                DrawMode mode = DrawMode::GAME) {
        auto* view = foundation::Pool::GetItem<CustomNormalPieceView>("CustomNormalPiece");
        EXPECT_NE(view, nullptr);
        view->OnCreate(tile, entity, mode, kAllLayers, nullptr);
        return *view;
    }
    // A board view that is never given a board: the hooks under test only pass it along.
    kestrova::view::PlayGameView& IdleBoardView() {
        // Created on first use and then reused, so repeated calls within one test get the same
        // board view.
        if (!boardViewNode) {
            boardViewNode = host::Node::Create("PlayGameView");
            scene->AddRoot(*boardViewNode);
            boardViewNode->AddComponent<kestrova::view::PlayGameView>();
        }
        return *boardViewNode->GetComponent<kestrova::view::PlayGameView>();
    }
    host::Ref<host::Node> boardViewNode;

    // Gives "(none)" both for a missing renderer and for a cleared sprite, so a test can compare
    // names without checking pointers first.
    static std::string SpriteOf(const CustomNormalPieceView& view) {
        const auto* renderer = view.spriteRenderer.Get();
        return renderer && renderer->sprite ? renderer->sprite->name : std::string("(none)");
    }
};

TEST_F(NormalPieceViewTest, FaceFollowsTheSizeOfTheGroup) {
    struct Case {
        int groupSize;
        const char* sprite;
    };
    // The sizes sit on both sides of each change of face: 4 and 5, 6 and 7, 8 and 9. The last case
    // fills the whole row of 12 and still shows the cube.
    const Case cases[] = {{1, "block_red"},        {4, "block_red"},      {5, "block_red_line_d"},
                          {6, "block_red_line_d"}, {7, "block_red_bomb"}, {8, "block_red_bomb"},
                          {9, "block_red_cube"},   {12, "block_red_cube"}};
    for (const auto& c : cases) {
        // A row of `groupSize` red pieces, then empty tiles.
        std::string row;
        for (int x = 0; x < 12; ++x)
            row += x < c.groupSize ? "R " : ". ";
        auto board = test::Board::Build({row});
        kestrova::Tile& tile = board.At(0, 0);
        // The group has to be found before the view is made, since the view draws its face from
        // the tile during Make. The assertion below confirms that the cached group has the
        // intended size.
        tile.FindColorConnectedTiles(true);
        ASSERT_EQ(tile.CachedColorConnectedTiles()->Count(), static_cast<std::size_t>(c.groupSize));
        auto& view = Make(&tile, *tile.GetEntity(Layer::PIECE));
        EXPECT_EQ(SpriteOf(view), c.sprite) << "group of " << c.groupSize;
        // Only a piece with the plain face has the gain animation: a group of 4 has it, a group of
        // 5 does not.
        EXPECT_EQ(view.HasGainAnimation(&tile, nullptr), c.groupSize < 5) << "group of " << c.groupSize;
        view.DestroySelf();
    }
}

TEST_F(NormalPieceViewTest, EachColourHasItsOwnFaceAndAColourStillToBeDrawnIsGreyRed) {
    auto board = test::Board::Build({"R"});
    kestrova::Tile& tile = board.At(0, 0);
    auto* piece = dynamic_cast<kestrova::IColor*>(tile.GetEntity(Layer::PIECE));
    ASSERT_NE(piece, nullptr);
    const std::pair<ColorIndex, const char*> colours[] = {{custom::CustomColorIndex::RED, "block_red"},
                                                          {custom::CustomColorIndex::YELLOW, "block_yellow"},
                                                          {custom::CustomColorIndex::GREEN, "block_green"},
                                                          {custom::CustomColorIndex::BLUE, "block_blue"},
                                                          {custom::CustomColorIndex::PURPLE, "block_purple"},
                                                          {custom::CustomColorIndex::ORANGE, "block_orange"},
                                                          {ColorIndex::RANDOM, "block_red"}};
    for (const auto& [colour, sprite] : colours) {
        piece->SetColor(colour);
        // With no tile there is no group to consider, so the sprite depends on the colour alone.
        auto& view = Make(nullptr, *tile.GetEntity(Layer::PIECE));
        EXPECT_EQ(SpriteOf(view), sprite);
        const glm::vec4 tint = view.spriteRenderer->GetColour();
        // RANDOM borrows the red sprite, so the name cannot tell it from RED. The tint does: its
        // red channel is 0.5 instead of 1.
        EXPECT_NEAR(tint.r, colour == ColorIndex::RANDOM ? 0.5f : 1.0f, 0.01f) << sprite;
        view.DestroySelf();
    }
    // A colour with no row leaves the face as it was.
    auto& view = Make(nullptr, *tile.GetEntity(Layer::PIECE));
    // The loop ended on RANDOM, so the new view already shows block_red. Redrawing with NO_COLOR
    // must neither clear that sprite nor replace it.
    piece->SetColor(ColorIndex::NO_COLOR);
    view.Redraw(nullptr, tile.GetEntity(Layer::PIECE));
    EXPECT_EQ(SpriteOf(view), "block_red");
}

TEST_F(NormalPieceViewTest, EveryDrawModeSortsTheWholePieceOnItsLayer) {
    auto board = test::Board::Build({"B"});
    kestrova::Tile& tile = board.At(0, 0);
    const std::pair<DrawMode, host::render::SortingLayer> modes[] = {
        {DrawMode::GAME, host::render::SortingLayerByName("Game")},
        {DrawMode::EDITOR, host::render::SortingLayerByName("Game")},
        {DrawMode::EDITOR_FOR_PLACEMENT, host::render::SortingLayerByName("Tool")},
        {DrawMode::MISSION, host::render::SortingLayerByName("GameEffect")},
        {DrawMode::MISSION_FOR_PLACEMENT, host::render::SortingLayerByName("GameEffect")}};
    for (const auto& [mode, layer] : modes) {
        auto& view = Make(&tile, *tile.GetEntity(Layer::PIECE), mode);
        ASSERT_NE(view.sortingGroup.Get(), nullptr);
        EXPECT_EQ(view.sortingGroup->sortingLayer, layer) << static_cast<int>(mode);
        EXPECT_NE(SpriteOf(view), "(none)");
        // Only the view used for placement in the editor carries a collider; in the other four
        // modes there must be none.
        const bool picks = mode == DrawMode::EDITOR_FOR_PLACEMENT;
        EXPECT_EQ(view.GetNode().GetComponent<host::input::BoxCollider2D>() != nullptr, picks);
        view.DestroySelf();
    }
}

TEST_F(NormalPieceViewTest, ASecondFailedTapStartsTheWobbleAgainFromRest) {
    auto board = test::Board::Build({"G"});
    kestrova::Tile& tile = board.At(0, 0);
    auto& view = Make(&tile, *tile.GetEntity(Layer::PIECE));
    auto& node = view.GetNode();
    view.OnMatchFailed(IdleBoardView(), tile);
    Frames(4);
    // The wobble must be clearly under way, tilted by more than a degree and shrunk, or the return
    // to rest checked below would prove nothing. The absolute value accepts a tilt to either side.
    EXPECT_GT(std::abs(node.LocalEulerAngles().z), 1.0f);
    EXPECT_LT(node.LocalScale().x, 1.0f);
    view.OnMatchFailed(IdleBoardView(), tile);
    // No frame runs between the second tap and these checks, so OnMatchFailed itself has to put
    // the node back to zero tilt and full scale.
    EXPECT_NEAR(node.LocalEulerAngles().z, 0, 1e-4);
    EXPECT_FLOAT_EQ(node.LocalScale().x, 1.0f);
    // The second wobble must also end at rest, so that interrupting the first leaves no lasting
    // tilt or shrink on the piece.
    Frames(30);
    EXPECT_NEAR(node.LocalEulerAngles().z, 0, 1e-3);
    EXPECT_NEAR(node.LocalScale().x, 1.0f, 1e-5);
}

TEST_F(NormalPieceViewTest, ACrashWithoutEffectStillLosesItsFace) {
    auto board = test::Board::Build({"R"});
    kestrova::Tile& tile = board.At(0, 0);
    auto& view = Make(&tile, *tile.GetEntity(Layer::PIECE));
    // Passing true leaves out the effect: there is nothing to wait for, so the result is done at
    // once, yet the sprite is still cleared and no CrashRed is taken from the pool.
    auto done = view.OnDestroyEntity(IdleBoardView(), true);
    EXPECT_TRUE(done.IsDone());
    EXPECT_EQ(SpriteOf(view), "(none)");
    EXPECT_TRUE(foundation::Pool::GetUsingItems("CrashRed").empty());

    auto& shown = Make(&tile, *tile.GetEntity(Layer::PIECE));
    auto crashed = shown.OnDestroyEntity(IdleBoardView(), false);
    // The pool counted no CrashRed in use just before, so this one belongs to the second view.
    EXPECT_EQ(foundation::Pool::GetUsingItems("CrashRed").size(), 1u);
    Frames(60);  // the burst plays out and goes back to its pool
    EXPECT_TRUE(foundation::Pool::GetUsingItems("CrashRed").empty());
}

}  // namespace
