#include "kestrova/model/tile_trait_index.h"

#include <bit>
#include <cassert>

namespace kestrova {

TileTraitIndex::Keys TileTraitIndex::KeysOf(const Tile& tile) {
    const Keys traits = tile.Entities().Traits();
    assert((traits & kMultiTile) == 0);  // the trait bits stay clear of the index's own
    return static_cast<Keys>(traits | (tile.Entities().AnyRect() ? kMultiTile : 0));
}

std::size_t TileTraitIndex::Next(IGameController& controller, Keys keys, std::size_t from) {
    const TileList& tiles = controller.Tiles();
    if (const TileChanges* changes = controller.Changes(); changes && changes->TileCount() == tiles.size()) {
        assert(MatchesBoard(tiles, changes->Keys()));
        return changes->Keys().Next(keys, from);
    }
    unrecorded_.Assign(tiles.size());
    for (std::size_t place = 0; place < tiles.size(); ++place)
        if (tiles[place]) unrecorded_.Set(place, KeysOf(*tiles[place]));
    return unrecorded_.Next(keys, from);
}

bool TileTraitIndex::MatchesBoard(const TileList& tiles, const PlaceKeys& keys) {
    PlaceKeys swept(tiles.size());
    for (std::size_t place = 0; place < tiles.size(); ++place)
        if (tiles[place]) swept.Set(place, KeysOf(*tiles[place]));
    return swept == keys;
}

}  // namespace kestrova
