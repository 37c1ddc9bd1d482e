// Eaters swallow pieces of their colour that would fall into their tile.

#include "kestrova/entities/pieces/eaters.h"

#include <gtest/gtest.h>

#include "kestrova/entities/blockers/locks.h"
#include "kestrova/model/hit_pipeline.h"
#include "kestrova/support/board_fixture.h"

namespace {

using namespace kestrova;
using test::Board;

TEST(Eaters, AFillColourPieceEatsThreeFittingPiecesFromAboveThenHitsItsColour) {
    // Column 0: the fill piece at the bottom; column 2 holds a red piece the burst reaches.
    Board board = Board::Build({"R . R", ". . ."});
    auto fill = host::MakeRef<FillColorPiece>(ColorIndex(0));
    board.At(0, 0).SetEntity(fill);
    Tile& above = board.At(0, 1);
    auto feed = [&](host::Ref<Entity> piece) {
        if (piece) above.SetEntity(piece);
        play_tile::ValidateEntities(board.At(0, 0), *board.controller);
    };

    feed(nullptr);  // the red piece already above
    EXPECT_EQ(fill->Durability(), 2);
    EXPECT_EQ(above.Piece(), nullptr);

    // Not eaten: another colour, a kind it does not eat, a piece under a lock.
    feed(host::MakeRef<test::TestPiece>(ColorIndex(1)));
    above.RemoveEntity(Layer::PIECE);
    feed(host::MakeRef<LinePiece>(ColorIndex(0), LineDirection::VERTICAL));
    above.RemoveEntity(Layer::PIECE);
    above.SetEntity(host::MakeRef<BlockerLock>(1));
    feed(host::MakeRef<test::TestPiece>(ColorIndex(0)));
    EXPECT_EQ(fill->Durability(), 2);
    above.RemoveEntity(Layer::LOCK);

    feed(nullptr);
    feed(host::MakeRef<test::TestPiece>(ColorIndex(0)));
    EXPECT_EQ(fill->Durability(), 0);
    EXPECT_FALSE(board.At(0, 0).HasEntity(fill.Get()));
    EXPECT_EQ(board.At(2, 1).Piece(), nullptr);
    // Hits and splashes never wear it down.
    auto other = host::MakeRef<FillColorPiece>(ColorIndex(0));
    EXPECT_EQ(other->Hit(*board.controller, board.At(1, 0), HitType::ABILITY, nullptr), HitResult::NONE);
}

}  // namespace

namespace {

TEST(Eaters, AnEatColourPanelEatsOneFittingPieceAndBecomesALinePieceOfItsColour) {
    Board board = Board::Build({"G", "R", "."});
    board.initializer->entityTemplates[EntityIndex::LINE_PIECE] =
        host::MakeRef<LinePiece>(ColorIndex::RANDOM, LineDirection::RANDOM);
    auto panel = host::MakeRef<EatColorPanel>(ColorIndex(0));
    board.At(0, 0).SetEntity(panel);
    EXPECT_FALSE(board.At(0, 0).CanPlacePiece());  // nothing falls onto the waiting panel

    play_tile::ValidateEntities(board.At(0, 0), *board.controller);
    EXPECT_TRUE(panel->didEat);
    EXPECT_EQ(board.At(0, 1).Piece(), nullptr);
    EXPECT_FALSE(board.At(0, 0).HasEntity(panel.Get()));
    auto* line = dynamic_cast<LinePiece*>(board.At(0, 0).Piece());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetColor(), ColorIndex(0));
    EXPECT_NE(line->GetLineDirection(), LineDirection::RANDOM);
    EXPECT_TRUE(board.At(0, 2).Piece());  // the green piece further up is left alone
}

}  // namespace
