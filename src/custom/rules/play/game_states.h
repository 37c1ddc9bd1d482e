#pragma once
// The game's turn: the ready state takes a tap, the play state resolves it until the board has
// been still on three frames in a row and starts the play steps of the move, the after-play state
// runs its steps in order within a frame budget, and after a win the bonus state turns the moves
// left into line pieces and fires every special piece left, one each half second.

#include <memory>
#include <optional>
#include <vector>

#include "host/core/cancellation.h"
#include "host/core/counted.h"
#include "host/core/task.h"
#include "kestrova/contracts/events.h"
#include "kestrova/model/after_match_step.h"
#include "kestrova/model/board_events.h"
#include "kestrova/rules/after_play_game_state.h"
#include "kestrova/rules/game_states.h"
#include "kestrova/rules/same_match.h"
#include "kestrova/rules/steps/booster_step.h"

namespace foundation {
class SubjectManager;
}

namespace custom {

using namespace kestrova;

class CustomPlayGameController;

class CustomReadyGameState : public ReadyGameState {
  public:
    void OnEnterState(IPlayGameController& controller, StateParam* param) override;
    // Dropped while the input is locked or a tap is still being resolved.
    void HandleUserInput(IPlayGameController& controller, const TileList& tiles) override;
    host::Ref<GameState> Clone() const override { return CopyOf(*this); }

    bool handlingUserInput = false;

  private:
    // The rest of a tap whose interactions are still being made.
    host::Task<> ResolveTap(IPlayGameController& controller, host::Task<InteractionList> interact);
    bool RefusedTapPlaysNothing(IPlayGameController& controller, CustomPlayGameController* custom,
                                const InteractionList& interactions);
};

// The play and after-play states are final: the input lock finds them by a cast on every tap and
// frame, which for a final class is one vtable compare.
class CustomPlayGameState final : public BoardSubscriber<SameMatchPlayGameState, IBoardMoveListener> {
  public:
    static constexpr int kStableFrames = 3;

    explicit CustomPlayGameState(std::vector<host::Ref<AfterMatchStep>> steps);

    void HandleUserInput(IPlayGameController& controller, const TileList& tiles) override;
    void Update(IPlayGameController& controller) override;
    // Files itself under the spent moves, which start the steps once a tap spent one, and the steps,
    // in the list's order, under the board's destroys alone; the board's list of acting steps starts
    // as the whole list.
    void SubscribeTo(BoardEvents& events) override;
    void UnsubscribeFrom(BoardEvents& events) override;
    bool IsBoardStable(IPlayGameController& controller) override;
    void OnNotFoundStraightDrop(Tile& dropToTile) override;
    void ExecuteInteractionInfos(IPlayGameController& controller,
                                 const InteractionList& interactions) override;
    void OnDecreaseAllowedMove(int allowedMove) override { ++usedMove; }
    // A clone plays on with its own copy of every step.
    host::Ref<GameState> Clone() const override;

    void LockInput() { ++lockedInput; }
    void UnlockInput() { --lockedInput; }
    bool IsLockedInput() const { return lockedInput > 0; }

    std::vector<host::Ref<AfterMatchStep>> steps;  // the same during play
    int usedMove = 0;
    int lockedInput = 0;
    int stableFrame = 0;

  private:
    // One frame of the state; true where it only took a still pass, which changed nothing that the
    // frame loop or the next frame could tell from the board.
    bool TakeFrame(IPlayGameController& controller);
    // TakeFrame for a frame after a still one with nothing of the board run between them (no
    // routine woke): true where it took the frame as that one, with nothing read of the board
    // again; false, with nothing changed, where the frame must look for itself (the pop, a landed
    // fall's passes over, the record moved).
    bool RepeatStillFrame(IPlayGameController& controller);
    void ActivateSteps(IPlayGameController& controller);
    host::Task<> ActivateStepsWhenUnlocked(IPlayGameController& controller);

    ActingSteps acting_;  // the steps that still act on the board filed last
};

class CustomAfterPlayGameState final : public AfterPlayGameState {
  public:
    explicit CustomAfterPlayGameState(std::vector<host::Ref<AfterMatchStep>> steps)
        : AfterPlayGameState(std::move(steps)) {}

    void OnEnterState(IPlayGameController& controller, StateParam* param) override;
    void Dispose() override;
    host::Ref<GameState> Clone() const override;

    void LockInput() { ++lockedInput; }
    void UnlockInput() { --lockedInput; }
    bool IsLockedInput() const { return lockedInput > 0; }
    bool IsRunning() const { return job_ != nullptr; }

    int lockedInput = 0;

  private:
    // Counted as the board's other objects are (on the main thread, without atomics): a move takes
    // and hands its job on several times, and the routine that finishes a step under way holds it.
    struct Job : host::Counted {
        explicit Job(const host::CancellationToken& board)
            : parent(board), source(host::CancellationSource::Linked(board)) {}
        host::CancellationToken parent;  // the board's, which the source hears
        host::CancellationSource source;
    };
    // The last job that ran to its end, for the next run on the same board; a new one otherwise.
    host::Ref<Job> TakeJob(const host::CancellationToken& board);
    // Runs the steps as plain calls while each ends at once; the first that is still under way, or
    // a frame's budget spent, hands the rest of the list to FinishSteps.
    void RunSteps(IPlayGameController& controller, host::Ref<Job> own);
    // Awaits `running` (the task of step `at`, or none when the budget ran out before it) and goes on.
    host::Task<> FinishSteps(IPlayGameController& controller, host::Ref<Job> own,
                             host::Ref<AfterMatchStep> step, host::Task<StepResult> running, std::size_t at,
                             FrameBudget budget);
    // What a step's end leaves of the job: false when it ends the job (the job cancelled, the game
    // lost, or the level ended by a state over this one).
    bool GoesOnAfter(IPlayGameController& controller, const host::Ref<Job>& own, StepResult result);
    // The whole list ran: the job ends and the state pops, with the missions' answer where the
    // last step to act left one (AfterPlayResult).
    void EndSteps(IPlayGameController& controller, const host::Ref<Job>& own, const FrameBudget& budget,
                  std::optional<bool> missionsCompleted = std::nullopt);
    void CancelJob();

    host::Ref<Job> job_;
    // A job whose run ended without being cancelled: its source is still unfired, so the next run
    // takes it instead of linking a new one.
    host::Ref<Job> spare_;
};

class CustomBonusTimeGameState : public SameMatchPlayGameState, public IBoosterCreatorListener {
  public:
    static constexpr float PER_HIT_BOOSTER_SECONDS = 0.5f;

    CustomBonusTimeGameState() : SameMatchPlayGameState(GameStateIndex::BONUS, false) {}

    void OnEnterState(IPlayGameController& controller, StateParam* param) override;
    void OnLeaveState(IPlayGameController& controller) override;
    void Update(IPlayGameController& controller) override;
    Tile* DropFrom(Tile& dropToTile, IPlayGameController& controller) override;
    host::Ref<GameState> Clone() const override;

    bool CanCreate(IPlayGameController& controller) override { return boosterCreationCount > 0; }
    host::Ref<Entity> GetCreateEntity(IPlayGameController& controller, Tile& tile) override;
    host::Task<> AfterCreateBooster(host::CancellationToken token) override;
    int GetBonusScore() override { return bonusScore; }

    bool started = false;
    int boosterCreationCount = 0;
    float hitBoosterDelay = 0;
    // The tuning asset's score for each move turned into a booster.
    int bonusScore = 0;
    IPlayGameController* bonusController = nullptr;  // the controller that owns this state

  protected:
    // Its frames fire the special pieces by the clock, falling pieces or not.
    bool FramesOnlyLetFall() const override { return false; }

  private:
    host::Task<> PlaceBoosters(IPlayGameController& controller);
};

}  // namespace custom
