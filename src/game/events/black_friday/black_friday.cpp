/*
 * Offers one bundle for a few days a year, with a single test, CanBuy, behind the icon, the popup
 * and the daily check. Dates and countdown come from EventController's clock, while the
 * once-a-second refresh of icon and popup runs on the scheduler's time. The purchase count and its
 * year are stored preferences, and CheckYear has to run before the count is used, so that last
 * year's purchase doesn't block this year's offer.
 */
#include "game/events/black_friday/black_friday.h"

#include <fmt/format.h>

#include "foundation/storage/player_prefs.h"
#include "game/economy/popups/popup_parts.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/store/ombrick.h"
#include "game/economy/store/store_system.h"
#include "game/events/event_controller.h"
#include "host/core/app.h"
#include "host/core/scheduler.h"
#include "host/core/text_format.h"
#include "host/scene/node.h"
#include "host/text/label.h"
#include "ui/popup/popup_manager.h"
#include "ui/sound/haptics.h"
#include "ui/sound/sound_catalogue.h"

namespace game {

namespace {

host::DateTime Now() {
    return EventController::CurrentTime();
}

// A new year starts the count afresh, once per run: the first use of the year.
void CheckYear() {
    struct YearChecked {
        int year = 0;
    };
    auto& checked = host::App::Get().Service<YearChecked>();
    const int year = Now().Year();
    if (checked.year == year) return;
    checked.year = year;
    // With 1 purchase stored for 2023 and a clock in 2024, the count becomes 0 and the year 2024.
    // A restart in 2024 finds the years equal and keeps the count.
    if (BlackFridayBundle::LastBlackFridayYear() != year) {
        const StoredWriteBatch batch;
        BlackFridayBundle::SetBuyCount(0);
        BlackFridayBundle::SetLastBlackFridayYear(year);
    }
}

double Clock() {
    return host::App::Get().GetScheduler().Time().time;
}

}  // namespace

// ---- BlackFridayBundle

host::DateTime BlackFridayBundle::StartDate() {
    return host::DateTime(Now().Year(), 11, 20);
}

host::DateTime BlackFridayBundle::EndDate() {
    return host::DateTime(Now().Year(), 11, 26);
}

ShopItem* BlackFridayBundle::Item() {
    OmbrickInstance* store = OmbrickInstance::Instance();
    return store ? store->GetShopItemByID(ID) : nullptr;
}

int BlackFridayBundle::BuyCount() {
    return foundation::StoredPreferences().GetInt(kBuyCountKey, 0);
}

void BlackFridayBundle::SetBuyCount(int count) {
    PlayerPrefsHelper::SetInt(kBuyCountKey, count);
}

int BlackFridayBundle::LastBlackFridayYear() {
    return foundation::StoredPreferences().GetInt(kYearKey, 0);
}

void BlackFridayBundle::SetLastBlackFridayYear(int year) {
    PlayerPrefsHelper::SetInt(kYearKey, year);
}

bool BlackFridayBundle::CanBuy() {
    CheckYear();
    if (PlayerInfo::HighestClearedLevelIndex() < UnlockLevel) return false;
    // Dropping the time of day keeps the whole last day in: at 18:00 on 26 November, today is
    // still 26 November 00:00 and equals EndDate.
    const host::DateTime today = Now().Date();
    return today <= EndDate() && today >= StartDate() && BuyCount() < 1 && Item();
}

host::TimeSpan BlackFridayBundle::GetRemainTime() {
    // EndDate is the midnight that begins the 26th, hence the added day: at 18:00 on the 25th, 1
    // day and 6 hours remain.
    return EndDate().AddDays(1) - Now();
}

std::string BlackFridayBundle::GetPriceString() {
    ShopItem* item = Item();
    return item ? StoreSystem::GetServerPriceString(*item) : std::string();
}

void BlackFridayBundle::OnShopItemStatusChanged(const std::string& itemID) {
    if (itemID != ID) return;
    // The year is settled before counting; otherwise the first check of a new year could come
    // later and reset this purchase to 0.
    CheckYear();
    SetBuyCount(BuyCount() + 1);
}

std::string BlackFridayBundle::RemainText(host::TimeSpan remain, bool withLeft) {
    // Days are cut, not rounded: 1 day 23 hours reads as 1 Day, and the clock form starts only
    // below 24 hours. Zero or less falls through to Finished.
    if (remain.Days() > 1)
        return host::FormatComposite(withLeft ? "{0} Days Left" : "{0} Days", remain.Days());
    if (remain.Days() == 1) return host::FormatComposite(withLeft ? "{0} Day Left" : "{0} Day", 1);
    if (remain.Ticks() > 0)
        return fmt::format("{:02}:{:02}:{:02}", remain.Hours(), remain.Minutes(), remain.Seconds());
    return "Finished";
}

// ---- BlackFridayIcon

void BlackFridayIcon::Start() {
    UpdateTimerText();
}

void BlackFridayIcon::Update() {
    if (Clock() < nextTick_) return;
    UpdateTimerText();
}

void BlackFridayIcon::UpdateTimerText() {
    // The next tick is set before the early returns, so a hidden label costs one check a second,
    // not one a frame.
    nextTick_ = Clock() + 1;
    if (!CanShow()) {
        GetNode().SetActive(false);
        return;
    }
    if (!timerText || !timerText->GetNode().IsActiveInHierarchy()) return;
    timerText->SetText(BlackFridayBundle::RemainText(BlackFridayBundle::GetRemainTime(), false));
}

void BlackFridayIcon::OnClickIcon() {
    ui::SimpleSound::Instance().Play("btn_click");
    ui::HapticHelper::PlayButton();
    ui::PopupManager::Instance().Queue(BlackFridayPopup::kName);
}

// ---- BlackFridayPopup

void BlackFridayPopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    closing_ = false;
    SetText(priceText, BlackFridayBundle::GetPriceString());
    UpdateTimerText();
}

void BlackFridayPopup::Update() {
    if (Clock() < nextTick_) return;
    UpdateTimerText();
}

void BlackFridayPopup::UpdateTimerText() {
    nextTick_ = Clock() + 1;
    // The flag starts the close once, though this may run again while the popup is still leaving;
    // OnWillEnter clears it for the next opening.
    if (!BlackFridayBundle::CanBuy() && !closing_) {
        closing_ = true;
        ui::PopupManager::Instance().Tasks().Start(CloseOwnPopup(kName));
    }
    SetText(timerText, BlackFridayBundle::RemainText(BlackFridayBundle::GetRemainTime(), true));
}

void BlackFridayPopup::OnClickBuy() {
    ui::SimpleSound::Instance().Play("btn_click");
    ui::HapticHelper::PlayButton();
    StoreSystem::Tasks().Start(Buy());
}

host::Task<> BlackFridayPopup::Buy() {
    // A purchase that doesn't succeed leaves the popup open from here, so the player can try
    // again.
    co_await StoreSystem::BuyItemAsync(BlackFridayBundle::Item(), kName, [](const PurchaseOutput& output) {
        if (output.ok) ui::PopupManager::Instance().Tasks().Start(CloseOwnPopup(kName));
    });
}

// ---- BlackFridayPopupCheck

bool BlackFridayPopupCheck::CanShow() {
    return BlackFridayBundle::CanBuy() && !ui::BasePopupHandler::DidShowToday(BlackFridayPopup::kName);
}

}  // namespace game
