/*
 * Picks the tiles that a merged rainbow may convert, filtering the playing tiles by piece kind,
 * incoming flights and colour.
 */
#include "custom/rules/abilities/rainbow_convert_strategy.h"

#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/model/tile.h"

namespace custom {

using namespace kestrova;

bool CustomRainbowConvertStrategy::HasConvertTargetEntity(const Tile& tile) {
    return tile.HasEntity(EntityIndex::NORMAL_PIECE);
}

std::optional<TileList> CustomRainbowConvertStrategy::GetAffectedTilesForConvert(
    IPlayGameController& controller, ColorIndex color) {
    // The caller tells the two results apart: nullopt ends its search for a colour, an empty list
    // sends it on to the next.
    if (!color.IsReal()) return std::nullopt;
    TileList tiles;
    for (const auto& tile : controller.PlayingTiles()) {
        if (!HasConvertTargetEntity(*tile) || tile->FlyAwayCount() > 0) continue;
        const Entity* piece = tile->Piece();
        const IColor* colored = piece ? piece->AsColor() : nullptr;
        if (colored && colored->GetColor() == color) tiles.push_back(tile);
    }
    return tiles;
}

}  // namespace custom
