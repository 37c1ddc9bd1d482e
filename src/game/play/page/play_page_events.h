#pragma once
// Listeners of the play page: the page events that tutorials and helpers follow, and the booster
// use that the touch handler hands to the page.

#include "custom/view/play/game_end_result.h"
#include "host/core/task.h"
#include "kestrova/contracts/fwd.h"

namespace custom::view {
class CustomPlayGameView;
}

namespace game {

class IPlayPageEvent {
  public:
    virtual ~IPlayPageEvent() = default;
    virtual void OnStartGame(int levelIndex) = 0;
    virtual void OnEndGame(custom::view::GameEndReason result, kestrova::IPlayGameController& controller) = 0;
    virtual void OnUseBooster(kestrova::Tile& tile, kestrova::Ability& ability) = 0;
};

// The play page's side of an in-level booster aimed at a tile: the bar plays and spends it.
class IUseBoosterListener {
  public:
    virtual ~IUseBoosterListener() = default;
    virtual host::Task<> UseBooster(custom::view::CustomPlayGameView& view, kestrova::Ability& ability,
                                    kestrova::TileList tiles) = 0;
};

}  // namespace game
