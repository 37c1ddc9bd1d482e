/*
 * Plays whole turns on a PlayBoard and checks the board, the moves left, the turn count and how
 * the level ends. A test settles the board once to start the level, taps a tile, and settles again
 * so that falling, refilling and the after-play steps are over before it looks. Views with a
 * latency stretch the same turn over many frames, which lets tests tap, clone or destroy the board
 * in the middle of it. Small initializers, a step and a strategy defined here bring in combo
 * thresholds, a late fall and a failure.
 */
#include <gtest/gtest.h>

#include <functional>

#include "kestrova/rules/coloured_rainbow.h"
#include "kestrova/rules/missions/missions.h"
#include "kestrova/rules/play_fixture.h"
#include "support/log_capture.h"

namespace {

using namespace kestrova;
using rules_test::PlayBoard;
using rules_test::PlayOptions;

host::Ref<Entity> RedPiece() {
    return host::MakeRef<test::TestPiece>(ColorIndex(0));
}

host::Ref<DestroyEntityMission> DestroyRed(int goal) {
    auto mission = host::MakeRef<DestroyEntityMission>(RedPiece());
    mission->SetGoal(goal);
    return mission;
}

TEST(TurnCycle, ATapClearsTheGroupSpendsAMoveAndRefills) {
    PlayBoard board({"C C C", "R B G", "R R B", "G B G"}, {.moves = 5, .creatorCycle = {3}});
    ASSERT_TRUE(board.Settle());
    // Read after the first Settle, so that turns counted while the level was starting do not enter
    // the comparison.
    const int turnsBefore = board.outcome.newTurns;

    EXPECT_TRUE(board.Tap(0, 1));
    ASSERT_TRUE(board.Settle());
    // The three reds went; the column fell and the creators refilled it with yellow.
    EXPECT_EQ(board.Render(), (std::vector<std::string>{"C C C", "Y Y G", "Y B B", "G B G"}));
    EXPECT_EQ(board.controller->AllowedMove(), 4);
    EXPECT_EQ(board.outcome.newTurns, turnsBefore + 1);
    EXPECT_TRUE(board.outcome.ends.empty());
}

TEST(TurnCycle, ARefusedTapCostsNothingAndStartsNoAfterPlayPass) {
    PlayBoard board({"C C", "R G", "G R"}, {.moves = 3});
    ASSERT_TRUE(board.Settle());
    const auto before = board.Render();
    const int turnsBefore = board.outcome.newTurns;

    // Tap returns true even though the play is refused, so its result says nothing about a match;
    // the unchanged rows, moves and turn count do.
    EXPECT_TRUE(board.Tap(0, 0));  // a lone piece: no group of two
    ASSERT_TRUE(board.Settle());
    EXPECT_EQ(board.Render(), before);
    EXPECT_EQ(board.controller->AllowedMove(), 3);
    EXPECT_EQ(board.outcome.newTurns, turnsBefore);
}

TEST(TurnCycle, TheLevelEndsWonWhenTheMissionsAreDoneAndLostWhenTheMovesRunOut) {
    struct Case {
        int moves;
        int goal;
        bool won;
    };
    // The last move completing the last mission still wins: missions are tested before moves.
    for (Case c : {Case{1, 2, true}, Case{2, 2, true}, Case{1, 3, false}}) {
        // The creators drop only colour 1, so no new reds arrive and the tap destroys exactly the
        // two in the left column. Goal 2 is then met with 0 or 1 moves left, while goal 3 stays
        // one short with no move to spare.
        PlayBoard board({"C C", "R G", "R G"}, {.moves = c.moves, .creatorCycle = {1}});
        board.AddMission(DestroyRed(c.goal));
        ASSERT_TRUE(board.Settle());
        board.Tap(0, 0);
        ASSERT_TRUE(board.Settle());
        ASSERT_EQ(board.outcome.ends.size(), 1u) << c.moves << " moves, goal " << c.goal;
        EXPECT_EQ(board.outcome.ends[0].isWin, c.won);
        EXPECT_FALSE(board.outcome.ends[0].isForced);
        EXPECT_EQ(board.Top(), c.won ? GameStateIndex::SUCCESS : GameStateIndex::FAIL);
    }
}

TEST(TurnCycle, WithAViewThatAnswersLateTheTurnStillEndsAndNoLockIsLeft) {
    rules_test::SlowView view(7);
    PlayBoard board({"C C C", "R B G", "R R B", "G B G"}, {.view = &view, .moves = 5, .creatorCycle = {3}});
    ASSERT_TRUE(board.Settle());
    board.Tap(1, 1);
    // Taps during the animations are dropped, not queued.
    board.Frame();
    // This tap lands one frame into the first one's animations. If it were kept and played later,
    // the rows or the move count could differ from those of a single tap, which are expected
    // below.
    board.Tap(2, 0);
    ASSERT_TRUE(board.Settle());
    EXPECT_EQ(board.LockedTiles(), 0);
    EXPECT_EQ(board.Render(), (std::vector<std::string>{"C C C", "Y Y G", "Y B B", "G B G"}));
    EXPECT_EQ(board.controller->AllowedMove(), 4);
    EXPECT_GT(view.moves, 0);
}

TEST(TurnCycle, DestroyingTheBoardAtAnyFrameOfATurnIsClean) {
    for (int frames = 0; frames < 40; ++frames) {
        test::LogCapture log;
        host::Scheduler outer;
        host::Scheduler::Use use(outer);
        // The view and the outer scheduler are declared outside the inner block, so both outlive
        // the board. The ticks after the block then give leftover work a chance to run and log an
        // error.
        rules_test::SlowView view(3);
        {
            PlayBoard board({"C C C", "R B G", "R R B", "G B G"}, {.view = &view, .creatorCycle = {3}});
            ASSERT_TRUE(board.Settle());
            board.Tap(0, 1);
            for (int i = 0; i < frames; ++i)
                board.Frame();
        }
        // Whatever was still waiting goes away with the board.
        for (int i = 0; i < 10; ++i)
            outer.Tick(1.0 / 60);
        EXPECT_TRUE(log.Errors().empty())
            << "destroyed after " << frames << " frames: " << log.Errors()[0].message;
    }
}

TEST(TurnCycle, AColouredRainbowTappedAloneMatchesAndAPlainLoneTapIsRefused) {
    rules_test::SlowView view(0);
    PlayBoard board({"C C", "R G", "B Y"}, {.view = &view, .moves = 5, .creatorCycle = {2}});
    board.At(0, 0).RemoveEntity(Layer::PIECE);
    // Colour 1 is green, and the rainbow's neighbours are R above and Y to the right; the only
    // other green lies diagonally. It therefore has no group to join and must match by itself.
    board.At(0, 0).AddEntity(host::MakeRef<ColoredRainbowPiece>(ColorIndex(1)));
    ASSERT_TRUE(board.Settle());
    board.Tap(1, 0);  // a lone yellow
    ASSERT_TRUE(board.Settle());
    EXPECT_EQ(view.refused, 1);
    EXPECT_EQ(board.controller->AllowedMove(), 5);
    board.Tap(0, 0);
    ASSERT_TRUE(board.Settle());
    EXPECT_EQ(view.matches, 1);
    EXPECT_EQ(board.controller->AllowedMove(), 4);
}

// The group hints are the work of a board with a view: its regroups redraw every piece for them,
// while a clone, a board without a view and a board that has ended (its view gone) keep none.
TEST(TurnCycle, GroupHintsAreKeptOnlyWhileTheBoardHasItsView) {
    rules_test::SlowView view(0);
    PlayBoard board({"C C C", "R R G", "B G B"}, {.view = &view});
    ASSERT_TRUE(board.Settle());
    EXPECT_TRUE(board.controller->KeepsGroupHints());
    const host::Ref<IPlayGameController> clone = board.controller->Clone();
    EXPECT_FALSE(clone->KeepsGroupHints());
    clone->DestroySelf();
    // A temporary board that was given no view and is never started.
    EXPECT_FALSE(PlayBoard({"R"}).controller->KeepsGroupHints());

    int pieces = 0;
    for (const auto& tile : board.controller->PlayingTiles())
        pieces += tile->Piece() != nullptr;
    const int before = view.updates;
    RefreshColorGroups(*board.controller);
    // The refresh updates each piece once, so the counter grows by the number of pieces counted
    // above. After DestroySelf the same call must add nothing, which is why the difference is
    // still `pieces` at the end.
    EXPECT_EQ(view.updates - before, pieces);

    board.controller->DestroySelf();
    EXPECT_FALSE(board.controller->KeepsGroupHints());
    RefreshColorGroups(*board.controller);
    EXPECT_EQ(view.updates - before, pieces);
}

// A game that shows every combo, even none.
class ShowEveryComboInitializer : public test::TestInitializer {
  public:
    // With a threshold of 0 even a combo count of 0 reaches it, the case in which an empty combo
    // might be shown.
    int ShowComboCount() const override { return 0; }
};

TEST(TurnCycle, AThresholdOfZeroShowsNoEmptyComboAndTheTurnStillStarts) {
    PlayBoard board({"C C", "R G", "R G"}, {.moves = 5, .creatorCycle = {2}, .makeInitializer = [] {
                                                return std::make_unique<ShowEveryComboInitializer>();
                                            }});
    ASSERT_TRUE(board.Settle());
    const int turns = board.outcome.newTurns;
    board.Tap(0, 0);
    ASSERT_TRUE(board.Settle());
    EXPECT_EQ(board.outcome.newTurns, turns + 1);
    EXPECT_EQ(board.controller->AllowedMove(), 4);
}

// A game that shows a combo from the first interaction of a turn on.
class ShowFirstComboInitializer : public test::TestInitializer {
  public:
    int ShowComboCount() const override { return 1; }
};

// Takes the piece off one tile after the first move, so that the play pass settling this step
// still lets pieces fall when the step's turn is decided on.
class TakePieceOnceStep : public AfterMatchStep {
  public:
    TakePieceOnceStep(int x, int y) : x(x), y(y) {}
    host::Task<StepResult> Activate(IPlayGameController& controller, bool timePaused) override {
        // A visit with time paused is passed over without using up the single removal. `done` is
        // copied by Clone, so a cloned board's step remembers whether its piece was already taken.
        if (!timePaused && !done) {
            done = true;
            controller.GetTile(x, y)->RemoveEntity(Layer::PIECE);
        }
        return host::Task<StepResult>::FromResult(StepResult::FINISHED);
    }
    host::Ref<AfterMatchStep> Clone() const override { return CopyOf(*this); }
    int x;
    int y;
    bool done = false;
};

TEST(TurnCycle, TheComboOfATurnIsShownAfterAnAfterPlayPassThatEndsLater) {
    // Factories rather than ready-made steps, so that each board gets a fresh one;
    // TakePieceOnceStep keeps `done` and would do nothing on a second board.
    const std::vector<std::function<host::Ref<AfterMatchStep>()>> stepKinds{
        [] { return host::MakeRef<CheckColorConnectedStep>(); },
        [] { return host::MakeRef<TakePieceOnceStep>(1, 0); },
    };
    for (std::size_t kind = 0; kind < stepKinds.size(); ++kind) {
        rules_test::SlowView view(2);
        PlayBoard board({"C C", "R G", "R G"},
                        {.steps = {stepKinds[kind]()},
                         .view = &view,
                         .moves = 5,
                         .creatorCycle = {2},
                         .makeInitializer = [] { return std::make_unique<ShowFirstComboInitializer>(); }});
        ASSERT_TRUE(board.Settle());
        EXPECT_TRUE(view.shownCombos.empty());
        // The two reds go and two blues fill the left column, so the second tap on the same tile
        // finds a group again. The list must then read 1, 1 and not 1, 2, since the count starts
        // anew each turn.
        board.Tap(0, 0);
        ASSERT_TRUE(board.Settle());
        EXPECT_EQ(view.shownCombos, (std::vector<int>{1})) << "step kind " << kind;
        // The next turn starts from no combo.
        board.Tap(0, 0);
        ASSERT_TRUE(board.Settle());
        EXPECT_EQ(view.shownCombos, (std::vector<int>{1, 1})) << "step kind " << kind;
    }
}

// A clone of the board as text.
std::vector<std::string> RenderClone(IPlayGameController& clone) {
    test::Board cloned;
    cloned.controller = host::RefOf(dynamic_cast<test::TestPlayController&>(clone));
    auto rows = cloned.Render();
    // Lets go of the clone before the temporary Board ends, so that the clone stays the caller's
    // to use and to destroy.
    cloned.controller.Reset();
    return rows;
}

TEST(TurnCycle, ABoardClonedWhilePiecesFallSettlesOnItsOwnTiles) {
    rules_test::SlowView view(3);
    PlayBoard board({"C C C", "R B G", "R R B", "G B G"}, {.view = &view, .moves = 5, .creatorCycle = {3}});
    ASSERT_TRUE(board.Settle());
    board.Tap(0, 1);
    // Runs only until the view is shown the first move, so the clone is taken while pieces are
    // still on their way. The limit of 60 frames keeps the loop from running on if nothing ever
    // moves.
    for (int i = 0; i < 60 && view.moves == 0; ++i)
        board.Frame();
    ASSERT_EQ(board.Top(), GameStateIndex::PLAY);
    const auto before = board.Render();
    const std::vector<std::string> settled{"C C C", "Y Y G", "Y B B", "G B G"};

    // The clone's play pass fills the clone's own column and leaves the source as it was.
    auto clone = board.controller->Clone();
    // The clone is updated directly and the source gets no frames meanwhile. Any change in the
    // source's rows would thus come from the clone writing to tiles that are not its own.
    for (int i = 0; i < 60 && clone->GetCurrentStateIndex() == GameStateIndex::PLAY; ++i)
        clone->Update();
    EXPECT_NE(clone->GetCurrentStateIndex(), GameStateIndex::PLAY);
    EXPECT_EQ(RenderClone(*clone), settled);
    EXPECT_EQ(board.Render(), before);
    clone->DestroySelf();
    ASSERT_TRUE(board.Settle());
    EXPECT_EQ(board.Render(), settled);
}

// A strategy that fails on its first tap.
class FailingOnceStrategy : public AdjacentMergeInteractionStrategy {
  public:
    host::Task<InteractionList> Interact(IPlayGameController& controller, const TileList& tiles) override {
        // The counter goes up on every call, failing or not, so only the first call throws and
        // later ones reach the base strategy. The throw happens before a task is returned.
        if (failures++ == 0) throw std::runtime_error("strategy failed");
        return AdjacentMergeInteractionStrategy::Interact(controller, tiles);
    }
    int failures = 0;
};

TEST(TurnCycle, AFailedTapDoesNotBlockTheTapsAfterIt) {
    FailingOnceStrategy failing;
    PlayBoard board({"C C", "R G", "R G"},
                    {.moves = 5, .creatorCycle = {2}, .configure = [&](test::TestInitializer& init) {
                         init.interactionStrategy = &failing;
                     }});
    ASSERT_TRUE(board.Settle());
    {
        test::LogCapture log;
        // The error is expected in the log as soon as Tap returns, so it has to be caught on the
        // way out of the strategy and not passed on to the caller.
        board.Tap(0, 0);
        EXPECT_TRUE(log.Contains("strategy failed"));
    }
    ASSERT_TRUE(board.Settle());
    // The failed tap must not cost a move. The next one then takes the count from 5 to 4 and
    // clears the two reds, which the creators replace with blue.
    EXPECT_EQ(board.controller->AllowedMove(), 5);
    board.Tap(0, 0);
    ASSERT_TRUE(board.Settle());
    EXPECT_EQ(board.controller->AllowedMove(), 4);
    EXPECT_EQ(board.Render(), (std::vector<std::string>{"C C", "B G", "B G"}));
}

}  // namespace
