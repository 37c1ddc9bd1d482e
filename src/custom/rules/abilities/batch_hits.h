#pragma once
// The hits of an ability over many tiles on a board without a view. Each lands as play_tile::Hit
// lands it (started on the board's task scope, in the order given), and what they all read of the
// board and the ability is read once: a tile of one entity is hit, splashes its neighbours and is
// resolved in one call. A hit whose spread differs from the ability's own takes play_tile::Hit.

#include "host/core/counted.h"
#include "kestrova/contracts/enums.h"
#include "kestrova/contracts/fwd.h"
#include "kestrova/model/hit_pipeline.h"

namespace custom {

class BatchHits {
  public:
    // Holds the ability for the batch, as each hit would hold it.
    BatchHits(kestrova::IPlayGameController& controller, kestrova::Ability& ability);
    BatchHits(const BatchHits&) = delete;
    BatchHits& operator=(const BatchHits&) = delete;

    // What play_tile::Hit(tile, controller, hitType, &ability, hasSpread) does.
    void Hit(kestrova::Tile& tile, kestrova::HitType hitType, bool hasSpread);

  private:
    kestrova::IPlayGameController& controller_;
    host::Ref<kestrova::Ability> ability_;
    kestrova::play_tile::MatchHits hits_;
};

}  // namespace custom
