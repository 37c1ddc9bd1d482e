#pragma once
// The item catalogue's records: what a player can hold (inventory items) and what the shop sells
// (shop items, each delivering packages of inventory items). The catalogue is the packaged text
// "data/OmbrickScriptable"; the wallet's held records are inventory items too.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/economy/store/item_ids.h"

namespace game {

struct InventoryItem {
    std::string id;
    std::string name;
    // In the catalogue: what a new wallet starts with (consumables); in the wallet: what is held.
    int count = 0;
    // Consumables are in every wallet from the start; the others only once gained or restored.
    bool consumable = false;
    bool hidden = true;
    float unitPrice = 0;

    InventoryItem() = default;
    // A held record for `id`, copied from the running catalogue (a negative catalogue count
    // becomes 2147483647). An id the catalogue lacks gives a record with only the id, and an
    // assertion line.
    explicit InventoryItem(std::string id);

    bool IsInfinite() const noexcept { return item::IsInfiniteCount(count); }

    template <class V>
    void Fields(V& v) {
        v("id", id);
        v("name", name);
        v("count", count);
        v("consumable", consumable);
        v("hidden", hidden);
        v("unitPrice", unitPrice);
    }
};

enum class ItemType : std::int32_t { Cash2Item = 0, Action2Item = 1 };
enum class ProductType : std::int32_t { Consumable = 0, NonConsumable = 1, Subscription = 2 };
enum class PriceType : std::int32_t { Cash = 0, Action = 1 };
enum class InitStateType : std::int32_t { None = 0, Initializing = 1, Initialized = 2 };

class ShopItem {
  public:
    struct Package {
        std::string itemId;
        int count = 0;
        bool IsInfinite() const noexcept { return item::IsInfiniteCount(count); }
        // The wallet's held record of the item, or null.
        InventoryItem* GetItem() const;

        template <class V>
        void Fields(V& v) {
            v("itemId", itemId);
            v("count", count);
        }
    };

    std::string id;
    ItemType type = ItemType::Cash2Item;
    std::string icon;  // sprite name
    ProductType productType = ProductType::Consumable;
    std::string name;
    std::string description;
    bool enabled = true;
    std::vector<Package> rewards;
    std::string price;  // decimal text, shown after "$ " until the store reports a price text
    std::string productId;
    std::string parentId;

    bool consumable() const noexcept { return productType == ProductType::Consumable; }
    std::string ServerPriceKey() const { return "Norv_SISP_" + id; }
    bool IsCashPrice() const noexcept { return type == ItemType::Cash2Item; }
    bool IsTangibleItem() const noexcept { return type == ItemType::Cash2Item; }
    bool IsActionPrice() const noexcept { return type == ItemType::Action2Item; }
    PriceType GetPriceType() const noexcept { return IsCashPrice() ? PriceType::Cash : PriceType::Action; }
    const std::string& GetPrice() const noexcept { return price; }
    // The store's price text, else the one it reported in an earlier run, else "$ " + price.
    std::string GetPriceString();
    void SetServerPrice(std::string text);
    const std::string& GetPriceID() const noexcept { return productId; }
    const std::string& GetProductID() const noexcept { return productId; }
    const std::string& GetParentID() const noexcept { return parentId; }
    // The first package is infinite; false, with an error line, when there is none.
    bool IsInfinite() const;
    // Not when disabled, nor when the first package's item is held infinite or is a
    // non-consumable already held.
    bool IsSellable() const;
    // An action entry's product id reads "<button>@<target>.<message>"; a cash entry gives "buy".
    std::string GetBuyButtonName() const;
    std::string GetActionTarget() const;
    std::string GetActionMethod() const;

    template <class V>
    void Fields(V& v) {
        v("id", id);
        v("type", type);
        v("icon", icon);
        v("productType", productType);
        v("name", name);
        v("description", description);
        v("enabled", enabled);
        v("rewards", rewards);
        v("price", price);
        v("productId", productId);
        v("parentId", parentId);
    }

  private:
    std::string serverPrice_;
};

// The packaged catalogue.
struct OmbrickScriptable {
    std::vector<InventoryItem> inventoryItems;
    std::vector<ShopItem> shopItems;

    template <class V>
    void Fields(V& v) {
        v("inventoryItems", inventoryItems);
        v("shopItems", shopItems);
    }
};

struct StoreConstants {
    static constexpr std::string_view FAIL = "fail";
    static constexpr std::string_view SUCCESS = "success";
    static constexpr std::string_view YES = "yes";
    static constexpr std::string_view NO = "no";
    static constexpr std::string_view TRY = "try";
    // The application identifier followed by ".isRich".
    static std::string IsRichKey();
};

}  // namespace game
