/*
 * Sends a follower along a road on row 0 and checks where it stops and what it leaves behind.
 * FollowerRoad lays the road and puts the follower at its left end with a number of moves in
 * hitCount; Walk then runs the follower step to its end, and the tests read the tiles and the
 * follower.
 */
#include <gtest/gtest.h>

#include "custom/rules/play/follower_step.h"
#include "kestrova/entities/floor/paths.h"
#include "kestrova/entities/pieces/followers.h"
#include "play_board.h"
#include "support/log_capture.h"

namespace play_test {
namespace {

// A follower with banked moves at the left end of a road that runs right.
struct FollowerRoad {
    FollowerRoad(std::vector<std::string> rows, int hits, EntityIndex roadKind = EntityIndex::REMOVABLE_ROAD)
        : board(std::move(rows)) {
        const int width = board.controller->Width();
        for (int x = 0; x < width; ++x) {
            host::Ref<Road> road;
            if (roadKind == EntityIndex::REMOVABLE_ROAD)
                road = host::MakeRef<RemovableRoad>(Direction::LEFT, Direction::RIGHT);
            else
                road = host::MakeRef<PermanentRoad>(Direction::LEFT, Direction::RIGHT);
            // The ends are marked by position: in a row of five, x 0 is BEGIN, x 4 is END and the
            // rest are MIDDLE.
            road->SetType(x == 0 ? PathType::BEGIN : x == width - 1 ? PathType::END : PathType::MIDDLE);
            board.At(x, 0).AddEntity(road);
        }
        Tile& start = board.At(0, 0);
        // The piece from the row's text leaves the cell before the follower takes its place.
        start.RemoveEntity(Layer::PIECE);
        follower = host::MakeRef<FollowerBlockerPiece>();
        follower->hitCount = hits;
        start.AddEntity(follower);
    }
    StepResult Walk() {
        auto step = host::MakeRef<custom::CustomCheckFollowerStep>();
        auto task = step->Activate(*board.controller, false);
        // The step's task needs frames to go on, so the board is driven until it is done, for 120
        // frames at most.
        for (int frame = 0; frame < 120 && !task.IsDone(); ++frame)
            board.Frame();
        return task.Result();
    }
    // Looks for this very follower and not for its kind; -1 means it stands on no tile.
    int FollowerX() const {
        for (const auto& tile : board.controller->Tiles())
            if (tile->HasEntity(follower.Get())) return tile->X();
        return -1;
    }

    GameBoard board;
    // Held here as well as on its tile, so it can still be asked about after it has left the
    // board.
    host::Ref<FollowerBlockerPiece> follower;
};

TEST(CustomFollowerStep, AFollowerWalksItsMovesLeavingNewPiecesAndNoRoadBehind) {
    test::LogCapture log;
    FollowerRoad road({"R G B Y P"}, 3);
    road.Walk();
    EXPECT_TRUE(log.Errors().empty());
    // Three moves take it from x 0 to x 3. Cells 0 to 2 each get a plain piece and lose their
    // road.
    EXPECT_EQ(road.FollowerX(), 3);
    EXPECT_EQ(road.follower->hitCount, 0);
    for (int x = 0; x < 3; ++x) {
        ASSERT_TRUE(road.board.At(x, 0).Piece()) << x;
        EXPECT_EQ(road.board.At(x, 0).Piece()->Index(), EntityIndex::NORMAL_PIECE) << x;
        EXPECT_FALSE(road.board.At(x, 0).HasLayer(Layer::ROAD)) << x;
    }
    // This tile was MIDDLE when laid; with the road behind it gone, it becomes the new start.
    EXPECT_EQ(road.board.At(3, 0).GetEntity<Road>()->Type(), PathType::BEGIN);
    EXPECT_EQ(road.board.At(4, 0).GetEntity<Road>()->Type(), PathType::END);
    EXPECT_FALSE(road.follower->canMoveTemporary);
    EXPECT_EQ(road.board.LockedTiles(), 0);
}

TEST(CustomFollowerStep, AMultiTileBlockerAheadIsStruckOncePerMoveAndNotEntered) {
    FollowerRoad road({"R Q . G", "R . . G"}, 1, EntityIndex::PERMANENT_ROAD);
    road.Walk();
    EXPECT_EQ(road.FollowerX(), 0);
    // The strike uses up the move although the follower stays at x 0.
    EXPECT_EQ(road.follower->hitCount, 0);
    ASSERT_TRUE(road.board.At(1, 0).HasRect());
    EXPECT_EQ(dynamic_cast<IDurability&>(*road.board.At(1, 0).Piece()).Durability(), 1);
}

TEST(CustomFollowerStep, AFollowerReachingItsGoalGoesWithItAndLosesTheMovesLeft) {
    FollowerRoad road({"R G B Y"}, 3);
    road.board.At(1, 0).AddEntity(host::MakeRef<FollowerGoal>(0));
    road.Walk();
    // The goal is one cell ahead, so it is reached on the first of three moves, and the follower
    // leaves the board with two unused.
    EXPECT_EQ(road.FollowerX(), -1);
    EXPECT_FALSE(road.board.At(1, 0).HasEntity(EntityIndex::FOLLOWER_GOAL));
    EXPECT_FALSE(road.board.At(1, 0).HasLayer(Layer::ROAD));
}

}  // namespace
}  // namespace play_test
