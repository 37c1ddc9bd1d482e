#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kestrova/rules/play_fixture.h"
#include "support/log_capture.h"

namespace {

using namespace kestrova;
using rules_test::PlayBoard;
using rules_test::PlayOptions;

// A turn that waits on the view in many ways: a group whose splash wears down a blocker, opens a
// lock and hits a 2x2 blocker, a mission that is achieved, and columns that fall and refill.
const std::vector<std::string> kBusyRows{"C C C C", "R Q . B", "R . . G", "R X2 LG G", "LR G Y B"};

PlayOptions BusyOptions(IPlayGameView& view) {
    return {.view = &view, .moves = 5, .creatorCycle = {3}};
}

void AddBusyMissions(PlayBoard& board) {
    board.AddMission(host::MakeRef<test::TestMission>(host::MakeRef<test::TestPiece>(ColorIndex(0)), 3));
    board.AddMission(host::MakeRef<test::TestMission>(host::MakeRef<test::TestPiece>(ColorIndex(4)), 9));
}

TEST(LateView, ABusyTurnWithAViewThatAnswersLateStillEndsAndLeavesNoLock) {
    struct Case {
        int latency;
        bool tapAgainMidTurn;
    };
    std::vector<std::string> settledFirst;
    for (Case c : {Case{1, false}, Case{3, false}, Case{6, false}, Case{6, true}}) {
        rules_test::SlowView view(c.latency);
        PlayBoard board(kBusyRows, BusyOptions(view));
        AddBusyMissions(board);
        ASSERT_TRUE(board.Settle());
        board.Tap(0, 1);
        if (c.tapAgainMidTurn) {
            // The play state takes taps while pieces still fall: a second group starts in the same turn.
            board.Frame();
            board.Tap(3, 1);
        }
        ASSERT_TRUE(board.Settle()) << "latency " << c.latency;
        EXPECT_EQ(board.Top(), GameStateIndex::READY);
        EXPECT_EQ(board.LockedTiles(), 0) << "latency " << c.latency;
        EXPECT_EQ(board.controller->AllowedMove(), c.tapAgainMidTurn ? 3 : 4) << "latency " << c.latency;
        if (c.tapAgainMidTurn) continue;
        // However late the view answers, the turn ends on the same board.
        if (settledFirst.empty()) settledFirst = board.Render();
        EXPECT_EQ(board.Render(), settledFirst) << "latency " << c.latency;
    }
    EXPECT_NE(settledFirst, kBusyRows);
}

TEST(LateView, DestroyingTheControllerAtAnyFrameOfABusyTurnIsClean) {
    int framesOfATurn = 0;
    {
        rules_test::SlowView view(3);
        PlayBoard board(kBusyRows, BusyOptions(view));
        AddBusyMissions(board);
        ASSERT_TRUE(board.Settle());
        board.Tap(0, 1);
        while (board.LockedTiles() > 0 || board.Top() != GameStateIndex::READY) {
            board.Frame();
            ASSERT_LT(++framesOfATurn, 600);
        }
    }
    ASSERT_GT(framesOfATurn, 3);
    for (int frame = 0; frame <= framesOfATurn; ++frame) {
        rules_test::SlowView view(3);
        test::LogCapture log;
        host::Handle<Tile> tile;
        host::Handle<Entity> rect;
        {
            PlayBoard board(kBusyRows, BusyOptions(view));
            AddBusyMissions(board);
            ASSERT_TRUE(board.Settle());
            board.Tap(0, 1);
            for (int i = 0; i < frame; ++i)
                board.Frame();
            tile = &board.At(0, 1);
            rect = board.At(1, 2).GetEntity(Layer::PIECE);
            board.controller->DestroySelf();
            EXPECT_EQ(board.LockedTiles(), 0) << "at frame " << frame;
            EXPECT_TRUE(board.controller->Tasks().IsEmpty()) << "at frame " << frame;
            board.scheduler.Tick(1.0 / 60);
        }
        EXPECT_FALSE(tile) << "the board outlived its controller at frame " << frame;
        EXPECT_FALSE(rect) << "the blocker outlived its board at frame " << frame;
        EXPECT_TRUE(log.Errors().empty()) << "at frame " << frame << ": " << log.Errors()[0].message;
    }
}

}  // namespace
