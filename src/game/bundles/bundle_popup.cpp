#include "game/bundles/bundle_popup.h"

#include "foundation/scene/asset_pool.h"
#include "game/bundles/bundle_items.h"
#include "game/economy/store/catalog.h"
#include "game/economy/store/ombrick.h"
#include "game/play/popups/popup_parts.h"
#include "game/shop/store_data.h"
#include "game/shop/store_system.h"
#include "host/animation/animator_component.h"
#include "host/animation/tween.h"
#include "host/controls/selectable.h"
#include "host/core/app.h"
#include "host/core/scheduler.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/scene/node.h"
#include "host/text/label.h"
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

void Show(const host::Handle<StoreItemBundle>& view, bool shown) {
    if (view) view->GetNode().SetActive(shown);
}

// The countdown text of a bundle's offer, or empty when it runs against no clock.
std::string TimeLeft(const std::string& bundleId) {
    const auto timer = BundleItemManager::GetTimer(bundleId);
    if (!timer) return {};
    host::TimeSpan left = timer->DestTime() - BundleNow();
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

bool BundleItemInitializer::Initialize(const std::string& itemId) {
    HideAll();
    StoreItemInfo* row = StoreData::FindInfo(itemId);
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
        return false;
    }
    if (!view) return false;
    Show(view, true);
    view->InitStoreItem(*item, copy, StoreItemListener);
    view->SetTimer(BundleItemManager::GetTimer(itemId)
                       ? std::optional(BundleItemManager::GetTimer(itemId)->DestTime())
                       : std::nullopt);
    if (auto* drawer = view->GetNode().GetComponent<BaseBundleDrawer>()) drawer->Draw(itemId);
    return true;
}

// ---- BundlePopup

std::string BundlePopup::WhereOf(const std::string& shopItemId, const std::string& prefix) {
    std::string id = shopItemId;
    for (std::size_t at; (at = id.find("bundle")) != std::string::npos;)
        id.erase(at, 6);
    return prefix + id;
}

void BundlePopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    const auto* given = std::any_cast<BundlePopupParam>(&param);
    popupParam = given ? *given : BundlePopupParam{};
    purchased = false;
    shopItem = nullptr;
    if (initializer) initializer->StoreItemListener = this;
    if (!initializer || !initializer->Initialize(popupParam.bundleId)) {
        // A popup cannot close inside its own opening: it goes once the opening has ended.
        ui::PopupManager::Instance().Tasks().Start(CloseOwnPopup(kName, ui::HandlerParam(false)));
        return;
    }
    if (!wired_) {
        wired_ = true;
        for (const auto& button : quitButtons) {
            if (button && !button->onClick.HasListeners())
                quitWiring_ += button->onClick.Connect([this] { OnClickClose(); });
        }
    }
    shopItem = initializer->shopItem;
    BundleItemManager::SetDidShowNow(popupParam.bundleId);
}

void BundlePopup::OnClickBuy() {
    Feedback();
    if (shopItem) Buy(*shopItem);
}

void BundlePopup::Buy(ShopItem& item) {
    StoreSystem::Tasks().Start(BuyAsync(host::Ref<BundlePopup>(this), item.id));
}

host::Task<> BundlePopup::BuyAsync(host::Ref<BundlePopup> self, std::string itemId) {
    ShopItem* item = OmbrickInstance::Context().GetShopItemByID(itemId);
    bool bought = false;
    co_await StoreSystem::BuyItemAsync(item, WhereOf(itemId),
                                       [&bought](const PurchaseOutput& output) { bought = output.ok; });
    if (!bought) co_return;  // the store's own popups have said why; the offer stays
    self->purchased = true;
    BundleItemManager::CountUpPurchaseOf(itemId);
    co_await CloseOwnPopup(kName, ui::HandlerParam(true));
}

void BundlePopup::OnClickClose() {
    Feedback();
    ui::PopupManager::Instance().CloseByName(kName, ui::HandlerParam(purchased));
}

// ---- decorations

void DontgiveupBundleDrawer::Draw(const std::string& itemId) {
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
    co_await host::Delay(delay);
    if (animator) animator->Play("on");
}

// ---- HardLevelBundleBanner

void HardLevelBundleBanner::Initialize(int levelIndex) {
    const auto difficulty = ui::ThemeHooks::Get().levelDifficulty;
    const int level = difficulty ? difficulty(levelIndex + 1) : 0;
    const bool hard = level == 1;
    bundleId = hard ? bundle_id::kHardLevel : bundle_id::kSuperHardLevel;
    StoreItemInfo* row = StoreData::FindInfo(bundleId);
    ShopItem* item = StoreData::FindShopItem(bundleId);
    if (row && item && hardLevelBundle) {
        StoreBundleInfo copy(*row);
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
    const bool* bought = std::any_cast<bool>(&result);
    if (bought && *bought) GetNode().SetActive(false);
}

void HardLevelBundleBanner::Buy(ShopItem&) {
    StoreSystem::Tasks().Start(BuyAsync(host::Ref<HardLevelBundleBanner>(this)));
}

host::Task<> HardLevelBundleBanner::BuyAsync(host::Ref<HardLevelBundleBanner> self) {
    bool bought = false;
    co_await StoreSystem::BuyItemAsync(StoreData::FindShopItem(self->bundleId),
                                       BundlePopup::WhereOf(self->bundleId, "banner_"),
                                       [&bought](const PurchaseOutput& output) { bought = output.ok; });
    if (bought && self->HasNode()) self->GetNode().SetActive(false);
}

// ---- side-bar buttons

void OfferBundleButton::OnEnable() {
    BundleButton::OnEnable();
    Redraw();
    bought_ = BundleItemManager::OnBundleBuy().Connect([this] { RedrawSideBar(); });
    shopChanged_ =
        StoreSystem::OnShopItemStatusChanged().Connect([this](const std::string&) { RedrawSideBar(); });
}

void OfferBundleButton::OnDisable() {
    BundleButton::OnDisable();
    bought_.Reset();
    shopChanged_.Reset();
}

void OfferBundleButton::Redraw() {
    if (timer) SetText(timer, TimeLeft(ItemID()));
}

void OfferBundleButton::Update() {
    Redraw();
}

void OfferBundleButton::RedrawSideBar() {
    if (auto* bar = GetComponentInParent<PageBannerHandler>()) bar->Redraw();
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

}  // namespace game
