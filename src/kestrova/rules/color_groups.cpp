#include "kestrova/rules/color_groups.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <set>
#include <utility>
#include <vector>

#include "kestrova/contracts/play_game_controller.h"

namespace kestrova {

namespace {

ColorGroupLink Spare(std::vector<ColorGroupLink>& spares, ColorGroupPool& pool) {
    if (spares.empty()) return pool.Take();
    ColorGroupLink group = std::move(spares.back());
    spares.pop_back();
    return group;
}

// Walks a new group from the tile unless it has one or joins none. Every group starts at the first
// of its tiles in board order, so the tiles that may lack one are visited in that order.
void StartMissingGroup(Tile& tile, std::vector<ColorGroupLink>& spares, ColorGroupPool& pool) {
    if (tile.CachedColorConnectedTiles() || tile.GroupingColor() == ColorIndex::NONE) return;
    ColorGroupLink group = Spare(spares, pool);
    group->wholeBoard = false;
    tile.StartColorGroup(group, pool);
}

// The same for a regroup of the whole board, by the colours it remembered.
void StartMissingRegroupedGroup(Tile& tile, std::vector<ColorGroupLink>& spares, ColorGroupPool& pool) {
    if (tile.CachedColorConnectedTiles() || tile.RegroupedColor() == ColorIndex::NONE) return;
    ColorGroupLink group = Spare(spares, pool);
    group->wholeBoard = true;
    tile.StartRegroupedColorGroup(group, pool);
}

// The spares a regroup did not use go back to the board's pool.
void ReturnSpares(std::vector<ColorGroupLink>& spares, ColorGroupPool& pool) {
    for (ColorGroupLink& group : spares)
        pool.Recycle(group);
    spares.clear();
}

// Whether something besides the one list that links `group` holds it.
bool HeldElsewhere(const ColorGroupLink& group) {
    return group->RefCount() > 1;
}

// Takes a tile's group out of the regrouped state, once, to be rebuilt. A group of a tile's own
// search is not marked: none of its tiles reads as regrouped, so each is rebuilt anyway.
void MarkForRebuild(Tile* tile, std::vector<ColorGroupLink>& rebuilt) {
    const ColorGroupLink& group = tile->CachedColorConnectedTiles();
    if (!group || !group->wholeBoard) return;
    group->wholeBoard = false;
    rebuilt.push_back(group);
}

void Walk(Tile& tile, ColorIndex color, TileLinks& into) {
    if (std::find(into.begin(), into.end(), &tile) != into.end()) return;
    into.push_back(&tile);
    for (Tile* next : tile.AdjacentTiles())
        if (next->GroupingColor() == color) Walk(*next, color, into);
}

// Gives the group's tiles a copy of it, which lists the same tiles.
void Renew(const ColorGroupLink& group, ColorGroupPool& pool) {
    const ColorGroupLink copy = pool.Take();
    copy->tiles = group->tiles;
    copy->wholeBoard = group->wholeBoard;
    for (Tile* tile : copy->tiles)
        tile->SetCachedColorConnectedTiles(copy);
}

bool IsWholeBoard(IPlayGameController& controller) {
    return controller.PlayingTiles().size() == controller.Tiles().size();
}

}  // namespace

void ColorGroups::Regroup(IPlayGameController& controller) {
    const TileList& tiles = controller.PlayingTiles();
    ColorGroupPool& pool = controller.GroupPool();
    if (!IsWholeBoard(controller)) {
        RegroupPart(tiles, pool);
        return;
    }
    const bool marked = TakeMarks(controller);
#ifndef NDEBUG
    CheckUnmarkedReadAsRegrouped(tiles);
#endif
    RegroupWholeBoard(tiles, controller.Width(), pool);
    for (const std::uint32_t place : pending_)
        isPending_[place] = false;
    pending_.clear();
    pendingAll_ = !marked;
    // Debug builds rebuild beside the kept groups and check that they are the same.
    assert(GroupsMatchRebuild(controller));
}

bool ColorGroups::StandRegrouped(IPlayGameController& controller) {
    if (!IsWholeBoard(controller)) return false;
    const bool marked = TakeMarks(controller);
    const TileList& tiles = controller.Tiles();
    const auto readsAsRegrouped = [](const host::Ref<Tile>& link) {
        return link && link.Get()->ReadsAsRegrouped();
    };
    if (!pendingAll_)
        return std::all_of(pending_.begin(), pending_.end(),
                           [&](std::uint32_t place) { return readsAsRegrouped(tiles[place]); });
    if (!std::all_of(tiles.begin(), tiles.end(), readsAsRegrouped)) return false;
    // Every tile reads as regrouped: from here on a change marks each tile that stops doing so.
    pendingAll_ = !marked;
    return true;
}

void ColorGroups::Hold(const ColorGroupLink& group) {
    std::erase_if(held_, [](const ColorGroupLink& each) { return !HeldElsewhere(each); });
    if (group) held_.push_back(group);
}

void ColorGroups::RenewHeld(IPlayGameController& controller, Tile& member) {
    if (const ColorGroupLink& group = member.CachedColorConnectedTiles(); group && IsHeld(*group))
        Renew(group, controller.GroupPool());
}

bool ColorGroups::TakeMarks(IPlayGameController& controller) {
    const TileList& tiles = controller.Tiles();
    // A record of other tiles than the list (a board filled but not wired) tells nothing.
    TileChanges* changes = controller.Changes();
    if (!changes || changes->TileCount() != tiles.size()) {
        pendingAll_ = true;
        return false;
    }
    // A take that reads every tile with nothing marked since the last skips the record's lists.
    if (!changes_.HasMarks(*changes) && changes->Ungrouped().empty()) return true;
    const TileChanges::Reader::Marks marks = changes_.Take(*changes);
    if (marks.all) pendingAll_ = true;
    if (!pendingAll_) {
        isPending_.resize(tiles.size());
        const auto pend = [&](std::uint32_t place) {
            if (isPending_[place]) return;
            isPending_[place] = 1;
            pending_.push_back(place);
        };
        for (const std::uint32_t place : marks.tiles)
            pend(place);
        for (const std::uint32_t place : changes->Ungrouped())
            pend(place);
    }
    changes->ClearUngrouped();
    return true;
}

// A kept group's tiles read as when it was built and none of their neighbours turned to or from
// its colour, so a walk from its first tile, which steps only onto that colour, would list it again;
// and no walk from a rebuilt tile can reach it, since such a walk would have to step from a tile
// next to one of its tiles and of their colour, which was then one of it or has changed (and so
// marked its neighbours of that colour). A member that left it marked the members next to it,
// whose colour it had.
void ColorGroups::RegroupWholeBoard(const TileList& tiles, int width, ColorGroupPool& pool) {
    std::vector<Tile*>& changed = changed_;
    changed.clear();
    const auto read = [&](Tile* tile) {
        if (!tile->ReadsAsRegrouped()) changed.push_back(tile);
    };
    if (pendingAll_) {
        for (const auto& link : tiles)
            read(link.Get());
    } else {
        for (const std::uint32_t place : pending_)
            read(tiles[place].Get());
    }
    if (!changed.empty()) {
        std::vector<ColorGroupLink>& rebuilt = rebuilt_;
        std::vector<ChangedRead>& reads = reads_;
        rebuilt.clear();
        reads.clear();
        // The tiles taken out of groups, a bit for each place: walked in board order, each once.
        std::vector<std::uint64_t>& groupless = groupless_;
        groupless.resize((tiles.size() + 63) / 64);
        const auto leave = [&](Tile* tile) {
            tile->LeaveColorGroup(pool);
            const auto place = static_cast<std::uint32_t>(tile->X() + width * tile->Y());
            groupless[place / 64] |= std::uint64_t{1} << (place % 64);
        };
        // First every changed tile remembers what it reads now, so that each tile's RegroupedColor
        // is its grouping colour from here on: an unmarked tile reads as regrouped.
        for (Tile* tile : changed) {
            reads.push_back({tile->NeighboursAsRegrouped(), tile->RegroupedColor()});
            tile->RememberRegrouped();
        }
        for (std::size_t i = 0; i < changed.size(); ++i) {
            // Among the same neighbours, only the groups of the colour the tile had or has now can
            // split or join through it; a tile that reads the same but lost its group (or got
            // another from its own search) touches only those of its colour. The test is one
            // answer of plain compares, as the colours of neighbours come in no order a branch
            // could learn.
            Tile* tile = changed[i];
            const auto [sameNeighbours, before] = reads[i];
            const ColorIndex color = tile->RegroupedColor();
            MarkForRebuild(tile, rebuilt);
            for (Tile* next : tile->AdjacentInOrder()) {
                if (!next) continue;
                const ColorIndex nextColor = next->RegroupedColor();
                if (static_cast<int>(!sameNeighbours) | static_cast<int>(nextColor == color) |
                    static_cast<int>(nextColor == before))
                    MarkForRebuild(next, rebuilt);
            }
            leave(tile);
        }
        // A rebuilt group's members let go of it; the list keeps it, so none goes to the pool.
        for (const ColorGroupLink& group : rebuilt)
            for (Tile* member : group->tiles)
                if (member->CachedColorConnectedTiles() == group) leave(member);
        // A rebuilt group that something still holds is not reused, so that its holder sees a new one.
        std::erase_if(rebuilt, HeldElsewhere);
        for (std::size_t word = 0; word < groupless.size(); ++word) {
            for (std::uint64_t bits = std::exchange(groupless[word], 0); bits != 0; bits &= bits - 1) {
                const std::size_t place = word * 64 + static_cast<std::size_t>(std::countr_zero(bits));
                StartMissingRegroupedGroup(*tiles[place], rebuilt, pool);
            }
        }
        ReturnSpares(rebuilt, pool);
    }
    // A held group that stands gets a copy; one rebuilt is new already. Either way its holder will
    // see that a regroup ran, and this regroup lets it go.
    for (ColorGroupLink& group : held_) {
        if (HeldElsewhere(group) && group->wholeBoard &&
            group->tiles.front()->CachedColorConnectedTiles() == group)
            Renew(group, pool);
        pool.Recycle(group);
    }
    held_.clear();
}

// For a board of which a camera shows part: every group of the playing tiles is rebuilt. A walk may
// reach beyond the part; a tile there that no walk reaches keeps what it had.
void ColorGroups::RegroupPart(const TileList& tiles, ColorGroupPool& pool) {
    // The old groups, each once (by its first member), are reused when only their members held them.
    std::vector<ColorGroupLink> spares;
    for (const auto& link : tiles) {
        Tile* tile = link.Get();
        if (const auto& group = tile->CachedColorConnectedTiles();
            group && !group->tiles.empty() && group->tiles.front() == tile)
            spares.push_back(group);
    }
    for (const auto& link : tiles)
        link.Get()->LeaveColorGroup(pool);
    std::erase_if(spares, HeldElsewhere);
    for (const auto& link : tiles)
        StartMissingGroup(*link.Get(), spares, pool);
    ReturnSpares(spares, pool);
    for (ColorGroupLink& group : held_)
        pool.Recycle(group);
    held_.clear();
    // None of these groups counts for the whole board: the next regroup of it reads every tile.
    pendingAll_ = true;
}

bool ColorGroups::IsHeld(const ColorGroup& group) {
    const auto at = std::find_if(held_.begin(), held_.end(),
                                 [&](const ColorGroupLink& each) { return each.Get() == &group; });
    if (at == held_.end()) return false;
    held_.erase(at);  // its holder sees a new object from now on
    return true;
}

void ColorGroups::CheckUnmarkedReadAsRegrouped(const TileList& tiles) const {
    if (pendingAll_) return;
    // The list grows to the board at the first take that marks anything.
    for (std::size_t place = 0; place < tiles.size(); ++place)
        assert(((place < isPending_.size() && isPending_[place]) || tiles[place].Get()->ReadsAsRegrouped()) &&
               "a tile changed what it groups by without marking it");
}

void RegroupPlayingTiles(IPlayGameController& controller) {
    controller.Groups().Regroup(controller);
}

TileLinks WalkColorGroup(Tile& start) {
    TileLinks tiles;
    if (const ColorIndex color = start.GroupingColor(); color != ColorIndex::NONE) Walk(start, color, tiles);
    return tiles;
}

bool GroupsMatchRebuild(IPlayGameController& controller) {
    std::set<const Tile*> listed;
    for (const auto& link : controller.PlayingTiles()) {
        Tile* tile = link.Get();
        if (tile->GroupingColor() == ColorIndex::NONE) {
            if (tile->CachedColorConnectedTiles()) return false;
            continue;
        }
        if (listed.contains(tile)) continue;
        const TileLinks group = WalkColorGroup(*tile);
        for (Tile* member : group) {
            listed.insert(member);
            if (!member->CachedColorConnectedTiles() ||
                !std::ranges::equal(member->CachedColorConnectedTiles()->tiles, group))
                return false;
        }
    }
    return true;
}

}  // namespace kestrova
