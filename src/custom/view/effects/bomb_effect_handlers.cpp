/*
 * Shows bomb explosions and times the hits on the tiles they reach. Each handler gives every
 * affected tile its own delayed hit, places one explosion at the origin and then waits for the
 * hits together with a fixed hold. The square bomb uses one delay for all its tiles and picks its
 * effect by range; the rhombus bomb derives the delay from distance and picks by colour and range.
 */
#include "custom/view/effects/bomb_effect_handlers.h"

#include <fmt/format.h>

#include <stdexcept>
#include <string>
#include <typeinfo>

#include "custom/rules/abilities/remove_abilities.h"
#include "custom/rules/config/colors.h"
#include "custom/view/effects/effect_hits.h"
#include "custom/view/play/custom_play_game_view.h"
#include "host/core/log.h"
#include "kestrova/abilities/spread_abilities.h"
#include "kestrova/model/tile.h"
#include "kestrova_view/board/play_game_view.h"

namespace custom::view {

namespace {

constexpr const char* kNoOrigin = "an explosion needs its origin tile";

}  // namespace

// --- the square bomb

host::Task<> RemoveSquareBombAbilityHandler::HandleAbility(PlayGameView& view, Ability& ability,
                                                           TileList targetTiles, TileList affectedTiles,
                                                           TileCallback onTileComplete) {
    auto& bomb = AbilityAs<CustomRemoveSquareBombAbility>(ability);
    const host::Ref<Tile> origin = OriginTile(targetTiles, kNoOrigin);
    TileHits hits;
    // Empty entries in the affected list are skipped, because the hit needs a real tile.
    for (const auto& tile : affectedTiles)
        if (tile) hits.Add(DelayTileExplosionFromDistance(view, origin, tile, affectedTiles, onTileComplete));
    DrawBombEffect(view, bomb, TilePosition(view, *origin));
    // The hold has the same length as the hits, so a bomb with no affected tiles still takes its
    // 100 ms.
    co_await hits.All(DelayMs(kHitMs));
}

// Not a coroutine: it hands back the task of HitAfter, so the view and the tile list, passed by
// reference, are not kept beyond the call. The origin plays no part in the delay.
host::Task<> RemoveSquareBombAbilityHandler::DelayTileExplosionFromDistance(PlayGameView&, host::Ref<Tile>,
                                                                            host::Ref<Tile> affectedTile,
                                                                            const TileList&,
                                                                            TileCallback onTileComplete) {
    return HitAfter(kHitMs, std::move(affectedTile), std::move(onTileComplete));
}

void RemoveSquareBombAbilityHandler::DrawBombEffect(PlayGameView& view,
                                                    const CustomRemoveSquareBombAbility& ability,
                                                    glm::vec3 position) {
    // Only a range of exactly 3 counts as big; it selects both the shake and the larger effect.
    const bool big = ability.ExplosionRange() == kBigRange;
    // The shake is the game's play view's; another view shows the explosion without it.
    if (big)
        if (auto* gameView = dynamic_cast<CustomPlayGameView*>(&view)) gameView->ShakeBoard();
    const char* name = big ? "CrashBombBig" : "CrashBomb";
    host::Log(host::LogLevel::Verbose, "custom_view",
              fmt::format("DrawBombEffect : {0}, {1}", name, ability.ExplosionRange()));
    PlaceEffect(name, position);
}

// --- the rhombus bomb

const RemoveRhombusBombWithSpreadAbilityHandler::EffectInfo*
RemoveRhombusBombWithSpreadAbilityHandler::EffectNames(kestrova::ColorIndex color) {
    // The table is static, so the pointer handed out stays valid after the call. A new colour
    // needs its row here, and its two effects belong in the list of AbilityEffects too.
    struct Row {
        kestrova::ColorIndex color;
        EffectInfo info;
    };
    static const Row kRows[] = {
        {CustomColorIndex::RED, {"CrashBombRed", "CrashBombRedBig"}},
        {CustomColorIndex::YELLOW, {"CrashBombYellow", "CrashBombYellowBig"}},
        {CustomColorIndex::GREEN, {"CrashBombGreen", "CrashBombGreenBig"}},
        {CustomColorIndex::BLUE, {"CrashBombBlue", "CrashBombBlueBig"}},
        {CustomColorIndex::PURPLE, {"CrashBombPurple", "CrashBombPurpleBig"}},
        {CustomColorIndex::ORANGE, {"CrashBombOrange", "CrashBombOrangeBig"}},
    };
    for (const auto& row : kRows)
        if (row.color == color) return &row.info;
    return nullptr;
}

host::Task<> RemoveRhombusBombWithSpreadAbilityHandler::HandleAbility(PlayGameView& view, Ability& ability,
                                                                      TileList targetTiles,
                                                                      TileList affectedTiles,
                                                                      TileCallback onTileComplete) {
    auto& bomb = AbilityAs<kestrova::RemoveRhombusBombWithSpreadAbility>(ability);
    const host::Ref<Tile> origin = OriginTile(targetTiles, kNoOrigin);
    TileHits hits;
    for (const auto& tile : affectedTiles)
        if (tile) hits.Add(DelayTileExplosionFromDistance(view, origin, tile, affectedTiles, onTileComplete));
    DrawBombEffect(bomb, TilePosition(view, *origin));
    // The explosion is held for a full second, which sets the shortest duration of the ability;
    // hits on very distant tiles can make it longer.
    co_await hits.All(DelayMs(kHoldMs));
}

host::Task<> RemoveRhombusBombWithSpreadAbilityHandler::DelayTileExplosionFromDistance(
    PlayGameView&, host::Ref<Tile> originTile, host::Ref<Tile> affectedTile, const TileList&,
    TileCallback onTileComplete) {
    // Worked out in its own statement because the next one moves the tile away, and the order in
    // which arguments are evaluated is not fixed. At 50 ms per tile, a tile 3 steps away waits 150
    // ms.
    const int delay = DistanceDelayMs(*affectedTile, *originTile);
    return HitAfter(delay, std::move(affectedTile), std::move(onTileComplete));
}

void RemoveRhombusBombWithSpreadAbilityHandler::DrawBombEffect(
    const kestrova::RemoveRhombusBombWithSpreadAbility& ability, glm::vec3 position) {
    const EffectInfo* names = EffectNames(ability.GetColor());
    // A colour without a row shows no explosion, but its tiles are still hit, since HandleAbility
    // has already added the hits and the hold does not depend on the effect.
    if (!names) return;
    PlaceEffect(ability.explosionRange == 3 ? names->bigEffectName : names->normalEffectName, position);
}

}  // namespace custom::view
