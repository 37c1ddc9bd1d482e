#include <gtest/gtest.h>

#include "custom/rules/play/play_board.h"

namespace play_test {
namespace {

TEST(GameTurn, AGroupOfTwoClearsAndSpendsAMove) {
    GameBoard board({
        "C C C",
        "R R G",
        "G B Y",
    });
    ASSERT_TRUE(board.Settle());
    EXPECT_TRUE(board.Tap(0, 1));
    ASSERT_TRUE(board.Settle());
    EXPECT_EQ(board.controller->AllowedMove(), 9);
}

}  // namespace
}  // namespace play_test
