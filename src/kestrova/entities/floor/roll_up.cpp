/*
 * Runs a carpet that covers a chain of tiles and is rolled up one tile at a time from its end.
 * Each tile has its own RollUp, linked to its neighbours by input and output. A hit on any other
 * part is passed along the outputs to the end; when the end is hit, the tile before it takes over
 * as the new end. That new end resists hits until the old one is destroyed or the match is READY
 * again, so a single blast does not roll the carpet several times. The editor methods link and
 * remove whole chains.
 */
#include "kestrova/entities/floor/roll_up.h"

#include <vector>

#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/entities/released_abilities.h"
#include "kestrova/model/hit_pipeline.h"
#include "kestrova/model/tile.h"

namespace kestrova {

namespace {

// Gives null for a missing tile, an empty layer or a different pass-through entity, so callers
// need only one check.
RollUp* RollUpOn(const Tile* tile) {
    return tile ? dynamic_cast<RollUp*>(tile->GetEntity(Layer::PASS_THROUGH)) : nullptr;
}

Tile* Next(IGameController& controller, Tile* tile, Direction direction) {
    return IsBoardDirection(direction) ? controller.GetTile(tile, direction) : nullptr;
}

// No carpet is longer than the board has tiles.
int WalkLimit(IGameController& controller) {
    // A 9 by 9 board allows 81 steps. The bound also ends a walk over links that form a loop.
    return controller.Width() * controller.Height();
}

}  // namespace

RollUp::RollUp(PathType type, Direction input, Direction output) : EntityWithParameter(EntityIndex::ROLL_UP) {
    rules_.preventMatch = true;
    rules_.preventSpread = true;
    rules_.canPassThrough = true;
    rules_.canPlacePiece = false;
    layer_ = Layer::PASS_THROUGH;
    AddTrait(EntityTrait::HearsDestruction);
    AddTrait(EntityTrait::HearsMatchState);
    auto& record = MakeParameter();
    record.type = type;
    record.input = input;
    record.output = output;
}

// Layer, traits and parameters come from the base copy. The pending state of a roll is not taken
// over, so a clone starts ready to be hit.
RollUp::RollUp(const RollUp& other) : EntityWithParameter(other) {
    rules_.preventMatch = true;
    rules_.preventSpread = true;
    rules_.canPassThrough = true;
    rules_.canPlacePiece = false;
    isChange = false;
}

bool RollUp::HearMatchState(MatchState state) {
    // READY drops the resistance left by the previous roll, even if the old end's destruction was
    // never heard. Other states change nothing.
    if (state != MatchState::READY) return true;
    prevHitAbility.Reset();
    isChange = false;
    return true;
}

bool RollUp::OnDestroyEntity(IPlayGameController&, Tile&, Tile&, Entity& destroyedEntity) {
    // Compared by identity, since other roll-ups may be destroyed at the same time. Only the loss
    // of the old end that this piece replaced opens it to hits again.
    if (destroyed && destroyed.Get() == &destroyedEntity) {
        isChange = false;
        destroyed.Reset();
    }
    return false;
}

HitResult RollUp::CheckHit(IPlayGameController& controller, Tile& parentTile, HitType hitType,
                           Ability* hitAbility) {
    if (HasResistance(hitType, hitAbility) || hit_rules::IsBusy(*this)) return HitResult::NONE;
    switch (Type()) {
        case PathType::SINGLE:
            return {true, true, true};
        case PathType::END:
            // Must run before the end is moved. In a carpet of two, the change turns BEGIN into
            // SINGLE, and the walk, which stops only at BEGIN, would go on to mark a tile beyond
            // the carpet.
            AddResistanceFromAbility(controller, parentTile, hitAbility);
            ChangeEndRollUpTile(controller, parentTile, *this, hitAbility);
            return {true, true, true};
        case PathType::BEGIN:
        case PathType::MIDDLE:
            // The end is rolled instead; a carpet without an end does not roll.
            if (Tile* end = GetEndRollUpTile(controller, parentTile))
                play_tile::Hit(*end, controller, hitType, hitAbility, false);
            // Returned whether or not an end was found: the struck tile is not the one that rolls.
            return HitResult::PREVENT;
        default:
            return HitResult::NONE;
    }
}

// Walks from the end back along the inputs and marks the other tiles of the carpet with this
// ability. The end itself is left out because it is taking the hit now. With BEGIN, MIDDLE,
// MIDDLE, END, three tiles are marked. Without an ability there is nothing to mark.
void RollUp::AddResistanceFromAbility(IPlayGameController& controller, Tile& endTile, Ability* hitAbility) {
    if (!hitAbility) return;
    Tile* tile = &endTile;
    for (int steps = WalkLimit(controller); tile && steps > 0; --steps) {
        RollUp* rollUp = RollUpOn(tile);
        if (tile != &endTile) tile->AddResistanceFromAbility(hitAbility);
        if (!rollUp || rollUp->Type() == PathType::BEGIN) return;
        tile = Next(controller, tile, rollUp->Input());
    }
}

void RollUp::ChangeEndRollUpTile(IPlayGameController& controller, Tile& tile, RollUp& piece,
                                 Ability* hitAbility) {
    Tile* previous = Next(controller, &tile, piece.Input());
    RollUp* rollUp = RollUpOn(previous);
    // If no roll-up lies on the input side, the old end simply goes and no new one is named.
    if (!rollUp) return;
    rollUp->ChangeType(piece, hitAbility);
    controller.OnChangeEntity(*previous, *rollUp);
}

// Called on the piece that takes over, with the old end as argument. BEGIN, MIDDLE, END becomes
// BEGIN, END after one roll and a lone SINGLE after the next.
void RollUp::ChangeType(RollUp& rollUp, Ability* hitAbility) {
    SetType(Type() == PathType::BEGIN ? PathType::SINGLE : PathType::END);
    isChange = true;
    prevHitAbility = host::RefOf(hitAbility);
    destroyed = host::RefOf(&rollUp);
}

bool RollUp::HasResistance(HitType, Ability*) const {
    if (!isChange) return false;
    // A roll caused without an ability resists everything while it is pending. Otherwise the
    // stored ability decides, not the arguments: one that IsHitOneTile accepts leaves the new end
    // open to further hits.
    if (!prevHitAbility) return true;
    return !released::IsHitOneTile(prevHitAbility.Get());
}

// Follows the outputs to the first END or SINGLE, which may be the starting tile. A gap in the
// chain or a loop without an end gives null.
Tile* RollUp::GetEndRollUpTile(IPlayGameController& controller, Tile& tile) {
    Tile* current = &tile;
    for (int steps = WalkLimit(controller); current && steps > 0; --steps) {
        RollUp* rollUp = RollUpOn(current);
        if (!rollUp) return nullptr;
        if (rollUp->Type() == PathType::END || rollUp->Type() == PathType::SINGLE) return current;
        current = Next(controller, current, rollUp->Output());
    }
    return nullptr;
}

// The distance argument is an offset added to the steps walked: from the BEGIN of a three-tile
// carpet with offset 0 the result is 2, and from its END it is 0. A broken or endless chain gives
// -1.
int RollUp::DistanceFromEnd(IPlayGameController& controller, Tile& tile, int distance) {
    Tile* current = &tile;
    for (int steps = 0; current && steps < WalkLimit(controller); ++steps) {
        RollUp* rollUp = RollUpOn(current);
        if (!rollUp) return -1;
        if (rollUp->Type() == PathType::END || rollUp->Type() == PathType::SINGLE) return distance + steps;
        current = Next(controller, current, rollUp->Output());
    }
    return -1;
}

void RollUp::SetRollUpDirection(IGameController& controller, const TileList& tiles) {
    const std::size_t n = tiles.size();
    for (std::size_t i = 0; i < n; ++i) {
        Tile& tile = *tiles[i];
        RollUp* rollUp = RollUpOn(&tile);
        if (!rollUp) continue;
        if (i == 0) {
            rollUp->SetType(n == 1 ? PathType::SINGLE : PathType::BEGIN);
            // A carpet of one tile has no neighbour to face, so it is given RIGHT as a fixed
            // direction.
            rollUp->SetOutput(n == 1 ? Direction::RIGHT : tile.GetDirection(*tiles[1]));
            rollUp->SetInput(Opposite(rollUp->Output()));
        } else if (i + 1 == n) {
            rollUp->SetType(PathType::END);
            rollUp->SetInput(tile.GetDirection(*tiles[i - 1]));
            rollUp->SetOutput(Opposite(rollUp->Input()));
        } else {
            rollUp->SetType(PathType::MIDDLE);
            rollUp->SetInput(tile.GetDirection(*tiles[i - 1]));
            rollUp->SetOutput(tile.GetDirection(*tiles[i + 1]));
        }
    }
    // Reported in a second pass, so whoever reacts to a change finds the whole chain already
    // linked.
    for (const auto& tile : tiles)
        if (RollUp* rollUp = RollUpOn(tile.Get())) controller.OnChangeEntity(*tile, *rollUp);
}

void RollUp::Apply(IEditGameController&, Tile* tile) {
    if (!tile) return;
    tile->SetEntity(Clone());
    tile->ValidatePiece(Layer::PASS_THROUGH);
}

void RollUp::UndoApply(IEditGameController& controller, Tile* tile) {
    if (!tile || !tile->HasLayer(Layer::PASS_THROUGH)) return;
    // Undoing one tile of a carpet removes the linked tiles too, since a part left behind could
    // have no end to roll. Another pass-through entity is removed alone.
    if (tile->HasEntity(EntityIndex::ROLL_UP)) {
        RemoveConnectedRollUps(controller, tile);
        return;
    }
    tile->DestroyEntity(Layer::PASS_THROUGH, false, false);
    tile->ValidatePiece(Layer::PIECE);
}

void RollUp::RemoveConnectedRollUps(IEditGameController& controller, Tile* tile) {
    // Each removed tile leaves its neighbours on both sides to be visited; removal makes a tile
    // unvisitable, so the walk ends on a loop too.
    std::vector<Tile*> pending{tile};
    while (!pending.empty()) {
        Tile* current = pending.back();
        pending.pop_back();
        RollUp* rollUp = RollUpOn(current);
        // A tile can be queued twice, from either side. The second visit finds no roll-up and is
        // skipped.
        if (!rollUp) continue;
        // Both links are copied before the entity is destroyed, as they cannot be read from it
        // afterwards.
        const Direction input = rollUp->Input(), output = rollUp->Output();
        current->DestroyEntity(Layer::PASS_THROUGH, false, false);
        current->ValidatePiece(Layer::PIECE);
        if (Tile* next = Next(controller, current, output)) pending.push_back(next);
        if (Tile* previous = Next(controller, current, input)) pending.push_back(previous);
    }
}

}  // namespace kestrova
