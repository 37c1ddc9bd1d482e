#pragma once
// AfterMatchStep: one board rule that runs after a move has settled (camera, boosters, bosses,
// colour changes, ...). The after-play state activates its steps in order.

#include "host/core/counted.h"
#include "host/core/task.h"
#include "kestrova/contracts/fwd.h"

namespace kestrova {

enum class StepResult : std::int32_t { FINISHED = 0, NEED_REFRESH = 1, WAIT_UPDATE = 2, GAME_OVER = 3 };

class AfterMatchStep : public host::Counted {
  public:
    ~AfterMatchStep() override;

    virtual host::Task<StepResult> Activate(IPlayGameController& controller, bool timePaused) = 0;
    virtual bool IsValidForStep(const Tile& tile) const { return true; }
    virtual bool IsValidForStep(IPlayGameController& controller) const { return false; }
    virtual void OnDestroyEntity(Tile& tile, Entity& entity) {}
    virtual void OnHitEntity(Entity& entity) {}
    // A copy for a controller clone, so that simulated play keeps its own step state.
    virtual host::Ref<AfterMatchStep> Clone() const = 0;

  protected:
    AfterMatchStep() = default;
    AfterMatchStep(const AfterMatchStep&) = default;

    template <class Kind>
    static host::Ref<AfterMatchStep> CopyOf(const Kind& self) {
        return host::MakeRef<Kind>(self);
    }
};

}  // namespace kestrova
