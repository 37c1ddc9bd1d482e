#pragma once
// Counts the time bombs down once per move.

#include <vector>

#include "kestrova/contracts/fwd.h"
#include "kestrova/model/after_match_step.h"

namespace kestrova {

// Counts every time bomb down once per move; a bomb that reaches zero loses the level (an unforced
// loss, like running out of moves) unless the missions were completed in the same move.
class CheckTimeCountStep : public AfterMatchStep {
  public:
    host::Task<StepResult> Activate(IPlayGameController& controller, bool timePaused) override;
    bool IsValidForStep(const Tile& tile) const override;
    using AfterMatchStep::IsValidForStep;
    host::Ref<AfterMatchStep> Clone() const override { return CopyOf(*this); }

    bool timeOver = false;

  private:
    void CheckTimeOver(IPlayGameController& controller, const TileList& timeBombTiles, bool timePaused);
};

}  // namespace kestrova
