#pragma once
// Boosters chosen before a level, and bonus pieces at its end, appear as special pieces that replace
// normal pieces at random places. The placement routine asks its listener what to place and when.

#include <vector>

#include "host/core/cancellation.h"
#include "kestrova/contracts/values.h"
#include "kestrova/model/after_match_step.h"

namespace kestrova {

class IBoosterCreatorListener {
  public:
    virtual ~IBoosterCreatorListener() = default;
    virtual bool CanCreate(IPlayGameController& controller) = 0;
    // The very object returned is placed on the board.
    virtual host::Ref<Entity> GetCreateEntity(IPlayGameController& controller, Tile& tile) = 0;
    virtual host::Task<> AfterCreateBooster(host::CancellationToken token) = 0;
    virtual int GetBonusScore() = 0;
};

namespace BoosterCreator {

// A listener and the counted object that keeps it alive while placements run.
struct Listener {
    IBoosterCreatorListener* listener;
    host::Ref<const host::Counted> owner;
};

// Places boosters while the listener wants them and normal pieces outside locks remain; completes
// when every started placement has.
host::Task<> Create(IPlayGameController& controller, Listener listener, CreateBoosterReason reason);
host::Task<> CreateBooster(Tile& tile, IPlayGameController& controller, host::Ref<Entity> entity,
                           int bonusScore, CreateBoosterReason reason);

}  // namespace BoosterCreator

// Places a queue of booster entities that the game hands it, first in first out.
class CheckBoosterStep : public AfterMatchStep, public IBoosterCreatorListener {
  public:
    host::Task<StepResult> Activate(IPlayGameController& controller, bool timePaused) override;
    bool IsValidForStep(IPlayGameController&) const override { return true; }
    using AfterMatchStep::IsValidForStep;
    // A clone of the board gets its own queue, of copies of the boosters still to place.
    host::Ref<AfterMatchStep> Clone() const override;

    void AddBooster(host::Ref<Entity> entity) { boosterEntities.push_back(std::move(entity)); }
    bool CanCreate(IPlayGameController&) override { return !boosterEntities.empty(); }
    host::Ref<Entity> GetCreateEntity(IPlayGameController& controller, Tile& tile) override;
    host::Task<> AfterCreateBooster(host::CancellationToken token) override;
    int GetBonusScore() override { return 0; }

    std::vector<host::Ref<Entity>> boosterEntities;
};

}  // namespace kestrova
