/*
 * Runs the spread abilities on tiny boards and checks which tiles receive the thrown blocker. Each
 * ability is built with a number of copies, the entity to throw, tiles to ignore and a float, then
 * run from the tile at (0, 0). Its pieceCount falls as copies are placed, so what remains tells
 * whether the run placed them all. Tests that depend on time or on the shared random create a
 * host::App before the board.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/core/app.h"
#include "kestrova/abilities/spread_entity_abilities.h"
#include "kestrova/entities/pieces/normal_pieces.h"
#include "kestrova/support/board_fixture.h"
#include "support/log_capture.h"

namespace {

using namespace kestrova;
using test::Board;

host::Ref<Entity> Thrown() {
    return host::MakeRef<test::TestBlocker>(1, EntityIndex::MOVABLE_BLOCKER_PIECE);
}

// An empty tile counts as not holding the index, so the null piece is never dereferenced.
bool Holds(Tile& tile, EntityIndex index) {
    return tile.Piece() && tile.Piece()->Index() == index;
}

TEST(SpreadPieces, TheNearestPlainPiecesTakeTheCopiesAndNoLockIsLeft) {
    host::App app(host::AppOptions{.virtualClock = true});
    auto board = Board::Build({". . . ."});
    // The pieces go in out of order, so taking them in the order they were placed would fail the
    // test. From (0, 0) they stand 1, 2 and 3 tiles away: two copies must take x = 1 and x = 2 and
    // leave x = 3 plain.
    for (int x : {3, 1, 2})
        board.At(x, 0).AddOrUpdateEntity(host::MakeRef<NormalPiece>(ColorIndex(0)));
    auto spread = host::MakeRef<SpreadPieceNearbyAbility>(2, Thrown(), TileList{}, 0.0f);
    ASSERT_TRUE(spread->CanUseAbility(*board.controller, {host::RefOf(&board.At(0, 0))}));
    // The handle is kept because the wait is checked in two halves: still running after four
    // frames, done after eight.
    auto run = spread->Run(*board.controller, {host::RefOf(&board.At(0, 0))});
    // One batch took both copies; the run still waits its 0.1 s after it, as after every batch.
    EXPECT_EQ(spread->pieceCount, 0);
    EXPECT_FALSE(run.IsDone());
    for (int frame = 0; frame < 4; ++frame)
        app.RunFrame();
    EXPECT_FALSE(run.IsDone());
    for (int frame = 0; frame < 4; ++frame)
        app.RunFrame();
    EXPECT_TRUE(run.IsDone());
    EXPECT_TRUE(Holds(board.At(1, 0), EntityIndex::MOVABLE_BLOCKER_PIECE));
    EXPECT_TRUE(Holds(board.At(2, 0), EntityIndex::MOVABLE_BLOCKER_PIECE));
    EXPECT_TRUE(Holds(board.At(3, 0), EntityIndex::NORMAL_PIECE));
    EXPECT_EQ(spread->pieceCount, 0);
    // The walk covers the whole board, so a lock left on the starting tile or on the piece that
    // was passed over fails too.
    for (const auto& tile : board.controller->Tiles())
        EXPECT_FALSE(tile->IsLocked());
}

TEST(SpreadPieces, IgnoredTilesAndTilesHoldingTheThrownKindAreNeverChosen) {
    auto board = Board::Build({". . ."});
    board.At(1, 0).AddOrUpdateEntity(host::MakeRef<NormalPiece>(ColorIndex(0)));
    board.At(2, 0).AddOrUpdateEntity(host::MakeRef<NormalPiece>(ColorIndex(1)));
    // Two copies have only one target: (2, 0) is ignored, and (1, 0) holds the thrown kind once
    // the first copy lands. The count therefore goes from 2 to 1 and stays there.
    auto spread =
        host::MakeRef<SpreadPieceRandomAbility>(2, Thrown(), TileList{host::RefOf(&board.At(2, 0))}, 0.0f);
    // The capture must exist before Run, which logs its time-out inside the call: no frame is run
    // before the log is checked.
    test::LogCapture log;
    (void)spread->Run(*board.controller, {host::RefOf(&board.At(0, 0))});
    EXPECT_TRUE(Holds(board.At(1, 0), EntityIndex::MOVABLE_BLOCKER_PIECE));
    EXPECT_TRUE(Holds(board.At(2, 0), EntityIndex::NORMAL_PIECE));
    EXPECT_EQ(spread->pieceCount, 1);  // nowhere left to throw the second: the time-out ends the run
    EXPECT_TRUE(log.Contains("SpreadPieceAbility.Run: Time Out: 00:00:00.0000000, 1"));
}

class Goal final : public test::PlainEntity<Goal> {
  public:
    Goal() : PlainEntity(EntityIndex::TREASURE_GOAL) { layer_ = Layer::TREASURE_GOAL; }
};

TEST(SpreadPieces, TreasuresGoToTheTopOfAColumnThatLeadsToAGoal) {
    host::App app(host::AppOptions{.virtualClock = true});  // its shared random orders the columns
    auto board = Board::Build({". . .", ". . ."});
    // Every tile is filled, so y = 1 is the top of each column and a wrong choice of column or row
    // shows up.
    for (const auto& tile : board.controller->Tiles())
        tile->AddOrUpdateEntity(host::MakeRef<NormalPiece>(ColorIndex(tile->X())));
    board.At(2, 0).AddOrUpdateEntity(host::MakeRef<Goal>());
    auto spread = host::MakeRef<SpreadTreasurePieceAbility>(1, Thrown(), TileList{}, 0.0f);
    (void)spread->Run(*board.controller, {host::RefOf(&board.At(0, 0))});
    EXPECT_TRUE(Holds(board.At(2, 1), EntityIndex::MOVABLE_BLOCKER_PIECE));
    EXPECT_EQ(spread->pieceCount, 0);

    // Two treasures for one goal column: the highest candidates of the whole board instead.
    auto twice = host::MakeRef<SpreadTreasurePieceAbility>(2, Thrown(), TileList{}, 0.0f);
    // Only the search is called, so nothing more is thrown. The order of columns is random, so
    // just the count and the row are checked.
    const auto found = twice->SearchDestination(*board.controller, 2, {host::RefOf(&board.At(0, 0))});
    ASSERT_EQ(found.size(), 2u);
    for (const auto& tile : found)
        EXPECT_EQ(tile->Y(), 1);
}

}  // namespace
