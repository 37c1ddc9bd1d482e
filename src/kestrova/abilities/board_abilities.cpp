/*
 * Carries out board-changing abilities, each through a Run that edits the tiles and a
 * CanUseAbility that tests the targets beforehand. Runs that need no animation finish their work
 * at once and return a completed task; the others hand coroutines to the controller or return one,
 * and these hold counted references so that the board and tiles outlive the suspension. The
 * resistance abilities share one Run pattern, which turns the way from the activation tile to
 * currentTile into step signs and then walks outward from currentTile. Reverse gravity grows layer
 * by layer through a local helper, and the validator at the end repeats hits on one tile's
 * entities.
 */
#include "kestrova/abilities/board_abilities.h"

#include <cstdlib>

#include "kestrova/abilities/paced_by_view.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/contracts/views.h"
#include "kestrova/entities/floor/paths.h"
#include "kestrova/model/game_state.h"
#include "kestrova/model/parameters/entity_parameters.h"
#include "kestrova/model/settings/global_settings.h"
#include "kestrova/model/tile.h"

namespace kestrova {

namespace {

// Looks at the first target only, so later targets do not affect the answer. An empty list or a
// null first entry gives false before the camera is asked.
bool FirstInside(IPlayGameController& controller, const TileList& targets) {
    return !targets.empty() && targets[0] && controller.IsInsideCurrentCamera(*targets[0]);
}

// Zero maps to -1, not 0, so callers must compare the coordinates themselves before using the sign
// of an axis without movement.
int Sign(int value) {
    return value >= 1 ? 1 : -1;
}

// The references are taken by value because a coroutine copies its parameters into its frame;
// plain references could dangle while the view animates.
host::Task<> ShowCreated(host::Ref<IPlayGameController> controller, host::Ref<Tile> tile,
                         host::Ref<Entity> entity) {
    // Declared before the await, so the lock lasts through the animation and is released when the
    // coroutine ends, also by an exception.
    const ScopedTileLock lock(*tile, ScopedTileLock::Kind::General);
    co_await controller->View()->OnMakeEntity(*tile, *entity, MakeEntityReason::CREATE);
}

host::Task<> MoveAndCheck(host::Ref<IPlayGameController> controller, host::Ref<Tile> from, host::Ref<Tile> to,
                          EntityList entities) {
    co_await controller->OnMoveEntitiesAsync(*from, *to, std::move(entities));
    // Set only once the move has completed; if the move throws, the tile is not marked here.
    to->SetChecked(true);
}

// Gives nullopt both for no portal and for a portal whose parameter is of another type, so callers
// need just one test.
std::optional<std::int32_t> PortalIndex(const Entity* portal) {
    if (!portal) return std::nullopt;
    if (const auto* parameter = dynamic_cast<const PortalParameter*>(portal->GetParameter()))
        return parameter->targetIndex;
    return std::nullopt;
}

class ReverseGravityFiller {
  public:
    explicit ReverseGravityFiller(IPlayGameController& controller) : controller_(controller) {}

    // One layer around the area; false when there is nothing left to fill.
    bool FillLayer() {
        // The layer is collected completely before the first panel is placed. Placing while
        // scanning would let a new panel make its neighbour qualify in the same pass, and the
        // layer's extent would depend on tile order.
        TileLinks fill;
        for (const auto& tile : controller_.Tiles())
            if (tile && tile->CanDropped() && !tile->IsReverseGravity() &&
                (tile->IsRightBeforeReverseGravity() || ExitLeadsIntoArea(*tile)))
                fill.push_back(tile.Get());
        if (fill.empty()) return false;
        // Runs before the new panels exist, so just the older ones become InSide and the panels of
        // this layer keep the state they are constructed with.
        for (const auto& tile : controller_.Tiles())
            if (auto* panel = tile ? tile->GetEntity<ReverseGravityPanel>() : nullptr)
                panel->state = ReverseGravityPanel::STATE::InSide;
        for (Tile* tile : fill) {
            Place(*tile);
            SpreadFrom(*tile);
        }
        // Old and new panels are reported together after the spread has ended, so the view sees
        // the finished layer and not an intermediate shape.
        if (IPlayGameView* view = controller_.View())
            for (const auto& tile : controller_.Tiles())
                if (auto* panel = tile ? tile->GetEntity<ReverseGravityPanel>() : nullptr)
                    view->OnUpdateEntity(*tile, *panel);
        return true;
    }

  private:
    // Links tiles that are joined by a portal instead of by adjacency. If this tile's exit portal
    // has target index 3, it qualifies once some reverse-gravity tile has an entrance portal with
    // index 3. The early return matters: without it, two missing portals would compare equal as
    // nullopt.
    bool ExitLeadsIntoArea(const Tile& tile) const {
        const auto exit = PortalIndex(tile.ReverseGravityExitPortal());
        if (!exit) return false;
        for (const auto& other : controller_.Tiles())
            if (other && other->IsReverseGravity() &&
                PortalIndex(other->ReverseGravityEntrancePortal()) == exit)
                return true;
        return false;
    }
    void Place(Tile& tile) { tile.SetEntity(host::MakeRef<ReverseGravityPanel>(), false, false); }
    // Depth first; each filled tile becomes reverse gravity, so no tile is filled twice.
    void SpreadFrom(Tile& tile) {
        for (Direction d : {Direction::UP, Direction::DOWN, Direction::LEFT, Direction::RIGHT}) {
            Tile* next = controller_.GetTile(&tile, d);
            // Besides the board edge, filled tiles and tiles that cannot be dropped into, the
            // spread skips a neighbour whose drop direction leads into the current tile. It
            // therefore does not run back against the flow.
            if (!next || next->IsReverseGravity() || !next->CanDropped() || DropsInto(*next, tile)) continue;
            Place(*next);
            SpreadFrom(*next);
        }
    }
    bool DropsInto(const Tile& from, const Tile& into) const {
        for (Tile* below : controller_.GetDropDirectionTiles(from))
            if (below == &into) return true;
        return false;
    }

    IPlayGameController& controller_;
};

}  // namespace

host::Task<> AddMoveAbility::Run(IPlayGameController& controller, TileList targets) {
    // Moves are granted even when there are no targets; the target serves just to record where the
    // ability was activated.
    controller.AddAllowedMove(move);
    if (!targets.empty()) tileOnActivated = targets[0].Get();
    return host::Task<>::Done();
}

bool AddMoveAbility::CanUseAbility(IPlayGameController& controller, const TileList& targets) {
    return FirstInside(controller, targets);
}

// Needs a hitAbility that has already recorded its tileOnActivated. Without one, or when it
// started on currentTile, there is no direction and nothing is changed. Example: start (2,2) and
// current (4,4) give dx = dy = 1, so the row from (5,4), the column from (4,5) and the diagonal
// from (5,5) all resist. With start (2,3) the distances are 2 and 1, so the diagonal is left out.
host::Task<> AddResistanceOnTileAbility::Run(IPlayGameController& controller, TileList) {
    const Tile* start = hitAbility ? hitAbility->tileOnActivated : nullptr;
    if (!start || !currentTile || start == currentTile.Get()) return host::Task<>::Done();
    const int cx = currentTile->X(), cy = currentTile->Y(), ax = start->X(), ay = start->Y();
    const int dx = Sign(cx - ax), dy = Sign(cy - ay);
    // A zero distance skips its axis, which keeps the -1 that Sign gives for zero from being used
    // as a direction.
    if (cx != ax) AddResistanceHorizontal(controller, dx);
    if (cy != ay) AddResistanceVertical(controller, dy);
    if (std::abs(cx - ax) == std::abs(cy - ay)) AddResistanceDiagonal(controller, dx, dy);
    return host::Task<>::Done();
}

// A straight line is the diagonal walk with one step set to zero. The call is virtual, so a
// subclass that overrides just the diagonal changes the straight lines too.
void AddResistanceOnTileAbility::AddResistanceHorizontal(IGameController& controller, int dx) {
    AddResistanceDiagonal(controller, dx, 0);
}

void AddResistanceOnTileAbility::AddResistanceVertical(IGameController& controller, int dy) {
    AddResistanceDiagonal(controller, 0, dy);
}

// Starts at k = 1, so currentTile itself gets no resistance, and ends at the first position
// without a tile. At least one of dx and dy must be nonzero; with both zero the loop would stay on
// currentTile for ever.
void AddResistanceOnTileAbility::AddResistanceDiagonal(IGameController& controller, int dx, int dy) {
    for (int k = 1;; ++k) {
        Tile* tile = controller.GetTile(currentTile->X() + k * dx, currentTile->Y() + k * dy);
        if (!tile) return;
        Resist(tile);
    }
}

// Picks exactly one wedge, unlike the base class, which can combine row, column and diagonal. Any
// start that differs on both axes counts as diagonal, even when the distances are unequal.
host::Task<> AddWideResistanceOnTileAbility::Run(IPlayGameController& controller, TileList) {
    const Tile* start = hitAbility ? hitAbility->tileOnActivated : nullptr;
    if (!start || !currentTile || start == currentTile.Get()) return host::Task<>::Done();
    const int cx = currentTile->X(), cy = currentTile->Y(), ax = start->X(), ay = start->Y();
    const int dx = Sign(cx - ax), dy = Sign(cy - ay);
    if (cx == ax)
        AddResistanceVertical(controller, dy);
    else if (cy == ay)
        AddResistanceHorizontal(controller, dx);
    else
        AddResistanceDiagonal(controller, dx, dy);
    return host::Task<>::Done();
}

// Step k covers the centre tile and k tiles on each side: 3 tiles at k = 1, 5 at k = 2. Side
// positions off the board come back null and are ignored by Resist, while a missing centre ends
// the whole wedge.
void AddWideResistanceOnTileAbility::AddResistanceHorizontal(IGameController& controller, int dx) {
    const int cx = currentTile->X(), cy = currentTile->Y();
    for (int k = 1;; ++k) {
        Tile* centre = controller.GetTile(cx + k * dx, cy);
        if (!centre) return;
        Resist(centre);
        for (int j = 1; j <= k; ++j) {
            Resist(controller.GetTile(cx + k * dx, cy + j));
            Resist(controller.GetTile(cx + k * dx, cy - j));
        }
    }
}

// The horizontal wedge with the axes exchanged: the centre moves along y and the sides spread
// along x.
void AddWideResistanceOnTileAbility::AddResistanceVertical(IGameController& controller, int dy) {
    const int cx = currentTile->X(), cy = currentTile->Y();
    for (int k = 1;; ++k) {
        Tile* centre = controller.GetTile(cx, cy + k * dy);
        if (!centre) return;
        Resist(centre);
        for (int j = 1; j <= k; ++j) {
            Resist(controller.GetTile(cx + j, cy + k * dy));
            Resist(controller.GetTile(cx - j, cy + k * dy));
        }
    }
}

// Fills the corner area that opens away from the start. From (4,4) with dx = dy = 1 it takes (5,4)
// and (4,5), then (5,5) with (6,5) and (5,6), then (6,6) with (7,6), (8,6), (6,7) and (6,8).
void AddWideResistanceOnTileAbility::AddResistanceDiagonal(IGameController& controller, int dx, int dy) {
    const int cx = currentTile->X(), cy = currentTile->Y();
    // The two direct neighbours are added separately, because the loop begins one full diagonal
    // step away and would miss them.
    Resist(controller.GetTile(cx + dx, cy));
    Resist(controller.GetTile(cx, cy + dy));
    for (int k = 1;; ++k) {
        Tile* centre = controller.GetTile(cx + k * dx, cy + k * dy);
        if (!centre) return;
        Resist(centre);
        for (int j = 1; j <= k; ++j) {
            Resist(controller.GetTile(cx + k * dx + j * dx, cy + k * dy));
            Resist(controller.GetTile(cx + k * dx, cy + k * dy + j * dy));
        }
    }
}

host::Task<> CreateEntityAbility::Run(IPlayGameController&, TileList targets) {
    if (targets.empty() || !createdEntity) return host::Task<>::Done();
    tileOnActivated = targets[0].Get();
    // A clone is placed, so the prototype stays off the board and can serve later runs.
    targets[0]->SetEntity(createdEntity->Clone(), false, false);
    return host::Task<>::Done();
}

host::Task<> CreateEntityAbilityWithDelay::Run(IPlayGameController& controller, TileList targets) {
    if (targets.empty() || !createdEntity) return host::Task<>::Done();
    tileOnActivated = targets[0].Get();
    // The same clone goes to the tile and to the view, so the animation shows the entity that
    // really stands there.
    host::Ref<Entity> entity = createdEntity->Clone();
    targets[0]->SetEntity(entity, false, false);
    // The model is already complete here; without a view there is nothing to wait for and no lock
    // is taken.
    if (!controller.View()) return host::Task<>::Done();
    return ShowCreated(host::Ref<IPlayGameController>(&controller), targets[0], entity);
}

host::Task<> DirectionClearAbility::Run(IPlayGameController& controller, TileList targets) {
    if (targets.empty() || !targets[0]) return host::Task<>::Done();
    tileOnActivated = targets[0].Get();
    // The blocker is checked again at run time, because the piece on the target may have changed
    // since the ability was created.
    const Entity* blocker = targets[0]->Piece();
    if (!blocker || !dynamic_cast<const DirectionClearParameter*>(blocker->GetParameter()))
        return host::Task<>::Done();
    TileList walk;
    TileSearchUtility::FindAdjacentTile(controller, targets[0].Get(), clearDirection_, walk);
    TileList line;
    // Filtered before pacing starts, so the set of tiles to hit is fixed now, even if pieces
    // change while earlier hits play out.
    for (const auto& tile : walk)
        if (const Entity* piece = tile->Piece(); piece && piece->CanDestroy()) line.push_back(tile);
    MergeSpread(targets[0]->CanInfectSpread());
    // The callback holds both the ability and the board, since it may be called after Run has
    // returned. It reads hasSpread through self at each hit, so the value at that moment counts.
    host::Ref<DirectionClearAbility> self(this);
    host::Ref<IPlayGameController> board(&controller);
    return PaceByViewAndWait(controller, *this, &targets, std::move(line), [self, board](Tile& tile) {
        play_tile::HitInfinite(tile, *board, HitType::ABILITY, self.Get(), self->hasSpread);
    });
}

bool DirectionClearAbility::CanUseAbility(IPlayGameController& controller, const TileList& targets) {
    return FirstInside(controller, targets);
}

host::Task<> FillReverseGravityAbility::Run(IPlayGameController& controller, TileList) {
    const auto* setting =
        controller.GetGlobalSetting<ReverseGravityGlobalSetting>(GlobalSettingIndex::REVERSE_GRAVITY);
    // A missing setting or parameter means zero layers; the game states below are still
    // initialised again.
    const int count = setting && setting->parameter ? setting->parameter->fillLength : 0;
    ReverseGravityFiller filler(controller);
    // Stops early when a layer finds nothing to fill, since a further pass over the same board
    // would find nothing either.
    for (int layer = 0; layer < count; ++layer)
        if (!filler.FillLayer()) break;
    // The running board's own states: a look-ahead copy must never re-initialise the real board's.
    for (auto& [index, state] : controller.States())
        if (state) state->InitializeAfterLoad(controller);
    return host::Task<>::Done();
}

bool FillReverseGravityAbility::CanUseAbility(IPlayGameController& controller, const TileList& targets) {
    return FirstInside(controller, targets);
}

// Anything but two targets does nothing. The order matters: the first tile is emptied, its
// entities go to the second, and what that move hands back goes to the first. Both model moves are
// done before the two animations start, so each animation runs against the finished swap.
host::Task<> SwitchAbility::Run(IPlayGameController& controller, TileList targets) {
    if (targets.size() != 2) return host::Task<>::Done();
    tileOnActivated = targets[0].Get();
    EntityList first = targets[0]->DetachCanMoveEntities();
    EntityList second = controller.MoveEntities(*targets[1], first);
    (void)controller.MoveEntities(*targets[0], second);
    host::Ref<IPlayGameController> board(&controller);
    controller.Tasks().Start(MoveAndCheck(board, targets[0], targets[1], first));
    controller.Tasks().Start(MoveAndCheck(board, targets[1], targets[0], second));
    return host::Task<>::Done();
}

bool SwitchAbility::CanUseAbility(IPlayGameController& controller, const TileList& targets) {
    if (targets.size() != 2) return false;
    for (const auto& tile : targets)
        if (!tile || !tile->CanMove() || !controller.IsInsideCurrentCamera(*tile)) return false;
    return true;
}

// Records one result per hit and starts from an empty list, so HitResults covers just the latest
// call. An entity destroyed by its third hit leaves three records and is set to READY twice.
void DestroyPieceHitValidator::Validate(Tile& tile, IPlayGameController& controller, HitType hitType,
                                        Ability* hitAbility) {
    traverseAllEntities_ = true;
    hitResults_.clear();
    const auto layers = tile.Entities().Sorted();
    const std::vector<Entity*> sorted(layers.begin(), layers.end());
    for (Entity* raw : sorted) {
        // The reference keeps the entity alive through its hits and in the record, even after a
        // hit has removed it from the tile.
        host::Ref<Entity> entity = host::RefOf(raw);
        for (int hits = 0; hits < kMaxHitsPerEntity; ++hits) {
            const HitResult result = play_tile::HitEntity(tile, controller, *entity, hitType, hitAbility);
            hitResults_.push_back({result, entity});
            if (!result.changed || result.destroyed) break;
            // Resets the match state between two hits, so the next hit does not meet the state
            // left by the previous one.
            entity->SetMatchState(MatchState::READY);
        }
        // Tested after the hits, so the piece itself is hit and the layers sorted after it are
        // left alone.
        if (entity->GetLayer() == Layer::PIECE) break;
    }
}

}  // namespace kestrova
