#include "kestrova/model/tile_changes.h"

#include <bit>

namespace kestrova {

TileChanges::TileChanges(std::size_t tileCount)
    : marks_(tileCount, 0),
      changing_(tileCount),
      busy_(tileCount),
      resisting_(tileCount),
      unready_(tileCount),
      ungrouped_(tileCount) {}

void TileChanges::MarkFor(std::uint32_t index, std::uint32_t readers) {
    marks_[index] |= readers;
    for (; readers != 0; readers &= readers - 1)
        slots_[std::countr_zero(readers)].listed.push_back(index);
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
    at = -1;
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
        changes.readers_ |= 1u << slot_;
        changes_ = &changes;
        return {};
    }
    Slot& slot = changes.slots_[slot_];
    taken_.clear();
    taken_.swap(slot.listed);
    const std::uint32_t keep = ~(1u << slot_);
    for (const std::uint32_t index : taken_)
        changes.marks_[index] &= keep;
    return {false, taken_};
}

void TileChanges::Reader::Leave() {
    if (TileChanges* changes = changes_.Get(); changes && slot_ >= 0) {
        const std::uint32_t bit = 1u << slot_;
        for (const std::uint32_t index : changes->slots_[slot_].listed)
            changes->marks_[index] &= ~bit;
        changes->slots_[slot_].listed.clear();
        changes->readers_ &= ~bit;
    }
    changes_.Reset();
    slot_ = -1;
}

}  // namespace kestrova
