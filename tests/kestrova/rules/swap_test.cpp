/*
 * Plays swaps under match-3 rules on a PlayBoard and checks what they cost, what they clear and
 * how they are shown. Match3 swaps the fixture's tap rules for a strategy, play state and line
 * condition, and the tests then send tile pairs through HandleUserInput and let the board settle.
 * The last test plays nothing: it asks two strategies for the possible swaps of one board and
 * compares their lists.
 */
#include <gtest/gtest.h>

#include "kestrova/rules/job_match_search.h"
#include "kestrova/rules/play_fixture.h"
#include "kestrova/rules/swap_strategy.h"

namespace {

using namespace kestrova;
using rules_test::PlayBoard;

// Records the reasons of the swaps it is shown.
class SwapView : public rules_test::SlowView {
  public:
    SwapView() : SlowView(2) {}
    host::Task<> OnSwap(Tile& from, Tile& to, SwapReason reason) override {
        // Noted before the wait begins, so the list keeps the order in which the swaps were
        // started.
        reasons.push_back(reason.Value());
        return SlowView::OnSwap(from, to, reason);
    }
    std::vector<int> reasons;
};

rules_test::PlayOptions Match3(IPlayGameView* view, Match3InteractionStrategy& strategy) {
    return {.view = view,
            .moves = 5,
            .creatorCycle = {3, 4},
            .configure = [&strategy](test::TestInitializer& init) {
                // The initializer gets only a pointer, so each test declares its strategy before
                // the board and thereby keeps it alive longer.
                init.interactionStrategy = &strategy;
                init.states[GameStateIndex::PLAY] = host::MakeRef<Match3PlayGameState>(true);
                init.matchConditions = {host::MakeRef<ThreeStraightMatchCondition>(true)};
            }};
}

TEST(SwapStrategy, ASwapWithoutAMatchIsShownThereAndBackAndCostsNothing) {
    Match3InteractionStrategy strategy;
    SwapView view;
    PlayBoard board({"C C C", "R G B", "G B R"}, Match3(&view, strategy));
    ASSERT_TRUE(board.Settle());
    const auto before = board.Render();
    // The bottom row becomes B G R under R G B. That puts two greens in the middle column, one
    // short of a line, so the swap is taken back.
    board.controller->HandleUserInput({host::RefOf(board.At(0, 0)), host::RefOf(board.At(1, 0))});
    ASSERT_TRUE(board.Settle());
    EXPECT_EQ(board.Render(), before);
    EXPECT_EQ(view.reasons, (std::vector<int>{SwapReason::USER_INPUT.Value(), SwapReason::ROLLBACK.Value()}));
    EXPECT_EQ(board.controller->AllowedMove(), 5);
    EXPECT_EQ(board.LockedTiles(), 0);
}

TEST(SwapStrategy, ASwapThatCompletesALineAtBothTilesClearsBothAndCostsOneMove) {
    Match3InteractionStrategy strategy;
    PlayBoard board({"C C C", "G R G", "R G R"}, Match3(nullptr, strategy));
    ASSERT_TRUE(board.Settle());
    // The rows become G G G over R R R, and clearing both costs 5 - 4 = 1 move. The refills
    // alternate colours 3 and 4, so they form no new line.
    board.controller->HandleUserInput({host::RefOf(board.At(1, 0)), host::RefOf(board.At(1, 1))});
    ASSERT_TRUE(board.Settle());
    EXPECT_EQ(board.controller->AllowedMove(), 4);
    // The swap lines up the reds below and the greens above; both rows go and the creators refill.
    EXPECT_EQ(board.Render(), (std::vector<std::string>{"C C C", "P Y P", "Y P Y"}));
}

TEST(SwapStrategy, ASwapThatLeavesTheBoardUntouchedWhenTheTilesCannotSwap) {
    Match3InteractionStrategy strategy;
    PlayBoard board({"C C C", "R X G", "G B R"}, Match3(nullptr, strategy));
    ASSERT_TRUE(board.Settle());
    const auto before = board.Render();
    // The first pair contains a blocker and the second lies two tiles apart.
    board.controller->HandleUserInput({host::RefOf(board.At(0, 1)), host::RefOf(board.At(1, 1))});
    board.controller->HandleUserInput({host::RefOf(board.At(0, 0)), host::RefOf(board.At(2, 0))});
    ASSERT_TRUE(board.Settle());
    EXPECT_EQ(board.Render(), before);
    EXPECT_EQ(board.controller->AllowedMove(), 5);
}

// The possible swaps as (moved-to tile, moved-from tile) pairs of indices, sorted.
std::vector<std::pair<int, int>> Swaps(const InteractionList& interactions) {
    std::vector<std::pair<int, int>> swaps;
    for (const auto& interaction : interactions) {
        const auto& tiles = interaction->InputTiles();
        if (tiles.size() == 2) swaps.emplace_back(tiles[0]->Index(), tiles[1]->Index());
    }
    // Sorting makes the comparison independent of the order in which a search finds its swaps.
    std::sort(swaps.begin(), swaps.end());
    return swaps;
}

TEST(JobMatchSearch, FindsTheSamePossibleSwapsAsTheSearchOnAClone) {
    Match3InteractionStrategy cloned;
    Match3InteractionStrategyToJob job;
    PlayBoard board({"C C C C", "R G B R", "G R R B", "B G G R"}, Match3(nullptr, cloned));
    ASSERT_TRUE(board.Settle());
    const auto expected = Swaps(cloned.CreateInteractionInfos(*board.controller));
    // Without this check, two searches that both found nothing would pass as equal.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(Swaps(job.CreateInteractionInfos(*board.controller)), expected);

    // Locked pieces give no moves.
    for (const auto& tile : board.controller->Tiles())
        tile->Lock();
    EXPECT_TRUE(Swaps(job.CreateInteractionInfos(*board.controller)).empty());
    for (const auto& tile : board.controller->Tiles())
        tile->Unlock();
}

}  // namespace
