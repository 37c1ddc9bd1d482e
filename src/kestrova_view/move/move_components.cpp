/*
 * Forwards a view's move calls to its effect components and its inner strategy, and implements two
 * effects that reach up a column: landing bounces and shared speed. Both kinds list themselves
 * with their manager under the tile they stand on, and a move or belt ride relists them under the
 * end tile before the inner strategy starts. The managers walk upward from a tile through those
 * lists to pass on a distance or a speed. The lists hold raw pointers, so a component has to leave
 * its list before it dies.
 */
#include "kestrova_view/move/move_components.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_set>

#include "kestrova/model/tile.h"

namespace kestrova::view {

namespace {

// Visits `from` and the tiles up its column in depth-first order, each tile once. `visit`
// answers whether to go on above the tile.
template <class Visit>
void WalkUp(const Tile* from, Visit visit) {
    std::vector<const Tile*> pending{from};
    std::unordered_set<const Tile*> seen;
    while (!pending.empty()) {
        const Tile* tile = pending.back();
        pending.pop_back();
        // A tile reached by two routes can be pending twice. Marking it when it is popped drops
        // the second copy here, along with null links.
        if (!tile || !seen.insert(tile).second) continue;
        if (!visit(*tile)) continue;
        const TileLinks& above = tile->RiseDirectionTiles();
        // Pushed in reverse so that the first link is popped first: for links A, B the stack gets
        // B, then A, and A's branch is walked before B.
        for (auto it = above.rbegin(); it != above.rend(); ++it)
            pending.push_back(*it);
    }
}

}  // namespace

// ---- CompositeEntityMoveStrategy

void CompositeEntityMoveStrategy::OnCreate(IEntityView& parent, Tile* tile) {
    for (auto& component : components_)
        component->OnCreate(parent, tile);
    strategy_->OnCreate(parent, tile);
}

void CompositeEntityMoveStrategy::OnDestroy() {
    for (auto& component : components_)
        component->OnDestroy();
    strategy_->OnDestroy();
}

void CompositeEntityMoveStrategy::AfterGameUpdate(IGameController& controller, IPlayGameView& view,
                                                  ITileView& tileView) {
    // Components go first because the inner after-step may clear what they read; the speed
    // strategy resets the state, the reason and the out direction there.
    for (auto& component : components_)
        component->AfterGameUpdate(controller, view, tileView);
    strategy_->AfterGameUpdate(controller, view, tileView);
}

void CompositeEntityMoveStrategy::BeforeGameUpdate(IGameController& controller, IPlayGameView& view,
                                                   ITileView& tileView) {
    for (auto& component : components_)
        component->OnWillBeforeGameUpdate(controller, view, tileView);
    strategy_->BeforeGameUpdate(controller, view, tileView);
    for (auto& component : components_)
        component->OnDidBeforeGameUpdate(controller, view, tileView);
}

host::Task<> CompositeEntityMoveStrategy::Move(IPlayGameView& view, Tile& start, Tile& end,
                                               MovingReason reason, DrawMode drawMode) {
    // Components relist themselves before the inner strategy changes its state. Only the inner
    // task is returned, so a component cannot delay whoever awaits the move.
    for (auto& component : components_)
        component->Move(view, start, end, reason, drawMode);
    return strategy_->Move(view, start, end, reason, drawMode);
}

host::Task<> CompositeEntityMoveStrategy::MoveWithDirection(Vector2 direction, MovingReason reason) {
    for (auto& component : components_)
        component->MoveWithDirection(direction, reason);
    return strategy_->MoveWithDirection(direction, reason);
}

host::Task<> CompositeEntityMoveStrategy::Conveyor(IPlayGameView& view, Tile& start, Tile& end) {
    for (auto& component : components_)
        component->Conveyor(view, start, end);
    return strategy_->Conveyor(view, start, end);
}

// ---- bounce

void BounceTweenEntityMoveComponentManager::SendMoveDistance(IPlayGameView&, int moveDistance,
                                                             const Tile* tile) {
    WalkUp(tile, [&](const Tile& at) {
        const auto* list = Components(&at);
        // Null means nothing was ever listed on this tile. An emptied list is not null, so the
        // walk passes a gap in the column and reaches the pieces above it.
        if (!list) return false;
        for (BounceTweenEntityMoveComponent* component : *list)
            component->SendMoveDistance(moveDistance);
        return true;
    });
}

BounceTweenEntityMoveComponent::~BounceTweenEntityMoveComponent() {
    // A view torn down without being destroyed first leaves no dangling entry.
    manager_->RemoveStrategy(tile_, this);
}

void BounceTweenEntityMoveComponent::OnCreate(IEntityView&, Tile* tile) {
    // A view created again is listed once, under its new tile only.
    manager_->RemoveStrategy(tile_, this);
    tile_ = tile;
    manager_->AddStrategy(tile, this);
    moveDistance = 0;
}

void BounceTweenEntityMoveComponent::OnDestroy() {
    manager_->RemoveStrategy(tile_, this);
    tile_ = nullptr;
    StopBounce();
}

void BounceTweenEntityMoveComponent::Follow(const Tile&, const Tile& end) {
    // Off the tile it is listed under, which a move from elsewhere does not start from.
    manager_->RemoveStrategy(tile_, this);
    // The removal above needs the old key in tile_, so tile_ changes only after it; otherwise the
    // old list would keep a pointer to this component.
    manager_->AddStrategy(&end, this);
    tile_ = &end;
    StopBounce();
}

void BounceTweenEntityMoveComponent::Move(IPlayGameView&, Tile& start, Tile& end, MovingReason, DrawMode) {
    Follow(start, end);
    // Adds up over successive moves: (3,5) to (3,4) to (3,3) gives 2, as long as no landing bounce
    // resets it in between.
    moveDistance += GetDistance(start, end);
}

void BounceTweenEntityMoveComponent::Conveyor(IPlayGameView&, Tile& start, Tile& end) {
    Follow(start, end);  // a belt ride adds no fall
}

void BounceTweenEntityMoveComponent::OnDidBeforeGameUpdate(IGameController&, IPlayGameView& view,
                                                           ITileView& tileView) {
    // A fall through a portal counts from the exit.
    if (strategy_->GetMovingState() == MovingState::PORTAL_OUT) moveDistance = 1;
    // This is the frame of arrival, before any after-step of this view. A piece landing with 3
    // raises a 1 above it to 3 and leaves a 4 alone, since the larger value wins.
    if (strategy_->GetMovingState() == MovingState::FINISHED)
        manager_->SendMoveDistance(view, moveDistance, tileView.GetTile());
}

void BounceTweenEntityMoveComponent::AfterGameUpdate(IGameController&, IPlayGameView& view, ITileView&) {
    if (strategy_->GetMovingState() != MovingState::FINISHED) return;
    StopBounce();
    // After a belt ride or a swap nothing bounces and the distance remains.
    if (strategy_->GetMovingReason() == MovingReason::MOVE) {
        // The subclass reads moveDistance while it builds the tween, so the reset has to follow.
        // The out direction is still the fall's, because the inner strategy has not taken its
        // after-step yet.
        CreateBounceTween(view, strategy_->OutDirection());
        moveDistance = 0;
    }
}

int BounceTweenEntityMoveComponent::GetDistance(const Tile& start, const Tile& end) {
    // Counts grid steps along both axes, so a diagonal slide from (2,5) to (3,4) gives 2.
    return std::abs(start.X() - end.X()) + std::abs(start.Y() - end.Y());
}

// ---- same speed

void SameSpeedEntityMoveComponentManager::UpdateSpeed(IPlayGameController&, IPlayGameView& view,
                                                      const Tile* tile) {
    WalkUp(tile, [&](const Tile& at) {
        const auto* list = Components(&at);
        if (!list) return false;
        for (SameSpeedEntityMoveComponent* component : *list) {
            float speed = 0;
            if (component->GetSpeed(speed)) {
                // The first moving component found on a tile sets the speed for that tile and what
                // lies above. Returning false then ends this branch only; other branches still
                // pending are searched for their own moving piece.
                SendSpeed(view, speed, &at);
                return false;
            }
        }
        return true;
    });
}

void SameSpeedEntityMoveComponentManager::SendSpeed(IPlayGameView&, float speed, const Tile* tile) {
    WalkUp(tile, [&](const Tile& at) {
        const auto* list = Components(&at);
        if (!list) return false;
        // Pieces at rest get the speed too, as nothing here asks whether they move.
        for (SameSpeedEntityMoveComponent* component : *list)
            component->SendSpeed(speed);
        return true;
    });
}

// The manager would otherwise keep a pointer to a dead component. After OnDestroy the tile is null
// and the removal does nothing.
SameSpeedEntityMoveComponent::~SameSpeedEntityMoveComponent() {
    manager_->RemoveStrategy(tile_, this);
}

void SameSpeedEntityMoveComponent::OnCreate(IEntityView&, Tile* tile) {
    // A view created again is listed once, under its new tile only.
    manager_->RemoveStrategy(tile_, this);
    tile_ = tile;
    manager_->AddStrategy(tile, this);
}

void SameSpeedEntityMoveComponent::OnDestroy() {
    manager_->RemoveStrategy(tile_, this);
    tile_ = nullptr;
}

void SameSpeedEntityMoveComponent::Follow(const Tile&, const Tile& end) {
    // Off the tile it is listed under, which a move from elsewhere does not start from.
    manager_->RemoveStrategy(tile_, this);
    manager_->AddStrategy(&end, this);
    tile_ = &end;
}

void SameSpeedEntityMoveComponent::Move(IPlayGameView&, Tile& start, Tile& end, MovingReason, DrawMode) {
    Follow(start, end);
}

void SameSpeedEntityMoveComponent::Conveyor(IPlayGameView&, Tile& start, Tile& end) {
    Follow(start, end);
}

// Returns false and a speed of 0 for a piece at rest, which tells UpdateSpeed to look further up.
bool SameSpeedEntityMoveComponent::GetSpeed(float& result) const {
    result = 0;
    if (!strategy_->IsMoving()) return false;
    result = strategy_->Speed();
    return true;
}

}  // namespace kestrova::view
