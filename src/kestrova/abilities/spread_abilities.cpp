/*
 * Hits the tiles of a line, a cross, a three-wide cross or a bomb's area, and settles for each hit
 * whether it carries spread. A Run stores the first target in tileOnActivated, collects the tiles,
 * folds in that target's spread and leaves the timing of the hits to PaceByView. Line, cross, wide
 * cross and rhombus go through RemoveWithSpread, whose line groups pick up spread while tiles are
 * being hit; the square settles it for all its tiles beforehand. Merging takes colours from the
 * merged tiles with one random draw, and the DrawAsMerged methods repeat that draw without
 * touching the ability.
 */
#include "kestrova/abilities/spread_abilities.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

#include "host/core/log.h"
#include "kestrova/abilities/paced_by_view.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/model/hit_pipeline.h"
#include "kestrova/model/random.h"
#include "kestrova/model/tile.h"
#include "kestrova/rules/merge_condition.h"

namespace kestrova {

namespace {

// The groups of one run, shared by the view's reports: a line group's spread, once on, stays on.
class GroupRun final : public host::Counted {
  public:
    // Takes the groups over by value. GroupOf hands out pointers into this vector, so it must not
    // grow or shrink while such a pointer is in use.
    explicit GroupRun(std::vector<TileGroup> tileGroups) : groups(std::move(tileGroups)) {}
    // Compares tiles by identity and answers the first group that lists the tile. Groups may
    // overlap, so their order decides which one's spread applies.
    TileGroup* GroupOf(const Tile& tile) {
        for (auto& group : groups)
            for (const auto& member : group.affectedTiles)
                if (member.Get() == &tile) return &group;
        // Null for a tile in no group; the callback in RemoveWithSpread::Run then skips the hit.
        return nullptr;
    }
    // Changed during the run: Activate writes hasSpread back here, so a later tile of the same
    // line sees it.
    std::vector<TileGroup> groups;
};

// The checks run in this order because the camera test dereferences targets[0]: an empty list or a
// null first target answers false before that.
bool Inside(IPlayGameController& controller, const TileList& targets) {
    return !targets.empty() && targets[0] && controller.IsInsideCurrentCamera(*targets[0]);
}

// Drops an empty optional, so a start tile that does not exist adds no group and callers need no
// check of their own.
void AddGroup(std::vector<TileGroup>& groups, std::optional<TileGroup> group) {
    if (group) groups.push_back(std::move(*group));
}

// A null tile gives a null neighbour, which CreateTileGroup turns into nullopt and AddGroup then
// drops.
Tile* Link(IPlayGameController& controller, Tile* tile, Direction direction) {
    return tile ? controller.GetTile(tile, direction) : nullptr;
}

}  // namespace

// Nullopt only for a null target. A walk that finds nothing still gives a group with an empty tile
// list, so a non-null target does add an entry to the list of groups.
std::optional<TileGroup> RemoveWithSpread::CreateTileGroup(IPlayGameController& controller, Tile* target,
                                                           Direction direction, int limit) {
    if (!target) return std::nullopt;
    TileList walk;
    TileSearchUtility::FindAdjacentTile(controller, target, direction, walk, limit);
    return TileGroup(std::move(walk), false, true);
}

// The two abilities have separate roles: `ability` paces the view and supplies the starting
// spread, while the tiles are hit with abilityToEntity when there is one. The groups are moved
// from the caller and shared by the callbacks.
void RemoveWithSpread::Run(IPlayGameController& controller, const TileList& targets,
                           std::vector<TileGroup> groups, HitType hitType, Ability& ability,
                           Ability* abilityToEntity) {
    Ability& hitting = abilityToEntity ? *abilityToEntity : ability;
    // Overwrites whatever spread the groups were built with. The callers therefore call
    // MergeSpread first; spread given to the ability after this loop would not reach the groups.
    for (auto& group : groups)
        group.hasSpread = ability.hasSpread;
    auto run = host::MakeRef<GroupRun>(std::move(groups));
    // Tiles listed by several groups go in once, at their first place, so that crossing lines do
    // not hand the same tile to PaceByView twice.
    TileList affected;
    for (const auto& group : run->groups)
        for (const auto& tile : group.affectedTiles)
            if (std::find(affected.begin(), affected.end(), tile) == affected.end()) affected.push_back(tile);

    // Counted references captured by the callback keep the hitting ability and the board alive for
    // as long as the callback is held, even after this method has returned.
    host::Ref<Ability> keep(&hitting);
    host::Ref<IPlayGameController> board(&controller);
    PaceByView(
        controller, ability, &targets, std::move(affected),
        [run, keep, board, hitType](Tile& tile) {
            if (TileGroup* group = run->GroupOf(tile)) Activate(*board, tile, *group, hitType, *keep);
        },
        PaceLock::Drop);
}

// The group comes by reference because a line's spread is carried from call to call. With three
// tiles of a line where only the second can infect, calls in line order hit with false, true,
// true; if the third were reported before the second, it would be hit without spread.
void RemoveWithSpread::Activate(IPlayGameController& controller, Tile& target, TileGroup& group,
                                HitType hitType, Ability& ability) {
    bool spread = group.hasSpread;
    if (group.isLine) {
        // Asked before the hit, so the infecting tile is itself hit with spread. A group that is
        // not a line skips this and keeps the spread it started with.
        spread = spread || target.CanInfectSpread();
        group.hasSpread = spread;
    }
    play_tile::Hit(target, controller, hitType, &ability, spread);
}

// Keeps tile order and repeats, and skips tiles without a colour: two tiles of the same colour
// give two entries, so a draw over the list favours that colour.
void MergeColors(const TileList& mergeTiles, std::vector<ColorIndex>& colors) {
    colors.clear();
    for (const auto& tile : mergeTiles)
        if (auto color = play_tile::GetColor(tile.Get())) colors.push_back(*color);
}

// The one draw of a merge's colour (MergeColors, PickMergeColor) for the pieces on a and b.
void DrawMergeColor(IPlayGameController& controller, const Tile& a, const Tile& b) {
    // Counts 0, 1 or 2 coloured tiles, the same bound that PickMergeColor and the cross's
    // MergeFrom use for this pair. Both coloured means Next(0, 2), one means Next(0, 1). The
    // bounds must stay equal, or a weighed merge and a performed one would draw differently.
    const auto coloured = static_cast<std::int32_t>(play_tile::GetColor(&a).has_value()) +
                          static_cast<std::int32_t>(play_tile::GetColor(&b).has_value());
    (void)controller.Random().Next(0, coloured);
}

// Picks one of the tiles' colours with a single draw, a repeated colour counting once per tile;
// nullopt when no tile is coloured.
std::optional<ColorIndex> PickMergeColor(IPlayGameController& controller, const TileList& mergeTiles) {
    // A merge lists its pair of tiles (the search for a move makes one for every pair it weighs):
    // their colours stand in place, and only a longer list takes a block.
    constexpr std::size_t kInPlace = 4;
    std::array<ColorIndex, kInPlace> inPlace{ColorIndex::NONE, ColorIndex::NONE, ColorIndex::NONE,
                                             ColorIndex::NONE};
    std::vector<ColorIndex> more;
    // Counts colours and not tiles: five tiles of which one is colourless still fit in place.
    std::size_t count = 0;
    for (const auto& tile : mergeTiles) {
        const auto color = play_tile::GetColor(tile.Get());
        if (!color) continue;
        if (count < kInPlace) {
            inPlace[count] = *color;
        } else {
            // Runs at the fifth colour only: the four gathered so far are copied first, so that
            // `more` holds the whole list in order and one index works for it. From then on `more`
            // is not empty and is just appended to.
            if (more.empty()) more.assign(inPlace.begin(), inPlace.end());
            more.push_back(*color);
        }
        ++count;
    }
    // Drawn before the check for no colours, so the call to Next is made even with a count of 0,
    // as DrawMergeColor does. Moving the return above it would make the two differ for colourless
    // pairs.
    const std::int32_t index = controller.Random().Next(0, static_cast<std::int32_t>(count));
    if (count == 0) return std::nullopt;
    const auto drawn = static_cast<std::size_t>(index);
    // The index must stay below count, so this relies on Next leaving out its upper bound: with
    // five colours it is 0 to 4 and reads `more`.
    return count <= kInPlace ? inPlace.at(drawn) : more.at(drawn);
}

// Line.

std::vector<TileGroup> RemoveLineWithSpreadAbility::GetTileGroups(IPlayGameController& controller,
                                                                  const TileList& targets) const {
    std::vector<TileGroup> groups;
    // at() throws on an empty list; Run returns before coming here with one.
    Tile* centre = targets.at(0).Get();
    // Added first so that GroupOf finds the centre here, even if a walk were to list it as well.
    if (includeCenter) groups.emplace_back(TileList{targets[0]}, false, false);
    switch (lineDirection_) {
        case LineDirection::VERTICAL:
            AddGroup(groups, RemoveWithSpread::CreateTileGroup(controller, centre, Direction::UP));
            AddGroup(groups, RemoveWithSpread::CreateTileGroup(controller, centre, Direction::DOWN));
            break;
        case LineDirection::HORIZONTAL:
            AddGroup(groups, RemoveWithSpread::CreateTileGroup(controller, centre, Direction::LEFT));
            AddGroup(groups, RemoveWithSpread::CreateTileGroup(controller, centre, Direction::RIGHT));
            break;
        // Any other direction is logged and adds no line; the run goes on with the centre group,
        // or with no group at all.
        default:
            host::LogError("Kestrova", "INVALID LineDirection: {}", LineDirectionName(lineDirection_));
    }
    return groups;
}

// An empty list ends the run at once, but the first target must not be null, since it is
// dereferenced below. CanUseAbility answers false for a null one.
host::Task<> RemoveLineWithSpreadAbility::Run(IPlayGameController& controller, TileList targets) {
    if (targets.empty()) return host::Task<>::Done();
    tileOnActivated = targets[0].Get();
    auto groups = GetTileGroups(controller, targets);
    // Has to come before RemoveWithSpread::Run, which copies the ability's spread into the groups
    // as it starts.
    MergeSpread(targets[0]->CanInfectSpread());
    RemoveWithSpread::Run(controller, targets, std::move(groups), HitType::LINE, *this);
    return host::Task<>::Done();
}

bool RemoveLineWithSpreadAbility::CanUseAbility(IPlayGameController& controller, const TileList& targets) {
    return Inside(controller, targets);
}

// Walks from the given tile without reading or setting tileOnActivated and without hitting
// anything. A direction that is neither horizontal nor vertical gives an empty list.
TileList RemoveLineWithSpreadAbility::CalculateAffectedTiles(IPlayGameController& controller,
                                                             Tile& startTile) {
    TileList affected;
    if (lineDirection_ == LineDirection::HORIZONTAL) {
        TileSearchUtility::FindAdjacentTile(controller, &startTile, Direction::LEFT, affected);
        TileSearchUtility::FindAdjacentTile(controller, &startTile, Direction::RIGHT, affected);
    } else if (lineDirection_ == LineDirection::VERTICAL) {
        TileSearchUtility::FindAdjacentTile(controller, &startTile, Direction::UP, affected);
        TileSearchUtility::FindAdjacentTile(controller, &startTile, Direction::DOWN, affected);
    }
    return affected;
}

// Cross.

std::vector<TileGroup> RemoveCrossWithSpreadAbility::GetTileGroups(IPlayGameController& controller,
                                                                   const TileList& targets) const {
    std::vector<TileGroup> groups;
    if (hitCenter) groups.emplace_back(TileList{targets.at(0)}, false, false);
    // One group per arm, so spread picked up in one arm does not pass to the other three.
    for (Direction d : {Direction::LEFT, Direction::RIGHT, Direction::UP, Direction::DOWN})
        AddGroup(groups, RemoveWithSpread::CreateTileGroup(controller, targets.at(0).Get(), d));
    return groups;
}

host::Task<> RemoveCrossWithSpreadAbility::Run(IPlayGameController& controller, TileList targets) {
    if (targets.empty()) return host::Task<>::Done();
    tileOnActivated = targets[0].Get();
    auto groups = GetTileGroups(controller, targets);
    MergeSpread(targets[0]->CanInfectSpread());
    RemoveWithSpread::Run(controller, targets, std::move(groups), HitType::LINE, *this);
    return host::Task<>::Done();
}

// Inside goes first: it establishes that targets[0] exists and is not null before HasCreator is
// asked.
bool RemoveCrossWithSpreadAbility::CanUseAbility(IPlayGameController& controller, const TileList& targets) {
    return Inside(controller, targets) && !targets[0]->HasCreator();
}

// Keeps all the colours of the merge instead of picking one, so the drawn number is discarded. The
// draw still has to be made: for a pair it has the bound DrawAsMerged uses, and without it the
// random would be left in a different state. With no coloured tile, `colors` is set but empty.
void RemoveCrossWithSpreadAbility::MergeFrom(IPlayGameController& controller, const TileList& mergeTiles) {
    // Listed into the kept list: a copy that hears merge after merge takes no new block.
    MergeColors(mergeTiles, colors ? *colors : colors.emplace());
    (void)controller.Random().Next(0, static_cast<std::int32_t>(colors->size()));
}

// Three-wide cross.

std::vector<TileGroup> RemoveWideCrossWithSpreadAbility::GetTileGroups(IPlayGameController& controller,
                                                                       const TileList& targets) const {
    // Builds the centre group and up to twelve lines, three in each direction. Missing neighbours
    // drop their lines: with no tile above and none to the left, two starts remain per direction,
    // giving eight lines plus the centre.
    Tile* centre = targets.at(0).Get();
    std::vector<TileGroup> groups;
    // Falls back to the target when no tile has been activated yet. Run sets tileOnActivated
    // first, so there both are the same tile.
    groups.emplace_back(TileList{host::RefOf(tileOnActivated ? tileOnActivated : centre)}, false, false);
    Tile* up = Link(controller, centre, Direction::UP);
    Tile* down = Link(controller, centre, Direction::DOWN);
    Tile* left = Link(controller, centre, Direction::LEFT);
    Tile* right = Link(controller, centre, Direction::RIGHT);
    // Lines cross off the centre. If the tile up and left of it is listed both by the walk left
    // from `up` and by the walk up from `left`, the left walk comes earlier, so that line's spread
    // decides its hit.
    for (Tile* start : {centre, up, down})
        AddGroup(groups, RemoveWithSpread::CreateTileGroup(controller, start, Direction::LEFT));
    for (Tile* start : {centre, up, down})
        AddGroup(groups, RemoveWithSpread::CreateTileGroup(controller, start, Direction::RIGHT));
    for (Tile* start : {centre, left, right})
        AddGroup(groups, RemoveWithSpread::CreateTileGroup(controller, start, Direction::UP));
    for (Tile* start : {centre, left, right})
        AddGroup(groups, RemoveWithSpread::CreateTileGroup(controller, start, Direction::DOWN));
    return groups;
}

host::Task<> RemoveWideCrossWithSpreadAbility::Run(IPlayGameController& controller, TileList targets) {
    if (targets.empty()) return host::Task<>::Done();
    tileOnActivated = targets[0].Get();
    auto groups = GetTileGroups(controller, targets);
    bool spread = targets[0]->CanInfectSpread();
    // Reads the centre group, which GetTileGroups puts first and which holds one tile. This must
    // happen before the groups are moved away below.
    for (const auto& tile : groups.front().affectedTiles)
        spread = spread || tile->CanInfectSpread();
    MergeSpread(spread);
    RemoveWithSpread::Run(controller, targets, std::move(groups), HitType::LINE, *this);
    return host::Task<>::Done();
}

bool RemoveWideCrossWithSpreadAbility::CanUseAbility(IPlayGameController& controller,
                                                     const TileList& targets) {
    return Inside(controller, targets);
}

TileList RemoveWideCrossWithSpreadAbility::CalculateAffectedTiles(IPlayGameController& controller,
                                                                  Tile& startTile) {
    // Borrows the area from a temporary ability of the plain wide cross, then takes out the start
    // tile, so the answer holds only the other tiles.
    TileList affected = RemoveWideCrossAbility().CalculateAffectedTiles(controller, startTile);
    std::erase_if(affected, [&](const host::Ref<Tile>& tile) { return tile.Get() == &startTile; });
    return affected;
}

// When no merged tile has a colour, the earlier `color` stays, though the draw has been made.
void RemoveWideCrossWithSpreadAbility::MergeFrom(IPlayGameController& controller,
                                                 const TileList& mergeTiles) {
    if (auto picked = PickMergeColor(controller, mergeTiles)) color = picked;
}

// Bomb in groups.

std::vector<TileGroup> RemoveRhombusBombWithSpreadAbility::GetTileGroups(
    IPlayGameController& controller) const {
    // Works from tileOnActivated and not from a target list, so Run must set it before calling;
    // without it there are no groups.
    Tile* centre = tileOnActivated;
    std::vector<TileGroup> groups;
    if (!centre) return groups;
    if (includeCenter) groups.emplace_back(TileList{host::RefOf(centre)}, false, false);
    for (Direction d : {Direction::LEFT, Direction::RIGHT, Direction::UP, Direction::DOWN})
        AddGroup(groups, RemoveWithSpread::CreateTileGroup(controller, centre, d, explosionRange));
    // The area is searched after the arms, because just the tiles that no arm holds are still
    // wanted. With a range of 2, a tile one step right and one step up lies on no arm and, if the
    // search finds it, is added here.
    TileList area;
    TileSearchUtility::FindTileWithRange(controller, centre, area, explosionRange, isRhombus);
    for (const auto& tile : area) {
        const bool held = std::any_of(groups.begin(), groups.end(), [&](const TileGroup& group) {
            return std::find(group.affectedTiles.begin(), group.affectedTiles.end(), tile) !=
                   group.affectedTiles.end();
        });
        // The front group exists because a non-null centre gives four arms at the least. With
        // includeCenter it is the centre group, which is no line, so these tiles are hit with the
        // ability's own spread. A tile added here counts as held from then on.
        if (!held) groups.front().affectedTiles.push_back(tile);
    }
    return groups;
}

host::Task<> RemoveRhombusBombWithSpreadAbility::Run(IPlayGameController& controller, TileList targets) {
    if (targets.empty()) return host::Task<>::Done();
    tileOnActivated = targets[0].Get();
    auto groups = GetTileGroups(controller);
    MergeSpread(targets[0]->CanInfectSpread());
    // The view is paced by this ability, while the tiles are hit with what AbilityToEntity()
    // gives, or with this one if that is null.
    RemoveWithSpread::Run(controller, targets, std::move(groups), HitType::ABILITY, *this, AbilityToEntity());
    return host::Task<>::Done();
}

bool RemoveRhombusBombWithSpreadAbility::CanUseAbility(IPlayGameController& controller,
                                                       const TileList& targets) {
    return Inside(controller, targets);
}

TileList RemoveRhombusBombWithSpreadAbility::CalculateAffectedTiles(IPlayGameController& controller,
                                                                    Tile& startTile) {
    TileList affected;
    TileSearchUtility::FindTileWithRange(controller, &startTile, affected, explosionRange, isRhombus);
    return affected;
}

// `color_` changes only if a merged tile had a colour; otherwise the former one stays.
void RemoveRhombusBombWithSpreadAbility::MergeFrom(IPlayGameController& controller,
                                                   const TileList& mergeTiles) {
    if (auto picked = PickMergeColor(controller, mergeTiles)) color_ = *picked;
}

// Square bomb.

std::vector<RemoveSquareWithSpreadAbility::SpreadData> RemoveSquareWithSpreadAbility::GetAffectedTilesData(
    IPlayGameController& controller) const {
    std::vector<SpreadData> data;
    Tile* centre = tileOnActivated;
    if (!centre) return data;
    // Room for the full square, 25 entries at a range of 2, so the list does not have to move
    // while the walk fills it.
    data.reserve(static_cast<std::size_t>((2 * explosionRange + 1) * (2 * explosionRange + 1)));
    // Depth first, only ever moving away from the centre, so each branch ends at the square's edge.
    struct Walker {
        IPlayGameController& controller;
        const Tile& centre;
        int range;
        std::vector<SpreadData>& data;
        void Visit(Tile* current, bool spread) {
            // A null neighbour ends the branch as the edge does, so a tile behind a gap is reached
            // only if another path leads around it.
            if (!current || std::abs(current->X() - centre.X()) > range ||
                std::abs(current->Y() - centre.Y()) > range)
                return;
            auto found = std::find_if(data.begin(), data.end(),
                                      [&](const SpreadData& d) { return d.tile.Get() == current; });
            if (found != data.end()) {
                // A second visit matters only if it brings spread to a tile that had none. Say
                // (1,1) from the centre was reached through (1,0) without spread, and (0,1) can
                // infect: coming from there, the entry is switched on and the walk goes on
                // outward. A tile is thus expanded at most twice, which bounds the walk.
                if (!spread || found->hasSpread) return;
                found->hasSpread = true;
            } else {
                // Spread covers the infecting tile and what is walked from it. If just the tile
                // right of the centre infects, at a range of 1 with no gaps, it and the tiles
                // above and below it get spread and the other six do not.
                spread = spread || current->CanInfectSpread();
                data.push_back({host::RefOf(current), spread});
            }
            // Equality passes both tests of an axis, so tiles in the centre's column branch left
            // and right and those in its row branch up and down; elsewhere only the outward step
            // is taken.
            if (current->X() >= centre.X()) Visit(controller.GetTile(current, Direction::RIGHT), spread);
            if (centre.X() >= current->X()) Visit(controller.GetTile(current, Direction::LEFT), spread);
            if (current->Y() >= centre.Y()) Visit(controller.GetTile(current, Direction::UP), spread);
            if (centre.Y() >= current->Y()) Visit(controller.GetTile(current, Direction::DOWN), spread);
        }
    } walker{controller, *centre, explosionRange, data};
    // Starts with the ability's own spread: if that is on, every tile reached gets it.
    walker.Visit(centre, hasSpread);
    return data;
}

host::Task<> RemoveSquareWithSpreadAbility::Run(IPlayGameController& controller, TileList targets) {
    if (targets.empty()) return host::Task<>::Done();
    tileOnActivated = targets[0].Get();
    // Comes before the walk, which reads hasSpread for its first step; the other way round, spread
    // merged here would be missing from the data.
    MergeSpread(targets[0]->CanInfectSpread());
    auto data = std::make_shared<std::vector<SpreadData>>(GetAffectedTilesData(controller));
    TileList affected;
    // Needs no search for repeats, since the walk keeps one entry per tile.
    for (const auto& entry : *data)
        affected.push_back(entry.tile);
    host::Ref<RemoveSquareWithSpreadAbility> self(this);
    host::Ref<IPlayGameController> board(&controller);
    PaceByView(
        controller, *this, &targets, std::move(affected),
        [self, board, data](Tile& tile) {
            // Uses the spread stored for the tile, so unlike in a line group the order of the
            // reports does not change it. A tile without an entry is not hit.
            for (const auto& entry : *data)
                if (entry.tile.Get() == &tile) {
                    play_tile::Hit(tile, *board, HitType::ABILITY, self.Get(), entry.hasSpread);
                    return;
                }
        },
        PaceLock::Drop);
    return host::Task<>::Done();
}

bool RemoveSquareWithSpreadAbility::CanUseAbility(IPlayGameController& controller, const TileList& targets) {
    return Inside(controller, targets);
}

// Takes the square by coordinates around the given tile instead of walking, and works out no
// spread, so it does not depend on a run having started.
TileList RemoveSquareWithSpreadAbility::CalculateAffectedTiles(IPlayGameController& controller,
                                                               Tile& startTile) {
    TileList affected;
    TileSearchUtility::FindSquareTiles(controller, affected, explosionRange, startTile.X(), startTile.Y(), 1,
                                       1);
    return affected;
}

void RemoveSquareWithSpreadAbility::MergeFrom(IPlayGameController& controller, const TileList& mergeTiles) {
    if (auto picked = PickMergeColor(controller, mergeTiles)) color_ = *picked;
}

void RemoveCrossWithSpreadAbility::OnMerge(IPlayGameController& controller, MergeCondition& mergeCondition) {
    MergeFrom(controller, mergeCondition.mergeTiles);
}

// Const, and makes only the draw: the random moves on as it would for OnMerge with this pair,
// while `colors` stays as it was.
void RemoveCrossWithSpreadAbility::DrawAsMerged(IPlayGameController& controller, const Tile& a,
                                                const Tile& b) const {
    DrawMergeColor(controller, a, b);
}

void RemoveWideCrossWithSpreadAbility::OnMerge(IPlayGameController& controller,
                                               MergeCondition& mergeCondition) {
    MergeFrom(controller, mergeCondition.mergeTiles);
}

void RemoveWideCrossWithSpreadAbility::DrawAsMerged(IPlayGameController& controller, const Tile& a,
                                                    const Tile& b) const {
    DrawMergeColor(controller, a, b);
}

void RemoveRhombusBombWithSpreadAbility::OnMerge(IPlayGameController& controller,
                                                 MergeCondition& mergeCondition) {
    MergeFrom(controller, mergeCondition.mergeTiles);
}

void RemoveRhombusBombWithSpreadAbility::DrawAsMerged(IPlayGameController& controller, const Tile& a,
                                                      const Tile& b) const {
    DrawMergeColor(controller, a, b);
}

void RemoveSquareWithSpreadAbility::OnMerge(IPlayGameController& controller, MergeCondition& mergeCondition) {
    MergeFrom(controller, mergeCondition.mergeTiles);
}

// Must stay in step with PickMergeColor: if that drew more than once or with another bound, this
// draw would no longer stand for the real merge.
void RemoveSquareWithSpreadAbility::DrawAsMerged(IPlayGameController& controller, const Tile& a,
                                                 const Tile& b) const {
    DrawMergeColor(controller, a, b);
}

}  // namespace kestrova
