#pragma once
// A rainbow merged with a line piece or a bomb: its book opens over the rainbow's tile and beams
// every target of one colour; each target is handed back to the ability the moment its beam
// arrives, so that the piece turns into its special under the beam. Once the book has gone, every
// target is handed back once more, so that one whose beam was cleared on the way is converted
// then (the ability converts a tile only the first time it is handed back).

#include "custom/view/effects/rainbow_animator.h"
#include "custom/view/play/ability_handler.h"

namespace custom::view {

class RainbowConvertAnimator : public RainbowAnimator {
  public:
    explicit RainbowConvertAnimator(host::Ref<Ability> ability) : ability_(std::move(ability)) {}

  protected:
    // Each shuffled target once more, in that order; the rainbow's own tile is not handed back.
    host::Task<> SendComplete(host::Ref<Tile> startTile, TileList affectedTiles,
                              TileCallback onTileComplete) override;
    // A pulse, and the target goes to the ability at once.
    void OnArrivedBeam(Tile& endTile) override;

  private:
    host::Ref<Ability> ability_;  // kept alive while its beams may still arrive
};

// Shows the game's rainbow-line and rainbow-bomb conversions, and the engine's converting
// rainbows (the rainbow cross, the rainbow fly-away), which hand back their targets the same way.
// Any other ability, or no start tile, fails before anything is drawn.
class RainbowConvertAbilityHandler : public AbilityHandler {
  public:
    host::Task<> HandleAbility(PlayGameView& view, Ability& ability, TileList targetTiles,
                               TileList affectedTiles, TileCallback onTileComplete) override;
};

}  // namespace custom::view
