/*
 * Shows wallet counts in the inventory, pays rewards that reach the bag button into the wallet,
 * and picks the title of the no-ads popup. An inventory line reads its count on start and on
 * enabling, so a later wallet change shows at the next enabling. The button is a gain target
 * between OnEnable and OnDisable, and OnArrived does the crediting.
 */
#include "game/shop/store_popups.h"

#include <fmt/format.h>

#include "game/economy/booster/booster_data.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/store/wallet.h"
#include "host/render/graphics.h"
#include "host/render/particles.h"
#include "host/scene/node.h"
#include "host/text/label.h"
#include "platform/startup/startup_popups.h"
#include "ui/popup/popup_manager.h"

namespace game {

void InventoryPopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    if (levelText) levelText->SetText(fmt::format("{}", PlayerInfo::HighestClearedLevelIndex()));
}

void InventoryPopupItem::Start() {
    if (itemImage)
        if (const auto* sprite = BoosterData::GetBoosterSprite(type)) itemImage->sprite = sprite;
    ShowCount();  // references are bound after the first enabling
}

void InventoryPopupItem::OnEnable() {
    ShowCount();
}

void InventoryPopupItem::ShowCount() {
    if (!countText) return;
    const auto* info = BoosterData::GetBoosterInfo(type);
    // A type without booster info shows 0 instead of dereferencing null.
    countText->SetText(fmt::format("{}", info ? Wallet::GetItemCount(info->inventoryItemId) : 0));
}

void InventoryPopupButton::OnClickInventory() {
    ui::PopupHooks::Instance().PlayButtonFeedback();
    ui::PopupManager::Instance().Show(InventoryPopup::kName);
}

bool InventoryPopupButton::Accepts(const std::string& itemId) {
    return BoosterData::HasInventoryIDMatchingWith(itemId) || itemId == "gold_ticket";
}

// Credits and saves only an accepted reward; a null or other one just plays the particle and
// leaves the wallet alone.
void InventoryPopupButton::OnArrived(const RewardInfo* rewardInfo) {
    if (rewardInfo && Accepts(rewardInfo->itemId)) {
        Wallet::Gain(rewardInfo->itemId, rewardInfo->count);
        Wallet::Save();
    }
    if (particle) particle->Play();
}

glm::vec3 InventoryPopupButton::GetDestPos(const RewardInfo*) {
    return GetNode().WorldPosition();
}

glm::vec3 InventoryPopupButton::GetDestScale() {
    return GetNode().LocalScale();
}

void InventoryPopupButton::OnEnable() {
    GainItemHelper::AddAsListener(kGainKey, *this);
}

void InventoryPopupButton::OnDisable() {
    // Another button may hold the key by now; releasing it unchecked would drop that one's
    // registration.
    if (GainItemHelper::Find(kGainKey) == this) GainItemHelper::ReleaseFromListener(kGainKey);
}

void NoAdsPopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    if (!txtTitle) return;
    // Read once, before the first overwrite: a second entry would otherwise take "Purchase Failed"
    // for the layout's title.
    if (!layoutRead_) {
        layoutTitle_ = txtTitle->GetText();
        layoutRead_ = true;
    }
    // The pointer form of any_cast gives null for an empty or different parameter instead of
    // throwing, which leads to the layout's title.
    if (const auto* reason = std::any_cast<platform::InternetConnectionPopupParam>(&param)) {
        txtTitle->SetText(reason->fromStoreSystem ? "Purchase Failed" : "Try Again");
    } else {
        txtTitle->SetText(layoutTitle_);
    }
}

void NoAdsPopup::OnClickQuit() {
    ui::PopupHooks::Instance().PlayButtonFeedback();
    ui::PopupManager::Instance().Close();
}

}  // namespace game
