#pragma once
// Abilities released by blockers rather than by specials.
//
// A direction-clear blocker jumps, then drives in its direction to the farthest tile it clears;
// a tile d steps away is hit (d + 1) × p after the jump, p being the tuning's seconds per tile,
// just ahead of the piece, which passes it at 1.7 × p + d × p.
//
// A group blocker going off hits its tiles ring by ring from its destroyed position: the tile
// itself and its direct neighbours at once, in the call, then 100 ms more for each further step.

#include "custom/view/play/ability_handler.h"

namespace custom::view {

class DirectionClearAbilityHandler : public AbilityHandler {
  public:
    // Ends when the drive has ended (at the jump's end with nothing to clear). Fails before the
    // jump when the origin's piece is not shown by a direction-clear view.
    host::Task<> HandleAbility(PlayGameView& view, Ability& ability, TileList targetTiles,
                               TileList affectedTiles, TileCallback onTileComplete) override;
};

class DestroyGroupBlockerPieceAbilityHandler : public AbilityHandler {
  public:
    host::Task<> HandleAbility(PlayGameView& view, Ability& ability, TileList targetTiles,
                               TileList affectedTiles, TileCallback onTileComplete) override;
    static int GetTileDistance(const Tile& a, const Tile& b);
    // The wait before a tile `distance` steps from the destroyed position is hit.
    static int HitDelayMs(int distance) { return distance < 2 ? 0 : distance * 100 - 100; }
};

}  // namespace custom::view
