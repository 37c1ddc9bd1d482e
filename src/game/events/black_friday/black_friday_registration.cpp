/*
 * Hooks the Black Friday offer into two lists held by other services: a factory for its popup
 * check goes to the main page's seam, and a purchase callback for the bundle goes to the store's.
 */
#include "game/events/black_friday/black_friday_registration.h"

#include "game/events/black_friday/black_friday.h"
#include "game/seams/main_page.h"
#include "game/seams/store.h"
#include "host/core/app.h"

namespace game {

void RegisterBlackFriday(host::App& app) {
    app.Service<MainPageSeam>().entryChecks.Add({.feature = "black_friday", .order = 400, .make = [] {
                                                     return host::MakeRef<BlackFridayPopupCheck>();
                                                 }});
    // The bundle's purchase is counted with its goods, in the store's one write.
    app.Service<StoreSeam>().items.Add(
        {.feature = "black_friday", .order = 300, .itemId = BlackFridayBundle::ID, .purchased = [] {
             // Passes the same id as the entry's itemId, so the two must change together.
             BlackFridayBundle::OnShopItemStatusChanged(BlackFridayBundle::ID);
         }});
}

}  // namespace game
