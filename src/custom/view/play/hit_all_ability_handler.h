#pragma once
// The hit-all ability: a double-rainbow show when two rainbow pieces merged, then the hits spread
// outwards from the origin tile at 50 ms per tile of Manhattan distance.

#include "custom/view/play/ability_handler.h"

namespace custom::view {

class CustomHitAllAbilityHandler : public AbilityHandler {
  public:
    static constexpr double kSecondsPerTile = 0.05;
    static constexpr double kShowSeconds = 1.6;
    static constexpr double kSpreadSeconds = 0.8;

    host::Task<> HandleAbility(PlayGameView& view, Ability& ability, TileList targetTiles,
                               TileList affectedTiles, TileCallback onTileComplete) override;
};

}  // namespace custom::view
