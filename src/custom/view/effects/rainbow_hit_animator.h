#pragma once
// A coloured rainbow piece going off: its book opens in its colour over its tile and fires one
// beam at each target in a random order; after two pauses every target is hit at once, in the
// order the ability listed them, and the book goes back. The handler shows the target-colour
// ability with it.

#include <glm/vec3.hpp>
#include <vector>

#include "custom/rules/config/game_parameters.h"
#include "custom/view/effects/rainbow_animator.h"
#include "custom/view/play/ability_handler.h"
#include "host/animation/tween.h"
#include "host/core/cancellation.h"
#include "host/core/handle.h"
#include "kestrova/contracts/values.h"

namespace foundation {
class Recycler;
}

namespace custom::view {

class RainbowHitAnimator : public host::Counted {
  public:
    host::Task<> Animate(PlayGameView& view, host::Ref<Tile> startTile, TileList affectedTiles,
                         TileCallback onTileComplete, kestrova::ColorIndex colorIndex);
    std::size_t BeamCount() const noexcept { return uses_.BeamCount(); }

  protected:
    virtual void DestroySelf();

    TileCallback OnTileComplete;
    PlayGameView* View = nullptr;  // the awaited Animate keeps the view alive

  private:
    host::Task<> AnimateBeams(PlayGameView& view, TileList affectedTiles, host::Ref<Tile> startTile,
                              kestrova::ColorIndex colorIndex);
    void CreateBeam(glm::vec3 start, glm::vec3 end, kestrova::ColorIndex colorIndex);

    RainbowPoolUses uses_;
    host::CancellationToken cancellationToken_;
    MinMaxParameter beamExpandDurationRange_;
    MinMaxParameter beamDisappearDelayRange_;
};

class RainbowTargetColorAbilityHandler : public AbilityHandler {
  public:
    host::Task<> HandleAbility(PlayGameView& view, Ability& ability, TileList targetTiles,
                               TileList affectedTiles, TileCallback onTileComplete) override;
};

}  // namespace custom::view
