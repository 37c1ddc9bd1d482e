/*
 * Reads a board's tiles whole, either to answer a walk that has no matching record or to check a
 * record against the tiles.
 */
#include "kestrova/model/tile_trait_index.h"

#include <bit>
#include <cassert>

namespace kestrova {

std::size_t TileTraitIndex::Sweep(const TileList& tiles, Keys keys, std::size_t from) {
    unrecorded_.Assign(tiles.size());
    // Null places are skipped, so no keys are written for them.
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
