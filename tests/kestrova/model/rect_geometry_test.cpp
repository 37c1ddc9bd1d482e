/*
 * Checks coordinate steps and the moving of a block that covers several tiles. Rows are written
 * top first while y grows upwards, so the last row of a board is y 0.
 */
#include "kestrova/model/util/rect_geometry.h"

#include <gtest/gtest.h>

#include "kestrova/support/board_fixture.h"

namespace {

using namespace kestrova;
using test::Board;

TEST(Coordinate, StepsAndArithmetic) {
    Coordinate c(3, 5);
    c.Move(Direction::UP_LEFT);
    EXPECT_EQ(c, Coordinate(2, 6));
    c.Move(Direction::NONE);
    // Neither NONE nor LENGTH is a real step, so both leave the coordinate where it was.
    c.Move(Direction::LENGTH);
    EXPECT_EQ(c, Coordinate(2, 6));
    EXPECT_EQ(Coordinate(3, 5) + Coordinate(1, -2), Coordinate(4, 3));
    EXPECT_EQ(Coordinate(3, 5) - Coordinate(1, -2), Coordinate(2, 7));
}

TEST(RectExtension, RelocatingOneRowDownKeepsTheOverlapAndMovesTheAnchor) {
    auto board = Board::Build({"Q .", ". .", ". ."});
    Entity* block = board.At(0, 2).Piece();
    auto* rect = dynamic_cast<IRect*>(block);
    ASSERT_TRUE(rect);
    ASSERT_EQ(RectExtension::GetTiles(*rect, *board.controller).size(), 4u);
    // The 2x2 block moves from rows 1 and 2 to rows 0 and 1. Row 1 belongs to both places and must
    // still hold the block afterwards.
    const auto [from, to] = RectExtension::Relocate(*rect, *board.controller, board.At(0, 1), board.At(0, 0));
    EXPECT_EQ(from, &board.At(0, 1));
    EXPECT_EQ(to, &board.At(0, 0));
    EXPECT_EQ(rect->Y(), 0);
    for (int x = 0; x < 2; ++x) {
        EXPECT_FALSE(board.At(x, 2).Piece());
        EXPECT_EQ(board.At(x, 1).Piece(), block);
        EXPECT_EQ(board.At(x, 0).Piece(), block);
    }
    // Off the board's edge only the tiles that exist are listed.
    const RectInfo below =
        RectExtension::GetRectInfoFromDirection(*rect, *board.controller, Direction::DOWN, 1);
    // One step further down would cover rows -1 and 0: only the two tiles of row 0 exist, and the
    // anchor would lie on row -1.
    EXPECT_EQ(below.tiles.size(), 2u);
    EXPECT_EQ(below.anchor, nullptr);
}

}  // namespace
