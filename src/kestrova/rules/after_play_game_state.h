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
    void OnDestroyEntity(Tile& tile, Entity& entity) override;
    void OnHitEntity(Entity& entity) override;
    // Each clone gets its own copy of every step, so simulated play leaves the played board's steps
    // (their queues, flags and bound bosses) untouched.
    host::Ref<GameState> Clone() const override;
    void Dispose() override;

    const std::vector<host::Ref<AfterMatchStep>>& Steps() const { return steps; }
    // A clone's own list, which a simulated board trims of the steps that would bring chance in;
    // the state asks every step again whether it hears.
    std::vector<host::Ref<AfterMatchStep>>& EditSteps() {
        hearing.Forget();
        return steps;
    }
    bool timePaused = false;
    bool stepPaused = false;

    // The clock that the frame budget is measured with; a headless board can replace it.
    std::function<double()> clock;

  private:
    // A pass owns its own source; a pass that ends late drops only that one.
    struct Pass {
        host::CancellationSource source;
    };

    host::Task<> ActivateStep(IPlayGameController& controller, std::shared_ptr<Pass> pass);
    void CancelPass();

    std::vector<host::Ref<AfterMatchStep>> steps;
    StepHearing hearing;  // of the steps, by place
    std::shared_ptr<Pass> pass;
};

}  // namespace kestrova
