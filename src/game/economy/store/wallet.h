#pragma once
// The wallet: the player's count of every inventory item, stored as one JSON array under
// "wallet_inventory" that alternates ids and counts. Every change names a place ("where"), raises
// the item-changed event inside the change, is written out at once and asks the cloud save to
// upload the player's document (applying a downloaded document is no change of this kind). A count of
// 2147483647 or any negative count is infinite: spends leave it alone and gains keep it infinite. The wallet
// writes only 0..2147483647, so a stored count below 0 is damage and loads as 0.

#include <deque>
#include <memory>
#include <string>

#include "host/core/signal.h"

namespace game {

struct InventoryItem;
class OmbrickInstance;
class ShopItem;

class WalletInstance {
  public:
    static constexpr const char* kStoreKey = "wallet_inventory";
    // Where a stored text that did not read is kept, so that the next save cannot lose it.
    static constexpr const char* kUnreadableKey = "wallet_inventory_unreadable";
    static constexpr const char* kLegacyBalanceKey = "wallet_balance";

    // Holds every consumable of the catalogue at its catalogue count; not loaded yet.
    explicit WalletInstance(OmbrickInstance& catalogue);

    bool loaded() const noexcept { return loaded_; }
    // The held records in creation order; callers that set counts here raise the event themselves.
    std::deque<InventoryItem>& inventory();

    bool Load();
    bool LoadFromJson(const std::string& json, bool ignoreChangedEvent = false);
    // Stores the document and writes the stored preferences out; false before Load.
    bool Save();
    std::string ToJson();

    InventoryItem* Get(const std::string& id);
    int GetItemCount(const std::string& id);
    void Gain(const ShopItem& shopItem, const std::string& where);
    // A finite count moves by `count` within 0..2147483646; only 2147483647 makes it infinite.
    void Gain(const std::string& inventoryItemId, int count, const std::string& where);
    // False when the item is not held or held at 0; otherwise true, down to 0 at most.
    bool Use(const std::string& id, int count, const std::string& where);
    void Refund(const ShopItem& shopItem);
    bool hasNonConsumable() const;
    void MigrationFromBalanceToInventory(const std::string& inventoryItemId);

  private:
    void WriteThrough();
    void WarnIfUnloaded() const;
    InventoryItem* Find(const std::string& id);
    InventoryItem& GetOrCreate(const std::string& id);
    void LoadText(const std::string& text, bool raiseEvents, bool keepUnreadable);

    OmbrickInstance* cntx_;
    std::deque<InventoryItem> items_;
    bool loaded_ = false;
};

// The current wallet, reached from anywhere. Every call answers a neutral value when there is none.
struct Wallet {
    static WalletInstance* current();
    // A loaded previous wallet is saved before it is replaced.
    static void SetCurrent(std::unique_ptr<WalletInstance> wallet);

    static bool IsValid();
    static bool Save();
    static bool LoadFromJson(const std::string& json, bool ignoreChangedEvent = false);
    static std::string ToJson();
    static InventoryItem* Get(const std::string& id);
    static int GetItemCount(const std::string& id);
    static void Gain(const ShopItem& shopItem, const std::string& where = {});
    static void Gain(const std::string& inventoryItemId, int count, const std::string& where = {});
    static bool Use(const std::string& id, int count = 1, const std::string& where = {});
    static void Refund(const ShopItem& shopItem);
    static std::deque<InventoryItem>* inventory();
    static bool hasNonConsumable();
    static void MigrationFromBalanceToInventory(const std::string& inventoryItemId);

    // (item, signed change), raised inside the change.
    static host::Signal<InventoryItem&, int>& itemChangedCallback();
    static host::Signal<>& loadingDoneCallback();
    static void FireItemChangedEvent(InventoryItem& item, int change);
    static void FireLoadingDoneEvent();
};

}  // namespace game
