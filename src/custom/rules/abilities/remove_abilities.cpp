/*
 * Finds the tiles of line, cross, wide cross and square clears and hits them. Lines and crosses
 * work on groups, each with its own spread flag, and a tile listed more than once takes the flag
 * of its first group. Without a view the hits land in a batch before Run returns; with one, a
 * coroutine holds the tiles and lands each hit as the view reports it. Line and cross runs go to
 * the board's task scope and return a finished task, while the square's task ends with its own
 * sweep. The same-kind ability only lists its neighbours here.
 */
#include "custom/rules/abilities/remove_abilities.h"

#include <fmt/format.h>

#include <algorithm>
#include <cassert>
#include <exception>
#include <utility>

#include "custom/rules/abilities/batch_hits.h"
#include "custom/rules/abilities/tile_hold.h"
#include "custom/rules/play/custom_play_game_controller.h"
#include "kestrova/abilities/paced_by_view.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/model/hit_pipeline.h"
#include "kestrova/model/tile.h"

namespace custom {

using namespace kestrova;

namespace {

// Keeps the order of the groups and any duplicates, so a tile in two groups appears twice.
TileList Flatten(const std::vector<TileGroup>& groups) {
    TileList tiles;
    for (const auto& group : groups)
        tiles.insert(tiles.end(), group.affectedTiles.begin(), group.affectedTiles.end());
    return tiles;
}

// Tiles are compared by address. Null means that the tile is in none of the groups.
const TileGroup* FirstGroupOf(const std::vector<TileGroup>& groups, const Tile& tile) {
    for (const auto& group : groups)
        if (std::any_of(group.affectedTiles.begin(), group.affectedTiles.end(),
                        [&](const auto& t) { return t.Get() == &tile; }))
            return &group;
    return nullptr;
}

void AddGroup(std::vector<TileGroup>& groups, std::optional<TileGroup> group) {
    // A missing group, as for a tile beyond the board's edge, adds nothing.
    if (group) groups.push_back(std::move(*group));
}

// The group a tile of groups[at] takes its hit from: its first, searched among those before.
const TileGroup& FirstGroupFrom(const std::vector<TileGroup>& groups, std::size_t at, const Tile& tile) {
    // The tile must be one of groups[at], which is returned without a check when no earlier group
    // has it. For a tile in groups 0 and 2, at = 2 gives groups[0], and so does at = 0.
    for (std::size_t i = 0; i < at; ++i)
        if (std::any_of(groups[i].affectedTiles.begin(), groups[i].affectedTiles.end(),
                        [&](const auto& t) { return t.Get() == &tile; }))
            return groups[i];
    return groups[at];
}

// Every tile of the groups at once, in order, on a board without a view: each hit with the ability
// and the spread of its first group.
void LandAll(IPlayGameController& controller, const std::vector<TileGroup>& groups, HitType hitType,
             Ability& ability) {
    BatchHits batch(controller, ability);
    for (std::size_t at = 0; at < groups.size(); ++at)
        for (const auto& tile : groups[at].affectedTiles) {
            assert(&FirstGroupFrom(groups, at, *tile) == FirstGroupOf(groups, *tile));
            // A tile is hit once for each time it is listed, but with the same spread each time.
            // If group 0 spreads and group 2 does not, a tile in both is hit twice with spread.
            batch.Hit(*tile, hitType, FirstGroupFrom(groups, at, *tile).hasSpread);
        }
}

// What a routine started on the board's task scope does on a board without a view, where it ends
// before Start returns: `run` runs at once, and a failure goes to the scope as the routine's would.
template <class Run>
void RunOnBoardNow(IPlayGameController& controller, Run run) {
    try {
        // Whatever `run` locks in its own scope is released before the handler below passes the
        // failure on.
        run();
    } catch (...) {
        controller.Tasks().Start(host::Task<>::FromError(std::current_exception()));
    }
}

// The hits of a run, one per tile; with a view each tile and the first target stay drop-locked
// until the whole animation has ended.
struct GroupedHits final : host::Counted {
    std::vector<TileGroup> groups;
    // Has no default value: CustomRemove::Run fills in every field before the coroutine gets the
    // object.
    HitType hitType;
    // The ability whose animation paces the hits, which may differ from the one they carry.
    host::Ref<Ability> ability;
    host::Ref<Ability> abilityToEntity;  // what the hits carry
    host::Ref<IPlayGameController> controller;

    // A report for a tile outside the groups is ignored. The group is looked up at the time of the
    // report, so the order in which the view reports tiles does not change their spread.
    void Land(Tile& tile, Ability& carried) const {
        if (const TileGroup* group = FirstGroupOf(groups, tile))
            CustomRemove::Activate(*controller, tile, *group, hitType, carried);
    }
};

host::Task<> RunWithView(IPlayGameController& controller, TileList targets, host::Ref<GroupedHits> hits) {
    TileList affected = Flatten(hits->groups);
    // A separate list, because the first target is to be locked but not hit unless a group lists
    // it too.
    TileList held = affected;
    if (!targets.empty() && targets[0]) held.insert(held.begin(), targets[0]);
    const TileHold drops(held, TileHold::Kind::Drop);
    // The callback shares ownership of the hits, and through them of the groups, both abilities
    // and the controller.
    co_await PaceByViewAndWait(
        controller, *hits->ability, &targets, std::move(affected),
        [hits](Tile& tile) { hits->Land(tile, *hits->abilityToEntity); }, PaceLock::Drop);
}

}  // namespace

// Only the spread comes from the group; the caller chooses the hit type and the ability that the
// hit carries.
void CustomRemove::Activate(IPlayGameController& controller, Tile& target, const TileGroup& group,
                            HitType hitType, Ability& ability) {
    play_tile::Hit(target, controller, hitType, &ability, group.hasSpread);
}

host::Task<> CustomRemove::Run(IPlayGameController& controller, TileList targets,
                               std::vector<TileGroup> tileGroups, HitType hitType, Ability& ability,
                               Ability* abilityToEntity) {
    // On this path the hits carry `ability` itself and abilityToEntity plays no part. An exception
    // leaves directly from here, since this is no coroutine.
    if (!controller.View()) {
        LandAll(controller, tileGroups, hitType, ability);
        return host::Task<>::Done();
    }
    auto hits = host::MakeRef<GroupedHits>();
    hits->groups = std::move(tileGroups);
    hits->hitType = hitType;
    hits->ability = host::Ref<Ability>(&ability);
    // Without a separate marker the ability that is animated is also the one the tiles are hit
    // with.
    hits->abilityToEntity = host::Ref<Ability>(abilityToEntity ? abilityToEntity : &ability);
    hits->controller = host::Ref<IPlayGameController>(&controller);
    return RunWithView(controller, std::move(targets), std::move(hits));
}

// The way in for abilities that have already found the board without a view. It takes no lock and
// lets exceptions through, so its callers wrap it in RunOnBoardNow and hold the input lock
// themselves.
void CustomRemove::LandNow(IPlayGameController& controller, const std::vector<TileGroup>& tileGroups,
                           HitType hitType, Ability& ability) {
    LandAll(controller, tileGroups, hitType, ability);
}

// Line.

TileList CustomRemoveLineAbility::GetAffectedTiles(IPlayGameController& controller,
                                                   const TileList& targets) const {
    if (targets.empty() || !targets[0]) return {};
    // A tile that several groups share is listed once for each of them.
    return Flatten(GetTileGroups(controller, targets));
}

host::Task<> CustomRemoveLineAbility::Run(IPlayGameController& controller, TileList targets) {
    if (targets.empty() || !targets[0]) return host::Task<>::Done();
    tileOnActivated = targets[0].Get();
    if (!controller.View()) {
        // As RunAsync runs without a view: it lands every hit before it returns.
        RunOnBoardNow(controller, [&] {
            // The groups are worked out before the first hit, so the hits cannot change which
            // tiles belong to the line.
            const std::vector<TileGroup> groups = GetTileGroups(controller, targets);
            const InputLockHold input(controller);
            CustomRemove::LandNow(controller, groups, HitType::LINE, *this);
        });
        return host::Task<>::Done();
    }
    // The task returned below is already finished, so awaiting Run does not wait for the sweep;
    // the scope keeps it running.
    controller.Tasks().Start(RunAsync(controller, std::move(targets)));
    return host::Task<>::Done();
}

host::Task<> CustomRemoveLineAbility::RunAsync(IPlayGameController& controller, TileList targets) {
    // Must come before the hand-over to CustomRemove::Run, which moves the targets away.
    std::vector<TileGroup> groups = GetTileGroups(controller, targets);
    // Lasts until the awaited run has ended, so input stays locked through the whole animation.
    const InputLockHold input(controller);
    co_await CustomRemove::Run(controller, std::move(targets), std::move(groups), HitType::LINE, *this);
}

// Cross.

host::Task<> CustomRemoveCrossAbility::Run(IPlayGameController& controller, TileList targets) {
    if (targets.empty() || !targets[0]) return host::Task<>::Done();
    tileOnActivated = targets[0].Get();
    if (!controller.View()) {
        // As RunAsync runs without a view: it lands every hit before it returns.
        RunOnBoardNow(controller, [&] {
            const std::vector<TileGroup> groups = GetTileGroups(controller, targets);
            const InputLockHold input(controller);
            // The cross lands with the same hit type as the line; only its groups differ.
            CustomRemove::LandNow(controller, groups, HitType::LINE, *this);
        });
        return host::Task<>::Done();
    }
    controller.Tasks().Start(RunAsync(controller, std::move(targets)));
    return host::Task<>::Done();
}

host::Task<> CustomRemoveCrossAbility::RunAsync(IPlayGameController& controller, TileList targets) {
    std::vector<TileGroup> groups = GetTileGroups(controller, targets);
    const InputLockHold input(controller);
    co_await CustomRemove::Run(controller, std::move(targets), std::move(groups), HitType::LINE, *this);
}

// Three-wide cross.

std::optional<TileGroup> CustomRemoveWideCrossAbility::CreateTileGroup(Tile* tile) {
    // The callers pass whatever GetTile found, which is null beyond the board, and such a tile
    // simply yields no group.
    if (!tile) return std::nullopt;
    // A group of one tile with both flags false, so its hit carries no spread of its own.
    return TileGroup(TileList{host::RefOf(tile)}, false, false);
}

std::vector<TileGroup> CustomRemoveWideCrossAbility::GetHorizontalGroups(IPlayGameController& controller,
                                                                         const TileList& targets) const {
    // Throws on an empty list; Run has ruled that out before the groups are built.
    Tile* centre = targets.at(0).Get();
    Tile* up = controller.GetTile(centre, Direction::UP);
    Tile* down = controller.GetTile(centre, Direction::DOWN);
    std::vector<TileGroup> groups;
    for (Tile* tile : {centre, up, down})
        AddGroup(groups, CreateTileGroup(tile));
    // Three single tiles come first, then the left arms of the three rows, then the right arms. In
    // the open that makes up to 3 + 6 = 9 groups. With the centre in the top row there is no upper
    // tile, which leaves 2 + 4 = 6 at most.
    for (Direction direction : {Direction::LEFT, Direction::RIGHT})
        for (Tile* start : {centre, up, down})
            if (start) AddGroup(groups, RemoveWithSpread::CreateTileGroup(controller, start, direction));
    return groups;
}

std::vector<TileGroup> CustomRemoveWideCrossAbility::GetVerticalGroups(IPlayGameController& controller,
                                                                       const TileList& targets) const {
    Tile* centre = targets.at(0).Get();
    Tile* left = controller.GetTile(centre, Direction::LEFT);
    Tile* right = controller.GetTile(centre, Direction::RIGHT);
    std::vector<TileGroup> groups;
    // The centre gets no single group here because the rows already have one, so the columns make
    // up to 2 + 6 = 8 groups.
    for (Tile* tile : {left, right})
        AddGroup(groups, CreateTileGroup(tile));
    for (Direction direction : {Direction::UP, Direction::DOWN})
        for (Tile* start : {centre, left, right})
            if (start) AddGroup(groups, RemoveWithSpread::CreateTileGroup(controller, start, direction));
    return groups;
}

host::Task<> CustomRemoveWideCrossAbility::Run(IPlayGameController& controller, TileList targets) {
    if (targets.empty() || !targets[0]) return host::Task<>::Done();
    tileOnActivated = targets[0].Get();
    if (!controller.View()) {
        // As RunAsync runs without a view: both sweeps hit as this ability, rows first, before it
        // returns.
        RunOnBoardNow(controller, [&] {
            const std::vector<TileGroup> horizontal = GetHorizontalGroups(controller, targets);
            // Both sweeps are planned on the untouched board. Were the columns listed after the
            // rows had landed, they would be read from a board that the first hits had changed.
            const std::vector<TileGroup> vertical = GetVerticalGroups(controller, targets);
            const InputLockHold input(controller);
            // If a row hit throws, the columns are not hit, and the exception goes to the board's
            // scope through RunOnBoardNow.
            CustomRemove::LandNow(controller, horizontal, HitType::LINE, *this);
            CustomRemove::LandNow(controller, vertical, HitType::LINE, *this);
        });
        return host::Task<>::Done();
    }
    controller.Tasks().Start(RunAsync(controller, std::move(targets)));
    return host::Task<>::Done();
}

host::Task<> CustomRemoveWideCrossAbility::RunAsync(IPlayGameController& controller, TileList targets) {
    std::vector<TileGroup> horizontal = GetHorizontalGroups(controller, targets);
    std::vector<TileGroup> vertical = GetVerticalGroups(controller, targets);
    const InputLockHold input(controller);
    // A marker of its own for each sweep: a tile that one sweep changed still takes the other's hit.
    auto rowsMarker = host::MakeRef<CustomRemoveWideHorizontalAbility>();
    // The tasks below take their own references to the markers, through abilityToEntity.
    auto columnsMarker = host::MakeRef<CustomRemoveWideVerticalAbility>();
    // The first sweep runs up to its view call (without a view, to its end) before the second starts.
    host::Task<> rows =
        CustomRemove::Run(controller, targets, std::move(horizontal), HitType::LINE, *this, rowsMarker.Get());
    // The targets are copied into both calls and not moved, since each sweep needs them.
    host::Task<> columns = CustomRemove::Run(controller, targets, std::move(vertical), HitType::LINE, *this,
                                             columnsMarker.Get());
    // Both sweeps are already under way, so waiting for the rows first does not put them one after
    // the other. The input lock is held until both have ended.
    co_await rows;
    co_await columns;
}

// The marker serves only as the ability that the row hits carry, so that they can be told from the
// column hits.
host::Task<> CustomRemoveWideHorizontalAbility::Run(IPlayGameController&, TileList) {
    throw NotImplemented("a sweep's marker is never run");
}

bool CustomRemoveWideHorizontalAbility::CanUseAbility(IPlayGameController&, const TileList&) {
    throw NotImplemented("a sweep's marker is never asked whether it can be used");
}

host::Task<> CustomRemoveWideVerticalAbility::Run(IPlayGameController&, TileList) {
    throw NotImplemented("a sweep's marker is never run");
}

bool CustomRemoveWideVerticalAbility::CanUseAbility(IPlayGameController&, const TileList&) {
    throw NotImplemented("a sweep's marker is never asked whether it can be used");
}

// Square.

std::string CustomRemoveSquareBombAbility::ToString() const {
    return fmt::format("(RemoveSquareBombAbility: {})", explosionRange_);
}

TileList CustomRemoveSquareBombAbility::GetAffectedTiles(IPlayGameController& controller, Tile& parentTile) {
    TileList tiles;
    TileSearchUtility::FindSquareTiles(controller, tiles, explosionRange_, parentTile.X(), parentTile.Y(), 1,
                                       1, FindSquareOption::None);
    return tiles;
}

std::optional<TileList> CustomRemoveSquareBombAbility::GetAffectedTiles(IPlayGameController& controller,
                                                                        const TileList& targets) {
    // Without a usable first target the answer is nullopt, not an empty list.
    if (targets.empty() || !targets[0]) return std::nullopt;
    return GetAffectedTiles(controller, *targets[0]);
}

bool CustomRemoveSquareBombAbility::CanUseAbility(IPlayGameController& controller, const TileList& targets) {
    const bool can = !targets.empty() && targets[0] && controller.IsInsideCurrentCamera(*targets[0]);
    // Compares the short test with the base's full answer in debug builds only.
    assert(can == HitAbility::CanUseAbility(controller, targets));
    return can;
}

host::Task<> CustomRemoveSquareBombAbility::Run(IPlayGameController& controller, TileList targets) {
    if (targets.empty() || !targets[0]) return host::Task<>::Done();
    tileOnActivated = targets[0].Get();
    // Taken before the spread is merged and before any hit, so the square is that of the board as
    // it stood on activation.
    TileList affected = GetAffectedTiles(controller, *targets[0]);
    // Has to precede the hits on both paths, since they carry this ability's spread.
    MergeSpread(targets[0]->HasSpread());
    if (controller.View()) return RunWithView(controller, std::move(targets), std::move(affected));
    // Each as Activate hits it, in one batch.
    try {
        BatchHits hits(controller, *this);
        for (const auto& tile : affected)
            hits.Hit(*tile, GetHitType(), hasSpread);
    } catch (...) {
        // The failure goes back to the caller in the task, whereas a line or cross reports its own
        // to the board's scope.
        return host::Task<>::FromError(std::current_exception());
    }
    return host::Task<>::Done();
}

host::Task<> CustomRemoveSquareBombAbility::RunWithView(IPlayGameController& controller, TileList targets,
                                                        TileList affected) {
    const InputLockHold input(controller);
    // The tiles stay drop-locked until the last report has been handled, including those already
    // hit.
    const TileHold drops(affected, TileHold::Kind::Drop);
    // The callback owns the ability and the controller, so neither depends on the caller keeping
    // it.
    host::Ref<CustomRemoveSquareBombAbility> self(this);
    host::Ref<IPlayGameController> board(&controller);
    co_await PaceByViewAndWait(
        controller, *this, &targets, std::move(affected),
        [self, board](Tile& tile) { self->Activate(tile, *board); }, PaceLock::Drop);
}

// Same-kind neighbours.

std::optional<TileList> CustomRemoveSameAdjacentPieceAbility::GetAffectedTiles(
    IPlayGameController& controller, const TileList& targets) {
    if (targets.empty() || !targets[0]) return std::nullopt;
    TileList tiles;
    // The order of the directions is the order of the result, which has four tiles at most.
    for (Direction direction : {Direction::UP, Direction::DOWN, Direction::LEFT, Direction::RIGHT}) {
        Tile* neighbour = controller.GetTile(targets[0].Get(), direction);
        if (!neighbour || !controller.IsInsideCurrentCamera(*neighbour)) continue;
        const Entity* same = neighbour->GetEntity(entityIndex);
        // The neighbour must hold the wanted kind of entity and nothing that prevents matching or
        // moving.
        if (!same || neighbour->HasPreventMatchOrMoveEntity()) continue;
        const Entity* piece = neighbour->Piece();
        // A piece in motion is passed over. If the upper neighbour is moving and there is none on
        // the left, matching ones below and on the right are still listed, in that order.
        if (piece && piece->IsMoving()) continue;
        tiles.push_back(host::RefOf(neighbour));
    }
    // With a valid target but no fitting neighbour the list is empty, not null.
    return tiles;
}

}  // namespace custom
