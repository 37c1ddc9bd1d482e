// The editor's overlay on a tile: arrows, label, curtain and the spinning border.

#include "kestrova_view/board/tile_debug_view.h"

#include <gtest/gtest.h>

#include "host/input/input.h"
#include "kestrova/model/tile.h"
#include "kestrova_view/board/tile_view.h"
#include "kestrova_view/support/view_scene.h"

namespace {

using namespace view_test;

// Builds the node tree the overlay works on. The arrows, borders, label and curtain nodes are made
// before the TileDebugView component is added, so the tree is complete when the component arrives.
foundation::PoolTemplate DebugTemplate() {
    return {
        TileDebugView::kPoolName, [] {
            host::Ref<host::Node> node = host::Node::Create(TileDebugView::kPoolName);
            for (const char* part : {"ArrowUp", "ArrowRight", "ArrowDown", "ArrowLeft", "Border", "Border2"})
                host::Node::Create(part, node.Get())->AddComponent<host::render::SpriteRenderer>();
            host::Ref<host::Node> canvas = host::Node::Create("Canvas", node.Get());
            canvas->AddComponent<host::render::Canvas>();
            host::Node::Create("Coordinate", canvas.Get())->AddComponent<host::text::Label>();
            host::Node::Create("CurtainRoot", canvas.Get())->AddComponent<host::render::UiImage>();
            host::Node::Create("Curtain", canvas.Get());
            node->AddComponent<TileDebugView>();
            return node;
        }};
}

class TileDebugViews : public ViewScene {
  protected:
    // A tile view of the editor for tile (x, y) of the loaded board.
    TileView& EditorTile(int x, int y) {
        // The overlay's pool must be known before OnCreate, because a tile view set up in editor
        // mode takes its overlay from there.
        foundation::Pool::RegisterPool(TileDebugView::kPoolName, DebugTemplate());
        auto* tile = foundation::Pool::GetItem<TileView>(TileView::kPoolName);
        tile->OnCreate(*board->controller, board->At(x, y), {0, 0, 0}, DrawMode::EDITOR);
        return *tile;
    }
    // Reads the part's own active flag, so a part does not count as hidden merely because a parent
    // is inactive. The name must exist in the template.
    static bool Shown(host::Node& root, const char* part) {
        return root.FindChild(part, true)->IsActiveSelf();
    }
};

TEST_F(TileDebugViews, ArrowsShowTheStraightDropDirectionsOnlyInTheEditor) {
    Load({"R G", "B Y"});
    // One straight and one diagonal direction. DOWN lights its arrow, while DOWN_LEFT has none of
    // its own and must not light ArrowLeft either.
    board->At(1, 1).SetDropDirections({Direction::DOWN, Direction::DOWN_LEFT});
    TileView& tile = EditorTile(1, 1);
    auto* debug = dynamic_cast<TileDebugView*>(tile.DebugView());
    ASSERT_NE(debug, nullptr);
    host::Node& root = debug->GetSceneObject();
    EXPECT_TRUE(Shown(root, "ArrowDown"));
    EXPECT_FALSE(Shown(root, "ArrowLeft"));
    EXPECT_FALSE(Shown(root, "ArrowUp"));
    // The drop directions are unchanged here; setting the same overlay up again in game mode is
    // enough to hide the arrow.
    debug->Initialize(board->At(1, 1), tile, DrawMode::GAME);
    EXPECT_FALSE(Shown(root, "ArrowDown"));
    // The editor's tile is on the input layer with a collider of the tile's size.
    ASSERT_NE(tile.Collider(), nullptr);
    EXPECT_EQ(tile.Collider()->size, glm::vec2(71, 71));
    EXPECT_EQ(tile.Collider()->layer, ObjectLayerByName(kTileViewLayer));
    // The tile view owns its overlay's use: destroying the tile has to hand the overlay back to
    // its pool, or one item would still count as in use.
    tile.DestroySelf();
    EXPECT_EQ(foundation::Pool::GetUsingItems(TileDebugView::kPoolName).size(), 0u);
}

TEST_F(TileDebugViews, TheCurtainTakesThePointerFromTheTileAndTheLabelAlternates) {
    Load({"R G", "B Y"});
    TileView& tile = EditorTile(1, 0);
    auto* debug = dynamic_cast<TileDebugView*>(tile.DebugView());
    // An enabled curtain switches the tile's collider off, so the pointer no longer hits the tile
    // beneath; disabling it must switch the collider on again.
    debug->EnableTutorialCurtain(true);
    EXPECT_FALSE(tile.Collider()->IsEnabled());
    EXPECT_TRUE(debug->IsEnabledTutorialCurtain());
    debug->EnableTutorialCurtain(false);
    EXPECT_TRUE(tile.Collider()->IsEnabled());

    // Whether a tile is marked by the curtain is kept apart from whether the curtain is enabled:
    // it was disabled just above, yet a click still sets the mark.
    debug->OnClickTutorialCurtain();
    EXPECT_TRUE(debug->IsOnTutorialCurtain());
    debug->OnEnterTutorialCurtain(true, false);  // dragging with the left button paints it off
    EXPECT_FALSE(debug->IsOnTutorialCurtain());

    auto* label = debug->coordinateText.Get();
    debug->ActivateCoordinateText(true);
    // A copy, because the next call changes the label's text and the two have to be compared.
    const std::string first = label->GetText();
    debug->ActivateCoordinateText(true);
    EXPECT_NE(label->GetText(), first);
    // Each activation flips between the coordinates and a plain number. Which of the two comes
    // first is left open, so both orders pass.
    EXPECT_TRUE((first == "(1,0)" && label->GetText() == " 1 ") ||
                (first == " 1 " && label->GetText() == "(1,0)"))
        << first << " / " << label->GetText();
}

TEST_F(TileDebugViews, TinglingTwiceSpinsTheBorderOnce) {
    Load({"R"});
    TileView& tile = EditorTile(0, 0);
    auto* debug = dynamic_cast<TileDebugView*>(tile.DebugView());
    host::Node& border = debug->dottedBorder->GetNode();
    debug->SetBorderTingle(true);
    // The second start must not add a second routine, though it does turn the border at once like
    // the first.
    debug->SetBorderTingle(true);
    EXPECT_TRUE(debug->IsBorderTingle());
    // Each start turns the border half way at once; after that one routine turns it half way
    // every quarter second (two routines would turn it a whole turn).
    const auto angle = [&] { return std::fmod(border.LocalEulerAngles().z + 720.0f, 360.0f); };
    // Two starts give 180 + 180 = 360 degrees, which reads as 0. Adding 720 before the remainder
    // keeps negative angles in range: -180 becomes 540 and then 180.
    EXPECT_NEAR(angle(), 0, 1e-2);
    // Sixteen frames take the time just past the first quarter second, and the fifteen after them
    // past the second, so exactly one half turn falls into each stretch.
    Frames(16);
    EXPECT_NEAR(angle(), 180, 1e-2);
    Frames(15);
    EXPECT_NEAR(angle(), 0, 1e-2);
    // The reset ends the tingle and also puts the border's colour back to plain white.
    debug->ResetBorder();
    EXPECT_FALSE(debug->IsBorderTingle());
    EXPECT_EQ(debug->BorderColor(), glm::vec4(1));
}

}  // namespace
