/*
 * Walks followers along their roads until their step count is spent or something ends the walk.
 * Activate starts a walk per follower tile, and CheckFollowerTile chooses between moving on and
 * striking the next tile. Both branches call CheckFollowerTile again, so a walk is a chain of
 * nested tasks, bounded by hitCount, which drops by one before each recursion.
 */
#include "kestrova/rules/steps/follower_step.h"

#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/contracts/views.h"
#include "kestrova/entities/floor/paths.h"
#include "kestrova/entities/pieces/followers.h"
#include "kestrova/model/hit_pipeline.h"
#include "kestrova/model/tile.h"
#include "kestrova/rules/interaction_helper.h"

namespace kestrova {

namespace {

// Drops the bool so that walks fit the task list for WhenAll; the coroutine owns the walk until it
// ends.
host::Task<> WalkDone(host::Task<bool> walk) {
    co_await walk;
}

}  // namespace

bool CheckFollowerStep::HasFollower(const Tile& tile) const {
    return tile.HasEntity(EntityIndex::FOLLOWER_BLOCKER_PIECE) ||
           tile.HasEntity(EntityIndex::FOLLOWER_RECEIVER_PIECE);
}

bool CheckFollowerStep::CanMoveToNextTile(const Tile& nextTile) const {
    return nextTile.HasEntity(EntityIndex::FOLLOWER_GOAL) || nextTile.CanPlacePiece() || nextTile.CanMove();
}

// True only when a removable road was really destroyed; MoveNextTile relies on this to decide
// whether the next road needs changing.
bool CheckFollowerStep::RemoveRoad(Tile& tile, Road& road) {
    if (road.Index() != EntityIndex::REMOVABLE_ROAD) return false;
    return tile.DestroyEntityForce(road.GetLayer(), false, false);
}

void CheckFollowerStep::ChangeRoad(IPlayGameController& controller, Tile* nextTile) {
    if (!nextTile) return;
    auto* road = nextTile->GetEntity<Road>();
    if (!road) return;
    // With the road behind it gone, the next tile becomes the new beginning. An END road keeps its
    // type, but the controller is notified either way.
    if (road->Type() != PathType::END) road->SetType(PathType::BEGIN);
    controller.OnChangeEntity(*nextTile, *road);
}

bool CheckFollowerStep::ArriveGoal(Tile& tile, FollowerPiece& follower) {
    Entity* goal = tile.GetEntity(EntityIndex::FOLLOWER_GOAL);
    if (!goal) return false;
    // Holds the goal while the follower and the road are destroyed ahead of it.
    host::Ref<Entity> keepGoal = host::RefOf(goal);
    tile.DestroyEntity(&follower, HitType::NONE, false, false);
    if (auto* road = tile.GetEntity<Road>()) RemoveRoad(tile, *road);
    tile.DestroyEntity(keepGoal.Get(), HitType::NONE, false, false);
    return true;
}

host::Task<StepResult> CheckFollowerStep::Activate(IPlayGameController& controller, bool timePaused) {
    std::vector<host::Task<>> kept;
    for (const auto& tile : TileList(controller.PlayingTiles())) {
        if (!HasFollower(*tile)) continue;
        host::Task<bool> walk = CheckFollowerTile(controller, *tile);
        // Skips tiles with nothing to do as well as walks that ended without waiting; only walks
        // still running lead to NEED_REFRESH.
        if (walk.IsDone()) continue;
        kept.push_back(WalkDone(std::move(walk)));
    }
    // Read before kept is moved away below.
    const bool waited = !kept.empty();
    co_await host::WhenAll(std::move(kept));
    co_return waited ? StepResult::NEED_REFRESH : StepResult::FINISHED;
}

host::Task<bool> CheckFollowerStep::CheckFollowerTile(IPlayGameController& controller, Tile& tile) {
    if (tile.PreventMove()) co_return false;
    auto* follower = tile.GetEntity<FollowerPiece>();
    if (!follower || follower->hitCount == 0) co_return false;
    auto* road = tile.GetEntity<Road>();
    if (!road) co_return false;
    // A road that leads off the board ends the walk there.
    Tile* nextTile = controller.GetTile(&tile, road->Output());
    if (!nextTile) co_return false;
    // The move may destroy both the follower and its road while references to them are still in
    // use across waits, so they are kept alive here.
    host::Ref<FollowerPiece> keepFollower = host::RefOf(follower);
    host::Ref<Road> keepRoad = host::RefOf(road);
    if (CanMoveToNextTile(*nextTile)) {
        if (auto* view = controller.View()) view->OnMoveFollower(tile, *nextTile);
        co_await MoveNextTile(controller, tile, *follower, *road, *nextTile);
        co_return true;
    }
    co_await HitNextTile(controller, tile, *follower, *nextTile);
    co_return true;
}

host::Task<> CheckFollowerStep::MoveNextTile(IPlayGameController& controller, Tile& tile,
                                             FollowerPiece& follower, Road& road, Tile& nextTile) {
    follower.hitCount -= 1;
    // The road goes before the swap, while the follower is still on this tile.
    if (RemoveRoad(tile, road)) ChangeRoad(controller, &nextTile);
    follower.canMoveTemporary = true;
    co_await InteractionHelper::SwapAsync(controller, tile, nextTile, SwapReason::FOLLOWER);
    follower.canMoveTemporary = false;
    // The goal is tested first, so a follower that arrives on its last step still completes it.
    if (ArriveGoal(nextTile, follower) || follower.hitCount < 1) co_return;
    co_await CheckFollowerTile(controller, nextTile);
}

host::Task<> CheckFollowerStep::HitNextTile(IPlayGameController& controller, Tile& tile,
                                            FollowerPiece& follower, Tile& nextTile) {
    follower.hitCount -= 1;
    co_await play_tile::HitAsync(nextTile, controller, HitType::ARRIVED, nullptr, false);
    // Tries again from the same tile. With hitCount 2 and a blocked neighbour, the first strike
    // leaves 1; if the tile has opened up, the last step moves in, otherwise it strikes again and
    // stops at 0. A follower no longer on the tile ends the walk in CheckFollowerTile.
    if (follower.hitCount >= 1) co_await CheckFollowerTile(controller, tile);
}

}  // namespace kestrova
