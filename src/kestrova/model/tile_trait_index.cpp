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
    Refresh(controller);
    if (from >= keys_.size()) return kNone;
    const auto word = [&](std::size_t at) {
        std::uint64_t bits = 0;
        for (Keys each = keys; each != 0; each &= static_cast<Keys>(each - 1))
            bits |= planes_[std::countr_zero(each)][at];
        return bits;
    };
    const std::size_t words = planes_[0].size();
    std::size_t at = from / kWordBits;
    std::uint64_t bits = word(at) & (~std::uint64_t{0} << (from % kWordBits));
    while (bits == 0) {
        if (++at >= words) return kNone;
        bits = word(at);
    }
    return at * kWordBits + static_cast<std::size_t>(std::countr_zero(bits));
}

void TileTraitIndex::Refresh(IGameController& controller) {
    const TileList& tiles = controller.Tiles();
    TileChanges* changes = controller.Changes();
    if (!changes || changes->TileCount() != tiles.size()) {
        Rebuild(tiles);  // a board that keeps no record of its tiles is read whole
        return;
    }
    if (!reader_.HasMarks(*changes) && keys_.size() == tiles.size()) {
        assert(MatchesBoard(tiles));
        return;
    }
    const TileChanges::Reader::Marks marks = reader_.Take(*changes);
    if (marks.all || keys_.size() != tiles.size()) {
        Rebuild(tiles);
    } else {
        for (const std::uint32_t place : marks.tiles)
            Set(place, tiles[place] ? KeysOf(*tiles[place]) : 0);
    }
    assert(MatchesBoard(tiles));
}

void TileTraitIndex::Rebuild(const TileList& tiles) {
    keys_.assign(tiles.size(), 0);
    for (auto& plane : planes_)
        plane.assign((tiles.size() + kWordBits - 1) / kWordBits, 0);
    for (std::size_t place = 0; place < tiles.size(); ++place)
        if (tiles[place]) Set(place, KeysOf(*tiles[place]));
}

void TileTraitIndex::Set(std::size_t place, Keys keys) {
    const Keys changed = keys_[place] ^ keys;
    if (changed == 0) return;
    keys_[place] = keys;
    const std::uint64_t bit = std::uint64_t{1} << (place % kWordBits);
    for (Keys each = changed; each != 0; each &= static_cast<Keys>(each - 1))
        planes_[std::countr_zero(each)][place / kWordBits] ^= bit;
}

bool TileTraitIndex::MatchesBoard(const TileList& tiles) const {
    for (std::size_t place = 0; place < tiles.size(); ++place) {
        const Keys keys = tiles[place] ? KeysOf(*tiles[place]) : 0;
        if (keys_[place] != keys) return false;
        for (int plane = 0; plane < kPlanes; ++plane)
            if (((planes_[plane][place / kWordBits] >> (place % kWordBits)) & 1u) != ((keys >> plane) & 1u))
                return false;
    }
    return true;
}

}  // namespace kestrova
