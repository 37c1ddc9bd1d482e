/*
 * Checks the outline BoardBounds draws around a board's shown tiles, piece by piece. The fixture
 * loads small boards written as text, redraws the outline and turns the placed sprites into a map
 * from tile to piece names, which the tests compare with the pieces each shape should have. A
 * board has to be loaded before Redraw, which takes its controller and view. The last test also
 * counts pooled pieces, to check that old ones are returned.
 */
#include "custom/view/board/board_bounds.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "custom/view/view_setup.h"
#include "host/prefab/prefab.h"
#include "kestrova/model/tile.h"
#include "kestrova_view/board/tile_view.h"
#include "kestrova_view/support/view_scene.h"
#include "ui/components.h"

namespace {

using custom::view::BoardBounds;
using Pieces = std::multiset<std::string>;

class BoardOutline : public view_test::ViewScene {
  protected:
    BoardOutline() {
        auto& prefabs = app.Service<host::prefab::PrefabLibrary>();
        ui::RegisterComponents(prefabs.GetRegistry());
        custom::view::RegisterComponents(prefabs.GetRegistry());
        custom::view::RegisterViewPools();
        outlineNode = host::Node::Create("BoardBounds");
        scene->AddRoot(*outlineNode);
        bounds = &outlineNode->AddComponent<BoardBounds>();
    }
    // The pieces on each tile, by "x,y".
    std::map<std::string, Pieces> Outline() const {
        // A piece belongs to the tile whose view node is its parent. Names go into a multiset, so
        // a piece placed twice on one tile fails the comparison. A tile without pieces gets no
        // key, which lets the tests check the map's size.
        std::map<std::string, Pieces> found;
        for (const auto& sprite : bounds->Sprites()) {
            host::Node& piece = sprite->GetNode();
            for (const auto& tile : board->controller->Tiles()) {
                if (&view->GetTileView(*tile)->GetNode() == piece.Parent())
                    found[std::to_string(tile->X()) + "," + std::to_string(tile->Y())].insert(
                        piece.GetComponent<foundation::Recycler>()->itemName);
            }
        }
        return found;
    }
    host::Ref<host::Node> outlineNode;
    // Belongs to outlineNode, so the pointer is good only while that node lives.
    BoardBounds* bounds = nullptr;
};

TEST_F(BoardOutline, ALoneTileGetsFourOuterCornersAndNoStraightPieces) {
    Load({"# # #", "# R #", "# # #"});
    bounds->Redraw(*board->controller, *view);
    const auto outline = Outline();
    EXPECT_EQ(outline.at("1,1"), (Pieces{"TileEdgeOutBottomCornerLeft", "TileEdgeOutBottomCornerRight",
                                         "TileEdgeOutTopCornerLeft", "TileEdgeOutTopCornerRight"}));
    // Around it only hidden tiles with at most one shown neighbour on each side: no inner corners.
    EXPECT_EQ(outline.size(), 1u);
}

TEST_F(BoardOutline, ARowOfThreeRunsItsEdgesFromTheLeftEndToTheRight) {
    // The row on the board's border: its missing neighbours count as hidden.
    Load({"R G B"});
    bounds->Redraw(*board->controller, *view);
    const auto outline = Outline();
    // Straight pieces go to a tile with a shown neighbour on its right: the left and middle tiles
    // get a top and a bottom one each, the right tile none. With the four corners that makes eight
    // pieces.
    ASSERT_EQ(outline.size(), 3u);
    const auto& left =
        outline.at(std::to_string(board->At(0, 0).X()) + "," + std::to_string(board->At(0, 0).Y()));
    EXPECT_EQ(left, (Pieces{"TileEdgeCenterBottom", "TileEdgeCenterTop", "TileEdgeOutBottomCornerLeft",
                            "TileEdgeOutTopCornerLeft"}));
    const auto& middle =
        outline.at(std::to_string(board->At(1, 0).X()) + "," + std::to_string(board->At(1, 0).Y()));
    EXPECT_EQ(middle, (Pieces{"TileEdgeCenterBottom", "TileEdgeCenterTop"}));
    const auto& right =
        outline.at(std::to_string(board->At(2, 0).X()) + "," + std::to_string(board->At(2, 0).Y()));
    EXPECT_EQ(right, (Pieces{"TileEdgeOutBottomCornerRight", "TileEdgeOutTopCornerRight"}));
}

TEST_F(BoardOutline, ANotchGetsAnInnerCornerWhateverItsDiagonal) {
    for (const char* diagonal : {"R", "#"}) {
        // The lower right tile is the notch: shown above it and to its left.
        Load({std::string(diagonal) + " R", "R #"});
        bounds->Redraw(*board->controller, *view);
        // Rows are written top first but y counts from the bottom, so (1, 0) is the '#' ending the
        // second string.
        kestrova::Tile& notch = board->At(1, 0);
        ASSERT_FALSE(notch.CanShow(kestrova::DrawMode::GAME));
        const auto outline = Outline();
        const auto at = outline.find(std::to_string(notch.X()) + "," + std::to_string(notch.Y()));
        ASSERT_NE(at, outline.end()) << diagonal;
        EXPECT_EQ(at->second, Pieces{"TileEdgeInTopCornerLeft"}) << diagonal;
        bounds->Abandon();
        Leave();
    }
}

TEST_F(BoardOutline, ARedrawReplacesTheOutlineAndAbandonGivesEveryPieceBack) {
    bounds->Abandon();  // nothing placed yet
    EXPECT_TRUE(bounds->Sprites().empty());
    Load({"R G", "B #"});
    bounds->Redraw(*board->controller, *view);
    const auto first = Outline();
    const std::size_t placed = bounds->Sprites().size();
    Frame();
    bounds->Redraw(*board->controller, *view);
    // Compares tiles and piece names, not sprite objects, so the redraw may use other pool items.
    EXPECT_EQ(Outline(), first);
    EXPECT_EQ(bounds->Sprites().size(), placed);
    Frame();  // the first outline's pieces are back in the pool once the frame ends
    // Adds up all piece names. Had the first outline stayed out of the pool, the sum would be
    // twice the placed number.
    std::size_t inUse = 0;
    for (const char* name : BoardBounds::PieceNames())
        inUse += foundation::Pool::GetUsingItems(name).size();
    EXPECT_EQ(inUse, placed);
    bounds->Abandon();
    Frame();
    inUse = 0;
    for (const char* name : BoardBounds::PieceNames())
        inUse += foundation::Pool::GetUsingItems(name).size();
    EXPECT_EQ(inUse, 0u);
}

}  // namespace
