/*
 * Hooks the offer bundles into the ready popup, the continue popup, the main page, the cloud save
 * and the developer cheats. RegisterBundles adds one entry per seam, and the helpers above it are
 * the callbacks those entries run. Purchase counts and show times live in the static data of
 * BundleItemManager and BundleDataModel_HardLevel, so the popups, the save and the cheats all work
 * on the same state. Banners are found again by node name under their popup, so a popup that is
 * entered repeatedly reuses the banner it already has.
 */
#include "game/bundles/bundles_registration.h"

#include <any>
#include <vector>

#include "foundation/config/game_constants.h"
#include "foundation/storage/player_prefs.h"
#include "foundation/time/server_time.h"
#include "game/bundles/bundle_items.h"
#include "game/bundles/bundle_popup.h"
#include "game/economy/popups/popup_names.h"
#include "game/economy/store/catalog.h"
#include "game/economy/store/store_data.h"
#include "game/economy/store/store_system.h"
#include "game/play/popups/continue_popup.h"
#include "game/play/popups/ready_popup.h"
#include "game/seams/cloud_save.h"
#include "game/seams/developer.h"
#include "game/seams/level_end.h"
#include "game/seams/level_start.h"
#include "game/seams/main_page.h"
#include "host/core/app.h"
#include "host/core/log.h"
#include "host/core/scheduler.h"
#include "host/prefab/prefab.h"
#include "host/scene/node.h"
#include "ui/popup/popup_manager.h"

namespace game {

namespace {

// Marks each entry this feature adds to a seam, cheats included.
constexpr const char* kFeature = "bundles";

// Mirror of ApplyCounters: a counter added to one must be added to the other, or it is lost on
// restore. The show time is stored as a timestamp and turned back into a date there.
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

// A prefab of the offers under `popup`, placed by its centre above the screen's bottom, hidden
// when `hidden`; null, logged, when it cannot be made.
host::Node* PlaceUnder(host::Component& popup, const char* prefab, const char* name, float y, bool hidden) {
    // The new node becomes a child of the popup's node.
    auto& library = host::App::Get().Service<host::prefab::PrefabLibrary>();
    std::vector<host::prefab::PrefabError> errors;
    host::Ref<host::Node> made = library.Instantiate(prefab, &popup.GetNode(), &errors);
    // Logged before the null test, so errors that come along with a usable node are reported too.
    for (const auto& error : errors)
        host::LogError(popup.GetNode().name, "{}", error.ToString());
    if (!made) return nullptr;
    // The name is what FindChild looks for later; without it each opening would place another
    // copy.
    made->name = name;
    auto& rect = made->EnsureRect();
    // Both anchors sit at the middle of the parent's bottom edge, so the position is an offset
    // from that point and the size does not stretch with the parent. A y of 104 puts the node 104
    // units above the edge, centred sideways.
    rect.anchorMin = rect.anchorMax = {0.5f, 0};
    rect.anchoredPosition = {0, y};
    if (hidden) made->SetActive(false);
    return made.Get();
}

// ---- the ready popup: the hard level's banner, made the first time one is due

constexpr const char* kHardLevelBanner = "HardLevelBanner";
constexpr float kHardLevelBannerY = 104;

// Takes a Handle, not a Ref, so the routine does not keep the popup alive and must test what it
// holds before use.
host::Task<> ShowHardLevelBanner(host::Handle<ReadyPopup> popup) {
    if (!popup) co_return;
    host::Node* node = popup->GetNode().FindChild(kHardLevelBanner);
    if (!node)
        node = PlaceUnder(*popup, BundlePopup::kHardLevelBannerPrefab, kHardLevelBanner, kHardLevelBannerY,
                          true);
    // Covers two failures at once: the prefab could not be placed, or its node has no
    // HardLevelBundleBanner. Either way the popup simply goes on without a banner.
    host::Handle<HardLevelBundleBanner> banner(node ? node->GetComponent<HardLevelBundleBanner>() : nullptr);
    if (!banner) co_return;
    // Filled in for the level while still hidden, so the player never sees it with an earlier
    // level's contents.
    banner->Initialize(popup->LevelIndex());
    co_await host::Delay(0.2);
    // The popup may have been closed during the delay, taking the banner with it, so the handle is
    // tested again before the node is touched.
    if (!banner) co_return;
    banner->GetNode().SetActive(true);
    co_await banner->ShowAnimation();
}

void OnReadyPopup(ReadyPopup& popup) {
    // Hidden first and without conditions: a banner left from an earlier entry would otherwise
    // stay up for a level that has none due.
    if (host::Node* shown = popup.GetNode().FindChild(kHardLevelBanner)) shown->SetActive(false);
    // The offers are a feature of their own: without their popup there is no banner to show.
    if (PopupAvailable(BundlePopup::kName) && BundleDataModel_HardLevel::CanShowBanner(popup.LevelIndex()))
        popup.StartRoutine(ShowHardLevelBanner(host::Handle<ReadyPopup>(&popup)));
}

// ---- the continue popup: the strip of special bundles under the offer, and the don't-give-up
// bundle as the player gives up

constexpr const char* kBundleBanners = "BundleBanners";
constexpr float kBundleBannersY = 118;

// Looked up afresh on each use instead of being stored; null when no strip has been placed yet or
// the node lacks the component.
BundleBannerHolder* Strip(ContinuePopup& popup) {
    host::Node* node = popup.GetNode().FindChild(kBundleBanners);
    return node ? node->GetComponent<BundleBannerHolder>() : nullptr;
}

// The Ref keeps the popup alive until the strip has finished showing, so there is no test after
// the wait. The strip is placed visible, unlike the ready popup's banner, and a second call reuses
// it.
host::Task<> ShowStrip(host::Ref<ContinuePopup> popup) {
    BundleBannerHolder* strip = Strip(*popup);
    if (!strip) {
        host::Node* node =
            PlaceUnder(*popup, BundleBannerHolder::kPrefab, kBundleBanners, kBundleBannersY, false);
        strip = node ? node->GetComponent<BundleBannerHolder>() : nullptr;
        if (!strip) co_return;
    }
    co_await strip->Show(popup.Get());
}

// The id is taken by value because the coroutine outlives the click that started it, and the
// caller's ShopItem with it. The callback writes to a local of this frame, which stays valid while
// the purchase is awaited. The strip is looked up only afterwards, as it may have changed
// meanwhile.
host::Task<> BuyFromStrip(host::Ref<ContinuePopup> popup, std::string itemId) {
    bool bought = false;
    co_await StoreSystem::BuyItemAsync(StoreData::FindShopItem(itemId), popup->GetWhere(),
                                       [&bought](const PurchaseOutput& output) { bought = output.ok; });
    if (!bought) co_return;  // the grant has counted the bundle's purchase
    if (BundleBannerHolder* strip = Strip(*popup)) strip->OnBundleBuy(popup.Get());
}

// Shows the don't-give-up bundle and returns true only when it was bought. With no popup available
// or no offer due it returns false without showing anything or touching the offer's records.
host::Task<bool> OfferDontGiveUp() {
    auto& dgu = BundleItemManager::data_DGU;
    const int offer = PopupAvailable(BundlePopup::kName) ? dgu.CanShowDGUPopup() : 0;
    if (offer == 0) co_return false;
    // CanShowDGUPopup picks the variant: 0 means none, 1 gives kDontGiveUp1 and any other number,
    // such as 2, gives kDontGiveUp2.
    const std::string id = offer == 1 ? bundle_id::kDontGiveUp1 : bundle_id::kDontGiveUp2;
    const ui::HandlerParam result =
        co_await ui::PopupManager::Instance().ShowAsync(BundlePopup::kName, BundlePopupParam{id, false});
    // Runs once the popup has answered. Each showing is recorded as showed first and then as
    // exactly one of purchased or closed.
    dgu.OnDGUShowed();
    // The pointer form of any_cast gives null instead of throwing when the popup closes with no
    // answer or one of another type, and that counts as not bought.
    const bool* bought = std::any_cast<bool>(&result);
    if (bought && *bought) {
        dgu.OnDGUPurchased();
        co_return true;
    }
    dgu.OnDGUClosed();
    co_return false;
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
                 // The id is made a std::string so the suffix can be added. The popup and the
                 // banner keep separate shown marks: for "abc" both "abc" and "abc_banner" are
                 // reset.
                 const std::string item(id);
                 StoreSystem::ResetLastBuyTimeNow(item);
                 BundleItemManager::ResetDidShowNow(item);
                 BundleItemManager::ResetDidShowNow(item + "_banner");
             }
         }});
}

}  // namespace

void RegisterBundles(host::App& app) {
    app.Service<LevelStartSeam>().readyOffers.Add(
        {.feature = kFeature, .order = 100, .entered = &OnReadyPopup});
    app.Service<LevelEndSeam>().continueOffers.Add(
        {.feature = kFeature,
         .order = 200,
         .entered =
             [](ContinuePopup& popup) {
                 if (PopupAvailable(BundlePopup::kName))
                     popup.StartRoutine(ShowStrip(host::Ref<ContinuePopup>(&popup)));
             },
         .buys =
             [](ContinuePopup& popup, ShopItem& item) {
                 // Started on the store's tasks, not as a routine of the popup, and given its own
                 // copy of the id. The true below is returned before the purchase ends, so it says
                 // nothing about whether the bundle was bought.
                 StoreSystem::Tasks().Start(BuyFromStrip(host::Ref<ContinuePopup>(&popup), item.id));
                 return true;
             },
         .givingUp = &OfferDontGiveUp});
    auto& page = app.Service<MainPageSeam>();
    page.entryChecks.Add(
        {.feature = kFeature, .order = 300, .make = [] { return host::MakeRef<BundlePopupCheck>(); }});
    // A bundle bought changes which offer buttons the side bars show.
    page.sideBarRedraws.Add({.feature = kFeature, .order = 100, .connect = [](std::function<void()> redraw) {
                                 return BundleItemManager::OnBundleBuy().Connect(std::move(redraw));
                             }});
    // A hard or very hard level first offers its bundle.
    page.playOffers.Add(
        {.feature = kFeature, .order = 100, .offer = [](int level) {
             if (!PopupAvailable(BundlePopup::kName) || !BundleDataModel_HardLevel::CanShowPopup(level))
                 return;
             // The id is dereferenced untested, so GetBundleId must have a value for each level
             // that CanShowPopup lets through.
             const auto id = BundleDataModel_HardLevel::GetBundleId(level);
             ui::PopupManager::Instance().Show(BundlePopup::kName, BundlePopupParam{*id, false});
         }});
    // A document with a negative buy count is refused: -1 fails, while 0, a player who has bought
    // nothing, passes.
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
