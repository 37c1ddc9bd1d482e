/*
 * Moves a follower along its road, one tile for each count in its hitCount. CheckFollowerTile
 * filters by camera and leaves the rest to the base class, while MoveNextTile makes one move,
 * refills the tile left behind and calls CheckFollowerTile again from the new tile. The count
 * lives on the follower, so nested walks all draw on the same number.
 */
#include "custom/rules/play/follower_step.h"

#include <fmt/format.h>

#include "custom/rules/play/missions.h"
#include "host/core/log.h"
#include "host/core/scheduler.h"
#include "kestrova/contracts/capabilities.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/contracts/views.h"
#include "kestrova/entities/floor/paths.h"
#include "kestrova/entities/pieces/followers.h"
#include "kestrova/model/hit_pipeline.h"
#include "kestrova/model/tile.h"

namespace custom {

host::Task<bool> CustomCheckFollowerStep::CheckFollowerTile(IPlayGameController& controller, Tile& tile) {
    // Clearing the count keeps old hits from being spent once the tile is back in view; the false
    // result also ends the loop in MoveNextTile.
    if (!controller.IsInsideCurrentCamera(tile)) {
        if (auto* follower = tile.GetEntity<FollowerPiece>()) follower->hitCount = 0;
        return host::Task<bool>::FromResult(false);
    }
    return CheckFollowerStep::CheckFollowerTile(controller, tile);
}

bool CustomCheckFollowerStep::CanMoveToNextTile(const Tile& nextTile) const {
    return !nextTile.HasRect();
}

host::Task<> CustomCheckFollowerStep::MoveNextTile(IPlayGameController& controller, Tile& tile,
                                                   FollowerPiece& follower, Road& road, Tile& nextTile) {
    // Paid before anything is awaited: a count of 2 becomes 1 here, so the loop at the end asks
    // for one more walk.
    follower.hitCount -= 1;
    if (RemoveRoad(tile, road)) ChangeRoad(controller, &nextTile);
    {
        // Held from the detach until the move's await ends, and released before the refill below.
        ScopedTileLock dropLock(tile, ScopedTileLock::Kind::Drop);
        // Raised before the detach, and lowered only after the callback has put the entities on
        // the target.
        follower.canMoveTemporary = true;
        const EntityList detached = tile.DetachCanMoveEntities();
        host::Ref<IPlayGameController> board = host::RefOf(controller);
        host::Ref<Tile> target = host::RefOf(nextTile);
        host::Ref<FollowerPiece> walker = host::RefOf(follower);
        // The callback does the placing, so until it runs the detached entities are on neither
        // tile. It captures references by value, which keeps them alive however late it runs.
        HitInfinite(nextTile, controller, HitType::NONE, nullptr, false, [board, target, walker, detached] {
            const EntityList taken = board->MoveEntities(*target, detached);
            for (const auto& entity : taken)
                host::LogVerbose("custom", "<color=red>detachedEntities: {}, {}, {}</color>",
                                 entity->ToString(), target->ToString(), board->FrameCount());
            walker->canMoveTemporary = false;
        });
        co_await controller.OnMoveEntitiesAsync(tile, nextTile, detached);
    }
    co_await CreateNormalPiece(controller, tile);
    // Arriving ends the walk even with moves left in the count.
    if (ArriveGoal(nextTile, follower)) co_return;
    // Each further move is the walk from the new tile; one that goes nowhere ends it.
    while (follower.hitCount >= 1)
        if (!co_await CheckFollowerTile(controller, nextTile)) break;
}

void CustomCheckFollowerStep::HitInfinite(Tile& tile, IPlayGameController& controller, HitType hitType,
                                          Ability* hitAbility, bool hasSpread,
                                          std::function<void()> afterValidation) {
    play_tile::HitWithValidator(tile, controller, hitType, hitAbility, hasSpread,
                                host::MakeRef<CustomInfiniteHitValidator>(std::move(afterValidation)));
}

host::Task<> CustomCheckFollowerStep::CreateNormalPiece(IPlayGameController& controller, Tile& tile) {
    const host::CancellationToken token = controller.CancellationToken();
    // Tested before the first wait, so an already empty tile is refilled without losing a frame.
    while (tile.Piece())
        co_await host::NextFrame(token);
    host::Ref<Entity> piece = controller.CreateEntity(EntityIndex::NORMAL_PIECE);
    if (!piece) co_return;
    if (auto* colored = dynamic_cast<IColor*>(piece.Get()))
        colored->SetColor(controller.CalculateRandomColor());
    tile.SetEntity(std::move(piece), false, false);
}

}  // namespace custom
