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
    // The board's destroys and hits, which most kinds do not hear: these versions note that the
    // kind does not, and the states that tell their steps pass it by from then on. An override
    // does not call them.
    virtual void OnDestroyEntity(Tile& tile, Entity& entity) { hearsDestroys_ = false; }
    virtual void OnHitEntity(Entity& entity) { hearsHits_ = false; }
    bool HearsDestroys() const { return hearsDestroys_; }
    bool HearsHits() const { return hearsHits_; }
    // A copy for a controller clone, so that simulated play keeps its own step state.
    virtual host::Ref<AfterMatchStep> Clone() const = 0;

  protected:
    AfterMatchStep() = default;
    AfterMatchStep(const AfterMatchStep&) = default;

    template <class Kind>
    static host::Ref<AfterMatchStep> CopyOf(const Kind& self) {
        return host::MakeRef<Kind>(self);
    }

  private:
    bool hearsDestroys_ = true;
    bool hearsHits_ = true;
};

}  // namespace kestrova
