/*
 * Ties the tags and names used in the shop's prefabs to C++ components. For each tag a builder
 * lists the references that fill handles, the fields parsed from attributes and the actions that
 * run a method by name. RegisterShopComponents does this for one registry and needs nothing else
 * of the app. InstallShop runs it on the app's registry, then tells the popup system where the
 * shop's popups live and registers the pools that the shop table draws its cells from.
 */
#include "game/shop/shop_setup.h"

#include "foundation/scene/asset_pool.h"
#include "game/economy/store/store_items.h"
#include "game/play/booster/booster_setup.h"
#include "game/shop/shop_popup.h"
#include "game/shop/shop_table.h"
#include "game/shop/store_popups.h"
#include "host/controls/selectable.h"
#include "host/core/app.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/render/particles.h"
#include "host/text/label.h"
#include "ui/list/table_view.h"
#include "ui/popup/memory_policy.h"
#include "ui/popup/popup_prefabs.h"

namespace game {
namespace {

using host::Node;
using host::prefab::Attribute;
using host::prefab::Registry;
using host::render::UiImage;
using host::text::Label;

// Given to ui::SetPopupPrefabFolder for each of the five popups; the pool paths below spell the
// same folder out.
constexpr const char* kFolder = "shop";

// Maps the attribute's text to the count type. The texts are part of the prefab format, so
// renaming one here means changing the prefabs that use it, and a new count type can be named in a
// prefab only once it has a pair here.
StoreItemCountType CountTypeOf(const Attribute& a) {
    using T = StoreItemCountType;
    return a.Enum<T>({{"COIN", T::COIN},
                      {"INFINITEHEART", T::INFINITEHEART},
                      {"RAINBOW", T::RAINBOW},
                      {"BOMB", T::BOMB},
                      {"LINE", T::LINE},
                      {"FIREBALL", T::FIREBALL},
                      {"ICEARROW", T::ICEARROW},
                      {"THUNDERBOLT", T::THUNDERBOLT},
                      {"TORNADO", T::TORNADO},
                      {"INFINITELINE", T::INFINITELINE},
                      {"INFINITEBOMB", T::INFINITEBOMB},
                      {"INFINITERAINBOW", T::INFINITERAINBOW}});
}

// Registers the bindings that all store cells share, the buy button, the price and the buy action,
// and returns the builder so that the caller can chain the cell's own. C must offer buyButton,
// priceText and OnClickBuy, or the instantiation does not compile.
template <class C>
Registry::Builder<C> AddStoreItem(Registry& registry, const char* tag) {
    auto type = registry.Add<C>(tag);
    // The type of the builder depends on C, so the word template is needed for the compiler to
    // read the angle bracket after Reference as the start of template arguments.
    type.template Reference<host::controls::Button>("buyButton", &C::buyButton)
        .template Reference<Label>("priceText", &C::priceText)
        .Action("OnClickBuy", [](C& c) { c.OnClickBuy(); });
    return type;
}

void RegisterCells(Registry& registry) {
    AddStoreItem<StoreItemCoin>(registry, "StoreItemCoin")
        .Reference<Label>("coinCountText", &StoreItemCoin::coinCountText)
        .Reference<UiImage>("iconImage", &StoreItemCoin::iconImage);
    AddStoreItem<StoreItemCustom>(registry, "StoreItemCustom")
        .Reference<Node>("timerHolder", &StoreItemCustom::timerHolder)
        .Reference<Label>("timerText", &StoreItemCustom::timerText);
    // Despite their names, purpleFontMaterial and greenFontMaterial are read as colours, so the
    // prefab gives a colour there and not a material.
    AddStoreItem<StoreItemBundle>(registry, "StoreItemBundle")
        .Reference<UiImage>("bundleTitleImage", &StoreItemBundle::bundleTitleImage)
        .Reference<Node>("bundleTitleTextBG", &StoreItemBundle::bundleTitleTextBG)
        .Reference<Label>("bundleTitleText", &StoreItemBundle::bundleTitleText)
        .Reference<Node>("itemCounts", &StoreItemBundle::itemCounts)
        .Reference<UiImage>("backgroundImage", &StoreItemBundle::backgroundImage)
        .Reference<UiImage>("bundleBadgeImage", &StoreItemBundle::bundleBadgeImage)
        .Reference<Label>("bundleBadgeText", &StoreItemBundle::bundleBadgeText)
        .Reference<Node>("bonusBadgeRoot", &StoreItemBundle::bonusBadgeRoot)
        .Reference<Label>("bonusBadgeText", &StoreItemBundle::bonusBadgeText)
        .Reference<UiImage>("treasureImage", &StoreItemBundle::treasureImage)
        .Field("setNativeSize", [](StoreItemBundle& c, const Attribute& a) { c.setNativeSize = a.Bool(); })
        .Reference<Node>("onlyOneChance", &StoreItemBundle::onlyOneChance)
        .Reference<Node>("timerHolder", &StoreItemBundle::timerHolder)
        .Reference<UiImage>("timerBG", &StoreItemBundle::timerBG)
        .Reference<UiImage>("timerIcon", &StoreItemBundle::timerIcon)
        .Reference<Label>("timerText", &StoreItemBundle::timerText)
        .Field("purpleFontMaterial",
               [](StoreItemBundle& c, const Attribute& a) { c.purpleFontMaterial = a.Colour(); })
        .Field("greenFontMaterial",
               [](StoreItemBundle& c, const Attribute& a) { c.greenFontMaterial = a.Colour(); });
    // Not a cell to buy from but one count label, so it goes without AddStoreItem's bindings; its
    // type attribute says which good it counts.
    registry.Add<StoreItemCount>("StoreItemCount")
        .Field("type", [](StoreItemCount& c, const Attribute& a) { c.type = CountTypeOf(a); })
        .Reference<Label>("countText", &StoreItemCount::countText);
}

// Each popup is registered under its kName, the same constant InstallShop uses to set its folder.
// A popup added here needs its name in that list too, or InstallShop sets no folder for it.
void RegisterPopups(Registry& registry) {
    ui::AddPopupType<ShopPopup>(registry, ShopPopup::kName)
        .Reference<ShopTableHandler>("shopTable", &ShopPopup::shopTable)
        .Reference<Node>("itemAnimDestPos", &ShopPopup::itemAnimDestPos)
        .Action("OnClickQuit", [](ShopPopup& c) { c.OnClickQuit(); });
    ui::AddPopupType<InventoryPopup>(registry, InventoryPopup::kName)
        .Reference<Label>("levelText", &InventoryPopup::levelText);
    ui::AddPopupType<BuySuccessPopup>(registry, BuySuccessPopup::kName)
        .Action("OnClickOk", [](BuySuccessPopup& c) { c.OnClickOk(); });
    ui::AddPopupType<BuyFailPopup>(registry, BuyFailPopup::kName).Action("OnClickOk", [](BuyFailPopup& c) {
        c.OnClickOk();
    });
    ui::AddPopupType<NoAdsPopup>(registry, NoAdsPopup::kName)
        .Reference<Label>("txtTitle", &NoAdsPopup::txtTitle)
        .Action("OnClickQuit", [](NoAdsPopup& c) { c.OnClickQuit(); })
        .Action("OnClickObject", [](NoAdsPopup& c) { c.OnClickObject(); });
}

}  // namespace

void RegisterShopComponents(Registry& registry) {
    // The first tag added below stands for the whole set: when it is found, an earlier call has
    // registered the rest as well, so a second call adds nothing twice. A new tag must therefore
    // go after this check.
    if (registry.Find("ShopTableHandler")) return;  // once per registry
    registry.Add<ShopTableHandler>("ShopTableHandler")
        .Reference<ui::TableView>("tableScrollRect", &ShopTableHandler::tableScrollRect)
        .Reference<Node>("trContent", &ShopTableHandler::trContent)
        .Reference<Node>("moreOfferBase", &ShopTableHandler::moreOfferBase)
        .Action("OnClickMoreOffer", [](ShopTableHandler& c) { c.OnClickMoreOffer(); });
    registry.Add<ShopTab>("ShopTab").Reference<ShopTableHandler>("shopTable", &ShopTab::shopTable);
    // The type here is a booster type, read by BoosterTypeOf, and not one of the count types
    // above.
    registry.Add<InventoryPopupItem>("InventoryPopupItem")
        .Field("type", [](InventoryPopupItem& c, const Attribute& a) { c.type = BoosterTypeOf(a); })
        .Reference<UiImage>("itemImage", &InventoryPopupItem::itemImage)
        .Reference<Label>("countText", &InventoryPopupItem::countText);
    registry.Add<InventoryPopupButton>("InventoryPopupButton")
        .Reference<host::render::ParticleSystem>("particle", &InventoryPopupButton::particle)
        .Action("OnClickInventory", [](InventoryPopupButton& c) { c.OnClickInventory(); });
    RegisterCells(registry);
    RegisterPopups(registry);
}

// May run again on the same app: the tags are guarded in RegisterShopComponents and the pools by
// the Contains test, while setting a popup's folder again gives it the same value.
void InstallShop(host::App& app) {
    RegisterShopComponents(app.Service<host::prefab::PrefabLibrary>().GetRegistry());
    for (const char* popup : {ShopPopup::kName, InventoryPopup::kName, BuySuccessPopup::kName,
                              BuyFailPopup::kName, NoAdsPopup::kName})
        ui::SetPopupPrefabFolder(popup, kFolder);
    // The pool keys are the template names that ShopTableHandler::Cell asks for, so a coin or
    // bundle row finds its prefab through them. Custom rows carry a template name of their own,
    // which this loop does not cover.
    for (const auto& [item, prefab] :
         {std::pair{ShopTableHandler::COIN_ITEM_TEMPLATE_NAME, "shop/store_item_coin"},
          std::pair{ShopTableHandler::BUNDLE_ITEM_TEMPLATE_NAME, "shop/store_item_bundle"}})
        if (!foundation::Pool::Contains(item)) foundation::Pool::RegisterPrefabPool(item, prefab, "Shop");
}

}  // namespace game
