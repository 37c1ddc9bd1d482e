/*
 * Checks the tile and the type of a converting ability, then runs a RainbowConvertAnimator to its
 * end. The animator reports a target when its beam lands and reports the whole list again in
 * SendComplete, so the callback must accept the same tile twice.
 */
#include "custom/view/effects/rainbow_convert_handler.h"

#include <stdexcept>
#include <typeinfo>

#include "custom/rules/abilities/rainbow_abilities.h"
#include "foundation/scene/asset_pool.h"
#include "kestrova/abilities/rainbow_abilities.h"
#include "kestrova/model/tile.h"
#include "kestrova_view/board/play_game_view.h"
#include "ui/sound/haptics.h"

namespace custom::view {

host::Task<> RainbowConvertAnimator::SendComplete(host::Ref<Tile>, TileList affectedTiles,
                                                  TileCallback onTileComplete) {
    if (!onTileComplete) return host::Task<>::Done();
    for (const auto& tile : affectedTiles)
        if (tile) onTileComplete(*tile);
    return host::Task<>::Done();
}

void RainbowConvertAnimator::OnArrivedBeam(Tile& endTile) {
    RainbowAnimator::OnArrivedBeam(endTile);
    ui::HapticHelper::PlayPreset(ui::HapticHelper::PresetType::RainbowConvert);
    // Animate stored this callback before the first beam left; it may be empty, and then only the
    // pulse is played.
    if (OnTileComplete) OnTileComplete(endTile);
}

host::Task<> RainbowConvertAbilityHandler::HandleAbility(PlayGameView& view, Ability& ability,
                                                         TileList targetTiles, TileList affectedTiles,
                                                         TileCallback onTileComplete) {
    if (targetTiles.empty() || !targetTiles.front())
        throw std::invalid_argument("a rainbow needs its own tile");
    // Either class will do, because only the type is checked and no data is read from the ability
    // here.
    if (!dynamic_cast<CustomRainbowConvertAbility*>(&ability) &&
        !dynamic_cast<kestrova::RainbowConvertAbility*>(&ability))
        throw std::bad_cast();
    auto animator = host::MakeRef<RainbowConvertAnimator>(host::RefOf(&ability));
    co_await animator->Animate(view, targetTiles.front(), std::move(affectedTiles),
                               std::move(onTileComplete));
}

}  // namespace custom::view
