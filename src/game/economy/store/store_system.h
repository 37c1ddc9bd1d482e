#pragma once
// The one purchase flow of the game, which every buy button uses:
//
//   const auto output = co_await game::StoreSystem::BuyItemAsync(*shopItem, "shop_scene", callback);
//
// The screen is locked while the store answers. A bought product is granted and written out as
// soon as the store says it was paid for, before any popup, so that quitting on the thank-you
// popup keeps it; then "BuySuccessPopup", the reward popup flying the goods to the counters, and
// OnShopItemStatusChanged for the screens that list products. A failure opens "BuyFailPopup"
// ("NoConnectionPopup" without a network) and grants nothing.

#include <functional>
#include <optional>
#include <string>

#include "game/economy/store/ombrick.h"
#include "host/core/signal.h"
#include "host/core/task.h"

namespace game {

class ShopItem;

class StoreSystem {
  public:
    static constexpr const char* kBuyTimeKeyPrefix = "STORE_ITEM_BUY_DATETIME_";
    static constexpr const char* kBuySuccessPopup = "BuySuccessPopup";
    static constexpr const char* kBuyFailPopup = "BuyFailPopup";
    // A purchase holds interstitials back this long.
    static constexpr float kNoInterstitialSeconds = 50;

    using Callback = std::function<void(const PurchaseOutput&)>;

    static int Coin();
    static int Heart();
    static std::string GetBuyTimeKey(const std::string& itemId) { return kBuyTimeKeyPrefix + itemId; }
    // The product counts as not bought recently (developer tools).
    static void ResetLastBuyTimeNow(const std::string& itemId);
    static std::string GetServerPriceString(ShopItem& shopItem);

    // None for a null shop item; the store's answer otherwise. The callback hears every answer.
    static host::Task<std::optional<PurchaseOutput>> BuyItemAsync(ShopItem* shopItem, std::string where,
                                                                  Callback callback = {},
                                                                  bool showGainAnimation = true);

    // After a purchase's goods are granted and shown, with the shop item id.
    static host::Signal<const std::string&>& OnShopItemStatusChanged();
    // Where buy buttons start purchases: the app's, so that leaving a screen does not end one.
    static host::TaskScope& Tasks();

    // The grant of a bought product: buy time, paying flag and packages, written out together.
    static void GiveIapItem(const ShopItem& shopItem);
};

}  // namespace game
