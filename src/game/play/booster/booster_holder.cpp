/*
 * Clears old selections first when asked, then sets up every button below the node with the
 * holder's zone.
 */
#include "game/play/booster/booster_holder.h"

#include "host/scene/node.h"

namespace game {

void BoosterHolder::UpdateBoosters(int levelIndex, bool clearBoostersOnEnter) {
    if (clearBoostersOnEnter) BoosterData::ClearBoosterIndices();
    for (auto* button : GetNode().GetComponentsInChildren<BoosterHandler>(true))
        button->InitBooster(levelIndex, zone);
}

}  // namespace game
