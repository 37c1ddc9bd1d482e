/*
 * Plays one tap on a two-column board whose only group is the bottom row, then checks what
 * CheckShuffleStep makes of the refill. Both cases share the board and the tap; only the colours
 * the creators hand out differ, and they decide between a shuffle and a loss.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kestrova/rules/interaction_helper.h"
#include "kestrova/rules/play_fixture.h"
#include "kestrova/rules/steps/board_steps.h"

namespace {

using namespace kestrova;
using rules_test::PlayBoard;

// Sorting drops the positions and keeps the pieces: "C C", "G R", "R G" and the single string "C C
// G R R G" both become "CCGGRR".
std::string SortedCells(const std::vector<std::string>& rows) {
    std::string cells;
    for (const auto& row : rows)
        for (char cell : row)
            if (cell != ' ') cells += cell;
    std::sort(cells.begin(), cells.end());
    return cells;
}

// The tap clears the bottom row and the refill leaves no group of two: a board whose colours can
// be rearranged into a move is shuffled and played on; one whose colours all differ is lost.
TEST(DeadBoard, ABoardLeftWithoutMovesIsShuffledWhenItCanBeAndLostWhenItCannot) {
    struct Case {
        std::vector<int> cycle;
        bool mendable;
    };
    for (const Case& c : {Case{{1, 0}, true}, Case{{3, 4}, false}}) {
        // After B B goes, R G drops to the bottom. The cycle {1, 0} puts G R above it, two of each
        // colour but no neighbours alike; {3, 4} puts Y P there, four different colours.
        PlayBoard board({"C C", "R G", "B B"},
                        {.steps = {host::MakeRef<CheckShuffleStep>()}, .moves = 5, .creatorCycle = c.cycle});
        ASSERT_TRUE(board.Settle());
        ASSERT_TRUE(board.outcome.ends.empty());
        board.Tap(0, 0);
        ASSERT_TRUE(board.Settle()) << "mendable " << c.mendable;
        EXPECT_EQ(board.controller->AllowedMove(), 4);
        EXPECT_EQ(board.LockedTiles(), 0);
        const auto rows = board.Render();
        const std::string refilled = c.mendable ? "C C G R R G" : "C C Y P R G";
        EXPECT_EQ(SortedCells(rows), SortedCells({refilled})) << "a shuffle keeps the pieces it had";
        if (!c.mendable) {
            ASSERT_EQ(board.outcome.ends.size(), 1u);
            EXPECT_FALSE(board.outcome.ends[0].isWin);
            EXPECT_TRUE(board.outcome.ends[0].isForced);
            // A lost board has no further moves to try, so the rest applies to the shuffled one
            // only.
            continue;
        }
        EXPECT_TRUE(board.outcome.ends.empty());
        EXPECT_TRUE(InteractionHelper::IsInteractable(*board.controller,
                                                      board.controller->CreateCurrentCameraBoardArea()));
        // This is the layout the refill left, so finding it again would mean that nothing was
        // rearranged.
        EXPECT_NE(rows, (std::vector<std::string>{"C C", "G R", "R G"}));
        // The shuffled board plays on.
        for (int cell = 0; cell < 4 && board.controller->AllowedMove() == 4; ++cell) {
            // Where the shuffle put the pair is unknown, so the cells are tapped from (0, 0) to
            // (1, 1) until one costs a move, taking the count from 4 to 3.
            board.Tap(cell % 2, cell / 2);
            ASSERT_TRUE(board.Settle());
        }
        EXPECT_EQ(board.controller->AllowedMove(), 3);
    }
}

}  // namespace
