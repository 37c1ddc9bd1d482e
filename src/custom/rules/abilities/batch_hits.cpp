/*
 * Sends each hit to the shared hits_ object as a task on the controller's scope, or to
 * play_tile::Hit when its spread is not the ability's.
 */
#include "custom/rules/abilities/batch_hits.h"

#include <cassert>

#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/model/ability.h"

namespace custom {

using namespace kestrova;

BatchHits::BatchHits(IPlayGameController& controller, Ability& ability)
    : controller_(controller), ability_(&ability), hits_(controller, ability) {
    assert(!controller.View() && "a board with a view paces its hits by the view's reports");
}

// The ability's spread flag is read anew at each call.
void BatchHits::Hit(Tile& tile, HitType hitType, bool hasSpread) {
    // The batch's hits lay a spread as the ability does.
    if (hasSpread != ability_->hasSpread) {
        play_tile::Hit(tile, controller_, hitType, ability_.Get(), hasSpread);
        return;
    }
    controller_.Tasks().Start(hits_.Hit(tile, hitType));
}

}  // namespace custom
