#pragma once
// The visual handler of one kind of ability. The play view looks an ability's exact class up in
// its handler table and awaits the handler, which plays the effect and calls `onTileComplete`
// once for each affected tile at the moment its effect reaches that tile; a tile it never
// reports is never hit. The returned task ends when the effect is over.
//
// Handlers keep no state between calls: one instance serves every ability of its class, and
// work a handler leaves running after it returns goes to the view's level scope, so leaving the
// level ends it.

#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

#include "host/core/counted.h"
#include "host/core/task.h"
#include "kestrova/contracts/fwd.h"
#include "kestrova/contracts/views.h"
#include "kestrova/model/tile.h"

namespace kestrova::view {
class PlayGameView;
}

namespace custom::view {

using kestrova::Ability;
using kestrova::Tile;
using kestrova::TileCallback;
using kestrova::TileList;
using kestrova::view::PlayGameView;

class AbilityHandler : public host::Counted {
  public:
    virtual host::Task<> HandleAbility(PlayGameView& view, Ability& ability, TileList targetTiles,
                                       TileList affectedTiles, TileCallback onTileComplete) = 0;
};

// An ability's exact class and the handler that shows it.
struct AbilityHandlerEntry {
    std::type_index ability;
    host::Ref<AbilityHandler> handler;
};

class AbilityHandlerTable {
  public:
    template <class TAbility, class THandler>
    void Add() {
        entries_.push_back({std::type_index(typeid(TAbility)), host::MakeRef<THandler>()});
    }
    // The handler for exactly this class; a subclass of a listed class that is not listed itself
    // has none.
    AbilityHandler* Find(const Ability& ability) const;
    std::size_t Size() const noexcept { return entries_.size(); }

  private:
    std::vector<AbilityHandlerEntry> entries_;  // in registration order
};

// The game's table, built on first use and never changed.
const AbilityHandlerTable& AbilityHandlers();

// Awaits `handler` on the ability. A handler's failure is logged and the ability goes on: each
// affected tile the handler has not reported yet is reported once then, and a late report of
// such a tile by the handler's own timers is dropped, so that every tile is hit exactly once and
// none stays locked.
host::Task<> ShowAbility(PlayGameView& view, AbilityHandler& handler, Ability& ability, TileList targetTiles,
                         TileList affectedTiles, TileCallback onTileComplete);

}  // namespace custom::view
