#pragma once
// A rainbow piece reaching out to every piece of one colour: its book opens over the start tile
// and fires one beam at each target, one after the other in a random order; after two pauses the
// book disappears, the beams are cleared and the targets are handed back. One animator serves one
// effect: a handler makes it, awaits Animate and drops it. Subclasses decide when targets are
// completed (on a beam's arrival, or all at the end).

#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "custom/rules/config/game_parameters.h"
#include "host/animation/tween.h"
#include "host/core/cancellation.h"
#include "host/core/counted.h"
#include "host/core/handle.h"
#include "host/core/task.h"
#include "kestrova/contracts/fwd.h"
#include "kestrova/contracts/values.h"
#include "kestrova/contracts/views.h"

namespace host {
class Node;
}
namespace kestrova::view {
class PlayGameView;
class TileView;
}  // namespace kestrova::view
namespace foundation {
class Recycler;
}
namespace ui {
class EffectHandler;
}

namespace custom::view {

class CustomRainbowPieceView;

// A book of `color` made for an effect over `position`, drawn over the board; it fails with
// "Cannot Find CustomRainbowPiece" or "Cannot Find CustomRainbowPieceView". `lease` holds its use.
CustomRainbowPieceView& MakeEffectBook(kestrova::view::PlayGameView& view, glm::vec3 position,
                                       kestrova::ColorIndex color, host::Lease<foundation::Recycler>& lease);
// A beam of `color` from start to end, travelling `secondsPerWorldUnit` per `worldUnit` (the
// board's world unit in scene coordinates); null when the pool lacks it. Throws for a colour
// without a beam.
ui::EffectHandler* MakeBeam(glm::vec3 start, glm::vec3 end, kestrova::ColorIndex color,
                            float secondsPerWorldUnit, float worldUnit, host::Tween& move);

// What one rainbow effect holds of the pools: its book and its beams, each beam with the tween that
// carries it. A use given back early is not touched again.
class RainbowPoolUses {
  public:
    host::Lease<foundation::Recycler> book;

    // The book's view; null before it is made and once it has gone back.
    CustomRainbowPieceView* BookView() const;
    void AddBeam(host::Node& beam, host::Tween move);
    std::size_t BeamCount() const noexcept { return beams_.size(); }
    // Lets go of the beams without touching them.
    void ForgetBeams();
    // Gives the beams back; one still on its way is killed without arriving.
    void ClearBeams();
    // Gives the book and the beams back.
    void Release();

  private:
    std::vector<host::Lease<foundation::Recycler>> beams_;
    std::vector<host::Tween> moves_;
};

class RainbowAnimator : public host::Counted {
  public:
    // The beam effect of each colour the book can fire; null for any other colour.
    static const char* BeamName(kestrova::ColorIndex color);

    // The whole effect. Ends normally when it is over or when the level is left; faults when the
    // book cannot be made or a target has no colour. An empty target list fires no beam.
    host::Task<> Animate(kestrova::view::PlayGameView& view, host::Ref<kestrova::Tile> startTile,
                         kestrova::TileList affectedTiles, kestrova::TileCallback onTileComplete);

    std::size_t BeamCount() const noexcept { return uses_.BeamCount(); }

  protected:
    // By default the start tile, then each target in the given (shuffled) order.
    virtual host::Task<> SendComplete(host::Ref<kestrova::Tile> startTile, kestrova::TileList affectedTiles,
                                      kestrova::TileCallback onTileComplete);
    // A beam has reached its target.
    virtual void OnArrivedBeam(kestrova::Tile& endTile) {}
    // Gives the book back to its pool and clears the beams.
    virtual void DestroySelf();

    kestrova::TileCallback OnTileComplete;
    kestrova::view::PlayGameView* View = nullptr;  // the awaited Animate keeps the view alive

  private:
    host::Task<> AnimateBeams(kestrova::view::PlayGameView& view, host::Ref<kestrova::Tile> startTile,
                              kestrova::TileList affectedTiles);
    void CreateBeam(kestrova::Tile& endTile, glm::vec3 start, glm::vec3 end, kestrova::ColorIndex colorIndex);
    CustomRainbowPieceView& GetOrCreateRainbowEntityView(kestrova::view::PlayGameView& view,
                                                         glm::vec3 position, kestrova::ColorIndex color);

    RainbowPoolUses uses_;
    host::CancellationToken cancellationToken_;
    MinMaxParameter beamExpandDurationRange_;
    MinMaxParameter beamDisappearDelayRange_;
};

}  // namespace custom::view
