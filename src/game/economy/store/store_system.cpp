#include "game/economy/store/store_system.h"

#include <exception>

#include "foundation/diagnostics/debugger.h"
#include "foundation/scene/screen_lock.h"
#include "foundation/time/game_time.h"
#include "game/economy/popups/popup_names.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/reward/reward_info.h"
#include "game/economy/reward_view/iap_reward_popup.h"
#include "game/economy/status/status_overlay.h"
#include "game/economy/store/catalog.h"
#include "game/economy/store/store_data.h"
#include "game/economy/store/wallet.h"
#include "game/logs/common_log.h"
#include "game/seams/cloud_save.h"
#include "game/seams/store.h"
#include "host/core/app.h"
#include "host/core/scheduler.h"
#include "platform/cloud_save/plessary_helper.h"
#include "platform/promotion/ad_manager.h"
#include "platform/startup/startup_popups.h"
#include "ui/popup/popup_manager.h"

namespace game {
namespace {

struct StoreEvents {
    host::Signal<const std::string&> shopItemStatusChanged;
    host::TaskScope tasks{"StoreSystem"};
};

// The curtain with "Loading..." while the store answers, lifted on every way out.
struct PurchaseLock {
    PurchaseLock() { foundation::ScreenLock::Lock(foundation::ScreenLock::kDefaultMessage); }
    ~PurchaseLock() { foundation::ScreenLock::Unlock(); }
    PurchaseLock(const PurchaseLock&) = delete;
    PurchaseLock& operator=(const PurchaseLock&) = delete;
};

// The counters hold their numbers while bought goods fly in, and follow the wallet again on every
// way out, a purchase cut short included.
struct CountersHeld {
    explicit CountersHeld(bool hold) : held(hold) {
        if (held) StatusOverlay::DisableAutoUpdate();
    }
    ~CountersHeld() {
        if (held) StatusOverlay::EnableAutoUpdate();
    }
    CountersHeld(const CountersHeld&) = delete;
    CountersHeld& operator=(const CountersHeld&) = delete;
    bool held;
};

host::Task<PurchaseOutput> PurchaseLocked(std::string productId) {
    const PurchaseLock lock;
    co_return co_await Ombrick::Purchase(std::move(productId));
}

host::Task<> ShowResultPopup(std::string popupName, ui::HandlerParam param = {}) {
    if (!PopupAvailable(popupName)) co_return;
    co_await ui::PopupManager::Instance().ShowAsync(std::move(popupName), std::move(param));
}

host::Task<std::optional<PurchaseOutput>> BuyRoutine(ShopItem shopItem, std::string where,
                                                     StoreSystem::Callback callback, bool showGainAnimation) {
    // The store's record of the payment (the revenue totals), the goods, their marks and the
    // purchase's log records reach the disk in one commit: a kill leaves the purchase whole or
    // not made at all.
    std::optional<StoredWriteBatch> purchase;
    purchase.emplace();
    const PurchaseOutput output = co_await PurchaseLocked(shopItem.productId);
    auto answer = [&] {
        if (callback) callback(output);
    };
    if (!output.ok) purchase.reset();
    if (output.reason == Reason::NetworkNotReachable) {
        co_await ShowResultPopup(platform::NoConnectionPopup::kName,
                                 platform::InternetConnectionPopupParam{.fromStoreSystem = true});
        answer();
        co_return output;
    }
    if (!output.ok) {
        co_await ShowResultPopup(StoreSystem::kBuyFailPopup);
        answer();
        co_return output;
    }
    // Paid for: the goods are the player's from here on, whatever happens to the popups.
    std::optional<CountersHeld> counters;
    counters.emplace(showGainAnimation);
    StoreSystem::GiveIapItem(shopItem);
    common_log::OmbrickLogger::SendIapLog(where, shopItem.id);
    purchase.reset();
    co_await ShowResultPopup(StoreSystem::kBuySuccessPopup);
    answer();
    co_await host::WaitUntil([] { return !ui::PopupManager::Instance().IsChanging(); });
    if (showGainAnimation) {
        RewardList rewards = RewardManager::CreateRewardInfosFromShopItemRewards(shopItem.rewards);
        if (!rewards.empty()) {
            if (!IapRewardPopup::DidFirstReward()) IapRewardPopup::SetDidFirstReward(true);
            co_await IapRewardPopup::Show(std::move(rewards), true);
        }
    }
    counters.reset();
    StoreSystem::OnShopItemStatusChanged().Emit(shopItem.id);
    co_return output;
}

}  // namespace

int StoreSystem::Coin() {
    return Wallet::GetItemCount(std::string(item::kCoin));
}

int StoreSystem::Heart() {
    return Wallet::GetItemCount(std::string(item::kHeart));
}

void StoreSystem::ResetLastBuyTimeNow(const std::string& itemId) {
    foundation::DatePlayerPrefsHelper::SetDidNow(GetBuyTimeKey(itemId), false);
    SaveStoredPreferences();
}

std::string StoreSystem::GetServerPriceString(ShopItem& shopItem) {
    return shopItem.GetPriceString();
}

host::Task<std::optional<PurchaseOutput>> StoreSystem::BuyItemAsync(ShopItem* shopItem, std::string where,
                                                                    Callback callback,
                                                                    bool showGainAnimation) {
    if (!shopItem) {
        foundation::Debugger::Assert(false, "StoreSystem :: BuyItemAsync : shopItem is null");
        return host::Task<std::optional<PurchaseOutput>>::FromResult(std::nullopt);
    }
    // No interstitial interrupts a purchase, nor comes straight after it.
    if (auto* ads = platform::promotion::AdManager::Instance()) ads->SkipInterstitial(kNoInterstitialSeconds);
    // `where` names the caller in the purchase logs.
    return BuyRoutine(*shopItem, std::move(where), std::move(callback), showGainAnimation);
}

host::Signal<const std::string&>& StoreSystem::OnShopItemStatusChanged() {
    return host::App::Get().Service<StoreEvents>().shopItemStatusChanged;
}

host::TaskScope& StoreSystem::Tasks() {
    return host::App::Get().Service<StoreEvents>().tasks;
}

void StoreSystem::GiveIapItem(const ShopItem& shopItem) {
    // A kill keeps the goods, the stamp, the flag and an offer's purchase count, or none: a one-chance
    // bundle paid for is never offered again, whichever popup the game was quit on.
    const StoredWriteBatch batch;
    foundation::DatePlayerPrefsHelper::SetDidNow(GetBuyTimeKey(shopItem.id), true);
    StoreData::SetIsRich(true);
    RewardManager::WalletGainAllRewardFrom(shopItem, "iap");
    if (const auto& countUp = ShopHooks::Instance().countUpPurchaseOf) countUp(shopItem.id);
    StoreSeam::Get().Purchased(shopItem.id);
    platform::cloud_save::PlessaryHelper::Instance().UploadClientData(UserGlobalData::kKey, -1);
}

}  // namespace game
