#include "kestrova/model/tile_trait_index.h"

#include <bit>
#include <cassert>

namespace kestrova {

std::size_t TileTraitIndex::Next(IGameController& controller, Keys keys, std::size_t from) {
    assert((keys & kUnindexed) == 0);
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
