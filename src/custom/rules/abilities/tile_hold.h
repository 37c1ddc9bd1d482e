#pragma once
// One count of one of a tile's busy counters on each of a list of tiles, released one by one as the
// effect reaches them and all together on every exit of the run that holds them.

#include "kestrova/contracts/fwd.h"
#include "kestrova/model/tile.h"

namespace custom {

class TileHold {
  public:
    enum class Kind { General, Drop, FlyAway, Rainbow };

    TileHold(kestrova::TileList tiles, Kind kind);
    TileHold(const TileHold&) = delete;
    TileHold& operator=(const TileHold&) = delete;
    ~TileHold() { ReleaseAll(); }

    // Releases the first count still held on `tile`; false when none is.
    bool Release(const kestrova::Tile& tile);
    void ReleaseAll();

  private:
    kestrova::TileList held_;
    Kind kind_;
};

}  // namespace custom
