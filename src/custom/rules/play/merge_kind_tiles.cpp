/*
 * Finds the next tile holding a merge piece, from one of two sources. Next picks the source on
 * each call: the board's own keys where they cover the tiles and the kinds, else a bit set that
 * Refresh brings up to date. NextAsRead then answers from the source picked last, so a Next has to
 * come before it. KindsOf caches the kinds that a caller can pass in.
 */
#include "custom/rules/play/merge_kind_tiles.h"

#include <bit>
#include <cassert>

#include "kestrova/contracts/initializer.h"
#include "kestrova/model/tile.h"

namespace custom {

std::size_t MergeKindTiles::Next(IPlayGameController& controller, const MergeKinds& kinds, std::size_t from) {
    const TileList& tiles = controller.Tiles();
    // Keys are looked up by place, so they serve only when the record counts as many tiles as the
    // list.
    if (const TileChanges* changes = controller.Changes();
        changes && changes->TileCount() == tiles.size() && kinds.Within(kMergePieceKinds)) {
        keyed_.keys = &changes->Keys();
        keyed_.tiles = &tiles;
        if (!keyedKinds_ || *keyedKinds_ != kinds) keyedKinds_ = kinds;
        return NextAsRead(from);
    }
    // Clearing the pointers is what sends NextAsRead and HoldsOn to the bits.
    keyed_ = {};
    Refresh(controller, kinds);
    return NextAsRead(from);
}

std::size_t MergeKindTiles::NextAsRead(std::size_t from) const {
    if (keyed_.keys) {
        const TileList& tiles = *keyed_.tiles;
        std::size_t at = keyed_.keys->Next(kMergePieceKey, from);
        // A key only says that the tile may hold a wanted piece, so the piece's own kind decides.
        while (at != kNone && !Holds(tiles[at].Get(), *keyedKinds_))
            at = keyed_.keys->Next(kMergePieceKey, at + 1);
        assert(at == Swept(from));
        return at;
    }
    if (from >= tileCount_) return kNone;
    std::size_t at = from / kWordBits;
    // Masks off the places before `from`: 70 starts in word 1 and clears its bits 0 to 5. The
    // check above keeps the word index in range, on an empty board too.
    std::uint64_t bits = bits_[at] & (~std::uint64_t{0} << (from % kWordBits));
    while (bits == 0) {
        if (++at >= bits_.size()) return kNone;
        bits = bits_[at];
    }
    return at * kWordBits + static_cast<std::size_t>(std::countr_zero(bits));
}

const MergeKinds& MergeKindTiles::KindsOf(IPlayGameController& controller) {
    const IGameInitializer& initializer = controller.Initializer();
    if (boardKinds_ && fixedRowsOf_ == &initializer) {
        assert(rows_ == initializer.MergeConditions() && *boardKinds_ == MergeKinds(controller));
        return *boardKinds_;
    }
    const auto& rows = initializer.MergeConditions();
    if (!boardKinds_ || rows_ != rows) {
        boardKinds_.emplace(controller);
        rows_ = rows;
    }
    // Null here makes the next call compare the rows again.
    fixedRowsOf_ = initializer.MergeConditionsFixed() ? &initializer : nullptr;
    assert(*boardKinds_ == MergeKinds(controller));
    return *boardKinds_;
}

void MergeKindTiles::Refresh(IPlayGameController& controller, const MergeKinds& kinds) {
    const TileList& tiles = controller.Tiles();
    TileChanges* changes = controller.Changes();
    if (!changes || changes->TileCount() != tiles.size()) {
        Rebuild(tiles, kinds);  // a board that keeps no record of its tiles is read whole
        return;
    }
    const bool same = kinds_ && *kinds_ == kinds && tileCount_ == tiles.size();
    if (same && !reader_.HasMarks(*changes)) {
        assert(MatchesBoard(tiles));
        return;
    }
    // The marks are taken before a whole rebuild too, since it reads those tiles anyway.
    const TileChanges::Reader::Marks marks = reader_.Take(*changes);
    if (marks.all || !same) {
        Rebuild(tiles, kinds);
    } else {
        // A marked tile may have gained or lost its piece, so its bit is written either way.
        for (const std::uint32_t place : marks.tiles)
            Set(place, Holds(tiles[place].Get(), kinds));
    }
    assert(MatchesBoard(tiles));
}

void MergeKindTiles::Rebuild(const TileList& tiles, const MergeKinds& kinds) {
    if (!kinds_ || *kinds_ != kinds) kinds_ = kinds;
    tileCount_ = tiles.size();
    // Rounds up to whole words, 130 tiles taking 3, and zeroes old bits, so only holders need
    // setting below.
    bits_.assign((tileCount_ + kWordBits - 1) / kWordBits, 0);
    for (std::size_t place = 0; place < tileCount_; ++place)
        if (Holds(tiles[place].Get(), kinds)) Set(place, true);
}

void MergeKindTiles::Set(std::size_t place, bool holds) {
    // The one is 64 bits wide because the shift can reach 63.
    const std::uint64_t bit = std::uint64_t{1} << (place % kWordBits);
    if (holds)
        bits_[place / kWordBits] |= bit;
    else
        bits_[place / kWordBits] &= ~bit;
}

// The plain tile-by-tile answer that the assert in NextAsRead holds the keys against.
std::size_t MergeKindTiles::Swept(std::size_t from) const {
    const TileList& tiles = *keyed_.tiles;
    for (std::size_t place = from; place < tiles.size(); ++place)
        if (Holds(tiles[place].Get(), *keyedKinds_)) return place;
    return kNone;
}

bool MergeKindTiles::MatchesBoard(const TileList& tiles) const {
    if (tileCount_ != tiles.size() || !kinds_) return false;
    for (std::size_t place = 0; place < tileCount_; ++place)
        if (((bits_[place / kWordBits] >> (place % kWordBits)) & 1u) !=
            (Holds(tiles[place].Get(), *kinds_) ? 1u : 0u))
            return false;
    return true;
}

}  // namespace custom
