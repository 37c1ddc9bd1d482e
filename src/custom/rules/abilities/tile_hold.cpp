/*
 * Takes one count of the chosen counter on each listed tile at construction and gives it back once
 * per entry, early through Release or at the end through ReleaseAll. Take and Give must pair the
 * same lock and unlock for each kind, or a tile would stay busy. A tile listed twice holds two
 * counts.
 */
#include "custom/rules/abilities/tile_hold.h"

#include <algorithm>
#include <utility>

namespace custom {

namespace {

void Take(kestrova::Tile& tile, TileHold::Kind kind) {
    switch (kind) {
        case TileHold::Kind::General:
            tile.Lock();
            break;
        case TileHold::Kind::Drop:
            tile.LockDrop();
            break;
        case TileHold::Kind::FlyAway:
            tile.LockFlyAway();
            break;
        case TileHold::Kind::Rainbow:
            tile.LockRainbow();
            break;
    }
}

void Give(kestrova::Tile& tile, TileHold::Kind kind) {
    switch (kind) {
        case TileHold::Kind::General:
            tile.Unlock();
            break;
        case TileHold::Kind::Drop:
            tile.UnlockDrop();
            break;
        case TileHold::Kind::FlyAway:
            tile.UnlockFlyAway();
            break;
        case TileHold::Kind::Rainbow:
            tile.UnlockRainbow();
            break;
    }
}

}  // namespace

TileHold::TileHold(kestrova::TileList tiles, Kind kind) : held_(std::move(tiles)), kind_(kind) {
    for (const auto& tile : held_)
        Take(*tile, kind_);
}

bool TileHold::Release(const kestrova::Tile& tile) {
    const auto found =
        std::find_if(held_.begin(), held_.end(), [&](const auto& held) { return held.Get() == &tile; });
    if (found == held_.end()) return false;
    // Off the list before the counter drops, so no second release can find it; keep holds the tile
    // alive until Give returns.
    host::Ref<kestrova::Tile> keep = std::move(*found);
    held_.erase(found);
    Give(*keep, kind_);
    return true;
}

void TileHold::ReleaseAll() {
    // The list is emptied first, so the destructor finds nothing left after an explicit
    // ReleaseAll.
    auto rest = std::move(held_);
    held_.clear();
    for (const auto& tile : rest)
        Give(*tile, kind_);
}

}  // namespace custom
