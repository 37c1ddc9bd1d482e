/*
 * Starts entity work on the controller's task scope, so the caller carries on at once.
 */
#include "kestrova/entities/board_tasks.h"

#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/model/ability.h"
#include "kestrova/model/tile.h"

namespace kestrova {

void StartOnBoard(IPlayGameController& controller, host::Task<> task) {
    controller.Tasks().Start(std::move(task));
}

void RunDetached(IPlayGameController& controller, const host::Ref<Ability>& ability, Tile& target) {
    if (!ability) return;
    // The list holds an owning link, so the tile stays alive for the task.
    StartOnBoard(controller, ability->Run(controller, TileList{host::RefOf(&target)}));
}

}  // namespace kestrova
