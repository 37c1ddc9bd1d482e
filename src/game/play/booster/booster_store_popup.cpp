/*
 * Shows one booster as either a free unlock or a coin purchase and grants the items on a tap.
 * OnWillEnter unpacks the offer, and UpdateBoosterPurchasePopup stores it in boosterInfo and draws
 * the matching layout; the click handlers read that stored offer, so entering must come before
 * them. Claiming and buying both go through GainBooster, which adds and saves the items, and then
 * QuitPopup, whose bool becomes the opener's result. Coin offers also keep a chance log under one
 * zone name, opened on entering, ended by a purchase attempt and removed on leaving.
 */
#include "game/play/booster/booster_store_popup.h"

#include <fmt/format.h>

#include <stdexcept>
#include <utility>

#include "foundation/config/game_constants.h"
#include "game/economy/reward_view/gain_item_helper.h"
#include "game/economy/status/status_overlay.h"
#include "game/economy/store/wallet.h"
#include "game/logs/common_log.h"
#include "game/logs/log_helper.h"
#include "game/play/booster/booster_handler.h"
#include "host/controls/selectable.h"
#include "host/core/log.h"
#include "host/render/graphics.h"
#include "host/scene/node.h"
#include "host/text/label.h"
#include "ui/page/overlay.h"
#include "ui/page/page_manager.h"
#include "ui/sound/sound_catalogue.h"
#include "ui/toast/toast.h"

namespace game {
namespace {

// The offer's zone in the chance logs.
constexpr const char* kChanceZone = "shop_booster";

void SetActive(const host::Handle<host::Node>& node, bool active) {
    if (node) node->SetActive(active);
}

void SetText(const host::Handle<host::text::Label>& label, const std::string& text) {
    if (label) label->SetText(text);
}

// Switches the button and fades its label to half alpha in one step, so the price looks as
// disabled as the button is; either handle may be empty.
void SetBuyButton(const host::Handle<host::controls::Button>& button,
                  const host::Handle<host::text::Label>& label, bool interactable) {
    if (button) button->SetInteractable(interactable);
    if (label) label->SetColour(glm::vec4(1, 1, 1, interactable ? 1.0f : 0.5f));
}

}  // namespace

int BoosterStoreUnlockPopup::GetBoosterPrice(BoosterType type) {
    const auto& prices = BoosterData::BoosterPrices();
    if (auto it = prices.find(type); it != prices.end()) return it->second;
    host::LogWarning("Booster", "{} booster type doesn't exist or doesn't have a price",
                     BoosterTypeName(type));
    // The fallback is used like any other price: it is shown on the button and compared with the
    // coins held.
    return 9999;
}

const host::render::Sprite* BoosterStoreUnlockPopup::GetBoosterSprite(BoosterType type) {
    switch (type) {
        case BoosterType::ROCKET:
            return FindBoosterSprite("big_linebreaker");
        case BoosterType::BOMB:
            return FindBoosterSprite("big_bomb");
        case BoosterType::SPELLBOOK:
            return FindBoosterSprite("big_book_rainbow");
        case BoosterType::FIREBALL:
            return FindBoosterSprite("icon_booster_big_01");
        case BoosterType::HORIZONTAL:
            return FindBoosterSprite("icon_booster_big_02");
        case BoosterType::VERTICAL:
            return FindBoosterSprite("icon_booster_big_03");
        case BoosterType::TORNADO:
            return FindBoosterSprite("icon_booster_big_04");
        default:
            return nullptr;
    }
}

void BoosterStoreUnlockPopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    // The pointer any_cast gives null for a parameter of another type. The popup is then drawn
    // from a default BoosterItemInfo and returns before the sound, the overlay and the chance log.
    const auto* info = std::any_cast<BoosterItemInfo>(&param);
    if (!info) {
        host::Log(host::LogLevel::Assert, "Booster", "Error : Wrong Type of enter param");
        UpdateBoosterPurchasePopup(BoosterItemInfo{});
        return;
    }
    UpdateBoosterPurchasePopup(*info);
    if (info->isFree) {
        ui::SimpleSound::Instance().Play("popup_unlock");
    } else {
        // The player sees the coins the offer is paid with.
        StatusOverlay::ShowUpOnPopup(true, true, GainItemHelper::kCoinStatus);
        raisedOverlay_ = true;
        LogHelper::CreateChanceLoggerIfNotExist(kChanceZone, common_log::How::ICON_TOUCH);
    }
}

void BoosterStoreUnlockPopup::UpdateBoosterPurchasePopup(const BoosterItemInfo& info) {
    const bool free = info.isFree;
    SetActive(quitButton, !free);
    // Undoes the disabling done by GainBooster, in case the same popup object is entered again.
    SetBuyButton(buyButton, buyButtonText, true);
    boosterInfo = info;
    SetText(title, free ? "Unlock Booster" : BoosterHandler::GetBoosterTitle(info.boosterType));
    SetActive(freeButton, free);
    if (buyButton) buyButton->GetNode().SetActive(!free);
    if (!free) SetText(buyButtonText, fmt::to_string(GetBoosterPrice(info.boosterType)));
    // Each branch sets both description labels, so the one belonging to the other layout is hidden
    // whatever was shown before.
    if (free) {
        SetActive(boosterGainAmount, false);
        if (boosterStoreDescText) boosterStoreDescText->GetNode().SetActive(false);
        if (boosterUnlockDescText) boosterUnlockDescText->GetNode().SetActive(true);
        SetText(boosterUnlockDescText, BoosterHandler::GetInfiniteBoosterDescription(info.boosterType));
    } else {
        SetActive(boosterGainAmount, true);
        if (boosterStoreDescText) boosterStoreDescText->GetNode().SetActive(true);
        SetText(boosterStoreDescText, BoosterHandler::GetBoosterDescription(info.boosterType));
        if (boosterUnlockDescText) boosterUnlockDescText->GetNode().SetActive(false);
    }
    if (boosterUnlockDescTitleText) boosterUnlockDescTitleText->GetNode().SetActive(free);
    SetText(boosterUnlockDescTitleText, BoosterHandler::GetBoosterTitle(info.boosterType));
    const auto* sprite = GetBoosterSprite(info.boosterType);
    if (!sprite) {
        host::LogWarning("Booster", "BoosterSprite is NULL");
        // Returning here leaves the image and the infinite icon as they were, so drawing that
        // doesn't depend on a sprite belongs above.
        return;
    }
    if (boosterSprite) boosterSprite->sprite = sprite;
    SetActive(infiniteIcon, free);
}

void BoosterStoreUnlockPopup::OnClickBuyBooster() {
    if (boosterInfo.isFree)
        OnClickClaim();
    else
        TryToBuyBooster();
}

// Closes with false although items were gained: the result tells the opener of a purchase, and a
// claim isn't one. The amount here is kIngameBooster, whereas a purchase gives kPackSize.
void BoosterStoreUnlockPopup::OnClickClaim() {
    ui::PopupHooks::Instance().PlayButtonFeedback();
    BoosterData::SetFreeUnlockBoosterKey(boosterInfo.boosterType);
    GainBooster(boosterInfo.itemId, foundation::InventoryInitialInfo::kIngameBooster);
    QuitPopup(false);
}

void BoosterStoreUnlockPopup::TryToBuyBooster() {
    ui::PopupHooks::Instance().PlayButtonFeedback();
    LogHelper::ChanceClassification(kChanceZone, common_log::Classification::USECOIN, "buy");
    const int price = GetBoosterPrice(boosterInfo.boosterType);
    // Holding exactly the price is enough: at a price of 60, 59 coins stop here and 60 go on. The
    // test must stay ahead of Wallet::Use, since nothing below looks at the balance again.
    if (Wallet::GetItemCount("coin") < price) {
        LogHelper::EndChanceProcessIfExist(kChanceZone, "lack_of_coin");
        // The shop over this offer, which stays open; where no shop is installed, say why.
        if (IsPopupBuilt("ShopPopup")) {
            ui::PopupManager::Instance().Show("ShopPopup");
        } else if (auto* toast = ui::ToastMessageSystem::Instance()) {
            toast->ShowMessage("Not enough coins", 0);
        }
        return;
    }
    LogHelper::EndChanceProcessIfExist(kChanceZone, "success");
    common_log::OmbrickLogger::ExchangeLog(kChanceZone, "coin", price, boosterInfo.itemId, kPackSize);
    // The coins go before the gain, and the Save inside GainBooster follows both, so the spend and
    // the new items are covered by the same save.
    Wallet::Use("coin", price, "BoosterStorePopup");
    GainBooster(boosterInfo.itemId, kPackSize);
    ui::SimpleSound::Instance().Play("coin_use");
    QuitPopup(true);
}

// Only the free offer writes an inventory log here; a purchase has already been logged as an
// exchange by TryToBuyBooster.
void BoosterStoreUnlockPopup::GainBooster(const std::string& itemId, int gainAmount) {
    Wallet::Gain(itemId, gainAmount);
    Wallet::Save();
    if (boosterInfo.isFree)
        common_log::OmbrickLogger::InventoryLog(common_log::OmbrickStatus::EARN_AD, "initial", itemId,
                                                gainAmount);
    // A disabled buy button takes no second tap while the popup closes, which would otherwise
    // charge the player again.
    SetBuyButton(buyButton, buyButtonText, false);
}

void BoosterStoreUnlockPopup::QuitPopup(bool didBuy) {
    // For a popup opened through OpenBoosterStorePopup, the callback there casts this value back
    // to bool, so a result of another type would read as not bought.
    ui::PopupManager::Instance().CloseByName(ClassName(), ui::HandlerParam(didBuy), true);
}

void BoosterStoreUnlockPopup::OnClickQuit() {
    ui::PopupHooks::Instance().PlayButtonFeedback();
    QuitPopup(false);
}

bool BoosterStoreUnlockPopup::FreeButtonShown() const {
    // An unset handle counts as not shown, which leaves escape and curtain working in a prefab
    // without a free button.
    return freeButton && freeButton->IsActiveSelf();
}

// While the claim button shows, escape does nothing. The free layout hides quitButton too, so the
// player is led to claim.
void BoosterStoreUnlockPopup::OnEscape() {
    if (CanEscape() && !FreeButtonShown()) BasePopupHandler::OnEscape();
}

// A tap on the curtain follows the same rule as escape; the two conditions need to change
// together.
void BoosterStoreUnlockPopup::OnClickCurtain() {
    if (CanEscape() && !FreeButtonShown()) BasePopupHandler::OnClickCurtain();
}

// A player who quits without trying to buy leaves the chance log open, and it is dropped here.
void BoosterStoreUnlockPopup::OnWillLeave() {
    BasePopupHandler::OnWillLeave();
    LogHelper::RemoveChanceProcessIfExist(kChanceZone);
}

}  // namespace game
