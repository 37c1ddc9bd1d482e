/*
 * Lists marked tiles for the readers that lack them, hands each reader its list, and maintains the
 * unordered place lists and the bit planes of keys. A mark is held twice, as a reader's bit in
 * `marks_` and as an entry in that reader's slot. The two must be set and cleared together, or a
 * tile would be listed twice or stay unlisted after a take. A reader joins on its first take, and
 * leaving frees its slot for another.
 */
#include "kestrova/model/tile_changes.h"

#include <bit>
#include <cassert>

namespace kestrova {

TileChanges::TileChanges(std::size_t tileCount)
    : marks_(tileCount, 0),
      changing_(tileCount),
      busy_(tileCount),
      resisting_(tileCount),
      keys_(tileCount),
      unready_(tileCount),
      ungrouped_(tileCount) {}

// `readers` must hold only bits that `marks_[index]` lacks, as `Mark` ensures; this is what keeps
// a slot's count within the tile count. With readers 0b101 the place goes into slots 0 and 2.
void TileChanges::MarkFor(std::uint32_t index, std::uint32_t readers) {
    ++version_;
    marks_[index] |= readers;
    for (; readers != 0; readers &= readers - 1) {
        Slot& slot = slots_[std::countr_zero(readers)];
        assert(slot.count < TileCount());
        slot.listed[slot.count++] = index;
    }
}

void TileChanges::PlaceList::Set(std::uint32_t index, bool listed) {
    std::int32_t& at = at_[index];
    if (listed == (at >= 0)) return;
    if (listed) {
        at = static_cast<std::int32_t>(places_.size());
        places_.push_back(index);
        return;
    }
    // The last one takes the place of the one that leaves.
    const std::uint32_t last = places_.back();
    places_[static_cast<std::size_t>(at)] = last;
    at_[last] = at;
    places_.pop_back();
    // Written last: when the place that leaves is itself the last one, `at_[last]` above is this
    // same entry.
    at = -1;
}

void PlaceKeys::Assign(std::size_t tileCount) {
    holders_.fill(0);
    held_ = 0;
    keys_.assign(tileCount, 0);
    planes_.assign((tileCount + kWordBits - 1) / kWordBits * kPlanes, 0);
}

// Only the key bits that differ are touched, so the holder counts stay exact. Going from 0b0011 to
// 0b0110, key 0 loses a holder, key 2 gains one and key 1 is left alone.
void PlaceKeys::Change(std::size_t place, Keys keys) {
    const Keys changed = keys_[place] ^ keys;
    keys_[place] = keys;
    const std::uint64_t bit = std::uint64_t{1} << (place % kWordBits);
    std::uint64_t* planes = &planes_[place / kWordBits * kPlanes];
    for (Keys each = changed; each != 0; each &= static_cast<Keys>(each - 1)) {
        const int key = std::countr_zero(each);
        planes[key] ^= bit;
        std::uint32_t& holders = holders_[static_cast<std::size_t>(key)];
        holders = (keys >> key) & 1u ? holders + 1 : holders - 1;
        held_ = static_cast<Keys>(holders != 0 ? held_ | (1u << key) : held_ & ~(1u << key));
    }
}

std::size_t PlaceKeys::Find(Keys keys, std::size_t from) const {
    if (from >= keys_.size()) return kNone;
    const auto word = [&](std::size_t at) {
        const std::uint64_t* planes = &planes_[at * kPlanes];
        std::uint64_t bits = 0;
        for (Keys each = keys; each != 0; each &= static_cast<Keys>(each - 1))
            bits |= planes[std::countr_zero(each)];
        return bits;
    };
    const std::size_t words = planes_.size() / kPlanes;
    std::size_t at = from / kWordBits;
    // Places before `from` are masked out of the first word only: from 70, the search starts in
    // word 1 at bit 6.
    std::uint64_t bits = word(at) & (~std::uint64_t{0} << (from % kWordBits));
    while (bits == 0) {
        if (++at >= words) return kNone;
        bits = word(at);
    }
    return at * kWordBits + static_cast<std::size_t>(std::countr_zero(bits));
}

void TileChanges::PlaceList::Clear() {
    for (const std::uint32_t index : places_)
        at_[index] = -1;
    places_.clear();
}

TileChanges::Reader::Marks TileChanges::Reader::Take(TileChanges& changes) {
    if (!Reads(changes)) {
        Leave();
        const std::uint32_t free = ~changes.readers_;
        if (free == 0) return {};  // no room: this reader reads every tile, every time
        slot_ = std::countr_zero(free);
        changes.slots_[slot_].listed.resize(changes.TileCount());
        changes.readers_ |= 1u << slot_;
        changes.listening_ |= 1u << slot_;
        changes_ = &changes;
        return {};
    }
    Slot& slot = changes.slots_[slot_];
    // This list becomes the slot's by the swap, and `MarkFor` writes into it without growing it,
    // so it needs full length first.
    taken_.resize(changes.TileCount());
    taken_.swap(slot.listed);
    const std::span<const std::uint32_t> marked(taken_.data(), slot.count);
    slot.count = 0;
    const std::uint32_t keep = ~(1u << slot_);
    for (const std::uint32_t index : marked)
        changes.marks_[index] &= keep;
    return {false, marked};
}

void TileChanges::Reader::Leave() {
    if (TileChanges* changes = changes_.Get(); changes && slot_ >= 0) {
        const std::uint32_t bit = 1u << slot_;
        Slot& slot = changes->slots_[slot_];
        // The next reader given this slot must find no bit of it set, or `Mark` would take those
        // tiles as already listed.
        for (std::uint32_t at = 0; at < slot.count; ++at)
            changes->marks_[slot.listed[at]] &= ~bit;
        slot.count = 0;
        changes->readers_ &= ~bit;
        changes->listening_ &= ~bit;
    }
    changes_.Reset();
    slot_ = -1;
}

}  // namespace kestrova
