#pragma once
// Offer bundles pop up by themselves on the main page (the beginner bundle after four levels, the
// weekend bundle on Saturdays and Sundays). Tests of other screens keep them away, so that what
// they test does not depend on the day they run.

#include "foundation/time/game_time.h"
#include "game/bundles/bundle_items.h"

namespace test {

inline void QuietOffers() {
    game::BundleItemManager::SetAsEverShown(game::bundle_id::kBeginner, true);
    game::BundleItemManager::data_Weekend.OnShowPopup();
}

}  // namespace test
