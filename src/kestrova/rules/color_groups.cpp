#include "kestrova/rules/color_groups.h"

#include <algorithm>
#include <cassert>
#include <memory>
#include <set>
#include <vector>

#include "kestrova/contracts/play_game_controller.h"

namespace kestrova {

namespace {

using GroupLink = std::shared_ptr<ColorGroup>;

// `group` is what a member holds: its tiles hold it once each.
bool HeldElsewhere(const GroupLink& group) {
    return group.use_count() > static_cast<long>(group->Count());
}

GroupLink Spare(std::vector<GroupLink>& spares) {
    if (spares.empty()) return std::make_shared<ColorGroup>();
    GroupLink group = std::move(spares.back());
    spares.pop_back();
    return group;
}

// Every group starts at the first of its tiles in board order.
void StartMissingGroups(const TileList& tiles, std::vector<GroupLink>& spares, bool wholeBoard) {
    for (const auto& link : tiles) {
        Tile* tile = link.Get();
        if (tile->CachedColorConnectedTiles() || tile->GroupingColor() == ColorIndex::NONE) continue;
        GroupLink group = Spare(spares);
        group->wholeBoard = wholeBoard;
        tile->StartColorGroup(group);
    }
}

// For a board of which a camera shows part: every group of the playing tiles is rebuilt. A walk may
// reach beyond the part; a tile there that no walk reaches keeps what it had.
void RegroupPart(const TileList& tiles) {
    // The old groups, each once (by its first member), are reused when only their members held them.
    std::vector<GroupLink> spares;
    for (const auto& link : tiles) {
        Tile* tile = link.Get();
        if (const auto& group = tile->CachedColorConnectedTiles();
            group && !group->tiles.empty() && group->tiles.front() == tile)
            spares.push_back(group);
    }
    for (const auto& link : tiles)
        link.Get()->ClearCachedColorConnectedTiles();
    std::erase_if(spares, [](const GroupLink& group) { return group.use_count() > 1; });
    StartMissingGroups(tiles, spares, false);
}

// Takes a tile's group out of the regrouped state, once, to be rebuilt. A group of a tile's own
// search is not marked: none of its tiles reads as regrouped, so each is rebuilt anyway.
void MarkForRebuild(Tile* tile, std::vector<GroupLink>& rebuilt) {
    const GroupLink& group = tile->CachedColorConnectedTiles();
    if (!group || !group->wholeBoard) return;
    group->wholeBoard = false;
    rebuilt.push_back(group);
}

// A kept group's tiles and their neighbours read as when it was built, so a walk from its first
// tile would list it again; and no walk from a rebuilt tile can reach it, since such a walk would
// have to step from a tile next to one of its tiles and of their colour, which was then one of it
// or has changed (and so marked its neighbours).
void RegroupWholeBoard(const TileList& tiles) {
    std::vector<Tile*> changed;
    std::vector<Tile*> held;  // the first tile of a kept group that something else holds
    for (const auto& link : tiles) {
        Tile* tile = link.Get();
        if (!tile->ReadsAsRegrouped())
            changed.push_back(tile);
        else if (const auto& group = tile->CachedColorConnectedTiles();
                 group && group->tiles.front() == tile && HeldElsewhere(group))
            held.push_back(tile);
    }
    if (!changed.empty()) {
        std::vector<GroupLink> rebuilt;
        for (Tile* tile : changed) {
            // A tile that reads the same but lost its group (or got another from its own search)
            // changes no boundary: only the neighbours of its colour shared its group.
            const bool readsTheSame = tile->ColourAndNeighboursAsRegrouped();
            const ColorIndex color = tile->GroupingColor();
            MarkForRebuild(tile, rebuilt);
            for (Tile* next : tile->AdjacentTiles())
                if (!readsTheSame || next->GroupingColor() == color) MarkForRebuild(next, rebuilt);
            tile->RememberRegrouped();
            tile->ClearCachedColorConnectedTiles();
        }
        for (const GroupLink& group : rebuilt)
            for (Tile* member : group->tiles)
                if (member->CachedColorConnectedTiles() == group) member->ClearCachedColorConnectedTiles();
        std::erase_if(rebuilt, [](const GroupLink& group) { return group.use_count() > 1; });
        StartMissingGroups(tiles, rebuilt, true);
    }
    for (Tile* tile : held)
        RenewIfHeld(*tile);
}

void Walk(Tile& tile, ColorIndex color, TileLinks& into) {
    if (std::find(into.begin(), into.end(), &tile) != into.end()) return;
    into.push_back(&tile);
    for (Tile* next : tile.AdjacentTiles())
        if (next->GroupingColor() == color) Walk(*next, color, into);
}

bool IsWholeBoard(IPlayGameController& controller) {
    return controller.PlayingTiles().size() == controller.Tiles().size();
}

}  // namespace

void RegroupPlayingTiles(IPlayGameController& controller) {
    const TileList& tiles = controller.PlayingTiles();
    if (!IsWholeBoard(controller)) {
        RegroupPart(tiles);
        return;
    }
    RegroupWholeBoard(tiles);
    // Debug builds rebuild beside the kept groups and check that they are the same.
    assert(GroupsMatchRebuild(controller));
}

bool ReadsAsRegrouped(IPlayGameController& controller) {
    if (!IsWholeBoard(controller)) return false;
    for (const auto& link : controller.Tiles())
        if (!link || !link.Get()->ReadsAsRegrouped()) return false;
    return true;
}

void RenewIfHeld(Tile& member) {
    const GroupLink& group = member.CachedColorConnectedTiles();
    if (!group || !HeldElsewhere(group)) return;
    const auto copy = std::make_shared<ColorGroup>(*group);
    for (Tile* tile : copy->tiles)
        tile->SetCachedColorConnectedTiles(copy);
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
            if (!member->CachedColorConnectedTiles() || member->CachedColorConnectedTiles()->tiles != group)
                return false;
        }
    }
    return true;
}

}  // namespace kestrova
