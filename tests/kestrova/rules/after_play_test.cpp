/*
 * Runs the pass of after-match steps on a one-row board and checks which steps run, what follows
 * each result and how the pass ends. Recording steps write to a log that belongs to the test, and
 * a counting play state shows how often play is entered between steps. The board works on the very
 * step and state objects handed to it, so the tests read their counters directly; a cloned board
 * works on copies.
 */
#include <gtest/gtest.h>

#include "kestrova/rules/play_fixture.h"

namespace {

using namespace kestrova;
using rules_test::PlayBoard;

host::Task<> Frames(int count) {
    for (int i = 0; i < count; ++i)
        co_await host::NextFrame();
}

// Records its activations in a shared log; answers `result`, after `frames` frames.
class RecordingStep : public AfterMatchStep {
  public:
    RecordingStep(std::string name, std::vector<std::string>* log, StepResult result = StepResult::FINISHED,
                  int frames = 0)
        : name(std::move(name)), log(log), result(result), frames(frames) {}
    // This is a plain function, not a coroutine: the count, the log entry and the optional FAIL
    // push happen during the call itself, and only the wait and the result belong to the returned
    // task.
    host::Task<StepResult> Activate(IPlayGameController& controller, bool timePaused) override {
        ++activations;
        log->push_back(name + (timePaused ? " paused" : ""));
        if (pushFail) controller.PushState(GameStateIndex::FAIL, nullptr);
        return Run();
    }
    // The copy keeps the log pointer, so original and clone write to one log, but it takes the
    // activation count as it stands and counts on separately.
    host::Ref<AfterMatchStep> Clone() const override { return CopyOf(*this); }

    std::string name;
    // Borrowed, not owned: each test declares its log before the board so that it outlives the
    // steps.
    std::vector<std::string>* log;
    StepResult result;
    int frames;
    bool pushFail = false;
    int activations = 0;

  private:
    host::Task<StepResult> Run() {
        // With zero frames the loop in Frames never waits for a next frame.
        co_await Frames(frames);
        co_return result;
    }
};

// Counts the play passes that follow the steps.
class CountingPlayState : public SameMatchPlayGameState {
  public:
    void OnEnterState(IPlayGameController& controller, StateParam* param) override {
        // Counted before the base class runs, so the entry is recorded whatever state changes the
        // base call sets off.
        ++entries;
        SameMatchPlayGameState::OnEnterState(controller, param);
    }
    host::Ref<GameState> Clone() const override { return CopyOf(*this); }
    int entries = 0;
};

TEST(AfterPlay, EveryStepIsSettledByAPlayPassAndAGameOverEndsThePassForced) {
    std::vector<std::string> log;
    auto play = host::MakeRef<CountingPlayState>();
    std::vector<host::Ref<AfterMatchStep>> steps{
        host::MakeRef<RecordingStep>("refresh", &log, StepResult::NEED_REFRESH),
        host::MakeRef<RecordingStep>("wait", &log, StepResult::WAIT_UPDATE, 2),
        host::MakeRef<RecordingStep>("over", &log, StepResult::GAME_OVER),
        host::MakeRef<RecordingStep>("never", &log),
    };
    PlayBoard board({"R G"}, {.steps = steps, .configure = [&](test::TestInitializer& init) {
                                  init.states[GameStateIndex::PLAY] = play;
                              }});
    ASSERT_TRUE(board.Settle());
    EXPECT_EQ(log, (std::vector<std::string>{"refresh paused", "wait paused", "over paused"}));
    // One entry follows "refresh" and one follows "wait"; "over" ends the game without another,
    // and "never" is not reached.
    EXPECT_EQ(play->entries, 2);
    // ASSERT rather than EXPECT, because ends[0] is read next and an empty list would make that
    // undefined.
    ASSERT_EQ(board.outcome.ends.size(), 1u);
    EXPECT_FALSE(board.outcome.ends[0].isWin);
    EXPECT_TRUE(board.outcome.ends[0].isForced);
    // The fail state stands over the after-play state, which stays on the stack.
    const auto stack = board.controller->CurrentStates();
    ASSERT_GE(stack.size(), 2u);
    EXPECT_EQ(stack[1]->Index(), GameStateIndex::AFTER_PLAY);
}

TEST(AfterPlay, AStepThatLosesTheLevelItselfEndsThePassWithOneUnforcedLoss) {
    std::vector<std::string> log;
    auto play = host::MakeRef<CountingPlayState>();
    auto losing = host::MakeRef<RecordingStep>("lose", &log);
    // The step still returns FINISHED, so the pass can learn of the loss only from the state the
    // step pushed, not from its result.
    losing->pushFail = true;
    PlayBoard board({"R G"}, {.steps = {losing, host::MakeRef<RecordingStep>("after", &log)},
                              .configure = [&](test::TestInitializer& init) {
                                  init.states[GameStateIndex::PLAY] = play;
                              }});
    ASSERT_TRUE(board.Settle());
    // The extra frames give a pass that wrongly carried on the time to run "after", enter play or
    // report a second end.
    for (int i = 0; i < 30; ++i)
        board.Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"lose paused"}));
    EXPECT_EQ(play->entries, 0);
    ASSERT_EQ(board.outcome.ends.size(), 1u);
    EXPECT_FALSE(board.outcome.ends[0].isForced);
    EXPECT_EQ(board.Top(), GameStateIndex::FAIL);
}

TEST(AfterPlay, WithoutStepsThePassPopsInsideItsOwnPush) {
    PlayBoard board({"R G"});
    board.Start();
    // No frame has run since Start, so the after-play state must already have come off the stack
    // within that call.
    EXPECT_EQ(board.Top(), GameStateIndex::READY);
}

TEST(AfterPlay, APassThatEndsLateLeavesTheNewerPassStoppable) {
    std::vector<std::string> log;
    PlayBoard board({"R G"}, {.steps = {host::MakeRef<RecordingStep>("slow", &log, StepResult::FINISHED, 3),
                                        host::MakeRef<RecordingStep>("next", &log)}});
    board.Start();
    board.Frame();
    // A continue disposes the running pass and starts a new one over the same steps.
    board.controller->ContinueGame(0);
    board.Frame();
    board.Frame();  // the first pass's step ends now; that pass sees its cancellation and stops
    // A second continue must stop the second pass, whose step still runs.
    board.controller->ContinueGame(0);
    for (int i = 0; i < 20; ++i)
        board.Frame();
    // Each "slow" is one pass: the start and the two continues. Only the third pass lives long
    // enough to reach "next"; a second pass left running would finish its own "slow" and add
    // another "next".
    EXPECT_EQ(log, (std::vector<std::string>{"slow paused", "slow paused", "slow paused", "next paused"}));
}

TEST(AfterPlay, AClonedBoardRunsItsOwnCopyOfTheSteps) {
    std::vector<std::string> log;
    auto step = host::MakeRef<RecordingStep>("step", &log);
    PlayBoard board({"R G"}, {.steps = {step}});
    board.Start();
    ASSERT_EQ(step->activations, 1);

    auto clone = board.controller->Clone();
    clone->StartGame();
    EXPECT_EQ(step->activations, 1);
    auto* cloned = dynamic_cast<AfterPlayGameState*>(clone->States().at(GameStateIndex::AFTER_PLAY).Get());
    ASSERT_NE(cloned, nullptr);
    ASSERT_EQ(cloned->Steps().size(), 1u);
    EXPECT_NE(cloned->Steps()[0], step);
    // The copy was taken after the original had run once, so it starts at 1 and the clone's own
    // start makes it 2, while the original stays at 1.
    EXPECT_EQ(dynamic_cast<RecordingStep&>(*cloned->Steps()[0]).activations, 2);
    clone->DestroySelf();
}

}  // namespace
