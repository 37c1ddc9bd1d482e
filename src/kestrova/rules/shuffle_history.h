#pragma once
// One tile-to-tile movement of a shuffle, as the view is shown it.

#include "kestrova/contracts/fwd.h"

namespace kestrova {

struct ShuffleHistory {
    ShuffleHistory(host::Ref<Tile> from, host::Ref<Tile> to, EntityList shuffleEntities, bool colorChanged)
        : from(std::move(from)),
          to(std::move(to)),
          shuffleEntities(std::move(shuffleEntities)),
          colorChanged(colorChanged) {}

    host::Ref<Tile> from;
    host::Ref<Tile> to;
    EntityList shuffleEntities;
    bool colorChanged = false;  // the shuffle also gave pieces new colours
};

}  // namespace kestrova
