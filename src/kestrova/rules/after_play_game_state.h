#pragma once
// The after-play state: after every move that changed the board (and at the start of a level and
// after a continue) it activates the after-move steps one after another, letting a play pass settle
// the board after each, then pops; a step that ends the game pushes the fail state instead.

#include <functional>
#include <memory>
#include <vector>

#include "host/core/cancellation.h"
#include "host/core/task.h"
#include "kestrova/model/after_match_step.h"
#include "kestrova/model/game_state.h"

namespace kestrova {

class AfterPlayGameState : public GameState {
  public:
    // Seconds of steps that one frame may run before the pass yields to the next frame.
    static constexpr float kFrameBudget = 0.033f;

    explicit AfterPlayGameState(std::vector<host::Ref<AfterMatchStep>> steps);

    void OnEnterState(IPlayGameController& controller, StateParam* param) override;
    void OnRestoreState(IPlayGameController& controller, GameStateIndex previousStateIndex,
                        StateParam* param) override;
    void OnLeaveState(IPlayGameController&) override {}
    void HandleUserInput(IPlayGameController&, const TileList&) override {}
    // Files the steps, in the list's order.
    void SubscribeTo(BoardEvents& events) override;
    void UnsubscribeFrom(BoardEvents& events) override;
    // Each clone gets its own copy of every step, so simulated play leaves the played board's steps
    // (their queues, flags and bound bosses) untouched.
    host::Ref<GameState> Clone() const override;
    void Dispose() override;

    const std::vector<host::Ref<AfterMatchStep>>& Steps() const { return steps; }
    // The steps that still act on the board (see ActingSteps), or null for a board that did not
    // file this state last, which walks Steps() whole.
    const std::vector<ActingSteps::Entry>* ActingOn(IPlayGameController& controller) const;
    // Drops the steps that found nothing left to act on from the board's record.
    void DropIdleSteps() { acting_.DropIdle(); }
    // Takes the first step that `which` picks out of the list, and out of the events of the board
    // whose table lists this state: a simulated board trims its own copies of the steps that would
    // bring chance in. Answers whether one was taken.
    bool RemoveStep(BoardEvents& events, const std::function<bool(const AfterMatchStep&)>& which);
    bool timePaused = false;
    bool stepPaused = false;

    // The clock that the frame budget is measured with, the frame loop's by default.
    std::function<double()> clock;

    // A pass's share of one frame, kFrameBudget seconds on `clock`, kept only on a board with a
    // view, whose frames a player watches. A board without one never yields for it and reads no
    // clock: its play comes out the same however fast the machine runs it.
    class FrameBudget {
      public:
        FrameBudget(const AfterPlayGameState& state, const IPlayGameController& controller);
        bool Spent() const { return Elapsed() > static_cast<double>(kFrameBudget); }
        double Elapsed() const { return clock_ ? (*clock_)() - start_ : 0; }
        void Restart() {
            if (clock_) start_ = (*clock_)();
        }

      private:
        const std::function<double()>* clock_;  // null on a board without a view
        double start_ = 0;
    };

  private:
    // A pass owns its own source; a pass that ends late drops only that one.
    struct Pass {
        host::CancellationSource source;
    };

    host::Task<> ActivateStep(IPlayGameController& controller, std::shared_ptr<Pass> pass);
    void CancelPass();

    std::vector<host::Ref<AfterMatchStep>> steps;
    ActingSteps acting_;
    std::shared_ptr<Pass> pass;
};

}  // namespace kestrova
