#pragma once
// Turns the conveyor belts after each move: everything that may ride moves one tile on, and what
// stood on the last tile of a belt comes back at its start (or at the start of the belt it feeds).

#include "kestrova/model/after_match_step.h"

namespace kestrova {

class ConveyorStep : public AfterMatchStep {
  public:
    host::Task<StepResult> Activate(IPlayGameController& controller, bool timePaused) override;
    bool IsValidForStep(const Tile& tile) const override;
    using AfterMatchStep::IsValidForStep;
    host::Ref<AfterMatchStep> Clone() const override { return CopyOf(*this); }
};

}  // namespace kestrova
