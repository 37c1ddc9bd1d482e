/*
 * Starts the effect of a line clear at its origin tile and hits each affected tile after a delay
 * that grows with distance. The three handlers share one path: check the ability's kind, find the
 * origin, start the effect, collect a timed hit per tile and await them all with kHoldMs. Their
 * hits all pass through the line handler's DelayTileExplosionFromDistance, so a timing change
 * there reaches all three. The handler for two merged line pieces also needs colours and briefly
 * locks one of its targets.
 */
#include "custom/view/effects/line_effect_handlers.h"

#include <stdexcept>
#include <typeinfo>

#include "custom/view/effects/effect_hits.h"
#include "custom/view/play/combine_effects.h"
#include "kestrova/abilities/spread_abilities.h"
#include "kestrova/model/tile.h"
#include "kestrova_view/board/play_game_view.h"
#include "ui/effects/effect_handler.h"

namespace custom::view {

using kestrova::LineDirection;

namespace {

// The sound and pulse of a line effect, when it carries them.
void PlaySoundAndHaptic(ui::EffectHandler* effect) {
    // PlaceEffect returns null when the pool lacks the item; the beam, sound and pulse are then
    // left out, and the hits still run.
    if (!effect) return;
    if (auto* sound = effect->GetNode().GetComponent<LinePieceEffectHandler>()) {
        sound->PlaySound();
        sound->PlayHaptic();
    }
}

// "LinePieceEffect" is an upright beam; a row turns it a quarter.
void DrawLineBeam(glm::vec3 position, LineDirection direction) {
    // Row and column both set the rotation outright, to 90 and 0 degrees. Any other direction
    // takes the overload that leaves the effect's rotation as it came.
    ui::EffectHandler* effect = nullptr;
    if (direction == LineDirection::HORIZONTAL)
        effect = PlaceEffect("LinePieceEffect", position, 90);
    else if (direction == LineDirection::VERTICAL)
        effect = PlaceEffect("LinePieceEffect", position, 0);
    else
        effect = PlaceEffect("LinePieceEffect", position);
    PlaySoundAndHaptic(effect);
}

}  // namespace

// --- a line piece

host::Task<> RemoveLineWithSpreadAbilityHandler::HandleAbility(PlayGameView& view, Ability& ability,
                                                               TileList targetTiles, TileList affectedTiles,
                                                               TileCallback onTileComplete) {
    // The cast comes first so that an ability of the wrong kind throws before anything is drawn or
    // any hit is scheduled.
    auto& line = AbilityAs<kestrova::RemoveLineWithSpreadAbility>(ability);
    const host::Ref<Tile> origin = OriginTile(targetTiles);
    DrawLinePieceEffect(line, TilePosition(view, *origin));
    TileHits hits;
    // Empty entries are skipped here because the delay is worked out from the tile itself. Each
    // hit gets its own copy of the callback.
    for (const auto& tile : affectedTiles)
        if (tile)
            hits.Add(DelayTileExplosionFromDistance(view, origin, tile, LineDirection::HORIZONTAL,
                                                    onTileComplete));
    // Ends at the later of the hold and the farthest hit: a tile 12 steps away is hit at 600 ms,
    // and the task lasts at least that long.
    co_await hits.All(DelayMs(kHoldMs));
}

host::Task<> RemoveLineWithSpreadAbilityHandler::DelayTileExplosionFromDistance(PlayGameView&,
                                                                                host::Ref<Tile> originTile,
                                                                                host::Ref<Tile> affectedTile,
                                                                                LineDirection,
                                                                                TileCallback onTileComplete) {
    // The delay is computed in its own statement because the next line moves the tile away.
    // Written inside that call, it could read a tile already moved from, as the order in which
    // arguments are evaluated is not fixed.
    const int delay = DistanceDelayMs(*affectedTile, *originTile);
    return HitAfter(delay, std::move(affectedTile), std::move(onTileComplete));
}

void RemoveLineWithSpreadAbilityHandler::DrawLinePieceEffect(
    const kestrova::RemoveLineWithSpreadAbility& ability, glm::vec3 effectPosition) {
    DrawLineBeam(effectPosition, ability.GetLineDirection());
}

// --- two line pieces merged

host::Task<> RemoveCrossWithSpreadAbilityHandler::HandleAbility(PlayGameView& view, Ability& ability,
                                                                TileList targetTiles, TileList affectedTiles,
                                                                TileCallback onTileComplete) {
    auto& cross = AbilityAs<kestrova::RemoveCrossWithSpreadAbility>(ability);
    // Both the missing and the empty list are refused up front, since the drawing below reads
    // colors[0] without a further check.
    if (!cross.colors || cross.colors->empty())
        throw std::invalid_argument("RemoveCrossWithSpreadAbility's Color Must Exist");
    const host::Ref<Tile> origin = OriginTile(targetTiles);
    // Only the combination display draws beams; with any other display type the tiles are still
    // locked and hit on the same schedule.
    if (cross.displayType == kestrova::RemoveCrossWithSpreadAbility::DISPLAY_COMBINATION) {
        const glm::vec3 position = TilePosition(view, *origin);
        const auto& colors = *cross.colors;
        DrawLinePieceEffect(cross, position, LineDirection::HORIZONTAL, colors[0]);
        // With a single colour, both beams are given that one; with two or more, the column beam
        // gets the second.
        DrawLinePieceEffect(cross, position, LineDirection::VERTICAL,
                            colors.size() > 1 ? colors[1] : colors[0]);
    }
    TileHits hits;
    // The lock joins the same list as the hits, so when it applies the handler lasts at least its
    // 350 ms. With fewer than three targets it adds a task that is already done.
    hits.Add(LockAdjacentTiles(targetTiles));
    for (const auto& tile : affectedTiles)
        if (tile)
            hits.Add(RemoveLineWithSpreadAbilityHandler::DelayTileExplosionFromDistance(
                view, origin, tile, LineDirection::HORIZONTAL, onTileComplete));
    co_await hits.All(DelayMs(RemoveLineWithSpreadAbilityHandler::kHoldMs));
}

void RemoveCrossWithSpreadAbilityHandler::DrawLinePieceEffect(const kestrova::RemoveCrossWithSpreadAbility&,
                                                              glm::vec3 effectPosition,
                                                              LineDirection direction, kestrova::ColorIndex) {
    // The beam depends on the direction alone; the colour does not change what is drawn here.
    DrawLineBeam(effectPosition, direction);
}

// --- a line piece merged with a bomb

host::Task<> RemoveWideCrossWithSpreadAbilityHandler::HandleAbility(PlayGameView& view, Ability& ability,
                                                                    TileList targetTiles,
                                                                    TileList affectedTiles,
                                                                    TileCallback onTileComplete) {
    // Called for its check alone: it throws std::bad_cast for another kind of ability, and the
    // typed reference is not needed afterwards.
    AbilityAs<kestrova::RemoveWideCrossWithSpreadAbility>(ability);
    const host::Ref<Tile> origin = OriginTile(targetTiles);
    // One effect covers the whole shape, so no direction is read from the ability and no beam is
    // turned.
    CreateEffect(TilePosition(view, *origin));
    TileHits hits;
    for (const auto& tile : affectedTiles)
        if (tile)
            hits.Add(DelayTileExplosionFromDistance(view, origin, tile, LineDirection::HORIZONTAL,
                                                    onTileComplete));
    co_await hits.All(DelayMs(RemoveLineWithSpreadAbilityHandler::kHoldMs));
}

host::Task<> RemoveWideCrossWithSpreadAbilityHandler::DelayTileExplosionFromDistance(
    PlayGameView& view, host::Ref<Tile> originTile, host::Ref<Tile> affectedTile, LineDirection lineDirection,
    TileCallback onTileComplete) {
    // Forwards to the line handler so that a wide cross spreads at the same 50 ms per tile as a
    // single line.
    return RemoveLineWithSpreadAbilityHandler::DelayTileExplosionFromDistance(
        view, std::move(originTile), std::move(affectedTile), lineDirection, std::move(onTileComplete));
}

void RemoveWideCrossWithSpreadAbilityHandler::CreateEffect(glm::vec3 position) {
    PlaySoundAndHaptic(PlaceEffect("LineBomb", position));
}

}  // namespace custom::view
