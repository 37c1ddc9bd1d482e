#include <gtest/gtest.h>

#include "custom/rules/entities/pieces.h"
#include "custom/rules/steps/booster_steps.h"
#include "host/core/app.h"
#include "host/core/scheduler.h"
#include "kestrova/model/ability.h"
#include "kestrova/model/board_events.h"
#include "play_board.h"
#include "support/log_capture.h"

namespace play_test {
namespace {

using custom::CustomAfterPlayGameState;
using custom::CustomPlayGameState;

CustomPlayGameState& PlayState(GameBoard& board) {
    return dynamic_cast<CustomPlayGameState&>(*board.controller->States().at(GameStateIndex::PLAY));
}

struct Counted {
    host::Ref<CountingStep> play = host::MakeRef<CountingStep>();
    host::Ref<CountingStep> afterPlay = host::MakeRef<CountingStep>();
    GameOptions Options() const { return {.playSteps = {play}, .afterPlaySteps = {afterPlay}}; }
};

TEST(GameTurn, AGroupSpendsAMoveAndRunsBothStepListsWhileALonePieceChangesNothing) {
    Counted steps;
    GameBoard board({"R G B", "R B G"}, steps.Options());
    ASSERT_TRUE(board.Settle());
    EXPECT_EQ(steps.afterPlay->pausedSeen, (std::vector<bool>{true})) << "level start, time paused";

    board.Tap(1, 0);  // a lone blue piece
    ASSERT_TRUE(board.Settle());
    EXPECT_EQ(board.controller->AllowedMove(), 10);
    EXPECT_EQ(steps.afterPlay->activations, 1);
    EXPECT_EQ(steps.play->activations, 0);

    board.Tap(0, 0);  // the red pair
    ASSERT_TRUE(board.Settle());
    EXPECT_EQ(board.controller->AllowedMove(), 9);
    EXPECT_EQ(steps.play->pausedSeen, (std::vector<bool>{false}));
    EXPECT_EQ(steps.afterPlay->pausedSeen, (std::vector<bool>{true, false}));
    EXPECT_EQ(board.Render()[1], ". B G");
}

// Counts the board's destroys and hits it hears.
class HearingStep : public kestrova::BoardSubscriber<AfterMatchStep, kestrova::IBoardDestroyListener,
                                                     kestrova::IBoardHitListener> {
  public:
    host::Task<StepResult> Activate(IPlayGameController&, bool) override {
        return host::Task<StepResult>::FromResult(StepResult::FINISHED);
    }
    void OnDestroyEntity(Tile&, Entity&) override { ++destroys; }
    void OnHitEntity(Entity&) override { ++hits; }
    host::Ref<AfterMatchStep> Clone() const override { return CopyOf(*this); }
    int destroys = 0;
    int hits = 0;
};

// The play state tells its steps of the board's destroys alone; the after-play state tells its
// own of the hits too.
TEST(GameTurn, ThePlayStatesStepsHearTheDestroysButNoHit) {
    auto play = host::MakeRef<HearingStep>();
    auto afterPlay = host::MakeRef<HearingStep>();
    GameBoard board({"R R G", "B G B"}, {.playSteps = {play}, .afterPlaySteps = {afterPlay}});
    ASSERT_TRUE(board.Settle());
    board.Tap(0, 1);  // the red pair
    ASSERT_TRUE(board.Settle());
    EXPECT_GT(play->destroys, 0);
    EXPECT_EQ(play->hits, 0);
    EXPECT_EQ(afterPlay->destroys, play->destroys);
    EXPECT_GT(afterPlay->hits, 0);
}

// A play state taken out of a board's table hears no more of the board's moves: a move spent after
// another took its place starts only the newcomer's steps, and a clone's copy counts only the
// clone's moves.
TEST(GameTurn, APlayStateCountsOnlyTheMovesOfTheBoardsWhoseTableHoldsIt) {
    Counted steps;
    GameBoard board({"R R G", "B G B"}, steps.Options());
    ASSERT_TRUE(board.Settle());
    const host::Ref<GameState> left = board.controller->States().at(GameStateIndex::PLAY);
    auto newcomer = host::MakeRef<CustomPlayGameState>(std::vector<host::Ref<AfterMatchStep>>{steps.play});
    board.controller->States()[GameStateIndex::PLAY] = newcomer;

    board.Tap(0, 1);  // the red pair
    ASSERT_TRUE(board.Settle());
    EXPECT_EQ(board.controller->AllowedMove(), 9);
    EXPECT_EQ(steps.play->activations, 1);
    EXPECT_EQ(dynamic_cast<CustomPlayGameState&>(*left).usedMove, 0) << "the state that left heard the move";

    const host::Ref<IPlayGameController> clone = board.controller->Clone();
    auto& cloned = dynamic_cast<CustomPlayGameState&>(*clone->States().at(GameStateIndex::PLAY));
    clone->DecreaseAllowedMove();
    EXPECT_EQ(cloned.usedMove, 1);
    EXPECT_EQ(newcomer->usedMove, 0);
    board.controller->DecreaseAllowedMove();
    EXPECT_EQ(cloned.usedMove, 1);
    EXPECT_EQ(newcomer->usedMove, 1);
}

// Acts on the first move of each board it is filed on, then has nothing left to act on there.
class OnceABoardStep : public AfterMatchStep {
  public:
    host::Task<StepResult> Activate(IPlayGameController&, bool) override {
        ++activations;
        spent = true;
        return host::Task<StepResult>::FromResult(StepResult::FINISHED);
    }
    bool ActsOnBoard() const override { return !spent; }
    void SubscribeTo(kestrova::BoardEvents&) override { spent = false; }
    host::Ref<AfterMatchStep> Clone() const override { return CopyOf(*this); }
    int activations = 0;
    bool spent = false;
};

// A step is passed over once it has nothing left to act on, for the rest of that board only: the
// steps after it still start on every move, and a board that files it next starts it again. The
// after-play pass (which also runs at the level's start) keeps its own board's record likewise.
TEST(GameTurn, AStepWithNothingLeftToActOnIsPassedOverForTheRestOfItsBoard) {
    auto once = host::MakeRef<OnceABoardStep>();
    auto every = host::MakeRef<CountingStep>();
    auto afterOnce = host::MakeRef<OnceABoardStep>();
    auto afterEvery = host::MakeRef<CountingStep>();
    const GameOptions options{.playSteps = {once, every}, .afterPlaySteps = {afterOnce, afterEvery}};
    {
        GameBoard board({"R R G", "B B G"}, options);
        ASSERT_TRUE(board.Settle());
        for (const auto [x, y] : {std::pair{0, 0}, {2, 0}, {0, 0}}) {  // blue, then green, then red
            board.Tap(x, y);
            ASSERT_TRUE(board.Settle());
        }
        EXPECT_EQ(board.controller->AllowedMove(), 7);
        EXPECT_EQ(once->activations, 1);
        EXPECT_EQ(every->activations, 3);
        EXPECT_EQ(afterOnce->activations, 1);
        EXPECT_EQ(afterEvery->activations, 4);

        const host::Ref<IPlayGameController> clone = board.controller->Clone();
        auto& cloned = dynamic_cast<CustomPlayGameState&>(*clone->States().at(GameStateIndex::PLAY));
        ASSERT_EQ(cloned.steps.size(), 2u);
        clone->DecreaseAllowedMove();
        cloned.ExecuteInteractionInfos(*clone, {});
        EXPECT_EQ(dynamic_cast<OnceABoardStep&>(*cloned.steps[0]).activations, 2)
            << "the clone's copy is filed on the clone's board afresh";
    }
    GameBoard next({"R R G"}, options);
    ASSERT_TRUE(next.Settle());
    next.Tap(0, 0);
    ASSERT_TRUE(next.Settle());
    EXPECT_EQ(once->activations, 2);
    EXPECT_EQ(every->activations, 4);
    EXPECT_EQ(afterOnce->activations, 2);
    EXPECT_EQ(afterEvery->activations, 6);
}

// Still under way as its turn ends: it waits for the next frame.
class FrameWaitStep : public AfterMatchStep {
  public:
    host::Task<StepResult> Activate(IPlayGameController& controller, bool) override {
        ++activations;
        return WaitAFrame(controller.CancellationToken());
    }
    host::Ref<AfterMatchStep> Clone() const override { return CopyOf(*this); }
    int activations = 0;

  private:
    static host::Task<StepResult> WaitAFrame(host::CancellationToken token) {
        co_await host::NextFrame(token);
        co_return StepResult::FINISHED;
    }
};

// A step under way hands the rest of the pass to a routine, which goes on from that step's place
// in the whole list, also after an idle step before it has left the board's record and a trimmed
// step has left the list.
TEST(GameTurn, AnAfterPlayPassThatWaitsGoesOnFromTheWaitingStep) {
    auto trimmed = host::MakeRef<CountingStep>();
    auto once = host::MakeRef<OnceABoardStep>();
    auto waiting = host::MakeRef<FrameWaitStep>();
    auto last = host::MakeRef<CountingStep>();
    GameBoard board({"R R G", "B B G"}, {.afterPlaySteps = {trimmed, once, waiting, last}});
    ASSERT_TRUE(board.Settle());
    auto& afterPlay =
        dynamic_cast<CustomAfterPlayGameState&>(*board.controller->States().at(GameStateIndex::AFTER_PLAY));
    ASSERT_TRUE(afterPlay.RemoveStep(board.controller->Events(),
                                     [&](const AfterMatchStep& step) { return &step == trimmed.Get(); }));
    board.Tap(0, 0);
    ASSERT_TRUE(board.Settle());
    EXPECT_EQ(trimmed->activations, 1);
    EXPECT_EQ(once->activations, 1);
    EXPECT_EQ(waiting->activations, 2);
    EXPECT_EQ(last->activations, 2);
}

// The booster steps wait while they hold nothing to place, and the passes leave them out; a
// booster queued during the level (a continue's reward) or a win streak's reward given then is
// placed by the next move's pass, after which both wait again.
TEST(GameTurn, BoostersGivenDuringTheLevelArePlacedByTheNextAfterPlayPass) {
    const host::App app{{.virtualClock = true}};  // boosters land at random by the app's generator
    auto boosters = host::MakeRef<custom::CustomCheckBoosterStep>();
    auto streak = host::MakeRef<custom::CheckWinStreakBoosterStep>();
    GameBoard board({"R R G G B B Y Y"}, {.afterPlaySteps = {boosters, streak}});
    ASSERT_TRUE(board.Settle());
    const auto holding = [&](EntityIndex kind) {
        return std::ranges::count_if(board.controller->Tiles(),
                                     [&](const host::Ref<Tile>& tile) { return tile->HasEntity(kind); });
    };
    EXPECT_TRUE(boosters->Waits());
    EXPECT_TRUE(streak->Waits());

    board.Tap(0, 0);
    ASSERT_TRUE(board.Settle());
    boosters->AddStartBooster(BoosterIndex::START_WITH_BOMB_PIECE);
    streak->SetWinStreakReward(
        custom::WinStreakReward{.streakCount = 1,
                                .boosterEntities = {host::MakeRef<custom::CustomLinePiece>(
                                    ColorIndex::NO_COLOR, LineDirection::HORIZONTAL)}});
    EXPECT_FALSE(boosters->Waits());
    EXPECT_FALSE(streak->Waits());
    EXPECT_EQ(holding(EntityIndex::BOMB_PIECE), 0) << "nothing is placed before a move";

    board.Tap(2, 0);
    ASSERT_TRUE(board.Settle());
    EXPECT_EQ(holding(EntityIndex::BOMB_PIECE), 1);
    EXPECT_EQ(holding(EntityIndex::LINE_PIECE), 1);
    EXPECT_TRUE(boosters->boosterEntities.empty());
    EXPECT_FALSE(streak->winStreakReward);
    EXPECT_TRUE(boosters->Waits());
    EXPECT_TRUE(streak->Waits());
}

TEST(GameTurn, ThePlayStatePopsOnlyAfterThreeStillFramesInARow) {
    // With a view each frame is a call of the loop, so a change can come between two.
    GameView view(0);
    GameBoard board({"R R G", "B G B"}, {.view = &view});
    ASSERT_TRUE(board.Settle());
    board.Tap(0, 1);
    ASSERT_EQ(board.Top(), GameStateIndex::PLAY);
    CustomPlayGameState& play = PlayState(board);
    while (play.stableFrame < 2)
        board.Frame();
    board.At(2, 0).SetChecked(true);  // a change on what would have been the third still frame
    board.Frame();
    EXPECT_EQ(board.Top(), GameStateIndex::PLAY);
    board.Frame();
    board.Frame();
    EXPECT_EQ(board.Top(), GameStateIndex::PLAY) << "two still frames since the change";
    board.Frame();
    EXPECT_NE(board.Top(), GameStateIndex::PLAY);
}

// A play step whose routine, on the board's own clock, checks a tile at the tick after the play
// state's second still frame; an after-play step that notes the frame it starts on.
class CheckingAtSecondStillFrame : public AfterMatchStep {
  public:
    host::Task<StepResult> Activate(IPlayGameController& controller, bool) override {
        controller.Tasks().Start(CheckLater(controller));
        return host::Task<StepResult>::FromResult(StepResult::FINISHED);
    }
    host::Task<> CheckLater(IPlayGameController& controller) {
        while (play->stableFrame < 2)
            co_await host::NextFrame();
        controller.GetTile(2, 0)->SetChecked(true);
        changedOn = controller.FrameCount();
    }
    host::Ref<AfterMatchStep> Clone() const override { return CopyOf(*this); }

    const CustomPlayGameState* play = nullptr;
    std::int64_t changedOn = -1;
};

class NotingFrame : public AfterMatchStep {
  public:
    host::Task<StepResult> Activate(IPlayGameController& controller, bool) override {
        frames.push_back(controller.FrameCount());
        return host::Task<StepResult>::FromResult(StepResult::FINISHED);
    }
    host::Ref<AfterMatchStep> Clone() const override { return CopyOf(*this); }

    std::vector<std::int64_t> frames;
};

// Without a view the still frames run within one call of the loop, each counted and followed by a
// tick of the board's clock: what a routine does at such a tick is found by the next frame there.
TEST(GameTurn, WithoutAViewAChangeAtATickBetweenStillFramesHoldsThePopBackAsFrameByFrame) {
    const auto checking = host::MakeRef<CheckingAtSecondStillFrame>();
    const auto noting = host::MakeRef<NotingFrame>();
    GameBoard board({"R R G", "B G B"}, {.playSteps = {checking}, .afterPlaySteps = {noting}});
    checking->play = &PlayState(board);
    ASSERT_TRUE(board.Settle());
    const std::int64_t tapped = board.controller->FrameCount();
    board.Tap(0, 1);
    int calls = 0;
    while (board.Top() != GameStateIndex::READY && calls < 100) {
        board.Frame();
        ++calls;
    }
    ASSERT_EQ(board.Top(), GameStateIndex::READY);
    ASSERT_GE(checking->changedOn, 0) << "the routine never ran";
    ASSERT_EQ(noting->frames.size(), 2u);
    // The changed frame's pass, two still frames, then the pop.
    EXPECT_EQ(noting->frames[1], checking->changedOn + 3);
    EXPECT_LT(calls, noting->frames[1] - tapped) << "some frames came within a call";
}

TEST(GameTurn, NestedInputLocksHoldBackTapsUntilEachIsReleased) {
    GameBoard board({"R R G"});
    ASSERT_TRUE(board.Settle());
    board.controller->LockInput();
    board.controller->LockInput();
    for (int unlocks = 0; unlocks < 2; ++unlocks) {
        board.Tap(0, 0);
        ASSERT_TRUE(board.Settle());
        EXPECT_EQ(board.controller->AllowedMove(), 10) << unlocks << " unlocks";
        board.controller->UnlockInput();
    }
    board.Tap(0, 0);
    ASSERT_TRUE(board.Settle());
    EXPECT_EQ(board.controller->AllowedMove(), 9);
}

// Fails the resolution of the next tap (a tap on a plain piece asks for no merge).
class BrokenTapStrategy : public custom::CustomChainMergeInteractionStrategy {
  public:
    host::Task<InteractionList> MergeOrMatch(IPlayGameController& controller, Tile& tile) override {
        if (std::exchange(failNext, false)) throw std::runtime_error("tap broke");
        return CustomChainMergeInteractionStrategy::MergeOrMatch(controller, tile);
    }
    bool failNext = true;
};

// Fails every merge animation.
class BrokenMergeView : public rules_test::SlowView {
  public:
    BrokenMergeView() : SlowView(2) {}
    host::Task<> OnMerge(TileList, Tile&, MergeCondition&) override {
        return host::Task<>::FromError(std::make_exception_ptr(std::runtime_error("animation broke")));
    }
};

TEST(GameTurn, AFailedTapResolutionLetsTheNextTapThrough) {
    test::LogCapture log;
    GameBoard board({"R R G"});
    BrokenTapStrategy broken;
    board.initializer->interactionStrategy = &broken;
    ASSERT_TRUE(board.Settle());
    board.Tap(0, 0);
    ASSERT_TRUE(board.Settle());
    EXPECT_FALSE(log.Errors().empty()) << "the failure is logged";
    board.Tap(0, 0);
    ASSERT_TRUE(board.Settle());
    EXPECT_EQ(board.controller->AllowedMove(), 9);
}

TEST(GameTurn, APlayStepThatFailsAsATapEntersThePlayStateIsLoggedAndLetsTheNextTapThrough) {
    test::LogCapture log;
    auto failing = host::MakeRef<CountingStep>(StepResult::FINISHED, true);
    GameBoard board({"R R G", "B B G"}, {.playSteps = {failing}});
    ASSERT_TRUE(board.Settle());
    board.Tap(0, 0);  // the blue pair: its play step fails inside the tap's own call
    ASSERT_TRUE(board.Settle());
    EXPECT_FALSE(log.Errors().empty()) << "the failure is logged";
    EXPECT_EQ(board.controller->AllowedMove(), 9);
    board.Tap(0, 0);  // the red pair, fallen to the bottom row
    ASSERT_TRUE(board.Settle());
    EXPECT_EQ(failing->activations, 2) << "the next tap is taken";
    EXPECT_EQ(board.controller->AllowedMove(), 8);
}

TEST(GameTurn, AFailedMergeAnimationReleasesTheInputLock) {
    test::LogCapture log;
    BrokenMergeView view;
    GameBoard board({"l l R R"}, {.view = &view});
    ASSERT_TRUE(board.Settle());
    board.Tap(0, 0);
    ASSERT_TRUE(board.Settle());
    EXPECT_FALSE(log.Errors().empty());
    EXPECT_FALSE(board.controller->IsLockedInput());
    EXPECT_EQ(board.LockedTiles(), 0);
    board.Tap(2, 0);
    ASSERT_TRUE(board.Settle());
    EXPECT_EQ(board.Render()[0], "l l . .") << "the next tap is taken";
}

TEST(GameTurn, PlayStepsOfAMoveWaitForTheInputLock) {
    Counted steps;
    GameBoard board({"R G B"}, steps.Options());
    ASSERT_TRUE(board.Settle());
    CustomPlayGameState& play = PlayState(board);
    play.usedMove = 1;
    board.controller->LockInput();
    play.ExecuteInteractionInfos(*board.controller, {});
    board.Frame();
    EXPECT_EQ(steps.play->activations, 0);
    board.controller->UnlockInput();
    board.Frame();
    EXPECT_EQ(steps.play->activations, 1);
    EXPECT_EQ(play.usedMove, 0);
}

TEST(GameTurn, ABoosterRunsTheAfterPlayStepsPausedAndSpendsNoMove) {
    Counted steps;
    GameBoard board({"R R G"}, steps.Options());
    ASSERT_TRUE(board.Settle());
    auto booster = host::MakeRef<test::TestAbility>();
    board.controller->UseAbility(*booster, {host::RefOf(board.At(2, 0))});
    ASSERT_TRUE(board.Settle());
    EXPECT_EQ(booster->runs, 1);
    EXPECT_EQ(steps.afterPlay->pausedSeen, (std::vector<bool>{true, true}));
    EXPECT_EQ(steps.play->activations, 0);
    EXPECT_EQ(board.controller->AllowedMove(), 10);
}

TEST(AfterPlaySteps, AFailingStepIsLoggedAndTheRestRunWhileGameOverEndsTheLevel) {
    test::LogCapture log;
    auto first = host::MakeRef<CountingStep>(StepResult::WAIT_UPDATE);
    auto broken = host::MakeRef<CountingStep>(StepResult::FINISHED, true);
    auto last = host::MakeRef<CountingStep>(StepResult::NEED_REFRESH);
    GameBoard board({"R R G"}, {.afterPlaySteps = {first, broken, last}});
    ASSERT_TRUE(board.Settle());
    EXPECT_EQ(board.Top(), GameStateIndex::READY);
    EXPECT_EQ(last->activations, 1);
    EXPECT_TRUE(log.Contains("step broke"));

    auto over = host::MakeRef<CountingStep>(StepResult::GAME_OVER);
    auto after = host::MakeRef<CountingStep>();
    GameBoard lost({"R R G"}, {.afterPlaySteps = {over, after}});
    ASSERT_TRUE(lost.Settle());
    ASSERT_EQ(lost.outcome.ends.size(), 1u);
    EXPECT_FALSE(lost.outcome.ends[0].isWin);
    EXPECT_TRUE(lost.outcome.ends[0].isForced);
    EXPECT_EQ(after->activations, 0);
}

TEST(AfterPlaySteps, ANewEntryCancelsTheRunningJobAndDisposeEndsIt) {
    // A step that waits for a frame keeps the job running.
    struct Waiting : AfterMatchStep {
        host::Task<StepResult> Activate(IPlayGameController&, bool) override {
            ++started;
            return Wait();
        }
        host::Task<StepResult> Wait() {
            co_await host::NextFrame();
            ++finished;
            co_return StepResult::FINISHED;
        }
        host::Ref<AfterMatchStep> Clone() const override { return CopyOf(*this); }
        int started = 0;
        int finished = 0;
    };
    auto waiting = host::MakeRef<Waiting>();
    auto next = host::MakeRef<CountingStep>();
    GameBoard board({"R R G"}, {.afterPlaySteps = {waiting, next}});
    board.Start();
    auto& afterPlay =
        dynamic_cast<CustomAfterPlayGameState&>(*board.controller->States().at(GameStateIndex::AFTER_PLAY));
    ASSERT_TRUE(afterPlay.IsRunning());
    afterPlay.Dispose();
    EXPECT_FALSE(afterPlay.IsRunning());
    board.Frame();
    board.Frame();
    EXPECT_EQ(next->activations, 0) << "a cancelled job does not go on";
    EXPECT_EQ(board.Top(), GameStateIndex::AFTER_PLAY) << "and does not pop";

    // Nor does one whose step fails after the job was cancelled under it.
    struct CancelsThenFails : AfterMatchStep {
        host::Task<StepResult> Activate(IPlayGameController& controller, bool) override {
            controller.States().at(GameStateIndex::AFTER_PLAY)->Dispose();
            throw std::runtime_error("step broke while its level closed");
        }
        host::Ref<AfterMatchStep> Clone() const override { return CopyOf(*this); }
    };
    test::LogCapture log;
    auto after = host::MakeRef<CountingStep>();
    GameBoard closing({"R R G"}, {.afterPlaySteps = {host::MakeRef<CancelsThenFails>(), after}});
    closing.Start();
    closing.Frame();
    EXPECT_TRUE(log.Contains("step broke while its level closed"));
    EXPECT_EQ(after->activations, 0);
    EXPECT_EQ(closing.Top(), GameStateIndex::AFTER_PLAY);
}

// The routine that finishes a waiting step holds its state and its board. A board let go of while
// the step waits (its level left, a look-ahead copy dropped) goes at once with the state, and the
// frames after resume nothing of it; a state taken off its board (a continue clears the stack over
// a table that lists another) lives on in its routine alone, which at the step's end sees the job
// cancelled, touches nothing of the board and lets it go, while the board plays on its new state.
TEST(AfterPlaySteps, ABoardOrAStateLetGoWhileAStepWaitsGoesWithItsRoutineAlone) {
    GameBoard board({"R R G", "B B G"}, {.afterPlaySteps = {host::MakeRef<FrameWaitStep>()}});
    ASSERT_TRUE(board.Settle());
    for (const bool stateOnly : {false, true}) {
        SCOPED_TRACE(stateOnly ? "the state taken off its board" : "the board let go");
        test::LogCapture log;
        host::Ref<IPlayGameController> copy = board.controller->Clone();
        copy->StartGame();  // its after-play pass waits on its first step
        auto& waiting =
            dynamic_cast<CustomAfterPlayGameState&>(*copy->States().at(GameStateIndex::AFTER_PLAY));
        ASSERT_TRUE(waiting.IsRunning());
        const host::Handle<GameState> state(&waiting);
        const host::Handle<IPlayGameController> held(copy.Get());
        auto next = host::MakeRef<CountingStep>();
        if (stateOnly) {
            copy->States()[GameStateIndex::AFTER_PLAY] =
                host::MakeRef<CustomAfterPlayGameState>(std::vector<host::Ref<AfterMatchStep>>{next});
            copy->ContinueGame(0);
            EXPECT_TRUE(state) << "held by its routine while the step waits";
        } else {
            copy->DestroySelf();
            copy.Reset();
            EXPECT_FALSE(held) << "the routine let go of the board that closed it";
            EXPECT_FALSE(state);
        }
        for (int frame = 0; frame < 2; ++frame) {
            if (copy) copy->Update();  // a copy without a view steps its own clock
            board.Frame();
        }
        EXPECT_FALSE(state) << "the routine let go of its state";
        if (stateOnly) {
            EXPECT_EQ(next->activations, 1);
            EXPECT_EQ(copy->GetCurrentStateIndex(), GameStateIndex::READY) << "the new pass ended alone";
            copy->DestroySelf();
        }
        EXPECT_TRUE(log.Errors().empty()) << log.Errors()[0].message;
    }
}

}  // namespace
}  // namespace play_test
