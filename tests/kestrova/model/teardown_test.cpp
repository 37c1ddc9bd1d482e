#include <gtest/gtest.h>

#include "kestrova/rules/play_fixture.h"
#include "support/log_capture.h"

namespace {

using namespace kestrova;
using rules_test::PlayBoard;

// The level page may leave at any frame: with a view still animating, tasks still waiting and
// tiles still locked. Leaving must end every task, release every lock and free the board.
TEST(BoardTeardown, DestroyingTheControllerAtAnyFrameOfATurnIsClean) {
    int framesOfATurn = 0;
    {
        rules_test::SlowView view(5);
        PlayBoard board({"C C C", "R B G", "R R B", "G B G"},
                        {.view = &view, .moves = 5, .creatorCycle = {3}});
        ASSERT_TRUE(board.Settle());
        board.Tap(1, 1);
        while (board.LockedTiles() > 0 || board.Top() != GameStateIndex::READY) {
            board.Frame();
            ASSERT_LT(++framesOfATurn, 600);
        }
    }
    ASSERT_GT(framesOfATurn, 3);
    for (int frame = 0; frame <= framesOfATurn; ++frame) {
        rules_test::SlowView view(5);
        test::LogCapture log;
        host::Handle<Tile> tile;
        {
            PlayBoard board({"C C C", "R B G", "R R B", "G B G"},
                            {.view = &view, .moves = 5, .creatorCycle = {3}});
            ASSERT_TRUE(board.Settle());
            board.Tap(1, 1);
            for (int i = 0; i < frame; ++i)
                board.Frame();
            tile = &board.At(1, 1);
            board.controller->DestroySelf();
            EXPECT_EQ(board.LockedTiles(), 0) << "at frame " << frame;
            EXPECT_TRUE(board.controller->Tasks().IsEmpty()) << "at frame " << frame;
            board.scheduler.Tick(1.0 / 60);  // nothing left to resume
        }
        EXPECT_FALSE(tile) << "the board outlived its page at frame " << frame;
        EXPECT_TRUE(log.Errors().empty()) << "at frame " << frame << ": " << log.Errors()[0].message;
    }
}

}  // namespace
