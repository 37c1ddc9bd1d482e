#pragma once
// What the ability effect handlers share: the ability and origin tile they are called with, the
// hit of one tile after a delay, a tile held for a moment, and an effect from the pool placed and
// turned on the board.
//
// The engine hits every tile that a handler has not reported by the time its task ends, and
// ignores later reports; so a handler's task lasts until its last timed hit has been reported,
// or the tiles far from the origin would all be hit at once when it ends. Each handler keeps its
// hits in a `TileHits` and awaits `All()` with its own pause: leaving the level destroys the
// handler's frame and with it every hit still pending, so none reaches a board that is gone.

#include <glm/vec3.hpp>
#include <string>
#include <typeinfo>
#include <vector>

#include "host/core/counted.h"
#include "host/core/task.h"
#include "kestrova/contracts/fwd.h"
#include "kestrova/contracts/views.h"

namespace host {
class Node;
}
namespace ui {
class EffectHandler;
}
namespace kestrova::view {
class PlayGameView;
}

namespace custom::view {

// The ability as the kind the handler takes; std::bad_cast for another kind.
template <class T>
T& AbilityAs(kestrova::Ability& ability) {
    auto* typed = dynamic_cast<T*>(&ability);
    if (!typed) throw std::bad_cast();
    return *typed;
}

// The tile an effect starts from, the first target; std::invalid_argument with `error` when
// there is none.
host::Ref<kestrova::Tile> OriginTile(const kestrova::TileList& targetTiles,
                                     const char* error = "an effect needs its origin tile");

// Manhattan distance in tiles.
int TileDistance(const kestrova::Tile& a, const kestrova::Tile& b);
// 50 ms per tile of distance from the origin, in whole milliseconds.
int DistanceDelayMs(const kestrova::Tile& tile, const kestrova::Tile& origin);

// A frame-loop wait of whole milliseconds of scaled game time; none for 0 or less.
host::Task<> DelayMs(int milliseconds);

// Calls `onTileComplete(tile)` (when set) after `milliseconds`; at once, without waiting a frame,
// for 0 or less.
host::Task<> HitAfter(int milliseconds, host::Ref<kestrova::Tile> tile,
                      kestrova::TileCallback onTileComplete);

// Locks `tile` for `milliseconds`; the lock is released on every exit, cancellation included.
host::Task<> HoldTile(host::Ref<kestrova::Tile> tile, int milliseconds);

// The hold of a combination's merged tile: of three or more targets, the second (or the third
// when the second is the first) is locked for 350 ms. Nothing with fewer targets.
host::Task<> LockAdjacentTiles(const kestrova::TileList& targetTiles);

// The timed work of one handler call, run side by side.
class TileHits {
  public:
    void Add(host::Task<> task) { tasks_.push_back(std::move(task)); }
    // Ends when every added task and `pause` have ended.
    host::Task<> All(host::Task<> pause);

  private:
    std::vector<host::Task<>> tasks_;
};

// An effect of the pool item `name`, started in "play", at `position` with its z turned by
// `degrees`; null (and logged) when the pool lacks it.
ui::EffectHandler* PlaceEffect(const std::string& name, glm::vec3 position, float degrees);
ui::EffectHandler* PlaceEffect(const std::string& name, glm::vec3 position);

// The world position of a tile's view; the origin when the tile has none.
glm::vec3 TilePosition(const kestrova::view::PlayGameView& view, const kestrova::Tile& tile);

// The length in world coordinates of one world unit of the board (100 of its own units, about
// one and a half tiles): effects that the tuning lays out in world units scale by it, so they
// keep their size whatever scale the scene shows the board at.
float BoardWorldUnit(const kestrova::view::PlayGameView& view);

}  // namespace custom::view
