#include "custom/view/play/ability_handler.h"

#include <unordered_set>

#include "custom/rules/abilities/rainbow_abilities.h"
#include "custom/rules/abilities/remove_abilities.h"
#include "custom/view/effects/blocker_effect_handlers.h"
#include "custom/view/effects/bomb_effect_handlers.h"
#include "custom/view/effects/diagonal_effect_handlers.h"
#include "custom/view/effects/hit_same_color_handler.h"
#include "custom/view/effects/line_booster_handler.h"
#include "custom/view/effects/line_effect_handlers.h"
#include "custom/view/effects/rainbow_convert_handler.h"
#include "custom/view/effects/rainbow_hit_animator.h"
#include "custom/view/play/hit_all_ability_handler.h"
#include "foundation/scene/asset_pool.h"
#include "host/core/log.h"
#include "host/core/scheduler.h"
#include "kestrova/abilities/area_abilities.h"
#include "kestrova/abilities/board_abilities.h"
#include "kestrova/abilities/rainbow_abilities.h"
#include "kestrova/model/ability.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/mission.h"
#include "kestrova_view/board/play_game_view.h"

namespace custom::view {

AbilityHandler* AbilityHandlerTable::Find(const Ability& ability) const {
    const std::type_index type(typeid(ability));
    for (const auto& entry : entries_)
        if (entry.ability == type) return entry.handler.Get();
    return nullptr;
}

namespace {

// The visual handler of each ability class that has one; the others hit their tiles at once.
AbilityHandlerTable MakeAbilityHandlers() {
    AbilityHandlerTable table;
    table.Add<CustomRemoveLineAbility, RemoveLineWithSpreadAbilityHandler>();
    table.Add<CustomRemoveSquareBombAbility, RemoveSquareBombAbilityHandler>();
    table.Add<CustomRainbowTargetColorAbility, RainbowTargetColorAbilityHandler>();
    table.Add<CustomRemoveCrossAbility, RemoveCrossWithSpreadAbilityHandler>();
    table.Add<CustomRemoveWideCrossAbility, RemoveWideCrossWithSpreadAbilityHandler>();
    table.Add<CustomRainbowLineAbility, RainbowConvertAbilityHandler>();
    table.Add<CustomRainbowBombAbility, RainbowConvertAbilityHandler>();
    table.Add<CustomHitSameColorAbility, HitSameColorAbilityHandler>();
    table.Add<CustomHitAllAbility, CustomHitAllAbilityHandler>();
    table.Add<kestrova::RemoveLineAbility, RemoveLineBoosterAbilityHandler>();
    table.Add<kestrova::RemoveDiagonalCrossAbility, RemoveDiagonalCrossWithColorAbilityHandler>();
    table.Add<kestrova::RemoveLineAndDiagonalCrossAbility,
              RemoveLineAndDiagonalCrossWithColorAbilityHandler>();
    table.Add<kestrova::RemoveWideDiagonalCrossAbility, RemoveWideDiagonalCrossWithColorAbilityHandler>();
    table.Add<CustomRainbowCrossAbility, RainbowConvertAbilityHandler>();
    table.Add<kestrova::RainbowFlyAwayAbility, RainbowConvertAbilityHandler>();
    table.Add<kestrova::DirectionClearAbility, DirectionClearAbilityHandler>();
    return table;
}

}  // namespace

const AbilityHandlerTable& AbilityHandlers() {
    static const AbilityHandlerTable table = MakeAbilityHandlers();
    return table;
}

namespace {

// Which affected tiles a handler has reported. When the handler fails, the view reports the
// rest itself; from then on a late call of the handler's own timers for a tile reported that way
// is dropped, so that no tile is hit twice.
class ReportedTiles : public host::Counted {
  public:
    explicit ReportedTiles(TileCallback inner) : inner_(std::move(inner)) {}

    void Report(Tile& tile) {
        const bool first = reported_.insert(&tile).second;
        if (!first && settled_.contains(&tile)) return;
        if (inner_) inner_(tile);
    }
    // Reports, once each, the tiles of `affected` that were never reported.
    void ReportRest(const TileList& affected) {
        for (const auto& tile : affected) {
            if (!tile || reported_.contains(tile.Get())) continue;
            reported_.insert(tile.Get());
            settled_.insert(tile.Get());
            if (inner_) inner_(*tile);
        }
    }

  private:
    TileCallback inner_;
    std::unordered_set<const Tile*> reported_;  // looked up only, never walked
    std::unordered_set<const Tile*> settled_;
};

host::Task<> ShowReporting(PlayGameView& view, AbilityHandler& handler, Ability& ability,
                           TileList targetTiles, TileList affectedTiles, host::Ref<ReportedTiles> reported) {
    try {
        co_await handler.HandleAbility(view, ability, targetTiles, affectedTiles,
                                       [reported](Tile& tile) { reported->Report(tile); });
    } catch (const host::Cancelled&) {
        throw;  // the level is being left: nothing more is hit
    } catch (const std::exception& error) {
        host::LogError("kestrova_view", "Exception :{}", error.what());
        // The ability keeps its unreported tiles locked until they are hit: without this the
        // board would never settle.
        reported->ReportRest(affectedTiles);
    }
}

}  // namespace

host::Task<> ShowAbility(PlayGameView& view, AbilityHandler& handler, Ability& ability, TileList targetTiles,
                         TileList affectedTiles, TileCallback onTileComplete) {
    return ShowReporting(view, handler, ability, std::move(targetTiles), std::move(affectedTiles),
                         host::MakeRef<ReportedTiles>(std::move(onTileComplete)));
}

}  // namespace custom::view
