/*
 * Draws the beams of the diagonal abilities and times the hits along them. The three handlers
 * share one path: they place beams at the origin, add the locking of adjacent tiles, add a
 * DelayDiagonalHit for each affected tile, and wait for all of it. That hit waits by distance,
 * pushes the neighbours away from the origin and then reports the tile. The handlers differ in the
 * beams they draw, in whether row and column tiles push too, and in an extra delay for one of the
 * wide bands.
 */
#include "custom/view/effects/diagonal_effect_handlers.h"

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <typeinfo>

#include "custom/rules/config/game_initializer.h"
#include "custom/view/board/custom_tile_view.h"
#include "custom/view/effects/effect_hits.h"
#include "custom/view/play/custom_play_game_view.h"
#include "kestrova/model/tile.h"
#include "kestrova_view/board/play_game_view.h"

namespace custom::view {

using kestrova::Direction;
using kestrova::FlagLineDirection;
using kestrova::LineDirection;

namespace {

bool Has(FlagLineDirection flags, FlagLineDirection bit) {
    // The flags are compared as integers; true as soon as one bit is shared.
    return (static_cast<std::int32_t>(flags) & static_cast<std::int32_t>(bit)) != 0;
}

void Beam(glm::vec3 position, float degrees) {
    PlaceEffect("LinePieceEffect", position, degrees);
}

void ShakeBoardOf(PlayGameView& view) {
    if (auto* game = dynamic_cast<CustomPlayGameView*>(&view)) game->ShakeBoard();
}

void PushFrom(PlayGameView& view, Tile& tile, Direction direction) {
    // At the edge of the board there is no neighbour, and nothing is pushed.
    if (Tile* neighbour = tile.Neighbour(direction))
        CustomTileExtension::DoShockWaveMove(*neighbour, view, &tile, 1, 1.0f);
}

}  // namespace

// The tilt of a beam along a tile's diagonal, measured from upright, which is 0 degrees here.
// Square tiles give 45 - 90 = -45; tiles twice as high as wide give about 63.4 - 90 = -26.6. Used
// as it is, the angle follows the rising diagonal; negated, the falling one.
float DiagonalAngle() {
    const CustomGameInitializer& initializer = CustomGameInitializer::Initializer();
    return std::atan2(initializer.TileHeight(), initializer.TileWidth()) * 180.0f /
               std::numbers::pi_v<float> -
           90.0f;
}

// The tiles are held by value across the waits, but the view is a reference and must outlive the
// task. Neither tile may be null.
host::Task<> DelayDiagonalHit(PlayGameView& view, host::Ref<Tile> affectedTile, host::Ref<Tile> startTile,
                              bool alongLines, int extraDelayMs, TileCallback onTileComplete) {
    // The two waits add up, so the extra delay shifts a whole band without changing its spread
    // from tile to tile.
    co_await DelayMs(extraDelayMs);
    co_await CustomTileExtension::DelayFromDistance(*affectedTile, *startTile);
    Tile& tile = *affectedTile;
    const int x = tile.X(), y = tile.Y(), sx = startTile->X(), sy = startTile->Y();
    // The quadrant decides the two neighbours that lie farther from the origin. With the start at
    // (4, 4), a tile at (6, 6) pushes its upper and right neighbours. A tile in the start's row or
    // column matches none of the four cases.
    if (x > sx && y > sy) {
        PushFrom(view, tile, Direction::UP);
        PushFrom(view, tile, Direction::RIGHT);
    } else if (x > sx && y < sy) {
        PushFrom(view, tile, Direction::RIGHT);
        PushFrom(view, tile, Direction::DOWN);
    } else if (x < sx && y > sy) {
        PushFrom(view, tile, Direction::UP);
        PushFrom(view, tile, Direction::LEFT);
    } else if (x < sx && y < sy) {
        PushFrom(view, tile, Direction::LEFT);
        PushFrom(view, tile, Direction::DOWN);
    }
    // Tiles on the row push up and down, those on the column left and right, so the push goes
    // sideways from the beam. The start tile meets both tests and pushes all four ways.
    if (alongLines) {
        if (y == sy) {
            PushFrom(view, tile, Direction::DOWN);
            PushFrom(view, tile, Direction::UP);
        }
        if (x == sx) {
            PushFrom(view, tile, Direction::LEFT);
            PushFrom(view, tile, Direction::RIGHT);
        }
    }
    // Reported after the pushes, and the callback may be empty.
    if (onTileComplete) onTileComplete(tile);
}

// --- both diagonals

host::Task<> RemoveDiagonalCrossWithColorAbilityHandler::HandleAbility(PlayGameView& view, Ability& ability,
                                                                       TileList targetTiles,
                                                                       TileList affectedTiles,
                                                                       TileCallback onTileComplete) {
    auto& cross = AbilityAs<kestrova::RemoveDiagonalCrossAbility>(ability);
    const host::Ref<Tile> origin = OriginTile(targetTiles);
    const glm::vec3 position = TilePosition(view, *origin);
    DrawLinePieceEffect(cross, position, LineDirection::HORIZONTAL);
    DrawLinePieceEffect(cross, position, LineDirection::VERTICAL);
    TileHits hits;
    // Added to the same set as the hits, so the ability also waits for the lock to finish.
    hits.Add(LockAdjacentTiles(targetTiles));
    for (const auto& tile : affectedTiles)
        if (tile) hits.Add(DelayDiagonalHit(view, tile, origin, false, 0, onTileComplete));
    co_await hits.All(host::Task<>::Done());
}

void RemoveDiagonalCrossWithColorAbilityHandler::DrawLinePieceEffect(
    const kestrova::RemoveDiagonalCrossAbility&, glm::vec3 effectPosition, LineDirection direction) {
    const float a = DiagonalAngle();
    // The line directions stand for the diagonals here: HORIZONTAL draws the falling one and
    // VERTICAL the rising one.
    if (direction == LineDirection::HORIZONTAL)
        Beam(effectPosition, -a);
    else if (direction == LineDirection::VERTICAL)
        Beam(effectPosition, a);
    else
        PlaceEffect("LinePieceEffect", effectPosition);
}

// --- the diagonals with the row and the column

host::Task<> RemoveLineAndDiagonalCrossWithColorAbilityHandler::HandleAbility(PlayGameView& view,
                                                                              Ability& ability,
                                                                              TileList targetTiles,
                                                                              TileList affectedTiles,
                                                                              TileCallback onTileComplete) {
    auto& cross = AbilityAs<kestrova::RemoveLineAndDiagonalCrossAbility>(ability);
    const host::Ref<Tile> origin = OriginTile(targetTiles);
    DrawLinePieceEffect(cross, TilePosition(view, *origin));
    TileHits hits;
    hits.Add(LockAdjacentTiles(targetTiles));
    // Row and column pushes are switched on whatever the ability's line flags say; the flags
    // matter only for the beams drawn.
    for (const auto& tile : affectedTiles)
        if (tile) hits.Add(DelayDiagonalHit(view, tile, origin, true, 0, onTileComplete));
    co_await hits.All(host::Task<>::Done());
}

void RemoveLineAndDiagonalCrossWithColorAbilityHandler::DrawLinePieceEffect(
    const kestrova::RemoveLineAndDiagonalCrossAbility& ability, glm::vec3 effectPosition) {
    const float a = DiagonalAngle();
    auto createEffect = [&](FlagLineDirection direction) {
        switch (direction) {
            case FlagLineDirection::DIAGONAL_INCREASE:
                Beam(effectPosition, a);
                break;
            case FlagLineDirection::DIAGONAL_DECREASE:
                Beam(effectPosition, -a);
                break;
            case FlagLineDirection::HORIZONTAL:
                Beam(effectPosition, -90);
                break;
            case FlagLineDirection::VERTICAL:
                Beam(effectPosition, 0);
                break;
            default:
                PlaceEffect("LinePieceEffect", effectPosition);
                break;
        }
    };
    // Both diagonals are drawn each time, the row and the column only when their bit is set in the
    // ability's line.
    createEffect(FlagLineDirection::DIAGONAL_INCREASE);
    createEffect(FlagLineDirection::DIAGONAL_DECREASE);
    if (Has(ability.line, FlagLineDirection::HORIZONTAL)) createEffect(FlagLineDirection::HORIZONTAL);
    if (Has(ability.line, FlagLineDirection::VERTICAL)) createEffect(FlagLineDirection::VERTICAL);
}

// --- the wide diagonal bands

FlagLineDirection RemoveWideDiagonalCrossWithColorAbilityHandler::BandOf(const Tile& tile,
                                                                         const Tile& origin) {
    // The sign of the product tells the quadrant pair. From (4, 4), a tile at (6, 3) gives -1 × 2
    // = -2 and belongs to the falling band. A product of 0, meaning the origin or a tile in its
    // row or column, falls to the rising band.
    return (tile.Y() - origin.Y()) * (tile.X() - origin.X()) < 0 ? FlagLineDirection::DIAGONAL_DECREASE
                                                                 : FlagLineDirection::DIAGONAL_INCREASE;
}

host::Task<> RemoveWideDiagonalCrossWithColorAbilityHandler::HandleAbility(PlayGameView& view,
                                                                           Ability& ability,
                                                                           TileList targetTiles,
                                                                           TileList affectedTiles,
                                                                           TileCallback onTileComplete) {
    auto& cross = AbilityAs<kestrova::RemoveWideDiagonalCrossAbility>(ability);
    const host::Ref<Tile> origin = OriginTile(targetTiles);
    // The beams run on by themselves; leaving the level ends them with the level's other work.
    view.LevelTasks().Start(DrawLinePieceEffect(view, cross, TilePosition(view, *origin)));
    TileHits hits;
    hits.Add(LockAdjacentTiles(targetTiles));
    for (const auto& tile : affectedTiles) {
        if (!tile) continue;
        // The same constant separates the two volleys of beams in DrawLinePieceEffect; keep both
        // on it, or the falling band's tiles go off out of step with its beams.
        const int wait = BandOf(*tile, *origin) == FlagLineDirection::DIAGONAL_DECREASE ? kFallingDelayMs : 0;
        hits.Add(DelayDiagonalHit(view, tile, origin, false, wait, onTileComplete));
    }
    co_await hits.All(host::Task<>::Done());
}

// Runs on after HandleAbility may have ended, so it takes the position by value and does not read
// the ability. The view is used again after the wait.
host::Task<> RemoveWideDiagonalCrossWithColorAbilityHandler::DrawLinePieceEffect(
    PlayGameView& view, const kestrova::RemoveWideDiagonalCrossAbility&, glm::vec3 effectPosition) {
    const float a = DiagonalAngle();
    const float o = kBandOffset;
    const glm::vec3 p = effectPosition;
    ShakeBoardOf(view);
    // Three parallel beams make up the band: one through the origin and one on either side,
    // shifted across the rising diagonal. The falling volley below shifts along the other pair of
    // corners.
    for (const glm::vec3 at : {p, p + glm::vec3(-o, o, 0), p + glm::vec3(o, -o, 0)})
        Beam(at, a);
    co_await DelayMs(kFallingDelayMs);
    // Each volley has its own shake, so the board shakes twice.
    ShakeBoardOf(view);
    for (const glm::vec3 at : {p, p + glm::vec3(o, o, 0), p + glm::vec3(-o, -o, 0)})
        Beam(at, -a);
}

}  // namespace custom::view
