// The game's obstacles and their steps in whole moves of a headless board: the board's own clock
// paces their waits, and every move ends with nothing left locked.

#include <gtest/gtest.h>

#include "custom/rules/colours_in_play.h"
#include "custom/rules/entities/pieces.h"
#include "custom/rules/entities/spreaders.h"
#include "custom/rules/play/play_board.h"
#include "custom/rules/steps/board_steps.h"
#include "host/core/app.h"
#include "support/log_capture.h"

namespace {

using namespace kestrova;
using namespace custom;
using play_test::GameBoard;

int CountOf(const GameBoard& board, EntityIndex index) {
    int count = 0;
    for (const auto& tile : board.controller->Tiles())
        count += tile->HasEntity(index) ? 1 : 0;
    return count;
}

TEST(ObstaclesInPlay, ABrokenBubbleBlockerLeavesBubblesAroundItOnABoardWithoutAView) {
    host::App app{{.virtualClock = true}};
    test::LogCapture log;
    GameBoard board({
        "C C C C",
        "G B Y B",
        "R R . Y",
        "G B Y G",
    });
    board.initializer->entityTemplates[EntityIndex::NORMAL_SHADE] = host::MakeRef<CustomNormalShade>(1, 0);
    board.At(2, 1).SetEntity(host::MakeRef<CustomMovableDestroyWithShadeBlockerPiece>(1));
    ASSERT_TRUE(board.Settle());

    board.Tap(0, 1);  // the red pair beside the blocker
    ASSERT_TRUE(board.Settle());
    EXPECT_EQ(CountOf(board, EntityIndex::MOVABLE_DESTROY_WITH_SHADE_BLOCKER_PIECE), 0);
    EXPECT_GE(CountOf(board, EntityIndex::NORMAL_SHADE), 5);
    EXPECT_EQ(board.LockedTiles(), 0);
    EXPECT_TRUE(log.Errors().empty());
}

TEST(ObstaclesInPlay, ChameleonsTakeTheNextColourInPlayAfterEachMove) {
    host::App app{{.virtualClock = true}};
    test::LogCapture log;
    auto step = host::MakeRef<CustomCheckChameleonStep>();
    GameBoard board(
        {
            "R R B B",
            "G Y Y G",
        },
        {.playSteps = {step}});
    // The setting's weights are those of the level's five colours once play starts.
    rules_support::SetColoursInPlay(*board.controller, {});
    auto chameleon = host::MakeRef<CustomChameleonPiece>(ColorIndex(3));
    board.At(0, 0).SetEntity(chameleon);
    ASSERT_TRUE(board.Settle());

    board.Tap(0, 1);
    ASSERT_TRUE(board.Settle());
    EXPECT_EQ(chameleon->GetColor(), ColorIndex(4));
    board.Tap(2, 1);
    ASSERT_TRUE(board.Settle());
    EXPECT_EQ(chameleon->GetColor(), ColorIndex(0)) << "one step per move, round to the first";
    EXPECT_EQ(board.controller->AllowedMove(), 8);
    EXPECT_TRUE(log.Errors().empty());
}

}  // namespace
