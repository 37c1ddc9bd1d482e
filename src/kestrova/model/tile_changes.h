#pragma once
// TileChanges: the board's record of which of its tiles changed, for the passes that would
// otherwise sweep every tile to find out. A tile marks itself from its own calls whenever what the
// rules read of it changes: its entities and hidden entities, its place in the gravity graph, its
// visibility, whether pieces pass through it, its general and drop locks. The drop count belongs
// to the drop searches, which write it on their walks and mark nothing: each walk is counted here
// instead (`CountDropWalk`), so that a search can tell whether another walked since its own last
// walk. The busy counters of fly-aways and rainbows mark nothing.
//
// Each pass that reads the record is a `Reader` with marks of its own: a tile changed twice is
// listed once, and taking the marks clears them for that reader alone. Marking costs a few
// instructions a reader; a record has room for `kMaxReaders`, and a reader that finds no room
// reads every tile as changed. A reader may stop listening for a while (`Reader::Listen`): what
// changes meanwhile is not listed for it.
//
// What an entity changes by its own state while the tile's list stays (a kind that starts or stops
// moving, `EntityTrait::MobilityChanges`; a hidden entity's answers) never reaches the tile. The
// tiles that hold such entities are on the changing list, kept here as entities come and go, and a
// reader looks at those every time. (A multi-tile piece takes another place only as it moves onto
// other tiles, which marks them: its tiles are found by their keys, `kMultiTile`.)
//
// The busy tiles (locked, drop- or fly-away-locked, or checked: changed during the move and not
// yet looked at by a drop pass) are listed too, kept by the tiles as those counters and that flag
// change, so that the checks of whether the board is still read the list instead of every tile.
// Busyness marks nothing. So are the tiles that resist an ability (that hit them during the move),
// so that the turn's end lets go of those abilities without sweeping the board; resisting marks
// nothing either. And so are the tiles where an entity left the ready match state (a hit, an
// ability under way) or came while not ready, so that the play state's reset as it starts sets
// those ready instead of asking every entity of the board; the reset empties the list. The tiles
// that left a group of the last regroup of the whole board are listed for the regroup alone.
// The record also keeps what each tile holds for the trait index (`TileTraitIndex`), written by
// the tile as it notes a change of its entities, so that the index's walks read no marks.
//
// One record serves one set of tiles: the board makes a new one each time it wires its tiles (a
// level loaded, a clone's copies), so what a tile it let go marks reaches none of its passes even
// while a task still holds the tile, and a reader of the old record finds that it reads another
// and starts from "every tile changed". A tile holds the record it was last wired to (a tile can
// outlive its board), so that a note reads the link at one look.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <vector>

#include "host/core/counted.h"
#include "host/core/handle.h"

namespace kestrova {

// Places of a board's tiles as bits, a word for 64 places: a place comes and goes in one word
// operation, and a walk visits the places in board order. A walk reads each word as it reaches
// it, so a place taken off behind the walk or in the word it is at changes nothing of the walk.
// The set counts its words that hold a place, so that whether it is empty is one look (most sets
// the passes ask about are), and a walk that starts on an empty set reads no word at all.
class PlaceSet {
  public:
    explicit PlaceSet(std::size_t tileCount) : words_((tileCount + kWordBits - 1) / kWordBits, 0) {}
    void Set(std::uint32_t index, bool listed) {
        const std::uint64_t bit = std::uint64_t{1} << (index % kWordBits);
        std::uint64_t& word = words_[index / kWordBits];
        const bool held = word != 0;
        word = listed ? word | bit : word & ~bit;
        heldWords_ += static_cast<std::uint32_t>(word != 0) - static_cast<std::uint32_t>(held);
    }
    bool Contains(std::uint32_t index) const {
        return (words_[index / kWordBits] >> (index % kWordBits)) & 1u;
    }
    bool empty() const { return heldWords_ == 0; }
    void clear() {
        if (heldWords_ == 0) return;
        std::fill(words_.begin(), words_.end(), std::uint64_t{0});
        heldWords_ = 0;
    }
    // Walks the places in board order and takes off those where `keeps(place)` answers false, a
    // word at a time. `keeps` must leave the set alone. Most walks keep few of the places.
    template <class Keeps>
    void KeepWhere(Keeps&& keeps) {
        if (heldWords_ == 0) return;
        std::uint32_t held = 0;
        for (std::size_t at = 0; at < words_.size(); ++at) {
            std::uint64_t kept = 0;
            for (std::uint64_t bits = words_[at]; bits != 0; bits &= bits - 1)
                if (keeps(static_cast<std::uint32_t>(at * kWordBits + std::countr_zero(bits)))) [[unlikely]]
                    kept |= bits & (~bits + 1);
            words_[at] = kept;
            held += kept != 0;
        }
        heldWords_ = held;
    }

    class iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::uint32_t;
        using difference_type = std::ptrdiff_t;
        using pointer = const std::uint32_t*;
        using reference = std::uint32_t;
        iterator() = default;
        iterator(const std::uint64_t* word, const std::uint64_t* end) : word_(word), end_(end) { Settle(); }
        std::uint32_t operator*() const {
            return static_cast<std::uint32_t>(base_ + static_cast<std::size_t>(std::countr_zero(bits_)));
        }
        iterator& operator++() {
            bits_ &= bits_ - 1;
            if (bits_ == 0) {
                ++word_;
                base_ += kWordBits;
                Settle();
            }
            return *this;
        }
        iterator operator++(int) {
            iterator was = *this;
            ++*this;
            return was;
        }
        bool operator==(const iterator& other) const { return word_ == other.word_ && bits_ == other.bits_; }

      private:
        void Settle() {
            for (; word_ != end_; ++word_, base_ += kWordBits)
                if ((bits_ = *word_) != 0) return;
            bits_ = 0;
        }
        const std::uint64_t* word_ = nullptr;
        const std::uint64_t* end_ = nullptr;
        std::size_t base_ = 0;
        std::uint64_t bits_ = 0;
    };
    iterator begin() const {
        const std::uint64_t* last = words_.data() + words_.size();
        return {heldWords_ != 0 ? words_.data() : last, last};
    }
    iterator end() const {
        const std::uint64_t* last = words_.data() + words_.size();
        return {last, last};
    }

  private:
    static constexpr std::size_t kWordBits = 64;
    std::vector<std::uint64_t> words_;
    std::uint32_t heldWords_ = 0;  // the words that hold a place
};

// What each tile of a board holds that a walk looks for (the union of its entities' traits, and a
// bit of the walker's own), as a plane of bits for each key bit, so that the first place at or
// after another that holds any of some keys is a few word operations.
class PlaceKeys {
  public:
    using Keys = std::uint16_t;
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    explicit PlaceKeys(std::size_t tileCount = 0) { Assign(tileCount); }
    // `tileCount` places, none holding any key.
    void Assign(std::size_t tileCount);
    std::size_t Count() const { return keys_.size(); }
    Keys At(std::size_t place) const { return keys_[place]; }
    void Set(std::size_t place, Keys keys) {
        if (keys_[place] != keys) Change(place, keys);
    }
    // The first place at `from` or after it that holds any of `keys`, or kNone. Most walks look
    // for keys that no tile holds, and end here.
    std::size_t Next(Keys keys, std::size_t from) const {
        return (held_ & keys) == 0 ? kNone : Find(keys, from);
    }
    // The same keys at every place (and so the same planes).
    bool operator==(const PlaceKeys& other) const = default;

  private:
    static constexpr std::size_t kWordBits = 64;
    static constexpr std::size_t kPlanes = 16;
    void Change(std::size_t place, Keys keys);
    std::size_t Find(Keys keys, std::size_t from) const;

    std::array<std::uint32_t, kPlanes> holders_{};  // by key bit: how many places hold it
    Keys held_ = 0;                                 // the key bits that some place holds
    std::vector<Keys> keys_;                        // by place
    std::vector<std::uint64_t> planes_;             // by word of places, then by key bit: a bit per place
};

class TileChanges : public host::Counted {
  public:
    // Places of tiles, each listed once, in no particular order; a place comes and goes in a few
    // instructions.
    class PlaceList {
      public:
        explicit PlaceList(std::size_t tileCount) : at_(tileCount, -1) {}
        void Set(std::uint32_t index, bool listed);
        bool Contains(std::uint32_t index) const { return at_[index] >= 0; }
        const std::vector<std::uint32_t>& Places() const { return places_; }
        void Clear();

      private:
        std::vector<std::int32_t> at_;  // by place: where it stands in places_, or -1
        std::vector<std::uint32_t> places_;
    };

    static constexpr int kMaxReaders = 32;

    // A record of `tileCount` tiles, known by their places in the board's tile list.
    explicit TileChanges(std::size_t tileCount);
    TileChanges(const TileChanges&) = delete;
    TileChanges& operator=(const TileChanges&) = delete;

    std::size_t TileCount() const { return marks_.size(); }

    // The tile at this place changed: it is listed for every reader that has not listed it yet.
    void Mark(std::uint32_t index) {
        if (const std::uint32_t unlisted = listening_ & ~marks_[index]) MarkFor(index, unlisted);
    }

    // Whether the tile at this place holds entities that change what it answers by their own state.
    void SetChanging(std::uint32_t index, bool changing) {
        changing_.Set(index, changing);
        ++version_;
    }
    bool IsChanging(std::uint32_t index) const { return changing_.Contains(index); }
    // The changing tiles' places, in no particular order.
    const std::vector<std::uint32_t>& Changing() const { return changing_.Places(); }

    // Whether the tile at this place is busy (`Tile::IsBusy`).
    void SetBusy(std::uint32_t index, bool busy) { busy_.Set(index, busy); }
    bool IsBusy(std::uint32_t index) const { return busy_.Contains(index); }
    // The busy tiles' places, in board order.
    const PlaceSet& Busy() const { return busy_; }
    // Takes off the busy list the places where `keeps(place)` answers false, walking it in board
    // order; for the tiles' own reset of their marks (Tile::UncheckListed), which lists nothing.
    template <class Keeps>
    void KeepBusyWhere(Keeps&& keeps) {
        busy_.KeepWhere(keeps);
    }

    // Whether the tile at this place resists some ability (`Tile::HasResistance`).
    void SetResisting(std::uint32_t index, bool resisting) { resisting_.Set(index, resisting); }
    bool IsResisting(std::uint32_t index) const { return resisting_.Contains(index); }
    // The resisting tiles' places, in board order.
    const PlaceSet& Resisting() const { return resisting_; }
    // For a walk that has had every listed tile let go of its resistance
    // (`Tile::LetGoOfListedResistance`).
    void ClearResisting() { resisting_.clear(); }

    // What the tile at this place holds for the trait index (`TileTraitIndex`): the union of its
    // entities' traits, and kMultiTile where it holds (a part of) a multi-tile piece. The tile
    // writes it as it notes a change of its entities.
    static constexpr PlaceKeys::Keys kMultiTile = 1u << 15;
    void SetKeys(std::uint32_t index, PlaceKeys::Keys keys) {
        if (keys_.At(index) == keys) return;
        keys_.Set(index, keys);
        ++version_;
    }
    const PlaceKeys& Keys() const { return keys_; }

    // The tile at this place holds an entity that is not ready (`Tile::NoteMatchState`), or did
    // since the last reset of the match states.
    void SetUnready(std::uint32_t index) { unready_.Set(index, true); }
    bool IsUnready(std::uint32_t index) const { return unready_.Contains(index); }
    // The places of those tiles, in no particular order.
    const std::vector<std::uint32_t>& Unready() const { return unready_.Places(); }
    // Every entity of the listed tiles is ready again.
    void ClearUnready() { unready_.Clear(); }

    // The tile at this place left a group of the last regroup of the whole board (its own search, a
    // group cleared): only the regroup reads the tile again for that, so it is listed apart from
    // the marks, which every reader would take.
    void SetUngrouped(std::uint32_t index) { ungrouped_.Set(index, true); }
    const std::vector<std::uint32_t>& Ungrouped() const { return ungrouped_.Places(); }
    void ClearUngrouped() { ungrouped_.Clear(); }

    // A drop search is about to walk the board and write the drop counts: the number of such walks.
    std::uint64_t CountDropWalk() {
        ++version_;
        return ++dropWalks_;
    }
    std::uint64_t DropWalks() const { return dropWalks_; }

    // Moves with every change that a reader could learn from the record: a mark listed for any
    // reader, a tile that joins or leaves the changing list, a tile's keys, a drop walk. A pass
    // that found nothing to read finds nothing again while it stands (and it reads alike).
    std::uint64_t Version() const { return version_; }

    // One pass's marks. A copy is a reader of its own, which starts from "every tile changed".
    class Reader {
      public:
        Reader() = default;
        Reader(const Reader&) {}
        Reader& operator=(const Reader& other) {
            if (this != &other) Leave();
            return *this;
        }
        ~Reader() { Leave(); }

        struct Marks {
            bool all = true;                       // every tile counts as changed
            std::span<const std::uint32_t> tiles;  // else the places of those that changed, each once
        };
        // What changed since this reader last took its marks from `changes`, and clears them. The
        // first take from a record (or one that found no room for the reader) answers `all`. The
        // list stays valid until the next take.
        Marks Take(TileChanges& changes);
        // Whether this reader reads `changes`, having taken from it before.
        bool Reads(const TileChanges& changes) const { return slot_ >= 0 && changes_.Get() == &changes; }
        // Whether a take from `changes` would list anything (or answer `all`): a pass asked often
        // skips its take while nothing changed.
        bool HasMarks(const TileChanges& changes) const {
            return !Reads(changes) || changes.slots_[slot_].count != 0;
        }
        // Whether the changes from here on are listed for this reader: a pass that knows what its
        // own work changes may look away while it works. Only for a reader of `changes`.
        void Listen(TileChanges& changes, bool listening) {
            if (!Reads(changes)) return;
            const std::uint32_t bit = 1u << slot_;
            changes.listening_ = listening ? changes.listening_ | bit : changes.listening_ & ~bit;
        }

      private:
        void Leave();

        host::Handle<TileChanges> changes_;
        int slot_ = -1;
        std::vector<std::uint32_t> taken_;
    };

  private:
    void MarkFor(std::uint32_t index, std::uint32_t readers);

    // A tile is listed once for a reader until it takes its marks, so a reader's list never holds
    // more places than the record has tiles: it is made that long as the reader joins, marking
    // writes a place without asking for room, and a take trades the list for the reader's own.
    struct Slot {
        std::vector<std::uint32_t> listed;  // its first `count` are the places marked since the last take
        std::uint32_t count = 0;
    };
    std::vector<std::uint32_t> marks_;  // by place: a bit for each reader that listed the tile
    PlaceList changing_;
    PlaceSet busy_;
    PlaceSet resisting_;
    PlaceKeys keys_;
    PlaceList unready_;
    PlaceList ungrouped_;
    Slot slots_[kMaxReaders];
    std::uint32_t readers_ = 0;    // a bit for each slot in use
    std::uint32_t listening_ = 0;  // those of them whose marks are kept
    std::uint64_t dropWalks_ = 0;
    std::uint64_t version_ = 0;
};

}  // namespace kestrova
