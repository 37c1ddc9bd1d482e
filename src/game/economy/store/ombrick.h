#pragma once
// The store module: the item catalogue, the wallet's start-up, and the one door to the platform
// store. On a desktop the store is a local stand-in that takes no money: buying a catalogue
// product succeeds at once and restoring finds nothing.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/core/app_events.h"
#include "game/economy/store/catalog.h"
#include "host/core/task.h"
#include "platform/core/module.h"
#include "platform/core/store_type.h"

namespace game {

class WalletInstance;

// Failure codes of the store connection; the game tells apart only NetworkNotReachable.
enum class Reason : std::int32_t {
    None = 0,
    NotInitialized = 1,
    NetworkNotReachable = 2,
    ProductUnavailable = 3,
    PurchaseInProgress = 4,
    UserCancelled = 5,
    PurchaseFailed = 6,
    PaymentPending = 7,
};
// The code's own name ("UserCancelled" ...), as the offer logs report a failed purchase.
std::string_view ToString(Reason reason) noexcept;

// What the local stand-in answers to the next purchase, a developer setting kept in stored
// preferences so that every path of the purchase flow can be played without a real store. It
// holds for one purchase and then goes back to Succeed. Broken makes the store connection throw.
enum class LocalPurchaseOutcome { Succeed, Cancel, Fail, Pending, Offline, Broken };

struct LocalStoreSettings {
    static constexpr const char* kNextPurchaseKey = "LOCAL_STORE_NEXT_PURCHASE";

    static void SetNextPurchase(LocalPurchaseOutcome outcome);
    // The outcome the next purchase will have (Succeed when none is set).
    static LocalPurchaseOutcome NextPurchase();
    // "succeed", "cancel", "fail", "pending", "offline", "broken"; none for any other text.
    static std::optional<LocalPurchaseOutcome> Parse(std::string_view name);
    static std::string_view Name(LocalPurchaseOutcome outcome);
};

struct CoreOutput {
    bool ok = false;
    Reason reason = Reason::None;
};
struct PurchaseOutput : CoreOutput {
    std::string transactionId;
    std::string detailReason;
};
struct RestoreOutput : CoreOutput {};
struct InitializationOutput : CoreOutput {};

// The store module's context: loads the catalogue, creates and loads the wallet, saves it when
// the app pauses or quits, and opens the store connection in the background.
class OmbrickInstance : public platform::IModuleContext, public foundation::IApplicationEventListener {
  public:
    static constexpr const char* kResourcePath = "data/OmbrickScriptable";

    ~OmbrickInstance() override;

    // Adds the app's context to the platform's module start-up, which initialises it.
    static void Register();
    // The app's context, made on first use; Initialize runs once from the platform's start-up.
    static OmbrickInstance& Context();
    // The initialised context, or null before Initialize.
    static OmbrickInstance* Instance();

    void Initialize() override;
    bool IsInitialized() const noexcept { return initialized_; }
    void LoadScriptable();

    ShopItem* GetShopItemByID(const std::string& id);
    ShopItem* GetShopItemByPriceID(const std::string& id);
    ShopItem* GetShopItemByProductID(const std::string& id);
    InventoryItem* GetInventoryItemByID(const std::string& id);
    // The product ids of the shop items whose parent is the item with that product id.
    std::vector<std::string> GetChildProductIDs(const std::string& parentProductId);

    std::vector<InventoryItem>& inventoryItems() { return scriptable.inventoryItems; }
    std::vector<ShopItem>& shopItems() { return scriptable.shopItems; }

    int CallbackOrder() const override { return 0; }
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    OmbrickScriptable scriptable;

    // How long the background start waits between checks while the device has no network.
    static constexpr double kReachabilityRetrySeconds = 1.0;

  private:
    void SaveWalletIfLoaded();
    host::Task<> InitOmbrick();

    bool initialized_ = false;
    bool registered_ = false;
    host::TaskScope tasks_{"OmbrickInstance"};
};

// The store module's facade.
struct Ombrick {
    static host::Task<InitializationOutput> Initialize();
    static host::Task<PurchaseOutput> Purchase(std::string productId);
    static host::Task<RestoreOutput> Restore();
    // Copies the store's price texts into the shop items; true when it did.
    static bool UpdateServerPrices();
    static void Refund(const std::string& priceId);
    static void DisableCashPurchase();
    static void DisableShopItemByPriceID(const std::string& priceId);
    // An absent or empty parameter is replaced by the store key or the application identifier.
    static void OpenStore(std::optional<std::string> storeParam = std::nullopt, bool reviewPage = false);
    static void SearchStore(const std::string& keyword);

    static bool IsRich();
    static InitStateType InitState();
    static bool IsInitialized() { return InitState() == InitStateType::Initialized; }
    static bool IsPurchasing();
};

// The address that OpenStore opens, or none for a store without a page.
std::optional<std::string> StorePageAddress(platform::StoreType store, std::optional<std::string> storeParam,
                                            bool reviewPage, const std::string& applicationId,
                                            const std::string& storeKey);
// The address that SearchStore opens, or none.
std::optional<std::string> StoreSearchAddress(platform::StoreType store, const std::string& keyword);

}  // namespace game
