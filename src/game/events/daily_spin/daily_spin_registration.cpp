/*
 * Connects the wheel to the daily gift, whose counted days lock it, and to the main page, which
 * receives an entry check and a tutorial under one feature name. Registration only stores
 * callbacks.
 */
#include "game/events/daily_spin/daily_spin_registration.h"

#include "game/economy/daily_gift/daily_gift_manager.h"
#include "game/events/daily_spin/daily_spin.h"
#include "game/events/daily_spin/daily_spin_tutorial.h"
#include "game/seams/main_page.h"
#include "host/core/app.h"

namespace game {

void RegisterDailySpin(host::App& app) {
    constexpr const char* kFeature = "daily_spin";
    // The wheel waits for a day on which no daily gift was counted.
    DailyGiftHelper::OnDayCounted() = &DailySpinManager::LockToday;
    auto& page = app.Service<MainPageSeam>();
    page.entryChecks.Add(
        {.feature = kFeature, .order = 1500, .make = [] { return host::MakeRef<DailySpinOpenCheck>(); }});
    // The due test also requires the wheel to be open, so the tutorial stays out while that is
    // false.
    page.tutorials.Add({.feature = kFeature,
                        .order = 500,
                        .due = &DailySpinTutorialPopup::NeedShow,
                        .popup = DailySpinTutorialPopup::kName});
}

}  // namespace game
