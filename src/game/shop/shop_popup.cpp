/*
 * Hosts the shop table in a popup and in a main page tab, passing their life-cycle calls on to it.
 * What the popup sets up in OnWillEnter, from subscriptions and listeners to raised counters and
 * the offer log, it takes down in OnWillLeave. The tab raises its counters and opens its log in
 * OnDidLoad and ends both in OnDidUnload. Popup and tab use the same log zone, so either one's
 * closing ends the log for both.
 */
#include "game/shop/shop_popup.h"

#include "game/economy/daily_gift/day_check_helper.h"
#include "game/economy/status/coin_status.h"
#include "game/economy/status/status_overlay.h"
#include "game/economy/store/store_system.h"
#include "game/logs/log_helper.h"
#include "game/seams/main_page_tabs.h"
#include "game/shop/shop_table.h"
#include "host/scene/node.h"

namespace game {

void ShopPopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    bought_ = StoreSystem::OnShopItemStatusChanged().Connect([this](const std::string&) {
        if (shopTable) shopTable->OnStoreItemBuy();
    });
    // A new day can start or end an offer while the shop is open: the list follows it.
    dayChanged_ = DayCheckHelper::OnDayChanged().Connect([this] {
        if (shopTable) shopTable->OnWillLoad();
    });
    GainItemHelper::AddAsListener(kName, *this);
    CoinStatus::AddBlockListener(*this);
    if (shopTable) shopTable->Initialize();
    // raised_ pairs each raise with one lowering: entering twice without leaving raises the
    // counters once, and leaving without having entered lowers nothing.
    if (!raised_) {
        StatusOverlay::ShowUpOnPopup(false, false);
        raised_ = true;
    }
    // Opened for want of coins, as offers over a short wallet open it.
    LogHelper::CreateChanceLoggerIfNotExist(ShopTableHandler::kZone, common_log::How::LACK_OF_COIN);
}

void ShopPopup::OnWillLeave() {
    BasePopupHandler::OnWillLeave();
    CoinStatus::RemoveBlockListener(*this);
    if (raised_) {
        StatusOverlay::ShowDownUnderPopup(true);
        raised_ = false;
    }
    bought_.Reset();
    dayChanged_.Reset();
    // Another listener may have taken this name since, and its registration must stay.
    if (GainItemHelper::Find(kName) == this) GainItemHelper::ReleaseFromListener(kName);
    LogHelper::RemoveChanceProcessIfExist(ShopTableHandler::kZone);
}

glm::vec3 ShopPopup::GetDestPos(const RewardInfo*) {
    // Without a destination node, gained icons fly to the popup's own node.
    return itemAnimDestPos ? itemAnimDestPos->WorldPosition() : GetNode().WorldPosition();
}

glm::vec3 ShopPopup::GetDestScale() {
    return itemAnimDestPos ? itemAnimDestPos->LocalScale() : GetNode().LocalScale();
}

// ---- ShopTab

ui::TabType ShopTab::GetTabType() const {
    return MainPageTabType::Shop;
}

void ShopTab::Initialize(ui::TabSwiper& parent) {
    Tab::Initialize(parent);
    if (shopTable) shopTable->Initialize();
}

void ShopTab::OnWillLoad() {
    Tab::OnWillLoad();
    if (shopTable) shopTable->OnWillLoad();
}

host::Task<bool> ShopTab::OnDidLoad() {
    LogHelper::SendSlLogOnShop();
    StatusOverlay::ShowUpOnShopTab();
    LogHelper::CreateChanceLoggerIfNotExist(ShopTableHandler::kZone, common_log::How::ICON_TOUCH);
    return Tab::OnDidLoad();
}

void ShopTab::OnDidUnload() {
    Tab::OnDidUnload();
    StatusOverlay::ShowDownOnShopTab();
    LogHelper::RemoveChanceProcessIfExist(ShopTableHandler::kZone);
    // Folds the offers back and rewinds the list, so the next visit starts from the short one.
    if (shopTable) shopTable->OnDidUnload();
}

}  // namespace game
