/*
 * Runs the shared part of a popup made of several bundle cells: it finds the cells, refreshes them
 * and takes a cell's purchase through to its reward popup. A click goes from OnClickBuy to
 * BuyAsync and, if the purchase succeeded, on to OnBuySuccess. Cells point back to their popup by
 * handle, and Init must set that link and the item id before a cell can sell.
 */
#include "game/bundles/serial_bundle_popup.h"

#include "game/economy/popups/popup_parts.h"
#include "game/economy/reward/reward_info.h"
#include "game/economy/reward_popup/reward_popup.h"
#include "game/economy/status/coin_status.h"
#include "game/economy/store/ombrick.h"
#include "game/economy/store/store_system.h"
#include "host/scene/node.h"
#include "ui/popup/popup_manager.h"
#include "ui/sound/haptics.h"

namespace game {

namespace {

// Walks the tree depth first, adding a node before its descendants, so cells come out in the order
// they stand in the scene. The starting node itself is not tested.
void Collect(host::Node& node, std::vector<host::Handle<SerialBundlePopupItem>>& into) {
    for (const auto& child : node.Children()) {
        if (auto* item = child->GetComponent<SerialBundlePopupItem>()) into.emplace_back(item);
        Collect(*child, into);
    }
}

}  // namespace

void SerialBundlePopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    // An empty list is what triggers the search, so cells added after a successful one are not
    // picked up. Init is not called here; that is left to the concrete popup.
    if (popupItems.empty() && popupItemsRoot) Collect(*popupItemsRoot, popupItems);
    // Developer hot keys come with the developer tools; there are none to take out on leaving.
}

void SerialBundlePopup::RefreshBundles() {
    for (const auto& item : popupItems) {
        if (item) item->Refresh();
    }
}

// Empty until Init has run, and again once the popup is gone.
std::string SerialBundlePopupItem::PopupName() const {
    const SerialBundlePopup* popup = popup_.Get();
    return popup ? popup->ClassName() : std::string();
}

ShopItem* SerialBundlePopupItem::GetShopItem() const {
    return OmbrickInstance::Context().GetShopItemByID(ItemId);
}

void SerialBundlePopupItem::Init(SerialBundlePopup& popup, std::string itemId) {
    popup_ = host::Handle<SerialBundlePopup>(&popup);
    ItemId = std::move(itemId);
}

// The curtain is optional; a cell without one ignores both calls.
void SerialBundlePopupItem::Lock() {
    if (curtain) curtain->SetActive(true);
}

void SerialBundlePopupItem::UnLock() {
    if (curtain) curtain->SetActive(false);
}

void SerialBundlePopupItem::OnClickBuy() {
    PlaySound("btn_click");
    ui::HapticHelper::PlayButton();
    // The coin counter holds what it shows until the concrete popup lets it follow again.
    CoinStatus::DisableAutoUpdate();
    // The Ref keeps the cell alive while the purchase runs, even if the popup closes.
    StoreSystem::Tasks().Start(BuyAsync(host::Ref<SerialBundlePopupItem>(this)));
}

host::Task<> SerialBundlePopupItem::BuyAsync(host::Ref<SerialBundlePopupItem> self) {
    bool bought = false;
    co_await StoreSystem::BuyItemAsync(
        self->GetShopItem(), self->PopupName(),
        [&bought](const PurchaseOutput& output) { bought = output.ok; }, false);
    if (bought) StoreSystem::Tasks().Start(self->OnBuySuccess());
}

host::Task<> SerialBundlePopupItem::OnBuySuccess() {
    ShopItem* item = GetShopItem();
    // With no shop item for the id there is nothing to list, so no reward popup opens.
    if (!item) co_return;
    RewardPopup::Param param;
    param.zone = PopupName();
    param.status = common_log::OmbrickStatus::EARN_IAP;
    param.rewards = RewardManager::ShopItemToRewardInfos(*item);
    param.willSendLog = false;
    param.willUpdateWallet = false;  // the purchase has put the goods into the wallet
    co_await ui::PopupManager::Instance().ShowAsync(RewardPopup::kName, param);
}

}  // namespace game
