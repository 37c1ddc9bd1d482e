/*
 * Adds two entries to the app's seams: a cloud save slice, whose write copies the rich flag from
 * StoreData into the user data and whose apply sets it back, and a cheat button that sets it to
 * false.
 */
#include "game/shop/shop_registration.h"

#include "game/economy/store/store_data.h"
#include "game/seams/cloud_save.h"
#include "game/seams/developer.h"
#include "host/core/app.h"

namespace game {

void RegisterShop(host::App& app) {
    constexpr const char* kFeature = "shop";
    app.Service<CloudSaveSeam>().slices.Add(
        {.feature = kFeature,
         .order = 400,
         .write = [](UserGlobalData& data) { data.isRich = StoreData::IsRich(); },
         .apply = [](const UserGlobalData& data) { StoreData::SetIsRich(data.isRich); }});
    app.Service<DeveloperSeam>().cheats.Add(
        {.feature = kFeature, .order = 2300, .button = "Reset StoreData.IsRich", .run = [](ICheatPage&) {
             StoreData::SetIsRich(false);
         }});
}

}  // namespace game
