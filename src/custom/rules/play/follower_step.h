#pragma once
// Spends the moves that followers banked from their hits, one tile of road each. Unlike the
// engine's walk, a follower off screen loses its moves, never enters a tile that a multi-tile
// entity covers, and takes the next tile by clearing it, leaving a new normal piece behind.

#include <functional>

#include "kestrova/contracts/enums.h"
#include "kestrova/rules/steps/follower_step.h"

namespace custom {

using namespace kestrova;

class CustomCheckFollowerStep : public CheckFollowerStep {
  public:
    host::Ref<AfterMatchStep> Clone() const override { return CopyOf(*this); }

    host::Task<bool> CheckFollowerTile(IPlayGameController& controller, Tile& tile) override;
    bool CanMoveToNextTile(const Tile& nextTile) const override;
    host::Task<> MoveNextTile(IPlayGameController& controller, Tile& tile, FollowerPiece& follower,
                              Road& road, Tile& nextTile) override;

    // Hits the tile through the infinite validator; `afterValidation` runs once its hits are settled.
    static void HitInfinite(Tile& tile, IPlayGameController& controller, HitType hitType, Ability* hitAbility,
                            bool hasSpread, std::function<void()> afterValidation);
    // Refills the tile a follower left, once no piece is on it.
    static host::Task<> CreateNormalPiece(IPlayGameController& controller, Tile& tile);
};

}  // namespace custom
