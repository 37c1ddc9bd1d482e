// The board view's end of a level: the record it hands to the play page.

#include <gtest/gtest.h>

#include "custom/rules/config/colors.h"
#include "custom/rules/entities/pieces.h"
#include "custom/view/play/play_view_scene.h"
#include "kestrova/model/tile.h"

namespace {

using custom::view::GameEndReason;
using custom::view::GameEndResult;

class GameEndTest : public custom_view_test::PlayViewScene {};

TEST_F(GameEndTest, TheRecordTellsWhyTheLevelEndedWithTheViewsLastMoveCountAndNoScore) {
    struct Case {
        bool isWin;
        bool isForced;
        GameEndReason reason;
    };
    // All four combinations of the two flags: the win flag alone picks the reason, and the forced
    // flag is only passed on. A forced win is still WIN, a forced loss still MOVE.
    for (const Case c : {Case{true, false, GameEndReason::WIN}, Case{true, true, GameEndReason::WIN},
                         Case{false, false, GameEndReason::MOVE}, Case{false, true, GameEndReason::MOVE}}) {
        Load({"R G B", "G B R", "B R G"}, {.moves = 7});
        ASSERT_TRUE(Settle());
        // The listener outlives each load, so records from the previous case are dropped before
        // the call under test.
        listener.ends.clear();
        // The score of 1234 given here must not reach the record, which is expected to hold -1.
        playView->OnGameEnd(c.isWin, 1234, c.isForced);
        ASSERT_EQ(listener.ends.size(), 1u);
        const GameEndResult& result = *listener.ends.front();
        EXPECT_EQ(result.endReason, c.reason);
        EXPECT_EQ(result.isForced, c.isForced);
        EXPECT_EQ(result.remainMove, 7);
        EXPECT_EQ(result.score, -1);
        EXPECT_EQ(result.CalculateGrade(), 0);
        EXPECT_FALSE(result.playPageParam.has_value());
        EXPECT_EQ(result.retryCount, 0);
        Leave();
    }
}

// A time bomb that went off is why a lost level ended; a won level is won all the same.
TEST_F(GameEndTest, ALostLevelWithABombThatWentOffEndsByTheBomb) {
    for (const bool isWin : {false, true}) {
        Load({"R G B", "G B R", "B R G"});
        ASSERT_TRUE(Settle());
        kestrova::Tile& tile = board->At(1, 1);
        tile.RemoveEntity(kestrova::Layer::PIECE);
        // The bomb is not mentioned in the call to OnGameEnd, so the view has to find it on the
        // board. The piece that filled the layer is taken off first.
        tile.AddOrUpdateEntity(host::MakeRef<custom::CustomTimeBombPiece>(custom::CustomColorIndex::RED, 0));
        listener.ends.clear();
        playView->OnGameEnd(isWin, 0, false);
        ASSERT_EQ(listener.ends.size(), 1u);
        EXPECT_EQ(listener.ends.front()->endReason, isWin ? GameEndReason::WIN : GameEndReason::TIME_BOMB);
        tile.RemoveEntity(kestrova::Layer::PIECE);
        Leave();
    }
}

TEST_F(GameEndTest, OnlyAWonBoardForgetsItsColourGroups) {
    for (const bool isWin : {false, true}) {
        Load({"R R B", "G B R", "B R G"});
        ASSERT_TRUE(Settle());
        // Rows are listed from the top and y counts upwards, so (0, 2) is the left one of the two
        // reds in the first row.
        kestrova::Tile& tile = board->At(0, 2);
        tile.FindColorConnectedTiles(true);
        // Without a filled cache to start from, the won case would pass even if nothing had been
        // cleared.
        ASSERT_TRUE(tile.CachedColorConnectedTiles());
        playView->OnGameEnd(isWin, 0, false);
        EXPECT_EQ(static_cast<bool>(tile.CachedColorConnectedTiles()), !isWin);
        Leave();
    }
}

}  // namespace
