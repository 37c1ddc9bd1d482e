#pragma once
// The row and column boosters: a sweep along the line, one tile every 30 ms, left to right or
// top to bottom whatever tile was tapped, with the player's input held until the last hit.

#include "custom/view/play/ability_handler.h"

namespace custom::view {

class RemoveLineBoosterAbilityHandler : public AbilityHandler {
  public:
    static constexpr int kStepMs = 30;

    host::Task<> HandleAbility(PlayGameView& view, Ability& ability, TileList targetTiles,
                               TileList affectedTiles, TileCallback onTileComplete) override;

  private:
    static host::Task<> HorizontalDelayAsync(TileList affectedTiles, TileCallback onTileComplete);
    static host::Task<> VerticalDelayAsync(TileList affectedTiles, TileCallback onTileComplete);
};

}  // namespace custom::view
