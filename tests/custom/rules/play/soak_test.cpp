#include <gtest/gtest.h>

#include <random>

#include "host/core/app.h"
#include "play_board.h"
#include "support/log_capture.h"

namespace play_test {
namespace {

// Random taps over a refilling board: every turn ends with nothing locked, taps taken again and
// nothing logged as an error, with a view that takes its time and without one.
TEST(GameSoak, RandomTapsLeaveNoLockNoErrorAndNoStuckTurn) {
    host::App app({.virtualClock = true});  // made lines draw their direction from the app
    for (int latency : {-1, 3}) {
        test::LogCapture log;
        rules_test::SlowView view(latency);
        GameBoard board(
            {
                "C C C C C C",
                "R G B R G B",
                "G G R B B R",
                "B R G G R G",
                "R B B G R R",
                "G R G B B G",
                "R R B G R B",
            },
            {.view = latency < 0 ? nullptr : &view, .moves = 200, .creatorCycle = {0, 1, 2, 0, 0, 1}});
        ASSERT_TRUE(board.Settle());
        std::mt19937 draw(7);
        for (int tap = 0; tap < 150 && board.outcome.ends.empty(); ++tap) {
            board.Tap(static_cast<int>(draw() % 6), static_cast<int>(draw() % 6));
            ASSERT_TRUE(board.Settle(3000)) << "tap " << tap << ", latency " << latency;
            ASSERT_EQ(board.LockedTiles(), 0) << "tap " << tap;
            ASSERT_FALSE(board.controller->IsLockedInput()) << "tap " << tap;
        }
        EXPECT_LT(board.controller->AllowedMove(), 200) << "some taps were moves";
        for (const auto& line : log.Errors())
            ADD_FAILURE() << line.category << ": " << line.message;
    }
}

}  // namespace
}  // namespace play_test
