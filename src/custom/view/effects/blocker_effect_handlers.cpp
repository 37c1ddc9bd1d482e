/*
 * Times the hits of abilities that blockers release and, for the direction-clear blocker, moves
 * the blocker's own view along with them. Both handlers take the origin from the target tiles,
 * give each affected tile a delay that grows with its distance from there, and collect the hits in
 * a TileHits that they await at the end. The drive runs beside the hits, not before them.
 */
#include "custom/view/effects/blocker_effect_handlers.h"

#include <cmath>
#include <stdexcept>
#include <typeinfo>

#include "custom/rules/config/game_parameters.h"
#include "custom/view/blockers/direction_clear_view.h"
#include "custom/view/effects/effect_hits.h"
#include "host/core/handle.h"
#include "kestrova/model/tile.h"
#include "kestrova_view/board/play_game_view.h"
#include "kestrova_view/board/tile_view.h"

namespace custom::view {

namespace {

constexpr const char* kNoOrigin = "a blocker's effect needs its own tile";

}  // namespace

// --- the direction-clear blocker

host::Task<> DirectionClearAbilityHandler::HandleAbility(PlayGameView& view, Ability&, TileList targetTiles,
                                                         TileList affectedTiles,
                                                         TileCallback onTileComplete) {
    const host::Ref<Tile> origin = OriginTile(targetTiles, kNoOrigin);
    kestrova::view::TileView* originView = view.GetTileView(*origin);
    kestrova::Entity* piece = origin->Piece();
    auto* pieceView =
        originView && piece
            ? dynamic_cast<CustomDirectionClearBlockerPieceView*>(originView->GetEntityView(*piece))
            : nullptr;
    // Thrown before the first wait, so a wrong or missing view fails the ability with no tile hit
    // and no jump begun.
    if (!pieceView) throw std::bad_cast();
    // The board may give the view back meanwhile; a reused view is not this drive's to touch.
    const host::Lease<CustomDirectionClearBlockerPieceView> mower(pieceView);
    // Read once, so that the hits and the drive share one pace even if the tuning changes during
    // the jump.
    const float perTile = GameParametersManager::Instance().lawnMowerMoveDurationPerTile;

    // The raw pointer is used no further than this call; after the wait only the lease tells
    // whether the view is still there.
    co_await pieceView->PlayJumpAnimation();

    int farthest = 0;
    host::Ref<Tile> moveTarget;
    TileHits hits;
    for (const auto& tile : affectedTiles) {
        if (!tile) continue;
        const int distance = TileDistance(*tile, *origin);
        // The comparison is strict from 0, so the origin itself is never a target to drive to, and
        // among equally distant tiles the first one wins.
        if (distance > farthest) {
            farthest = distance;
            moveTarget = tile;
        }
        // With 0.1 s per tile, a tile 3 steps away gets (0.1 + 0.3) × 1000 = 400 ms.
        const int delay = static_cast<int>(std::lround((perTile + perTile * distance) * 1000));
        hits.Add(HitAfter(delay, tile, onTileComplete));
    }
    kestrova::view::TileView* targetView = moveTarget ? view.GetTileView(*moveTarget) : nullptr;
    // Nothing to clear: the blocker stays where it jumped.
    host::Task<> drive =
        mower && targetView ? mower->PlayMoveAnimation(perTile, *targetView, farthest) : host::Task<>::Done();
    co_await hits.All(std::move(drive));
}

// --- the group blocker

int DestroyGroupBlockerPieceAbilityHandler::GetTileDistance(const Tile& a, const Tile& b) {
    return TileDistance(a, b);
}

host::Task<> DestroyGroupBlockerPieceAbilityHandler::HandleAbility(PlayGameView&, Ability&,
                                                                   TileList targetTiles,
                                                                   TileList affectedTiles,
                                                                   TileCallback onTileComplete) {
    const host::Ref<Tile> destroyedPosition = OriginTile(targetTiles, kNoOrigin);
    TileHits hits;
    // Steps 0 and 1 give 0 ms, step 2 gives 100 ms and step 3 gives 200 ms.
    for (const auto& tile : affectedTiles)
        if (tile)
            hits.Add(HitAfter(HitDelayMs(GetTileDistance(*destroyedPosition, *tile)), tile, onTileComplete));
    co_await hits.All(host::Task<>::Done());
}

}  // namespace custom::view
