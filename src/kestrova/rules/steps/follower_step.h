#pragma once
// Spends the steps that followers banked from their hits: each walks its road one tile per step,
// swapping places with what stands there, or strikes the next tile when it cannot enter it. A
// removable road vanishes behind it; on a follower goal the follower, the road and the goal go.

#include "kestrova/model/after_match_step.h"

namespace kestrova {

class FollowerPiece;
class Road;

class CheckFollowerStep : public AfterMatchStep {
  public:
    host::Task<StepResult> Activate(IPlayGameController& controller, bool timePaused) override;
    bool IsValidForStep(const Tile& tile) const override { return HasFollower(tile); }
    using AfterMatchStep::IsValidForStep;
    host::Ref<AfterMatchStep> Clone() const override { return CopyOf(*this); }

    virtual bool HasFollower(const Tile& tile) const;
    virtual host::Task<bool> CheckFollowerTile(IPlayGameController& controller, Tile& tile);
    virtual bool CanMoveToNextTile(const Tile& nextTile) const;
    virtual host::Task<> MoveNextTile(IPlayGameController& controller, Tile& tile, FollowerPiece& follower,
                                      Road& road, Tile& nextTile);
    virtual bool RemoveRoad(Tile& tile, Road& road);
    virtual void ChangeRoad(IPlayGameController& controller, Tile* nextTile);
    virtual bool ArriveGoal(Tile& tile, FollowerPiece& follower);

  private:
    host::Task<> HitNextTile(IPlayGameController& controller, Tile& tile, FollowerPiece& follower,
                             Tile& nextTile);
};

}  // namespace kestrova
