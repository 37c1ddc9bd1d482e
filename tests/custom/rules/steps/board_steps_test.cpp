/*
 * Checks three kinds of after-match step on small headless boards: the growth of grow pieces, the
 * colour change of chameleons and the closing of mission entity spreaders. The board fixtures put
 * their own scheduler in use before they build the board, and RunStep starts a step on the
 * controller's tasks and ticks that scheduler so that the step's waits can end. What a step did is
 * then read from the tiles, from the entities the fixture points at and from the step's own flags.
 * Steps keep state from one run to the next, so several tests run one step repeatedly and depend
 * on the order of those runs.
 */
#include "custom/rules/steps/board_steps.h"

#include <gtest/gtest.h>

#include "custom/rules/colours_in_play.h"
#include "custom/rules/entities/obstacles.h"
#include "custom/rules/entities/pieces.h"
#include "custom/rules/entities/spreaders.h"
#include "host/core/scheduler.h"
#include "kestrova/model/tile.h"
#include "kestrova/support/board_fixture.h"
#include "support/log_capture.h"

namespace {

using namespace kestrova;
using namespace custom;

// Drops the StepResult so that a step can be started as a plain Task<>. The step's task is taken
// by value, so it lives in this coroutine's frame until the step has ended.
host::Task<> Finish(host::Task<StepResult> step) {
    co_await step;
}

// Runs a play step as the play state does, without awaiting it, and lets its waits pass.
void RunStep(AfterMatchStep& step, IPlayGameController& controller, host::Scheduler& scheduler) {
    // The false says that time is not paused; with true a step may leave the board alone, as the
    // chameleon test shows.
    controller.Tasks().Start(Finish(step.Activate(controller, false)));
    // 30 ticks of 1/60 s give the step half a second of board time. A step with a longer wait
    // would still be unfinished when the caller checks its result.
    for (int i = 0; i < 30; ++i)
        scheduler.Tick(1.0 / 60);
}

// A row of three tiles with one grow piece at x = 0 and normal pieces at x = 1 and 2, so growth
// has exactly one neighbour to spread onto.
struct GrowBoard {
    GrowBoard()
        : board(test::Board::Build(
              [](test::TestInitializer& initializer) {
                  initializer.entityTemplates[EntityIndex::GROW_PIECE] = host::MakeRef<CustomGrowPiece>(1, 3);
              },
              {"R . ."})) {
        grow = &Put(board, 0, 0, host::MakeRef<CustomGrowPiece>(1, 3));
        board.At(1, 0).SetEntity(host::MakeRef<CustomNormalPiece>(ColorIndex(0)));
        board.At(2, 0).SetEntity(host::MakeRef<CustomNormalPiece>(ColorIndex(1)));
    }
    // Counts tiles, not pieces: a tile adds one if it holds a grow piece. The fixture starts at 1,
    // and one spread makes it 2.
    int GrowPieces() const {
        int count = 0;
        for (const auto& tile : board.controller->Tiles())
            count += tile->HasEntity(EntityIndex::GROW_PIECE) ? 1 : 0;
        return count;
    }

    // The order of these members matters. The scheduler must exist and be in use before the board
    // is built, and because members are destroyed in reverse, the board goes first, then the use,
    // then the scheduler.
    host::Scheduler scheduler;
    host::Scheduler::Use use{scheduler};
    test::Board board;
    CustomGrowPiece* grow = nullptr;
    host::Ref<CustomCheckGrowStep> step = host::MakeRef<CustomCheckGrowStep>();
};

// The lock is reported destroyed on the grow piece's own tile, yet the step still runs its growth.
// One run has two effects: the grow piece's durability reads 2, and a second tile holds a grow
// piece.
TEST(GameGrowStep, GrowsAfterAMoveThatDestroyedNothingButBlockerLocksOnTheGrowPieces) {
    GrowBoard game;
    auto lock = host::MakeRef<CustomBlockerLock>(1);
    game.step->OnDestroyEntity(game.board.At(0, 0), *lock);
    RunStep(*game.step, *game.board.controller, game.scheduler);
    EXPECT_TRUE(game.step->isActive);
    EXPECT_EQ(game.grow->Durability(), 2);
    EXPECT_EQ(game.GrowPieces(), 2) << "the grow piece spread onto the piece beside it";
}

// OnDestroyEntity only marks the step through isDamaged; the next run reads the mark. The table
// covers both what was destroyed and where: a grow piece counts on another tile too, a normal
// piece only on the grow piece's tile, and a blocker lock not even there.
TEST(GameGrowStep, ADestroyedGrowPieceOrAnythingElseOnItsTileStopsGrowthForThatMoveOnly) {
    struct Case {
        const char* name;
        bool onGrowTile;
        host::Ref<Entity> destroyed;
        bool damaged;
    };
    const Case cases[] = {
        {"grow piece elsewhere", false, host::MakeRef<CustomGrowPiece>(1, 3), true},
        {"piece on its tile", true, host::MakeRef<CustomNormalPiece>(ColorIndex(0)), true},
        {"blocker lock on its tile", true, host::MakeRef<CustomBlockerLock>(1), false},
        {"piece elsewhere", false, host::MakeRef<CustomNormalPiece>(ColorIndex(0)), false},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        GrowBoard game;
        // x = 0 is the tile with the grow piece, and x = 2 is the far end of the row, which is not
        // next to it.
        game.step->OnDestroyEntity(game.board.At(each.onGrowTile ? 0 : 2, 0), *each.destroyed);
        EXPECT_EQ(game.step->isDamaged, each.damaged);
    }

    GrowBoard game;
    game.step->OnDestroyEntity(game.board.At(0, 0), *host::MakeRef<CustomNormalPiece>(ColorIndex(0)));
    // This run uses up the mark: it grows nothing and clears the way for the next one, so the
    // count goes 1, 1, 2 over the two runs.
    RunStep(*game.step, *game.board.controller, game.scheduler);
    EXPECT_EQ(game.GrowPieces(), 1);
    RunStep(*game.step, *game.board.controller, game.scheduler);
    EXPECT_EQ(game.GrowPieces(), 2) << "the next quiet move grows again";
}

TEST(GameGrowStep, ALevelThatStartsWithoutGrowPiecesNeverGrows) {
    GrowBoard game;
    // Takes away the only grow piece before the step has run once, so its first run finds none and
    // switches it off. The pointer in the fixture is not used after this.
    game.board.At(0, 0).RemoveEntity(game.grow);
    RunStep(*game.step, *game.board.controller, game.scheduler);
    EXPECT_FALSE(game.step->isActive);
    // A grow piece that turns up later does not wake the step, so the count stays at the one
    // placed here.
    Put(game.board, 0, 0, host::MakeRef<CustomGrowPiece>(1, 3));
    RunStep(*game.step, *game.board.controller, game.scheduler);
    EXPECT_EQ(game.GrowPieces(), 1);
}

// NextColor gives the first listed colour above the current one, or the first of the list if there
// is none. From {0, 2, 3}, colour 0 leads to 2, colour 1 also to 2, and colours 3 and 5 wrap round
// to 0.
TEST(GameChameleonStep, ChameleonsCycleThroughTheColoursInPlay) {
    EXPECT_EQ(CustomCheckChameleonStep::NextColor({0, 2, 3}, 3), 0);
    EXPECT_EQ(CustomCheckChameleonStep::NextColor({0, 2, 3}, 0), 2);
    EXPECT_EQ(CustomCheckChameleonStep::NextColor({0, 2, 3}, 1), 2) << "not in play: the next one in play";
    EXPECT_EQ(CustomCheckChameleonStep::NextColor({0, 2, 3}, 5), 0);

    host::Scheduler scheduler;
    host::Scheduler::Use use(scheduler);
    auto board = test::Board::Build({". . ."});
    // Each position is a colour index and each value its weight. Every weight above zero puts its
    // colour in play, however small, so 50 counts like 100 and the list becomes {0, 2, 3}.
    rules_support::SetColoursInPlay(*board.controller, {100, 0, 50, 100, 0});
    EXPECT_EQ(CustomCheckChameleonStep::GetColorIndices(*board.controller), (std::vector<int>{0, 2, 3}));
    auto& blue = Put(board, 0, 0, host::MakeRef<CustomChameleonPiece>(ColorIndex(3)));
    // Colour 1 is out of play, and this chameleon stands between two whose colours are in play.
    // The red one after it shows whether the pass went on past it.
    auto& yellow = Put(board, 1, 0, host::MakeRef<CustomChameleonPiece>(ColorIndex(1)));
    auto& red = Put(board, 2, 0, host::MakeRef<CustomChameleonPiece>(ColorIndex(0)));

    auto step = host::MakeRef<CustomCheckChameleonStep>();
    test::LogCapture log;
    // No scheduler ticks here, so the step must finish inside the call itself.
    const auto task = step->Activate(*board.controller, false);
    ASSERT_TRUE(task.IsDone());
    EXPECT_FALSE(task.IsFaulted()) << "a colour out of play no longer ends the pass";
    EXPECT_EQ(blue.GetColor(), ColorIndex(0));
    EXPECT_EQ(yellow.GetColor(), ColorIndex(2));
    EXPECT_EQ(red.GetColor(), ColorIndex(2)) << "later chameleons change too";
    EXPECT_TRUE(log.Errors().empty());

    // With time paused the step still completes. Had it acted, blue would have moved on from 0 to
    // 2.
    EXPECT_TRUE(step->Activate(*board.controller, true).IsDone());
    EXPECT_EQ(blue.GetColor(), ColorIndex(0)) << "no change while time is paused";
}

// Two spreaders in the empty upper row, one for bubbles and one for magic balls, over a row of
// pieces. The goals ask for 1 bubble and 3 balls, so a single bubble can meet one goal and leave
// the other open.
struct SpawnerBoard {
    SpawnerBoard() : board(test::Board::Build({". . . .", "R G B Y"})) {
        bubble = host::MakeRef<CustomNormalShade>(1, 0);
        magicBall = host::MakeRef<CustomMovableBlockerPiece>(1, CustomMovableBlockerPiece::TYPE::MAGICBALL);
        bubbleSpawner = &Put(board, 0, 1, host::MakeRef<CustomMissionEntitySpreader>(0, bubble));
        ballSpawner = &Put(board, 3, 1, host::MakeRef<CustomMissionEntitySpreader>(1, magicBall));
        bubbleMission = host::MakeRef<test::TestMission>(bubble, 1);
        ballMission = host::MakeRef<test::TestMission>(magicBall, 3);
        board.controller->Missions() = {bubbleMission, ballMission};
    }

    host::Scheduler scheduler;
    host::Scheduler::Use use{scheduler};
    test::Board board;
    host::Ref<Entity> bubble;
    host::Ref<Entity> magicBall;
    CustomMissionEntitySpreader* bubbleSpawner = nullptr;
    CustomMissionEntitySpreader* ballSpawner = nullptr;
    host::Ref<test::TestMission> bubbleMission;
    host::Ref<test::TestMission> ballMission;
};

// A step closes its spreaders once the board already holds as many of the entity as the goal still
// needs. With no bubble out and 1 needed they stay open; with 1 out they close, while the balls
// stand at 0 of 3.
TEST(GameSpawnerStep, ClosesTheSpawnersOfAnEntityOnceTheGoalNeedsNoMoreAndNeverReopensThem) {
    SpawnerBoard game;
    auto bubbles = host::MakeRef<CustomCheckMissionEntitySpreader>(game.bubble);
    auto balls = host::MakeRef<CustomCheckMissionEntitySpreader>(game.magicBall);

    RunStep(*bubbles, *game.board.controller, game.scheduler);
    RunStep(*balls, *game.board.controller, game.scheduler);
    EXPECT_FALSE(game.bubbleSpawner->isClose) << "the goal still needs a bubble";

    // A clone goes on the board, so the object shared by the spreader, the goal and the step is
    // not itself placed.
    game.board.At(1, 0).AddEntity(game.bubble->Clone());
    RunStep(*bubbles, *game.board.controller, game.scheduler);
    RunStep(*balls, *game.board.controller, game.scheduler);
    EXPECT_TRUE(game.bubbleSpawner->isClose);
    EXPECT_FALSE(bubbles->isActive);
    EXPECT_FALSE(game.ballSpawner->isClose) << "each kind closes by its own goal";

    // Recreates the need by hand: the bubble is gone and its spreader is open again. A step that
    // still looked at the board would have a reason to act, but this one went inactive when it
    // closed.
    game.board.At(1, 0).RemoveEntity(Layer::LOCK);
    game.bubbleSpawner->isClose = false;
    RunStep(*bubbles, *game.board.controller, game.scheduler);
    EXPECT_FALSE(game.bubbleSpawner->isClose) << "a closed step looks no more";
}

// Without a goal nothing is needed, so the first run closes the ball spreader. The bubble spreader
// has no goal either and stays open, because only the step for balls is run.
TEST(GameSpawnerStep, SpawnersWithoutAGoalCloseAtTheFirstCheck) {
    SpawnerBoard game;
    game.board.controller->Missions().clear();
    auto balls = host::MakeRef<CustomCheckMissionEntitySpreader>(game.magicBall);
    RunStep(*balls, *game.board.controller, game.scheduler);
    EXPECT_TRUE(game.ballSpawner->isClose);
    EXPECT_FALSE(game.bubbleSpawner->isClose);
}

// A headless board's falls may land while the check waits (its wait is settling) where a fall
// leaves what it reads; not where a fall's new pieces count for its goal. A creator colours each
// piece it makes, so a template of any colour, or of a random one, may make a red piece.
TEST(GameSpawnerStep, TheChecksWaitIsSettlingOnlyWhereNoNewPieceCountsForTheGoal) {
    SpawnerBoard game;
    auto balls = host::MakeRef<CustomCheckMissionEntitySpreader>(game.magicBall);
    game.board.controller->Tasks().Start(Finish(balls->Activate(*game.board.controller, false)));
    // The same pending wait is asked about twice. It counts by default and is passed over when the
    // third argument is false, which is how a settling wait shows itself.
    EXPECT_FALSE(game.scheduler.SleepsThrough(1.0 / 60, 10));
    EXPECT_TRUE(game.scheduler.SleepsThrough(1.0 / 60, 10, false));

    for (const ColorIndex made : {ColorIndex(0), ColorIndex(1), ColorIndex::RANDOM}) {
        // Hides the outer fixture's scheduler for one round, so that each template colour is tried
        // with a clock and a board of its own.
        host::Scheduler scheduler;
        host::Scheduler::Use use(scheduler);
        auto board = test::Board::Build(
            [&](test::TestInitializer& initializer) {
                initializer.entityTemplates[EntityIndex::NORMAL_PIECE] =
                    host::MakeRef<CustomNormalPiece>(made);
            },
            {"R G"});
        const host::Ref<Entity> red = host::MakeRef<CustomNormalPiece>(ColorIndex(0));
        Put(board, 1, 0, host::MakeRef<CustomMissionEntitySpreader>(1, red));
        auto reds = host::MakeRef<CustomCheckMissionEntitySpreader>(red);
        board.controller->Tasks().Start(Finish(reds->Activate(*board.controller, false)));
        // Even with settling waits passed over, the scheduler does not sleep through, so this wait
        // is an ordinary one. That must hold for template colour 1 as well as for 0 and the random
        // one.
        EXPECT_FALSE(scheduler.SleepsThrough(1.0 / 60, 10, false))
            << "a new red piece counts for the goal, template colour " << made.Value();
    }
}

// One initializer hands its steps to board after board, each filing them as it starts: a step
// whose spawners closed on one board still closes those of the next.
TEST(GameSpawnerStep, AStepFiledOnANewBoardClosesThatBoardsSpawnersToo) {
    // This ball is a different object from the one the spreaders below are built with, so the step
    // has to find its spreaders by kind and not by identity.
    auto balls = host::MakeRef<CustomCheckMissionEntitySpreader>(
        host::MakeRef<CustomMovableBlockerPiece>(1, CustomMovableBlockerPiece::TYPE::MAGICBALL));
    for (int board = 1; board <= 2; ++board) {
        SpawnerBoard game;
        game.board.controller->Missions().clear();
        // Filing the step on the new board makes it active again. Without this call the second
        // round would run a step that had closed on the first board and looks no more.
        balls->SubscribeTo(game.board.controller->Events());
        RunStep(*balls, *game.board.controller, game.scheduler);
        EXPECT_TRUE(game.ballSpawner->isClose) << "board " << board;
    }
}

}  // namespace
