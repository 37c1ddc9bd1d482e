#pragma once
// Regrouping the board's same-colour groups. A regroup leaves every playing tile that joins a group
// pointing at the group of its component, whose tiles are listed in the order of a walk (up, down,
// left, right, depth first) from the component's first tile in board order; the other playing
// tiles point at none.
//
// Over the whole board a regroup rebuilds only what changed. A tile remembers what the last one
// read of it (Tile::ReadsAsRegrouped), and a group is kept while all its tiles still read so and
// none of their neighbours turned to or from the group's colour (a walk steps only onto its
// colour). Every change that can make a tile read otherwise marks it on the board's record of
// changed tiles: its entities, visibility and gravity (the tile's own calls), its piece's colour
// and motion (Entity::GroupingVersion); and its leaving a group this regroup left it (a tile's own
// search, a group cleared) lists it on the record's list for the regroup alone
// (TileChanges::Ungrouped). So a regroup reads only the tiles marked or listed since the last
// one, and one with none does nothing; debug builds read every other tile too and assert that it reads
// as regrouped.
//
// A piece that waits a frame to redraw its group holds it (ColorGroups::Hold) and tells by the
// object whether a regroup ran: the next regroup that keeps a held group gives its tiles a copy.
// The groups come from the board's pool (IGameController::GroupPool) and go back to it once nothing
// holds them, so a regroup walks into lists that earlier groups made room for.

#include <cstdint>
#include <vector>

#include "kestrova/contracts/fwd.h"
#include "kestrova/model/tile.h"
#include "kestrova/model/tile_changes.h"

namespace kestrova {

// The groups of one board (its controller keeps one; a clone starts its own from its tiles).
class ColorGroups {
  public:
    // The view is not told.
    void Regroup(IPlayGameController& controller);
    // Whether every tile of the board reads as the last regroup of the whole board left it, so that
    // its groups are those a regroup would build.
    bool StandRegrouped(IPlayGameController& controller);
    // `group` is held until the holder lets go of it, to be told by its object whether a regroup ran.
    void Hold(const ColorGroupLink& group);
    // Gives the tiles of `member`'s group a copy of it when it is held.
    void RenewIfHeld(IPlayGameController& controller, Tile& member) {
        if (!held_.empty()) RenewHeld(controller, member);  // none is held after most regroups
    }
    // Whether some group may be held, so that RenewIfHeld may renew one.
    bool HoldsAny() const { return !held_.empty(); }

  private:
    // Brings the tiles marked since the last take into pending_; false when the board keeps no
    // record of its tiles, so that every regroup reads them all.
    bool TakeMarks(IPlayGameController& controller);
    // The tiles are the board's, `width` to a row.
    void RegroupWholeBoard(const TileList& tiles, int width, ColorGroupPool& pool);
    void RegroupPart(const TileList& tiles, ColorGroupPool& pool);
    void RenewHeld(IPlayGameController& controller, Tile& member);
    bool IsHeld(const ColorGroup& group);
    void CheckUnmarkedReadAsRegrouped(const TileList& tiles) const;

    TileChanges::Reader changes_;
    // The places of the tiles to read again at the next regroup, each once; all of them when set.
    bool pendingAll_ = true;
    std::vector<std::uint32_t> pending_;
    std::vector<std::uint8_t> isPending_;  // by place
    // Held groups; one that only this list holds is let go as its holder was.
    std::vector<ColorGroupLink> held_;
    // A regroup's lists, kept for the next.
    std::vector<Tile*> changed_;
    std::vector<ColorGroupLink> rebuilt_;
    struct ChangedRead {
        bool sameNeighbours;  // the tile's neighbours are those of the last regroup
        ColorIndex before;    // the colour it had then
    };
    std::vector<ChangedRead> reads_;        // by changed tile
    std::vector<std::uint64_t> groupless_;  // a bit for each place left without a group, cleared as walked
};

// The controller's groups regrouped; the view is not told.
void RegroupPlayingTiles(IPlayGameController& controller);

// The tiles a group walked from `start` lists, in order, without touching the board.
TileLinks WalkColorGroup(Tile& start);

// Whether every playing tile's group lists what a regroup from scratch would, in its order.
bool GroupsMatchRebuild(IPlayGameController& controller);

}  // namespace kestrova
