#pragma once
// Effects that land tile by tile as the view's animation reaches them. The tiles stay locked until
// their turn, so the board is not stable while the effect is under way. Whatever the view has not
// reported when its animation task ends (a view without an animation for the ability reports
// nothing) lands then, so a view can never leave a tile locked; a report after that is ignored.

#include <functional>

#include "host/core/task.h"
#include "kestrova/contracts/fwd.h"

namespace kestrova {

using TileAction = std::function<void(Tile& tile)>;

// Which of a tile's counters holds it while it waits: the general lock keeps it from being hit or
// matched; the drop lock only keeps pieces from falling through it.
enum class PaceLock { General, Drop };

// Locks each entry of `affected` (a tile listed twice is locked twice), hands the list to the
// view's OnPrepareAbility and, per report, unlocks the tile and runs `act` on it. Without a view,
// runs `act` on every entry at once, in list order. Returns at once either way.
void PaceByView(IPlayGameController& controller, Ability& ability, const TileList* targets, TileList affected,
                TileAction act, PaceLock lock = PaceLock::General);

}  // namespace kestrova

namespace kestrova {

// The same, for a run that waits: the task ends once every tile has landed (at once without a
// view). Dropping the task releases the locks of the tiles still waiting, without landing them.
host::Task<> PaceByViewAndWait(IPlayGameController& controller, Ability& ability, const TileList* targets,
                               TileList affected, TileAction act, PaceLock lock = PaceLock::General);

}  // namespace kestrova
