#pragma once
// The tiles of a board that hold a piece of one of its merge kinds, kept for the check for a move
// left.

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "host/core/counted.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/tile.h"
#include "kestrova/model/tile_changes.h"
#include "kestrova/rules/merge_condition.h"

namespace custom {

using namespace kestrova;

// Which tiles of a board hold a piece of one of its merge kinds, by place, for the check for a move
// left: once that has found a move it makes only the merges that remain, which need those tiles
// alone. Where every merge kind carries EntityTrait::MergePiece (the game's table) the board's own
// keys list the tiles that may hold one, and only those are read: nothing is kept here. Otherwise a
// tile's piece changes only through its entity list, which marks the tile on the board's record of
// changes, and a piece's kind is fixed for life, so the bits are kept from that record (as
// TileTraitIndex keeps its planes): each walk reads again only the tiles marked since the last.
// Debug builds compare the answers with the board. Each board keeps its own (a clone starts afresh
// and reads its tiles whole at its first walk).
class MergeKindTiles {
  public:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    // The place of the first tile at `from` or after it whose piece is of one of `kinds`, or kNone.
    // The answers are brought up to date with the board first, so that a walk that asks after each
    // of its steps reaches a tile that a step changed further on.
    std::size_t Next(IPlayGameController& controller, const MergeKinds& kinds, std::size_t from);
    // The same as the last Next read the board, for a walk that changes no tile between its asks.
    std::size_t NextAsRead(std::size_t from) const;
    // Whether `tile`, the board's tile at `place`, held a piece of the kinds as the last Next read
    // the board.
    bool HoldsOn(const Tile& tile, std::size_t place) const {
        if (keyed_.keys) {
            assert(place < keyed_.tiles->size() && (*keyed_.tiles)[place].Get() == &tile);
            return (keyed_.keys->At(place) & kMergePieceKey) != 0 && Holds(&tile, *keyedKinds_);
        }
        assert(place < tileCount_);
        return ((bits_[place / kWordBits] >> (place % kWordBits)) & 1u) != 0;
    }
    // The board's merge kinds. A row of the merge table names its kinds for life, so they are read
    // again only when the table holds other rows.
    const MergeKinds& KindsOf(IPlayGameController& controller);

  private:
    static constexpr std::size_t kWordBits = 64;
    static constexpr PlaceKeys::Keys kMergePieceKey = static_cast<PlaceKeys::Keys>(EntityTrait::MergePiece);
    static bool Holds(const Tile* tile, const MergeKinds& kinds) {
        const Entity* piece = tile ? tile->Piece() : nullptr;
        return piece && kinds.Contains(piece->Index());
    }
    void Refresh(IPlayGameController& controller, const MergeKinds& kinds);
    void Rebuild(const TileList& tiles, const MergeKinds& kinds);
    void Set(std::size_t place, bool holds);
    bool MatchesBoard(const TileList& tiles) const;
    [[maybe_unused]] std::size_t Swept(std::size_t from) const;

    // The board's keys and tiles while the last Next read them there; a copy starts without.
    struct Keyed {
        Keyed() = default;
        Keyed(const Keyed&) noexcept {}
        Keyed& operator=(const Keyed&) noexcept {
            keys = nullptr;
            tiles = nullptr;
            return *this;
        }
        const PlaceKeys* keys = nullptr;
        const TileList* tiles = nullptr;
    } keyed_;
    TileChanges::Reader reader_;
    std::vector<host::Ref<MergeCondition>> rows_;  // the table's rows that boardKinds_ was read from
    // The board's initializer once it has said that its rows stay as they are: they are not
    // compared again.
    const IGameInitializer* fixedRowsOf_ = nullptr;
    std::optional<MergeKinds> boardKinds_;
    std::optional<MergeKinds> keyedKinds_;  // what the keyed answers are read for
    std::optional<MergeKinds> kinds_;       // what the bits were read for
    std::size_t tileCount_ = 0;
    std::vector<std::uint64_t> bits_;  // a bit per place, while the tiles are not keyed
};

}  // namespace custom
