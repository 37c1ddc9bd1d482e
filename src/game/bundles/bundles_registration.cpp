#include "game/bundles/bundles_registration.h"

#include "foundation/config/game_constants.h"
#include "foundation/storage/player_prefs.h"
#include "foundation/time/server_time.h"
#include "game/bundles/bundle_items.h"
#include "game/bundles/bundle_popup.h"
#include "game/seams/cloud_save.h"
#include "game/seams/developer.h"
#include "game/seams/main_page.h"
#include "game/economy/store/store_system.h"
#include "host/core/app.h"

namespace game {

namespace {

constexpr const char* kFeature = "bundles";

void WriteCounters(UserGlobalData& data) {
    data.beginnerBuyCount = BundleItemManager::data_Beginner.BuyCount();
    data.luckyBuyCount = BundleItemManager::data_Lucky.BuyCount();
    data.luckyNextShowTime = foundation::ToTimestamp(BundleItemManager::data_Lucky.NextShowTime());
}

void ApplyCounters(const UserGlobalData& data) {
    BundleItemManager::data_Beginner.SetBuyCount(data.beginnerBuyCount);
    BundleItemManager::data_Lucky.SetBuyCount(data.luckyBuyCount);
    BundleItemManager::data_Lucky.SetNextShowTime(foundation::ToDateTime(data.luckyNextShowTime));
}

void RegisterCheats(DeveloperSeam& developer) {
    developer.cheats.Add(
        {.feature = kFeature, .order = 1300, .button = "Reset Lucky Bundle", .run = [](ICheatPage& page) {
             BundleItemManager::data_Lucky.SetBuyCount(0);
             BundleItemManager::data_Lucky.ResetForCheat();
             page.Reenter();
         }});
    developer.cheats.Add(
        {.feature = kFeature, .order = 1500, .button = "Reset Beginner Flag", .run = [](ICheatPage&) {
             BundleItemManager::CheatToResetBeginnerFlag();
             ui::CheatPadManager::Instance().CloseCheatPad();
         }});
    developer.cheats.Add(
        {.feature = kFeature, .order = 1600, .button = "Reset Dont give up", .run = [](ICheatPage&) {
             foundation::StoredPreferences().DeleteKey("LAST_DGU_SHOW_TIME_KEY");
         }});
    developer.cheats.Add(
        {.feature = kFeature, .order = 1700, .button = "Reset Hard Level", .run = [](ICheatPage&) {
             BundleDataModel_HardLevel::SetLastShowedLevelIndex(0);
             for (const auto id :
                  {foundation::catalog::kHardLevelBundleId, foundation::catalog::kSuperHardLevelBundleId}) {
                 const std::string item(id);
                 StoreSystem::ResetLastBuyTimeNow(item);
                 BundleItemManager::ResetDidShowNow(item);
                 BundleItemManager::ResetDidShowNow(item + "_banner");
             }
         }});
}

}  // namespace

void RegisterBundles(host::App& app) {
    app.Service<MainPageSeam>().entryChecks.Add(
        {.feature = kFeature, .order = 300, .make = [] { return host::MakeRef<BundlePopupCheck>(); }});
    app.Service<CloudSaveSeam>().slices.Add(
        {.feature = kFeature,
         .order = 500,
         .write = &WriteCounters,
         .accepts =
             [](const UserGlobalData& data) { return data.beginnerBuyCount >= 0 && data.luckyBuyCount >= 0; },
         .apply = &ApplyCounters});
    RegisterCheats(app.Service<DeveloperSeam>());
}

}  // namespace game
