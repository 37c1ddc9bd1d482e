/*
 * Presents an offer bundle, sells it and reports the outcome to whoever opened the offer. The
 * popup hands itself to its initializer as the purchase listener, and the initializer picks one
 * view, fills it from the store row and catalogue item, and passes that listener on. A tap to buy
 * then comes back through Buy, which starts a coroutine on the store's task runner, and the popup
 * closes with a bool that tells whether the purchase went through. The banners use the same
 * listener scheme, while the strip refills itself from what is on offer and pages by a run number.
 * The side-bar buttons and the main page check only ask BundleItemManager what to show.
 */
#include "game/bundles/bundle_popup.h"

#include "foundation/scene/asset_pool.h"
#include "foundation/scene/screen_lock.h"
#include "game/bundles/bundle_items.h"
#include "game/economy/popups/popup_parts.h"
#include "game/economy/store/catalog.h"
#include "game/economy/store/ombrick.h"
#include "game/economy/store/store_data.h"
#include "game/economy/store/store_system.h"
#include "game/logs/log_helper.h"
#include "game/seams/main_page.h"
#include "host/animation/animator_component.h"
#include "host/animation/tween.h"
#include "host/controls/selectable.h"
#include "host/core/app.h"
#include "host/core/scheduler.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/scene/node.h"
#include "host/text/label.h"
#include "ui/list/scroll_page.h"
#include "ui/popup/memory_policy.h"
#include "ui/popup/popup_manager.h"
#include "ui/popup/popup_prefabs.h"
#include "ui/sound/haptics.h"
#include "ui/theme/title_holder.h"

namespace game {

namespace {

void Feedback() {
    PlaySound("btn_click");
    ui::HapticHelper::PlayButton();
}

// A view left unset in the prefab is skipped, so callers need no null check of their own.
void Show(const host::Handle<StoreItemBundle>& view, bool shown) {
    if (view) view->GetNode().SetActive(shown);
}

// The countdown text of a bundle's offer, or empty when it runs against no clock.
std::string TimeLeft(const std::string& bundleId) {
    const auto timer = BundleItemManager::GetTimer(bundleId);
    if (!timer) return {};
    host::TimeSpan left = timer->DestTime() - BundleNow();
    // The end may have passed by the time the text is drawn; a negative span is then written as
    // zero time left.
    if (left < host::TimeSpan::Zero()) left = host::TimeSpan::Zero();
    return TimeLeftText(left);
}

}  // namespace

// ---- BundleItemInitializer

void BundleItemInitializer::HideAll() {
    Show(DontgiveupBundle, false);
    Show(HardLevelBundle, false);
    Show(SuperHardLevelBundle, false);
    for (const StoreBundle& bundle : StoreBundles)
        Show(bundle.Bundle, false);
}

ShopItem* BundleItemInitializer::GetShopItem(const std::string& shopId) {
    return OmbrickInstance::Context().GetShopItemByID(shopId);
}

// Hiding comes first, so a refused id leaves nothing of the previous bundle on show. shopItem is
// written only once a catalogue item is found and keeps its old value otherwise, so callers must
// look at the result before they read it.
bool BundleItemInitializer::Initialize(const std::string& itemId) {
    HideAll();
    StoreItemInfo* row = StoreData::FindInfo(itemId);
    // The catalogue is searched by the row's own shopItemId, not by the id passed in.
    ShopItem* item = row ? StoreData::FindShopItem(row->shopItemId) : nullptr;
    if (!item) return false;
    shopItem = item;
    StoreBundleInfo copy(*row);  // the view may change what the popup shows of the row
    host::Handle<StoreItemBundle> view;
    if (itemId == bundle_id::kBeginner || itemId == bundle_id::kLucky || itemId == bundle_id::kWeekend) {
        for (const StoreBundle& bundle : StoreBundles) {
            if (bundle.Name == itemId) view = bundle.Bundle;
        }
        if (itemId == bundle_id::kBeginner) {
            copy.background = BundleBackgroundSprite::BIG_GREEN;
            copy.treasure = "beginnerBundlePopup";
        } else if (itemId == bundle_id::kLucky) {
            copy.background = BundleBackgroundSprite::LUCKY_POPUP;
            // The flag is lowered on show however the popup was opened, by the game or by the
            // player's tap.
            BundleItemManager::data_Lucky.SetNeedShowOpenPopupForce(false);
        } else {
            BundleItemManager::data_Weekend.OnShowPopup();
        }
    } else if (itemId == bundle_id::kDontGiveUp1 || itemId == bundle_id::kDontGiveUp2) {
        view = DontgiveupBundle;
        BundleItemManager::data_DGU.OnDGUShowed();
    } else if (itemId == bundle_id::kHardLevel) {
        view = HardLevelBundle;
    } else if (itemId == bundle_id::kSuperHardLevel) {
        view = SuperHardLevelBundle;
    } else {
        // A row that exists in the store but is none of the seven ids above ends here, with the
        // views still hidden.
        return false;
    }
    if (!view) return false;
    Show(view, true);
    // StoreItemListener is handed on here, so it has to be set before Initialize is called;
    // OnWillEnter does so.
    view->InitStoreItem(*item, copy, StoreItemListener);
    // The view gets the moment the offer ends, not the time left, and no value for a bundle
    // without a countdown.
    view->SetTimer(BundleItemManager::GetTimer(itemId)
                       ? std::optional(BundleItemManager::GetTimer(itemId)->DestTime())
                       : std::nullopt);
    if (auto* drawer = view->GetNode().GetComponent<BaseBundleDrawer>()) drawer->Draw(itemId);
    return true;
}

// ---- BundlePopup

std::string BundlePopup::WhereOf(const std::string& shopItemId, const std::string& prefix) {
    std::string id = shopItemId;
    // Cuts out each "bundle" and searches again from the start; the string shrinks by six letters
    // a pass, so the loop ends. "luckybundle" becomes "iap_lucky", and "hardlevel" with the prefix
    // "banner_" becomes "banner_hardlevel".
    for (std::size_t at; (at = id.find("bundle")) != std::string::npos;)
        id.erase(at, 6);
    return prefix + id;
}

void BundlePopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    // The pointer form of any_cast gives null for another type instead of throwing, so a wrong or
    // absent parameter falls back to a default one.
    const auto* given = std::any_cast<BundlePopupParam>(&param);
    popupParam = given ? *given : BundlePopupParam{};
    purchased = false;
    shopItem = nullptr;
    if (initializer) initializer->StoreItemListener = this;
    if (!initializer || !initializer->Initialize(popupParam.bundleId)) {
        // A popup cannot close inside its own opening: it goes once the opening has ended.
        ui::PopupManager::Instance().Tasks().Start(CloseOwnPopup(kName, ui::HandlerParam(false)));
        // Leaving here skips the show stamp and the log, and shopItem stays null, so OnDidLeave
        // has no log process to remove.
        return;
    }
    // The buttons are wired once in the handler's life, not at each opening. A button that already
    // has a listener is left alone, so one tap does not close twice.
    if (!wired_) {
        wired_ = true;
        for (const auto& button : quitButtons) {
            if (button && !button->onClick.HasListeners())
                quitWiring_ += button->onClick.Connect([this] { OnClickClose(); });
        }
    }
    shopItem = initializer->shopItem;
    BundleItemManager::SetDidShowNow(popupParam.bundleId);
    if (shopItem) {
        // An offer the player opened is a touch; one the game put before them is an exposure.
        LogHelper::CreateChanceLoggerIfNotExist(
            ChanceZoneOf(shopItem->id),
            popupParam.canEscape ? common_log::How::ICON_TOUCH : common_log::How::EVENT_EXPOSURE);
    }
}

void BundlePopup::OnDidLeave() {
    BasePopupHandler::OnDidLeave();
    // Uses the same zone key as the logger made in OnWillEnter; the two must stay alike or the
    // process would outlive the popup.
    if (shopItem) LogHelper::RemoveChanceProcessIfExist(ChanceZoneOf(shopItem->id));
}

void BundlePopup::OnClickBuy() {
    Feedback();
    if (shopItem) Buy(*shopItem);
}

void BundlePopup::Buy(ShopItem& item) {
    // Runs on the store's tasks rather than as a routine of this popup, and passes the id, not the
    // item reference, for use across the waits.
    StoreSystem::Tasks().Start(BuyAsync(host::Ref<BundlePopup>(this), item.id));
}

host::Task<> BundlePopup::BuyAsync(host::Ref<BundlePopup> self, std::string itemId) {
    ShopItem* item = OmbrickInstance::Context().GetShopItemByID(itemId);
    const std::string zone = ChanceZoneOf(itemId);
    LogHelper::ChanceClassification(zone, common_log::Classification::IAP, itemId);
    bool bought = false;
    // bought lives in this coroutine's frame and the callback writes to it by reference, so the
    // purchase has to be awaited before it is read. zone is copied into the callback.
    co_await StoreSystem::BuyItemAsync(item, WhereOf(itemId), [&bought, zone](const PurchaseOutput& output) {
        LogHelper::EndChanceProcessIfExist(zone, output);
        bought = output.ok;
    });
    if (!bought) co_return;  // the store's own popups have said why; the offer stays
    // Set before closing, so that DefaultCloseParam also reports the purchase if the popup closes
    // by another way.
    self->purchased = true;  // the grant has counted the bundle's purchase
    co_await CloseOwnPopup(kName, ui::HandlerParam(true));
}

void BundlePopup::OnClickClose() {
    Feedback();
    ui::PopupManager::Instance().CloseByName(kName, ui::HandlerParam(purchased));
}

// ---- decorations

void DontgiveupBundleDrawer::Draw(const std::string& itemId) {
    // Every id other than "dontgiveup1" takes the second pair of colours.
    const bool first = itemId == bundle_id::kDontGiveUp1;
    for (const auto& image : shineImages) {
        if (image) image->SetColour(first ? shineColorDontgiveup1 : shineColorDontgiveup2);
    }
    if (storeItemBG) storeItemBG->SetColour(first ? bgColorDontgiveup1 : bgColorDontgiveup2);
}

void BonusBadgeHolder::OnEnable() {
    StartRoutine(PlayLater());
}

host::Task<> BonusBadgeHolder::PlayLater() {
    // The wait starts over each time the badge is enabled, since OnEnable starts a new routine.
    co_await host::Delay(delay);
    if (animator) animator->Play("on");
}

// ---- HardLevelBundleBanner

void HardLevelBundleBanner::Initialize(int levelIndex) {
    const auto difficulty = ui::ThemeHooks::Get().levelDifficulty;
    // The hook takes level numbers from one while the index starts at zero, so index 9 asks for
    // level 10. Without a hook the difficulty is 0.
    const int level = difficulty ? difficulty(levelIndex + 1) : 0;
    // Only 1 selects the hard look; any other value, 0 included, takes the super-hard one, so
    // bring only levels that have a bundle.
    const bool hard = level == 1;
    bundleId = hard ? bundle_id::kHardLevel : bundle_id::kSuperHardLevel;
    StoreItemInfo* row = StoreData::FindInfo(bundleId);
    ShopItem* item = StoreData::FindShopItem(bundleId);
    if (row && item && hardLevelBundle) {
        StoreBundleInfo copy(*row);
        // The banner is its own listener: a purchase tapped in the cell arrives at Buy below
        // without the popup opening.
        hardLevelBundle->InitStoreItem(*item, copy, this);
    }
    SetSprite(background, FindSprite(hard ? "ui_hardbundle_banner_bg" : "ui_superhardbundle_banner_bg"));
    SetText(bundleTitleText, item ? item->name : std::string());
    for (const auto& label : texts1)
        if (label) label->effects.outlineColour = hard ? hardFontMaterial1 : superHardFontMaterial1;
    for (const auto& label : texts2)
        if (label) label->effects.outlineColour = hard ? hardFontMaterial2 : superHardFontMaterial2;
    if (fireHolder) fireHolder->SetupTheme(static_cast<ui::Difficulty>(level));
}

host::Task<> HardLevelBundleBanner::ShowAnimation() {
    host::Node& node = GetNode();
    auto& rect = node.EnsureRect();
    // The rest place is read from where the banner stands now, so call this only while it is at
    // rest. From a rest y of 100 it starts at -300 and rises back to 100.
    const glm::vec2 rest = rect.anchoredPosition;
    rect.anchoredPosition = {rest.x, rest.y - kRiseUnits};
    co_await host::Tween::AnchorMove(node, rest, kRiseSeconds).Ease(host::Ease::OutBack).Target(node);
}

void HardLevelBundleBanner::OnClickBanner() {
    Feedback();
    StartRoutine(OpenPopup());
}

host::Task<> HardLevelBundleBanner::OpenPopup() {
    const ui::HandlerParam result =
        co_await ui::PopupManager::Instance().ShowAsync(BundlePopup::kName, BundlePopupParam{bundleId, true});
    // The popup closes with its purchased flag; a result of another type reads as not bought and
    // the banner stays.
    const bool* bought = std::any_cast<bool>(&result);
    if (bought && *bought) GetNode().SetActive(false);
}

void HardLevelBundleBanner::Buy(ShopItem&) {
    StoreSystem::Tasks().Start(BuyAsync(host::Ref<HardLevelBundleBanner>(this)));
}

host::Task<> HardLevelBundleBanner::BuyAsync(host::Ref<HardLevelBundleBanner> self) {
    bool bought = false;
    // The "banner_" prefix books this purchase apart from one made in the popup, which uses
    // "iap_".
    co_await StoreSystem::BuyItemAsync(StoreData::FindShopItem(self->bundleId),
                                       BundlePopup::WhereOf(self->bundleId, "banner_"),
                                       [&bought](const PurchaseOutput& output) { bought = output.ok; });
    // The banner may have lost its node while the purchase ran, so that is checked before hiding
    // it.
    if (bought && self->HasNode()) self->GetNode().SetActive(false);
}

// ---- BundleBannerHolder

std::string BundleBannerHolder::BannerOf(const std::string& id) {
    if (id == bundle_id::kWeekend) return "WeekendBundleBanner";
    if (id == bundle_id::kBeginner) return "BeginnerBundleBanner";
    if (id == bundle_id::kLucky) return "LuckyBundleBanner";
    if (id == bundle_id::kGlimmerPass) return "GlimmerpassBanner";
    // Fill reads the empty name as "no banner" and leaves such rows out of the strip.
    return {};
}

void BundleBannerHolder::ReleaseBanners() {
    for (auto& banner : storeItems) {
        // Without a pool manager there is nowhere to return a banner, so the leases are just
        // dropped by the clear below.
        if (banner && foundation::PoolManager::Find()) foundation::Pool::AbandonImmediate(banner->GetNode());
    }
    storeItems.clear();
}

// Rebuilds the strip from nothing and leaves its root hidden; Entrance or OnBundleBuy shows it
// afterwards. It can run repeatedly, as old banners go back to the pool before new ones are taken.
void BundleBannerHolder::Fill(IStoreItemListener* listener) {
    ReleaseBanners();
    if (bundleBannerRoot) bundleBannerRoot->SetActive(false);
    specialInfos.clear();
    // The season pass's row comes first when it is on sale; it is a later feature.
    for (const auto& table : {&StoreData::CustomBundleItems(), &StoreData::SpecialBundleItems()})
        for (const auto& row : *table)
            if (!BannerOf(row->itemId).empty() && BundleItemManager::IsAvailable(row->itemId))
                specialInfos.push_back(row->itemId);
    GetNode().SetActive(!specialInfos.empty());
    const host::Handle<host::Node> slots[] = {bannerSlot0, bannerSlot1};
    // specialInfos may hold more ids than the two slots; a third is counted but gets no banner.
    for (std::size_t i = 0; i < specialInfos.size() && i < 2; ++i) {
        const std::string& id = specialInfos[i];
        StoreItemInfo* row = StoreData::FindInfo(id);
        ShopItem* item = StoreData::FindShopItem(id);
        // A skipped id leaves its slot empty; the next one does not move up.
        if (!row || !item || !slots[i]) continue;
        host::Lease<foundation::Recycler> banner = foundation::Pool::GetItem(BannerOf(id), slots[i].Get());
        if (!banner) continue;
        host::Node& node = banner->GetNode();
        // A pooled node can still carry the place and scale of its last use.
        node.SetLocalPosition({0, 0, 0});
        node.SetLocalScale({1, 1, 1});
        if (auto* cell = node.GetComponent<StoreItemBundle>()) {
            StoreBundleInfo copy(*row);
            cell->InitStoreItem(*item, copy, listener);
            const auto timer = BundleItemManager::GetTimer(id);
            cell->SetTimer(timer ? std::optional(timer->DestTime()) : std::nullopt);
        }
        storeItems.push_back(std::move(banner));
    }
    const bool paging = specialInfos.size() > 1;
    if (bannerSlot1) bannerSlot1->SetActive(paging);
    if (ui::ScrollPage* pager = scrollPage.Get()) {
        // The slots become pages only once, the first time two ids are on offer; adding them at
        // each refill would pile up duplicate pages.
        if (paging && !pagerReady_ && bannerSlot0 && bannerSlot1) {
            pager->AddPage(*bannerSlot0);
            pager->AddPage(*bannerSlot1);
            pagerReady_ = true;
            // Ending a drag restarts the wait, so the strip does not turn right after the player
            // has moved it.
            dragEnded_ = pager->onEndDrag.Connect([this] { RestartPaging(); });
        }
        pager->SetEnabled(paging);
        if (host::controls::ToggleGroup* dots = pager->IndicatorRoot()) dots->GetNode().SetActive(paging);
        if (paging) {
            pager->SetCurrentIndex(0);
        } else if (pager->content) {
            // Earlier paging may have left the content scrolled to the second slot, so the single
            // banner is brought back into view.
            pager->content->EnsureRect().anchoredPosition.x = 0;
            if (bannerSlot0) bannerSlot0->EnsureRect().anchoredPosition = {0, 0};
        }
    }
}

// Not a coroutine itself: Fill runs during the call, and only the entrance belongs to the returned
// task.
host::Task<> BundleBannerHolder::Show(IStoreItemListener* storeItemListener) {
    Fill(storeItemListener);
    return Entrance();
}

host::Task<> BundleBannerHolder::Entrance() {
    if (specialInfos.empty() || !bundleBannerRoot) co_return;
    {
        // The lock lasts to the end of this block, covering the delay and the slide, and is
        // released before paging starts.
        const auto lock = foundation::ScreenMultiLock::Hold();
        co_await host::Delay(kEntranceDelay);
        host::Node& root = *bundleBannerRoot;
        root.SetActive(true);
        root.EnsureRect().anchoredPosition = {0, -kRiseUnits};
        co_await host::Tween::AnchorMove(root, {0, 0}, kRiseSeconds).Ease(host::Ease::OutBack).Target(root);
    }
    RestartPaging();
}

void BundleBannerHolder::OnBundleBuy(IStoreItemListener* storeItemListener) {
    ++pagingRun_;  // the running paging stops at its next wait
    Fill(storeItemListener);
    if (!specialInfos.empty() && bundleBannerRoot) {
        bundleBannerRoot->SetActive(true);
        bundleBannerRoot->EnsureRect().anchoredPosition = {0, 0};
    }
    RestartPaging();
}

void BundleBannerHolder::RestartPaging() {
    // Each start takes a new number and older loops stop on seeing it changed: a loop holding 3
    // ends after its wait once this is 4. With fewer than two ids the number still moves on, which
    // stops the paging.
    const int run = ++pagingRun_;
    if (specialInfos.size() > 1) StartRoutine(Paging(run));
}

host::Task<> BundleBannerHolder::Paging(int run) {
    while (run == pagingRun_) {
        co_await host::Delay(kPageSeconds);
        // The number may have changed during the wait, so it is tested again before a page is
        // turned.
        if (run != pagingRun_) co_return;
        ui::ScrollPage* pager = scrollPage.Get();
        auto* top = ui::PopupManager::Instance().CurrentPopup();
        // While another popup is on top the loop keeps waiting instead of ending. The zero page
        // count must be ruled out here, as the next line divides by it.
        if (!pager || pager->PageCount() == 0 || !top || top->GetName() != "ContinuePopup") continue;
        // Wraps round: with two pages, index 1 gives (1 + 1) % 2 = 0.
        pager->MoveTo((pager->CurrentIndex() + 1) % pager->PageCount());
    }
}

// ---- side-bar buttons

void OfferBundleButton::OnEnable() {
    BundleButton::OnEnable();
    Redraw();
}

void OfferBundleButton::Redraw() {
    if (timer) SetText(timer, TimeLeft(ItemID()));
}

void OfferBundleButton::Update() {
    // Rewrites the text on each update so that the countdown moves; OnEnable draws it first so
    // that no stale text shows.
    Redraw();
}

std::string BeginnerBundleButton::ItemID() const {
    return bundle_id::kBeginner;
}

bool BeginnerBundleButton::CanShow() const {
    return BundleItemManager::IsAvailable(bundle_id::kBeginner);
}

std::string LuckyBundleButton::ItemID() const {
    return bundle_id::kLucky;
}

bool LuckyBundleButton::CanShow() const {
    return BundleItemManager::IsAvailable(bundle_id::kLucky);
}

std::string WeekendBundleButton::ItemID() const {
    return bundle_id::kWeekend;
}

bool WeekendBundleButton::CanShow() const {
    if (BundleItemManager::IsAvailable(bundle_id::kBeginner) ||
        BundleItemManager::IsAvailable(bundle_id::kLucky))
        return false;
    return BundleItemManager::IsAvailable(bundle_id::kWeekend);
}

bool BundlePopupCheck::CanShow() {
    // The first entry is turned away before the manager is asked for a bundle.
    if (MainPageVisits::Count() < 2) return false;
    const auto due = BundleItemManager::GetBundleIdWhenEnterMainPage();
    if (!due) return false;
    // GetParam and GetCloseCallback read this id, so they must come after a CanShow that returned
    // true.
    currentBundleId = *due;
    return true;
}

ui::CloseCallback BundlePopupCheck::GetCloseCallback() {
    // The id is copied into the callback, so a later CanShow that picks another bundle does not
    // change which one is marked.
    return [id = currentBundleId](const ui::HandlerParam&) { BundleItemManager::SetAsEverShown(id, true); };
}

}  // namespace game
