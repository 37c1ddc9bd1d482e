#pragma once
// Gifts the services hold for the player (sent by an operator): listed until received, granted
// only once the services have confirmed the receipt, so a gift is never granted twice. The gifts
// the player accepts are kept on the device with a receipt of its own making before the services
// are asked, and let go in the one save that grants them; a kill or a lost answer in between is
// settled at the next call by sending that receipt again, which the services answer as taken
// when it was, so a gift is never lost either. The wallet lives in the game: it plugs its grants
// into `WendrowHooks`.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/core/task.h"
#include "platform/backend/backend_request.h"

namespace platform::wendrow {

struct ItemInfo {
    std::string _id;   // the services' id of the gift
    std::string type;  // "shop" (packages of the catalogue) or "inventory" (wallet items)
    std::string itemId;
    std::string itemName;  // shown to the player
    int itemCount = 0;
    template <class V>
    void Fields(V& v) {
        v("_id", _id);
        v("type", type);
        v("itemId", itemId);
        v("itemName", itemName);
        v("itemCount", itemCount);
    }

    // Grants the gift into the wallet (not saved: the caller saves once after all gifts).
    void Gain() const;
};

struct ReceiveItemsParam {
    std::string itemId;
    template <class V>
    void Fields(V& v) {
        v("itemId", itemId);
    }
};
struct ReceiveMultipleItemsParam {
    std::vector<std::string> itemIds;
    // The device's token for this receipt; the same token sent again is answered as taken.
    std::string receipt;
    template <class V>
    void Fields(V& v) {
        v("itemIds", itemIds);
        v("receipt", receipt);
    }
};
struct LoadItemsResult : BackendResult {
    std::vector<ItemInfo> items;
    template <class V>
    void Fields(V& v) {
        BackendResult::Fields(v);
        v("items", items);
    }
};
struct ReceiveItemsResult : BackendResult {
    template <class V>
    void Fields(V& v) {
        BackendResult::Fields(v);
    }
};
using ReceiveMultipleItemsResult = ReceiveItemsResult;

// The gifts the player accepted, kept from before the services are asked until they are granted.
struct PendingReceipt {
    std::string receipt;
    std::vector<ItemInfo> items;
    template <class V>
    void Fields(V& v) {
        v("receipt", receipt);
        v("items", items);
    }
};

enum class DefaultReceiveItemsResult {
    Success = 0,
    Empty = 1,
    LoadItemFail = 2,
    ReceiveItemFail = 3,
    UserCancelled = 4
};

// What the game's wallet answers for the gifts.
struct WendrowHooks {
    static WendrowHooks& Instance();
    std::function<void(const std::string& inventoryItemId, int count)> gainInventory;
    // Grants one package of the shop item; false when the catalogue has no such item.
    std::function<bool(const std::string& shopItemId)> gainShopPackage;
    std::function<void()> saveWallet;
    // The game's own rule for one gift, in place of `ItemInfo::Gain`; it may grant through the
    // wallet hooks above. The flow saves the wallet once after all gifts.
    std::function<void(const ItemInfo&)> grant;
    // Whether the flow's screen lock shows the curtain and its "Loading..." text.
    bool lockWithCurtain = true;
};

class Backend {
  public:
    static host::Task<BackendAnswer<LoadItemsResult>> LoadItems(std::string apiKey);
    static host::Task<BackendAnswer<ReceiveItemsResult>> ReceiveItems(std::string apiKey,
                                                                      ReceiveItemsParam param);
    static host::Task<BackendAnswer<ReceiveMultipleItemsResult>> ReceiveMultipleItems(
        std::string apiKey, ReceiveMultipleItemsParam param);
};

// The calls for the signed-in player: nothing is asked while the account is not ready.
class WendrowHelper {
  public:
    // Where the accepted gifts wait for their grant.
    static constexpr const char* kPendingReceiptKey = "Wendrow.PendingReceipt";

    // The gifts waiting, or none when the account is not ready or the call failed.
    static host::Task<std::optional<std::vector<ItemInfo>>> LoadItems();
    static host::Task<bool> ReceiveItem(std::string itemId);
    static host::Task<bool> ReceiveMultipleItems(std::vector<std::string> itemIds);
    // Settles a receipt that an earlier run left (see above), then lists the waiting gifts in an
    // alert with the screen locked; on "receive" receives them all in one call, then grants them
    // (by the game's rule when it set one) and saves the wallet, in one save with the receipt's
    // release. A closed alert is the player's cancel: the gifts stay waiting. A receipt that
    // cannot be settled (no answer) stays for the next call and nothing new is offered. The lock
    // taken here is released on every way out, a failed or thrown call included.
    static host::Task<DefaultReceiveItemsResult> ShowDefaultReceiveItemsPopup();
};

}  // namespace platform::wendrow
