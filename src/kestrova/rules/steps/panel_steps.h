#pragma once
// Steps driven by floor panels: switch panels rotate their contents along their numbering,
// special-piece panels refill themselves, cover panels wrap the piece that rests on them.

#include "kestrova/model/after_match_step.h"

namespace kestrova {

class CheckSwitchStep : public AfterMatchStep {
  public:
    host::Task<StepResult> Activate(IPlayGameController& controller, bool timePaused) override;
    bool IsValidForStep(const Tile& tile) const override;
    using AfterMatchStep::IsValidForStep;
    host::Ref<AfterMatchStep> Clone() const override { return CopyOf(*this); }

  private:
    void SwitchTiles(IPlayGameController& controller, Tile& firstTile, const TileList& switchTiles,
                     std::vector<host::Task<>>& tasks);
};

// Refills every create-special-piece panel left without a piece from the panel's own list.
class CheckSpecialPieceCreatorStep : public AfterMatchStep {
  public:
    host::Task<StepResult> Activate(IPlayGameController& controller, bool timePaused) override;
    bool IsValidForStep(const Tile& tile) const override;
    using AfterMatchStep::IsValidForStep;
    host::Ref<AfterMatchStep> Clone() const override { return CopyOf(*this); }
};

class CheckCoverPanelStep : public AfterMatchStep {
  public:
    host::Task<StepResult> Activate(IPlayGameController& controller, bool timePaused) override;
    bool IsValidForStep(const Tile& tile) const override;
    using AfterMatchStep::IsValidForStep;
    host::Ref<AfterMatchStep> Clone() const override { return CopyOf(*this); }
    virtual bool CanMakeCover(const Tile& tile) const;
};

}  // namespace kestrova
