#pragma once
// TileTraitIndex: which tiles of a board hold an entity of a trait that a pass looks for (hears of
// destructions, validates itself, changes every turn, ...) or a multi-tile piece, so that the
// passes that concern a few kinds (every destroy, every drop pass, every turn) visit those tiles
// instead of sweeping the whole board. It is walked in board order, as the sweeps it replaces.
//
// What a tile holds changes only through its entity list, and a kind's traits are fixed for life,
// so the board's record of changed tiles (`TileChanges::Keys`) keeps the index: a tile writes its
// keys there as it notes a change of its entities, and a walk reads the planes as they stand. A
// walk that lets tiles react between its steps asks for the next tile after each reaction, and so
// reaches a tile that a reaction gave the trait further on. A board that keeps no record is read
// whole at every step. Debug builds compare the whole index with the board at every step.

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "kestrova/contracts/game_controller.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/model/entity.h"
#include "kestrova/model/tile.h"
#include "kestrova/model/tile_changes.h"

namespace kestrova {

class TileTraitIndex {
  public:
    // What a tile is indexed by: the union of its entities' traits but kUnindexed, and kMultiTile.
    using Keys = PlaceKeys::Keys;
    static constexpr Keys kMultiTile = TileChanges::kMultiTile;  // holds (a part of) a multi-tile piece
    static constexpr Keys Of(EntityTrait trait) { return static_cast<Keys>(trait); }
    static constexpr std::size_t kNone = PlaceKeys::kNone;

    // The place (in the board's tile list) of the first tile at `from` or after it that holds any
    // of `keys`, or kNone.
    std::size_t Next(IGameController& controller, Keys keys, std::size_t from) {
        return Next(controller.Tiles(), controller.Changes(), keys, from);
    }
    // The same for a board's tile list and its record of changes (null: none kept), read in line
    // while the record covers the list.
    std::size_t Next(const TileList& tiles, const TileChanges* changes, Keys keys, std::size_t from) {
        assert((keys & kUnindexed) == 0);
        if (changes && changes->TileCount() == tiles.size()) {
            assert(MatchesBoard(tiles, changes->Keys()));
            return changes->Keys().Next(keys, from);
        }
        return Sweep(tiles, keys, from);
    }

    // Calls `visit(Tile&)` for each tile holding any of `keys`, in board order, reading the board
    // again before each step.
    template <class Visit>
    void ForEach(IGameController& controller, Keys keys, Visit visit);

    // The same among the playing tiles. A board whose camera shows a section of it walks the
    // section's tiles and asks each.
    template <class Visit>
    void ForEachPlaying(IPlayGameController& controller, Keys keys, Visit visit);

    // The trait that nearly every tile's piece carries and that no walk looks for: left out of the
    // keys, so that a piece coming or going leaves them as they were.
    static constexpr Keys kUnindexed = static_cast<Keys>(EntityTrait::NormalPiece);

    // The keys the tile holds now (what the tile writes to the board's record).
    static Keys KeysOf(const Tile& tile) {
        const Keys traits = tile.Entities().Traits();
        assert((traits & kMultiTile) == 0);  // the trait bits stay clear of the index's own
        return static_cast<Keys>((traits & ~kUnindexed) | (tile.Entities().AnyRect() ? kMultiTile : 0));
    }

  private:
    static bool MatchesBoard(const TileList& tiles, const PlaceKeys& keys);
    // Next for a board that keeps no record: its tiles are read whole.
    std::size_t Sweep(const TileList& tiles, Keys keys, std::size_t from);

    PlaceKeys unrecorded_;  // for a board that keeps no record of its tiles
};

template <class Visit>
void TileTraitIndex::ForEach(IGameController& controller, Keys keys, Visit visit) {
    const TileList& tiles = controller.Tiles();
    for (std::size_t at = Next(controller, keys, 0); at != kNone; at = Next(controller, keys, at + 1))
        if (Tile* tile = tiles[at].Get()) visit(*tile);
}

template <class Visit>
void TileTraitIndex::ForEachPlaying(IPlayGameController& controller, Keys keys, Visit visit) {
    const TileList& playing = controller.PlayingTiles();
    if (&playing == &controller.Tiles()) return ForEach(controller, keys, visit);
    for (const auto& tile : playing)
        if ((KeysOf(*tile) & keys) != 0) visit(*tile);
}

}  // namespace kestrova
