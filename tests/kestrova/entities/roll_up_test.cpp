// The roll-up carpet rolls up from its end, one tile per hit, and a broken or looped carpet does
// not roll at all.

#include "kestrova/entities/floor/roll_up.h"

#include <gtest/gtest.h>

#include "kestrova/model/hit_pipeline.h"
#include "kestrova/support/board_fixture.h"

namespace {

using namespace kestrova;
using test::Board;

// Puts one carpet piece on the tile and hands back a counted reference, so a test can still read
// the piece's type after other calls have changed the board.
host::Ref<RollUp> Lay(Board& board, int x, int y, PathType type, Direction input, Direction output) {
    auto rollUp = host::MakeRef<RollUp>(type, input, output);
    board.At(x, y).SetEntity(rollUp);
    return rollUp;
}

bool HasCarpet(Board& board, int x, int y) {
    return board.At(x, y).HasEntity(EntityIndex::ROLL_UP);
}

// Hits land on (0, 0) both times, yet the carpet shortens from the far side: first (2, 0) goes,
// then (1, 0). The hit tile only selects the carpet; the end is found by following the outputs.
TEST(RollUp, AHitOnAnyTileRollsUpTheEndAndThePreviousTileBecomesTheEnd) {
    Board board = Board::Build({". . ."});
    Lay(board, 0, 0, PathType::BEGIN, Direction::LEFT, Direction::RIGHT);
    auto middle = Lay(board, 1, 0, PathType::MIDDLE, Direction::LEFT, Direction::RIGHT);
    Lay(board, 2, 0, PathType::END, Direction::LEFT, Direction::RIGHT);

    auto hit = play_tile::HitAsync(board.At(0, 0), *board.controller, HitType::ABILITY, nullptr, false);
    EXPECT_TRUE(HasCarpet(board, 0, 0));
    EXPECT_TRUE(HasCarpet(board, 1, 0));
    EXPECT_FALSE(HasCarpet(board, 2, 0));
    EXPECT_EQ(middle->Type(), PathType::END);

    board.At(1, 0).ResetMatchStates();  // the board settles before the next move
    auto second = play_tile::HitAsync(board.At(0, 0), *board.controller, HitType::ABILITY, nullptr, false);
    EXPECT_FALSE(HasCarpet(board, 1, 0));
    // The first tile was laid as BEGIN. With both tiles after it gone it is start and end at once,
    // hence SINGLE.
    auto* begin = dynamic_cast<RollUp*>(board.At(0, 0).GetEntity(Layer::PASS_THROUGH));
    ASSERT_NE(begin, nullptr);
    EXPECT_EQ(begin->Type(), PathType::SINGLE);
}

TEST(RollUp, ABrokenOrLoopedCarpetHasNoEndAndDoesNotRoll) {
    // Broken: the middle tile leads to a tile without carpet.
    Board broken = Board::Build({". . ."});
    Lay(broken, 0, 0, PathType::BEGIN, Direction::LEFT, Direction::RIGHT);
    // The output points right to (2, 0), which holds no carpet, so following the path stops before
    // any END is met.
    Lay(broken, 1, 0, PathType::MIDDLE, Direction::LEFT, Direction::RIGHT);
    EXPECT_EQ(RollUp::GetEndRollUpTile(*broken.controller, broken.At(0, 0)), nullptr);
    // -1 is the answer for a carpet without an end, so it cannot be mistaken for a distance
    // counted up from the 0 passed in.
    EXPECT_EQ(RollUp::DistanceFromEnd(*broken.controller, broken.At(0, 0), 0), -1);

    // Looped: four middle tiles that lead round in a ring.
    Board looped = Board::Build({". .", ". ."});
    // Follow the outputs: (0, 0) right to (1, 0), up to (1, 1), left to (0, 1), down to (0, 0)
    // again. Up means a larger y, and each input names the side the path comes in from. The search
    // must notice the return to its start, or it would never finish.
    Lay(looped, 0, 0, PathType::MIDDLE, Direction::UP, Direction::RIGHT);
    Lay(looped, 1, 0, PathType::MIDDLE, Direction::LEFT, Direction::UP);
    Lay(looped, 1, 1, PathType::MIDDLE, Direction::DOWN, Direction::LEFT);
    Lay(looped, 0, 1, PathType::MIDDLE, Direction::RIGHT, Direction::DOWN);
    EXPECT_EQ(RollUp::GetEndRollUpTile(*looped.controller, looped.At(0, 0)), nullptr);
    EXPECT_EQ(RollUp::DistanceFromEnd(*looped.controller, looped.At(0, 0), 0), -1);
    auto hit = play_tile::HitAsync(looped.At(0, 0), *looped.controller, HitType::ABILITY, nullptr, false);
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 2; ++y)
            EXPECT_TRUE(HasCarpet(looped, x, y));
}

TEST(RollUp, DraggingLaysACarpetThatRunsFromBeginToEnd) {
    Board board = Board::Build({". . .", ". . ."});
    // The pieces start with type NONE and both directions DOWN, so the values checked below can
    // only come from SetRollUpDirection.
    for (int x = 0; x < 3; ++x)
        Lay(board, x, 0, PathType::NONE, Direction::DOWN, Direction::DOWN);
    const auto single = Lay(board, 0, 1, PathType::NONE, Direction::DOWN, Direction::DOWN);
    RollUp::SetRollUpDirection(*board.controller, {host::RefOf(&board.At(0, 0)), host::RefOf(&board.At(1, 0)),
                                                   host::RefOf(&board.At(2, 0))});
    RollUp::SetRollUpDirection(*board.controller, {host::RefOf(&board.At(0, 1))});
    EXPECT_EQ(RollUp::GetEndRollUpTile(*board.controller, board.At(0, 0)), &board.At(2, 0));
    // The count starts at the 1 passed in and adds one for each step to the end: 1 + 2 steps = 3.
    EXPECT_EQ(RollUp::DistanceFromEnd(*board.controller, board.At(0, 0), 1), 3);
    // A path of one tile has no neighbour to take a direction from, so it gets the fixed pair LEFT
    // in, RIGHT out.
    EXPECT_EQ(single->Type(), PathType::SINGLE);
    EXPECT_EQ(single->Output(), Direction::RIGHT);
    EXPECT_EQ(single->Input(), Direction::LEFT);
}

}  // namespace
