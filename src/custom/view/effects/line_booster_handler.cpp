/*
 * Reports the affected tiles one at a time at a fixed step, in the order of their board index.
 * HandleAbility holds the input, reads the direction from the ability and awaits one of two delay
 * methods, which sort the list and pass it to the shared Sweep. Rows go by rising index and
 * columns by falling index. The input hold sits in HandleAbility's frame, so it spans the whole
 * sweep.
 */
#include "custom/view/effects/line_booster_handler.h"

#include <algorithm>
#include <stdexcept>

#include "custom/rules/play/custom_play_game_controller.h"
#include "custom/view/effects/effect_hits.h"
#include "host/core/scheduler.h"
#include "kestrova/abilities/area_abilities.h"
#include "kestrova/model/tile.h"
#include "kestrova_view/board/play_game_view.h"

namespace custom::view {

namespace {

// One tile every step, in list order. Each wait is measured from the start of the sweep, not
// from the frame in which the last one woke, so a long line does not fall a frame behind per tile.
host::Task<> Sweep(TileList tiles, TileCallback onTileComplete) {
    const double start = host::Scheduler::Current().Time().time;
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        // The first tile also waits a step: tiles fall due at 30, 60 and 90 ms. If the second
        // wakes at 70 ms, the third waits only 20.
        const double due =
            start + static_cast<double>(i + 1) * RemoveLineBoosterAbilityHandler::kStepMs / 1000.0;
        co_await host::Delay(due - host::Scheduler::Current().Time().time, host::TimeKind::Scaled);
        if (onTileComplete) onTileComplete(*tiles[i]);
    }
}

TileList SortedBy(TileList tiles, int sign) {
    // Empty entries must go before the sort, since the comparison dereferences both tiles, and so
    // does Sweep later. Indices 12, 3, 7 become 3, 7, 12 with sign 1 and 12, 7, 3 with sign -1.
    std::erase_if(tiles, [](const auto& tile) { return !tile; });
    std::stable_sort(tiles.begin(), tiles.end(),
                     [sign](const auto& a, const auto& b) { return sign * a->Index() < sign * b->Index(); });
    return tiles;
}

}  // namespace

host::Task<> RemoveLineBoosterAbilityHandler::HandleAbility(PlayGameView& view, Ability& ability, TileList,
                                                            TileList affectedTiles,
                                                            TileCallback onTileComplete) {
    if (!view.Controller()) throw std::invalid_argument("the line booster needs the level's controller");
    const InputLockHold input(*view.Controller());
    // The pointer cast yields null for another kind of ability instead of throwing; such an
    // ability is swept in column order.
    const auto* line = dynamic_cast<const kestrova::RemoveLineAbility*>(&ability);
    if (line && line->GetLineDirection() == kestrova::LineDirection::HORIZONTAL)
        co_await HorizontalDelayAsync(std::move(affectedTiles), std::move(onTileComplete));
    else
        co_await VerticalDelayAsync(std::move(affectedTiles), std::move(onTileComplete));
}

host::Task<> RemoveLineBoosterAbilityHandler::HorizontalDelayAsync(TileList affectedTiles,
                                                                   TileCallback onTileComplete) {
    return Sweep(SortedBy(std::move(affectedTiles), 1), std::move(onTileComplete));
}

host::Task<> RemoveLineBoosterAbilityHandler::VerticalDelayAsync(TileList affectedTiles,
                                                                 TileCallback onTileComplete) {
    return Sweep(SortedBy(std::move(affectedTiles), -1), std::move(onTileComplete));
}

}  // namespace custom::view
