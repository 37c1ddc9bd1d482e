#pragma once
// Regrouping the board's same-colour groups. A regroup leaves every playing tile that joins a group
// pointing at the group of its component, whose tiles are listed in the order of a walk (up, down,
// left, right, depth first) from the component's first tile in board order; the other playing
// tiles point at none.
//
// Over the whole board a regroup rebuilds only what changed: a tile remembers what the last one
// read of it (Tile::ReadsAsRegrouped), and a group is kept while all its tiles and their neighbours
// still read so. A kept group that something beside its tiles holds (a piece waiting a frame to
// redraw its group) is copied for its tiles, since that holder tells by the object whether a
// regroup ran, and a rebuild gives every tile a new one.

#include "kestrova/contracts/fwd.h"
#include "kestrova/model/tile.h"

namespace kestrova {

// The view is not told.
void RegroupPlayingTiles(IPlayGameController& controller);

// Whether every tile of the board reads as the last regroup of the whole board left it, so that
// its groups are those a regroup would build.
bool ReadsAsRegrouped(IPlayGameController& controller);

// Gives the tiles of `member`'s group a copy of it when something beside them holds it.
void RenewIfHeld(Tile& member);

// The tiles a group walked from `start` lists, in order, without touching the board.
TileLinks WalkColorGroup(Tile& start);

// Whether every playing tile's group lists what a regroup from scratch would, in its order.
bool GroupsMatchRebuild(IPlayGameController& controller);

}  // namespace kestrova
