#pragma once
// BoosterHolder sets up every booster button below one screen object: the play page's bar and
// the ready rows of the ready and fail popups.

#include "game/play/booster/booster_handler.h"
#include "host/scene/component.h"

namespace game {

class BoosterHolder : public host::Component {
  public:
    Zone zone = Zone::PlayPage;
    // With clearing, empties the ready and free selections first; then sets up every button
    // below, inactive ones too, in hierarchy order.
    void UpdateBoosters(int levelIndex, bool clearBoostersOnEnter);
};

}  // namespace game
