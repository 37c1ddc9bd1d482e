#pragma once
// Work that entities start without awaiting it runs on the board's task scope, which logs a
// failure and cancels what is left when the board goes.

#include "host/core/task.h"
#include "kestrova/contracts/fwd.h"

namespace kestrova {

void StartOnBoard(IPlayGameController& controller, host::Task<> task);
// Runs `ability` on the one tile `target`, not awaited. An empty ability does nothing.
void RunDetached(IPlayGameController& controller, const host::Ref<Ability>& ability, Tile& target);

}  // namespace kestrova
