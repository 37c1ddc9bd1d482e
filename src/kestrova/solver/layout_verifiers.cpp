/*
 * Scans the controller's tiles for placements that conflict and gathers the findings in a result
 * that starts empty in each call. The simpler checks judge one tile at a time, by entity index or
 * layer and then by the entities on it. The road check follows links from tile to tile and
 * remembers in a member which tiles it has walked. The portal check follows drops first, then
 * counts portals by target index over the whole board.
 */
#include "kestrova/solver/layout_verifiers.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>

#include "kestrova/contracts/capabilities.h"
#include "kestrova/contracts/game_controller.h"
#include "kestrova/entities/floor/paths.h"
#include "kestrova/entities/rect/colour_collectors.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/tile.h"
#include "kestrova/serializer/level_names.h"

namespace kestrova {

LevelVerifyResult BossPieceOverlapVerify::CheckLevel(IGameController& controller) {
    LevelVerifyResult result;
    for (const auto& tile : controller.Tiles()) {
        if (!tile->HasEntity(EntityIndex::BOSS_PIECE)) continue;
        for (const auto& entity : tile->Entities()) {
            // The boss is passed over by index, so it does not block itself; each blocking entity
            // on the tile gives an error of its own.
            if (entity->Index() == EntityIndex::BOSS_PIECE || !entity->PreventBossMove()) continue;
            result.AddError(
                fmt::format("[Tile({0},{1})] 보스장치와 {2} 장치는 같은 타일에 배치될 수 없습니다.",
                            tile->X(), tile->Y(), EnumText(entity->Index())));
        }
    }
    return result;
}

LevelVerifyResult CollectColorLockVerify::CheckLevel(IGameController& controller) {
    LevelVerifyResult result;
    std::set<std::int32_t> orders;
    for (const auto& tile : controller.Tiles()) {
        for (const auto& entity : tile->Entities()) {
            auto* lock = dynamic_cast<CollectColorLock*>(entity.Get());
            // A lock covers several tiles; it is counted at its root only.
            if (!lock || !lock->IsRootTile(*tile) || !lock->GetParameter()) continue;
            // insert() gives false in .second for an order already held: locks with orders 1, 2
            // and 2 yield one error, at the second lock met with 2.
            if (!orders.insert(lock->GetParameter()->order).second)
                result.AddError(
                    fmt::format("CollectColorLock: 중복되는 Order가 있습니다. ({0})", tile->ToString()));
        }
    }
    return result;
}

LevelVerifyResult CreatorVerify::CheckLevel(IGameController& controller) {
    LevelVerifyResult result;
    for (const auto& tile : controller.Tiles()) {
        // The creator is itself in the count, so 1 means it stands alone.
        if (tile->HasCreator() && tile->Entities().Count() != 1)
            Report(result, fmt::format("Creator가 있는 타일에 다른 장치가 있습니다.({0})", tile->ToString()));
    }
    return result;
}

bool DurableCoverVerify::CanDurableCoverExistOn(const Tile& tile) const {
    return tile.HasEntity(EntityIndex::NORMAL_PIECE);
}

LevelVerifyResult DurableCoverVerify::CheckLevel(IGameController& controller) {
    LevelVerifyResult result;
    for (const auto& tile : controller.Tiles()) {
        if (tile->HasEntity(EntityIndex::DURABLE_COVER) && !CanDurableCoverExistOn(*tile)) {
            result.AddError(
                fmt::format("DURABLE_COVER가 겹칠 수 없는 장치와 같은 타일에 배치되어 있습니다. ({0})",
                            tile->ToString()));
        }
    }
    return result;
}

LevelVerifyResult InvisibleTileVerify::CheckLevel(IGameController& controller) {
    LevelVerifyResult result;
    for (const auto& tile : controller.Tiles()) {
        if (tile->IsVisible()) continue;
        for (const auto& entity : tile->Entities()) {
            if (entity->IsCreator() || entity->Index() == EntityIndex::TOP_WALL ||
                entity->Index() == EntityIndex::RIGHT_WALL)
                continue;
            Report(result, fmt::format("Insivible 타일에 다른 장치가 있습니다.({0}, {1})", tile->ToString(),
                                       entity->ToString()));
        }
    }
    return result;
}

namespace {

// The first entity on the tile that implements IPath, or null when there is none; both the walk
// and CheckLevel use this as the test for a road tile.
IPath* PathOf(const Tile& tile) {
    for (const auto& entity : tile.Entities())
        if (auto* path = dynamic_cast<IPath*>(entity.Get())) return path;
    return nullptr;
}

}  // namespace

// Follows one direction until it meets the wanted end (true), or a tile without a path, a missing
// neighbour or a tile already walked (false). The start tile is tested first, so a BEGIN tile
// succeeds at once when walking towards the beginning.
bool PathEntityVerify::Reaches(IGameController& controller, Tile* start, bool towardsBegin) {
    const PathType goal = towardsBegin ? PathType::BEGIN : PathType::END;
    // A closed ring has neither end; coming back to a tile of this walk ends it unconnected.
    std::set<const Tile*> walked;
    for (Tile* tile = start; tile;) {
        IPath* path = PathOf(*tile);
        if (!path || !walked.insert(tile).second) return false;
        // Marked before the end test, so that the end tile too is spared a walk of its own in
        // CheckLevel.
        checkedTiles.insert(tile);
        // SINGLE serves as beginning and end at once, whichever way the walk goes.
        if (path->Type() == PathType::SINGLE || path->Type() == goal) return true;
        tile = controller.GetTile(tile, towardsBegin ? path->Input() : path->Output());
    }
    return false;
}

LevelVerifyResult PathEntityVerify::CheckLevel(IGameController& controller) {
    LevelVerifyResult result;
    // Tiles left from an earlier check on the same verifier would otherwise be skipped below
    // without a walk.
    checkedTiles.clear();
    for (const auto& tile : controller.Tiles()) {
        if (!PathOf(*tile) || checkedTiles.contains(tile.Get())) continue;
        // Both walks begin at the same tile, which works because walked is local to each call
        // while checkedTiles is shared. The second walk is not made when the first fails.
        const bool valid = Reaches(controller, tile.Get(), true) && Reaches(controller, tile.Get(), false);
        if (!valid)
            result.AddError(
                fmt::format("[Tile({0},{1})] 연결이 끊어진 장치가 있습니다.", tile->X(), tile->Y()));
    }
    return result;
}

LevelVerifyResult PortalVerify::CheckLevel(IGameController& controller) {
    LevelVerifyResult result;
    const auto& tiles = controller.Tiles();
    const bool hasPortal = std::any_of(tiles.begin(), tiles.end(), [](const host::Ref<Tile>& tile) {
        return tile->HasEntity(EntityIndex::ENTRANCE_PORTAL) || tile->HasEntity(EntityIndex::EXIT_PORTAL);
    });
    if (!hasPortal) return result;

    // Infinite fall: the main drop of each tile, followed from every entrance.
    for (const auto& tile : tiles) {
        if (!tile->HasEntity(EntityIndex::ENTRANCE_PORTAL)) continue;
        // Counts the drops made: a fall that stops after five leaves followed at 5, while one that
        // comes back to itself runs on to the limit. Without the limit such a loop would not end.
        int followed = 0;
        for (Tile* at = tile.Get(); at && followed < kInfiniteFallLength; ++followed) {
            const TileLinks next = controller.GetDropDirectionTiles(*at);
            at = next.empty() ? nullptr : next.front();
            if (!at) break;
        }
        if (followed >= kInfiniteFallLength) {
            result.AddError("Portal infinite loop!!");
            break;
        }
    }

    // Pairs, by target index, in the order met.
    std::map<std::int32_t, int> all;
    std::map<std::int32_t, int> entrances;
    std::map<std::int32_t, int> exits;
    for (const auto& tile : tiles) {
        for (const auto& entity : tile->Entities()) {
            const bool entrance = entity->Index() == EntityIndex::ENTRANCE_PORTAL;
            const bool exit = entity->Index() == EntityIndex::EXIT_PORTAL;
            auto* portal = dynamic_cast<Portal*>(entity.Get());
            if (!portal || (!entrance && !exit)) continue;
            const std::int32_t target = portal->TargetIndex();
            ++all[target];
            // Once for each index that has a second one; a third adds nothing.
            if (entrance && ++entrances[target] == 2) {
                result.AddWarning("같은 인덱스인 EntrancePortal이 두개 이상 있음");
            }
            if (exit && ++exits[target] == 2) {
                result.AddWarning("같은 인덱스인 ExitPortal이 두개 이상 있음");
            }
        }
    }
    // Two entrances with target 3 and no exit make all[3] 2 and pass this test, but the entrance
    // count has already warned about them; one entrance alone makes it 1 and warns here.
    if (std::any_of(all.begin(), all.end(), [](const auto& entry) { return entry.second != 2; }))
        result.AddWarning("포탈 짝이 맞지 않음!!");

    // A portal sends its pieces one way only.
    for (const auto& tile : tiles) {
        if (tile->HasLayer(Layer::PORTAL) && tile->DropDirections().size() > 1)
            result.AddError(
                fmt::format("인덱스 {0} 타일이 포탈인데 드랍 방향이 두 개 이상임", tile->Index()));
    }
    return result;
}

// The list is public and filled with defaults here, so it can be altered on an instance before
// CheckLevel reads it.
ShadePlacementVerify::ShadePlacementVerify()
    : cannotPlaceEntityIndices{EntityIndex::CREATOR_PIECE,
                               EntityIndex::MAKE_GROW_PIECE,
                               EntityIndex::GENERATE_GROW_PIECE,
                               EntityIndex::PERMANENT_ROAD,
                               EntityIndex::PERMANENT_BLOCKER_PIECE,
                               EntityIndex::PERMANENT_PIECE_SPREADER,
                               EntityIndex::PERMANENT_NORMAL_PIECE_SPREADER} {}

LevelVerifyResult ShadePlacementVerify::CheckLevel(IGameController& controller) {
    LevelVerifyResult result;
    for (const auto& tile : controller.Tiles()) {
        if (!tile->HasLayer(Layer::SHADE)) continue;
        const bool blocked = std::any_of(cannotPlaceEntityIndices.begin(), cannotPlaceEntityIndices.end(),
                                         [&](EntityIndex index) { return tile->HasEntity(index); });
        if (blocked) {
            result.AddError(
                fmt::format("Tile({0},{1})가 shade가 설치될 수 없는 곳에 shade가 있습니다. 확인해주세요.",
                            tile->X(), tile->Y()));
        }
    }
    return result;
}

}  // namespace kestrova
