/*
 * Decides when two board goals are met. The puzzle scans its whole rectangle for shade at the
 * start of play and again whenever a shade is destroyed, and is complete once none is left. The
 * treasure piece turns its arrival test into a hit: Validate sends the hit, and Hit repeats the
 * test before the piece can be collected.
 */
#include "kestrova/entities/rect/goal_pieces.h"

#include <algorithm>
#include <vector>

#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/entities/released_abilities.h"
#include "kestrova/model/hit_pipeline.h"
#include "kestrova/model/tile.h"

namespace kestrova {

Puzzle::Puzzle(std::int32_t width, std::int32_t height) : EntityWithRect(EntityIndex::PUZZLE) {
    rules_.preventSendSplashHit = false;
    layer_ = Layer::PUZZLE;
    AddTrait(EntityTrait::HearsDestruction);
    MakeRect(width, height);
}

// A rectangle reaching off the board yields a null entry, which counts as still shaded, so
// clearing its visible tiles alone does not complete such a puzzle.
bool Puzzle::Validate(IGameController& controller) const {
    return AnyTilesInRect(
        controller, [](Tile* tile) { return !tile || tile->HasEntity(EntityIndex::NORMAL_SHADE); }, false);
}

// The index test comes first, so only the loss of a shade costs a scan. Shades elsewhere trigger
// it too.
bool Puzzle::OnDestroyEntity(IPlayGameController& controller, Tile&, Tile&, Entity& destroyedEntity) {
    return destroyedEntity.Index() == EntityIndex::NORMAL_SHADE && !Validate(controller);
}

// With no shade over it from the start, the puzzle cannot wait for one to be destroyed, so it is
// settled here.
void Puzzle::InitializeAfterCreateEntityInGame(IPlayGameController& controller, Tile& tile) {
    if (!Validate(controller)) tile.DestroyEntity(this, HitType::NONE, false, false);
}

TreasurePiece::TreasurePiece(std::int32_t width, std::int32_t height)
    : EntityWithRect(EntityIndex::TREASURE_PIECE) {
    rules_.preventMatch = true;
    rules_.canPlacePiece = false;
    AddTrait(EntityTrait::ValidatesItself);
    layer_ = Layer::PIECE;
    MakeRect(width, height);
}

HitResult TreasurePiece::Hit(IPlayGameController& controller, Tile& parentTile, HitType,
                             Ability* hitAbility) {
    if (hit_rules::IsBusy(*this) || parentTile.IsLocked()) return HitResult::NONE;
    // A direction-clear sweep never collects a treasure.
    if (released::IsDirectionClear(hitAbility)) return HitResult::NONE;
    // The hit type is ignored: away from its goal the piece shrugs off every hit, and on it any
    // type will do.
    if (!IsTreasureArrived(parentTile, controller)) return HitResult::NONE;
    return {true, true, false};
}

void TreasurePiece::Validate(Tile& tile, IPlayGameController& controller) {
    if (IsTreasureArrived(tile, controller))
        play_tile::Hit(tile, controller, HitType::ARRIVED, nullptr, false);
}

bool TreasurePiece::IsTreasureArrived(Tile& tile, IPlayGameController& controller) {
    if (!tile.Piece() || !tile.CanMove()) return false;
    // A subclass that answers true is collected on the board's drop end tiles instead of on a goal
    // entity.
    if (CanAchievedWhenArrivedEndTiles()) {
        const auto& ends = controller.DropEndTiles();
        return std::find(ends.begin(), ends.end(), tile.Index()) != ends.end();
    }
    return tile.HasEntity(EntityIndex::TREASURE_GOAL);
}

bool TreasurePiece::CanDropFromGravityRiseDirection(IPlayGameController& controller, Tile& dropToTile) {
    // The walk follows the drop chain upwards; remembering the tiles seen ends it on a cycle.
    std::vector<Tile*> visited;
    // The starting tile is tested as well, so a creator on it answers true at once.
    std::vector<Tile*> pending{&dropToTile};
    while (!pending.empty()) {
        Tile* tile = pending.back();
        pending.pop_back();
        if (std::find(visited.begin(), visited.end(), tile) != visited.end()) continue;
        visited.push_back(tile);
        if (tile->HasCreator()) return true;
        // With a creator two tiles up and both steps open, the walk queues the first feeder, then
        // the second, and stops there.
        for (Tile* feeder : tile->GravityRiseDirectionTiles())
            if (feeder && !HasWall(*feeder, *tile) && HasSpace(controller, *feeder, *tile))
                pending.push_back(feeder);
    }
    return false;
}

}  // namespace kestrova
