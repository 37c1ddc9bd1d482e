// Matches, hits, abilities and conversions on the play view.

#include <cmath>

#include "host/core/scheduler.h"
#include "kestrova/abilities/area_abilities.h"
#include "kestrova/abilities/rainbow_abilities.h"
#include "kestrova/contracts/capabilities.h"
#include "kestrova/contracts/initializer.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/model/ability.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/tile.h"
#include "kestrova/rules/merge_condition.h"
#include "kestrova_view/board/flying_view.h"
#include "kestrova_view/board/play_game_view.h"
#include "kestrova_view/board/view_components.h"
#include "kestrova_view/util/view_tasks.h"

namespace kestrova::view {

namespace {

// Delay per grid step for abilities paced by distance. The target tile itself waits one step, so a
// tile at distance 0 completes after 0.06 s and one at distance 3 after 4 * 0.06 = 0.24 s.
constexpr double kLineStepSeconds = 0.06;
constexpr double kRainbowHoldSeconds = 0.3;
constexpr double kColorChangeSeconds = 0.3;
constexpr double kFlyAwaySeconds = 0.6;

// Completes one tile of an ability after `seconds` (or on the next frame for none). Runs in the
// level's scope: leaving the level cancels it, and the level's token ends it as well.
host::Task<> CompleteTileLater(double seconds, host::Ref<Tile> tile, TileCallback onTileComplete,
                               host::CancellationToken token) {
    if (seconds > 0)
        co_await host::Delay(seconds, host::TimeKind::Scaled, token);
    else
        co_await host::NextFrame(token);
    if (onTileComplete) onTileComplete(*tile);
}

// Leaving the level (the level's token) ends the hold early.
host::Task<> HoldFor(double seconds, host::CancellationToken token) {
    co_await host::Delay(seconds, host::TimeKind::Scaled, token);
}

}  // namespace

void PlayGameView::OnMatch(Tile& selectedTile, const TileList& matchedTiles) {
    // A match with fewer tiles than the initializer's minimum is not shown: no tile view hears of
    // it.
    if (static_cast<int>(matchedTiles.size()) < controller_->Initializer().MinimumViewMatchEventCount())
        return;
    for (const auto& tile : matchedTiles) {
        if (!tile || !tile->CanMakeEntity()) continue;
        if (TileView* tileView = GetTileView(*tile)) tileView->OnMatch(*this, *tile, selectedTile);
    }
}

void PlayGameView::OnMatchFailed(Tile& tile) {
    if (TileView* tileView = GetTileView(tile)) tileView->OnMatchFailed(*this, tile);
}

// The animation belongs to the entity view. When the tile or the entity has no view, a finished
// task is returned, so a caller that awaits it goes on at once.
host::Task<> PlayGameView::OnMakeEntity(Tile& parentTile, Entity& entity, MakeEntityReason reason) {
    TileView* tileView = GetTileView(parentTile);
    if (!tileView) return host::Task<>::Done();
    EntityView* view = tileView->GetEntityView(entity);
    if (!view) return host::Task<>::Done();
    return view->OnMakeEntity(parentTile, entity, reason, controller_->CancellationToken());
}

host::Task<> PlayGameView::OnHitEntity(Tile& tile, Entity& entity, HitType hitType) {
    TileView* tileView = GetTileView(tile);
    if (!tileView) return host::Task<>::Done();
    // Neighbours on the entity's layer are told to update before the hit itself is passed on. An
    // entity without a view skips only this step; the tile view still gets the hit.
    if (EntityView* view = tileView->GetEntityView(entity); view && view->IsRequireAdjacentUpdateOnHit())
        SendUpdateToAdjacentEntityView(&tile, entity.GetLayer());
    return tileView->OnHitEntity(*this, tile, entity, hitType);
}

// Chooses how the affected tiles are completed by the ability's type. In each branch every
// non-null affected tile gets its own completion, at once or later through a level task. The
// returned task does not wait for the later ones: the line, rhombus and cross branches return a
// finished task while their tiles are still pending.
host::Task<> PlayGameView::OnPrepareAbility(Ability& ability, TileList targetTiles, TileList affectedTiles,
                                            TileCallback onTileComplete) {
    const auto completeAll = [&] {
        for (const auto& tile : affectedTiles)
            if (onTileComplete && tile) onTileComplete(*tile);
    };
    Tile* target = targetTiles.empty() ? nullptr : targetTiles.front().Get();
    // Dereferences the target, so it may be called only where the target has been checked. The
    // distance is counted in grid steps, not diagonally: from target (2,3) to tile (4,4) it is 2 +
    // 1 = 3.
    const auto paceByDistance = [&] {
        for (const auto& tile : affectedTiles) {
            if (!tile) continue;
            const int distance = std::abs(tile->X() - target->X()) + std::abs(tile->Y() - target->Y());
            levelTasks_.Start(CompleteTileLater(distance * kLineStepSeconds + kLineStepSeconds, tile,
                                                onTileComplete, controller_->CancellationToken()));
        }
    };
    // A line ability without a target matches no later branch meant for it and ends in the
    // fallback, which completes all tiles at once.
    if (auto* line = dynamic_cast<RemoveLineAbility*>(&ability); line && target) {
        // Only the effect needs the target's view; the tiles are paced even when there is none.
        if (TileView* targetView = GetTileView(*target))
            DrawLinePieceEffect(line->GetLineDirection(), targetView->GetNode().WorldPosition());
        paceByDistance();
        return host::Task<>::Done();
    }
    if (dynamic_cast<RemoveRhombusBombAbility*>(&ability)) {
        for (const auto& tile : affectedTiles)
            if (tile)
                levelTasks_.Start(
                    CompleteTileLater(0, tile, onTileComplete, controller_->CancellationToken()));
        return host::Task<>::Done();
    }
    if (dynamic_cast<RemoveDiagonalCrossAbility*>(&ability) && target) {
        paceByDistance();
        return host::Task<>::Done();
    }
    // The tiles complete immediately, inside this call, and the returned task then holds an
    // awaiting caller for another 0.3 s.
    if (dynamic_cast<RainbowBombAbility*>(&ability) || dynamic_cast<RainbowLineAbility*>(&ability)) {
        completeAll();
        return HoldFor(kRainbowHoldSeconds, controller_->CancellationToken());
    }
    completeAll();
    return host::Task<>::Done();
}

void PlayGameView::DrawLinePieceEffect(LineDirection lineDirection, glm::vec3 effectPosition) {
    if (lineDirection != LineDirection::HORIZONTAL && lineDirection != LineDirection::VERTICAL) return;
    DefaultEffect* effect = DefaultEffect::Play("LinePieceEffect", effectPosition);
    if (!effect) return;
    // One effect serves both directions: it is turned a quarter round the z axis for a horizontal
    // line and left upright for a vertical one.
    const float angle = lineDirection == LineDirection::HORIZONTAL ? 90.0f : 0.0f;
    effect->GetNode().SetLocalEulerAngles({0, 0, angle});
}

host::Task<> PlayGameView::OnMerge(TileList origins, Tile& dest, MergeCondition& mergeCondition) {
    // Exactly one origin can be shown as a swap. With two or more, the flag is ignored and the
    // pieces slide to the destination below.
    if (mergeCondition.swapOnMerge && origins.size() == 1) {
        co_await OnSwap(*origins.front(), dest, SwapReason::MERGE);
        co_return;
    }
    host::Sequence sequence;
    for (const auto& origin : origins) {
        TileView* tileView = origin ? GetTileView(*origin) : nullptr;
        if (!tileView) continue;
        const glm::vec3 offset = GetTilePosition(dest) - GetTilePosition(*origin);
        // Every movable view of every origin starts at time 0, so all pieces travel together
        // whatever their distance.
        for (const auto& view : tileView->GetCanMoveEntityView())
            sequence.Insert(0, MoveEntityView(*view, offset));
    }
    co_await TweenWait::WaitForCompletion(sequence);
}

host::Task<> PlayGameView::OnConvert(Tile& tile, Entity& entity, host::Ref<Entity> previousEntity) {
    TileView* tileView = GetTileView(tile);
    if (!tileView) return host::Task<>::Done();
    // The old view goes before the new one grows, so the two are not shown on top of each other.
    // The new entity's view must already exist, as this method does not create it.
    if (previousEntity && tileView->GetEntityView(*previousEntity))
        tileView->DestroyEntityView(*previousEntity);
    EntityView* view = tileView->GetEntityView(entity);
    if (!view) return host::Task<>::Done();
    return view->Enlarge({});
}

host::Task<> PlayGameView::OnCreateBooster(Tile& tile, Entity& entity, host::Ref<Entity> previousEntity,
                                           CreateBoosterReason) {
    TileView* tileView = GetTileView(tile);
    if (!tileView) return host::Task<>::Done();
    if (previousEntity) tileView->DestroyEntityView(*previousEntity);
    EntityView* view = tileView->GetEntityView(entity);
    if (!view) return host::Task<>::Done();
    return view->Enlarge({});
}

host::Task<> PlayGameView::OnChangeColor(Tile& tile, Entity& entity) {
    if (TileView* tileView = GetTileView(tile)) tileView->UpdateEntityView(entity, Layer::END);
    // The view has already been updated; the hold only paces the caller, and it applies even when
    // the tile has no view.
    return HoldFor(kColorChangeSeconds, controller_->CancellationToken());
}

host::Task<> PlayGameView::OnFlyAway(Tile& start, Tile& end, ColorIndex color, Ability&, int) {
    TileView* endView = GetTileView(end);
    if (!endView) co_return;
    host::Ref<Entity> flying = controller_->CreateEntity(EntityIndex::FLY_AWAY_PIECE);
    if (!flying) co_return;
    if (auto* colored = dynamic_cast<IColor*>(flying.Get())) colored->SetColor(color);
    EntityView* view =
        ViewFactory::CreateEntityView(controller_, nullptr, *flying, DrawMode::GAME, Layer::END);
    if (!view) co_return;
    // Declared after the flying entity and kept in the coroutine frame, so it is destroyed first,
    // while the entity is still referenced, whether the flight ends normally or the coroutine is
    // dropped midway.
    FlyingView guard;
    guard.view = host::Lease<EntityView>(view);
    guard.owner = host::Lease<TileView>(endView);
    endView->AddEntityView(*view, false);
    // The view hangs under the end tile, so it starts at the offset back to the start tile and
    // flies to local zero. With start at x = 1 and end at x = 4 it moves from -3 to 0.
    view->GetNode().SetLocalPosition(GetTilePosition(start) - GetTilePosition(end));
    co_await TweenWait::WaitForCompletion(
        host::Tween::LocalMove(view->GetNode(), glm::vec3(0), kFlyAwaySeconds));
}

host::Task<> PlayGameView::OnSpreadPiece(Tile& start, TileList endTiles, Entity& createdEntity,
                                         TileCallback onTileComplete) {
    host::Sequence sequence;
    std::vector<std::unique_ptr<FlyingView>> flights;
    for (const auto& end : endTiles) {
        TileView* endView = end ? GetTileView(*end) : nullptr;
        if (!endView) continue;
        EntityView* view =
            ViewFactory::CreateEntityView(controller_, nullptr, createdEntity, DrawMode::GAME, Layer::END);
        if (!view) continue;
        auto& flight = *flights.emplace_back(std::make_unique<FlyingView>());
        flight.view = host::Lease<EntityView>(view);
        flight.owner = host::Lease<TileView>(endView);
        endView->AddEntityView(*view, false);
        host::Node& node = view->GetNode();
        node.SetLocalPosition(GetTilePosition(start) - GetTilePosition(*end));
        // Read before any tween runs, because the throw must come back to this size: a scale of 1
        // grows to 2 and returns to 1.
        const glm::vec3 scale = node.LocalScale();
        host::Sequence throwOne;
        // Timeline of one throw: it grows from 0 to 0.55 s, moves from 0.1 to 0.7 s and shrinks
        // from 0.55 to 0.7 s. Landing, normal size and the callback therefore all fall at 0.7 s;
        // change these numbers together.
        throwOne.Insert(0, host::Tween::Scale(node, scale * 2.0f, 0.55).Ease(host::Ease::Linear));
        throwOne.Insert(0.1, host::Tween::LocalMove(node, glm::vec3(0), 0.6).Ease(host::Ease::Linear));
        throwOne.Insert(0.55, host::Tween::Scale(node, scale, 0.15).Ease(host::Ease::Linear));
        const host::Lease<EntityView> thrown(view);
        const host::Lease<TileView> owner(endView);
        // The callback runs after this loop pass, so it captures leases and copies, not the raw
        // view pointers, and looks up both views again when it fires.
        throwOne.InsertCallback(0.7, [thrown, owner, end, onTileComplete] {
            if (EntityView* live = thrown.Get()) {
                if (TileView* tileView = owner.Get()) tileView->DestroyEntityView(*live);
                // The lease is asked again because removal from the tile view may already have
                // ended the view; only one that is still live is destroyed here.
                if (thrown.Get()) live->DestroySelf();
            }
            // Comes after the thrown view's removal, so the tile's completion does not find it
            // still on the tile.
            if (onTileComplete) onTileComplete(*end);
        });
        sequence.Join(throwOne);
    }
    // Must stay the last local: locals are destroyed in reverse order, so this one goes before the
    // flights and the sequence it refers to.
    const KillOnExit killOnExit{sequence};
    co_await TweenWait::WaitForCompletion(sequence);
}

}  // namespace kestrova::view
