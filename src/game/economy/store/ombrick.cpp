#include "game/economy/store/ombrick.h"

#include <fmt/format.h>

#include <stdexcept>
#include <utility>

#include "foundation/config/profile.h"
#include "foundation/core/app_events.h"
#include "foundation/data/json_asset.h"
#include "foundation/diagnostics/debugger.h"
#include "foundation/network/network_checker.h"
#include "foundation/storage/player_prefs.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/store/wallet.h"
#include "host/core/app.h"
#include "host/core/scheduler.h"
#include "platform/config/configuration_table.h"
#include "platform/core/platform.h"
#include "platform/native/native_interface.h"

namespace game {
namespace {

// The state of the store connection. On a desktop the connection is a local stand-in: it starts
// at once, sells every enabled cash product of the catalogue without taking money, and owns
// nothing to restore.
struct StoreConnection {
    InitStateType initState = InitStateType::None;
    bool purchasing = false;
    bool cashPurchaseDisabled = false;
    // Only membership is tested, so a repeated id or one that is not in the catalogue does no
    // harm.
    std::vector<std::string> disabledPriceIds;
    std::optional<bool> isRich;  // read from stored preferences on first use
    // Counts successful purchases of this connection object and is not stored, so the numbering of
    // transaction ids starts again with a new one.
    int transactions = 0;

    // The state belongs to the app object and not to a static variable, so it lives and ends with
    // the app's services.
    static StoreConnection& Instance() { return host::App::Get().Service<StoreConnection>(); }

    // Gives out the cached flag itself. Writing through the reference changes memory only, so a
    // caller that sets it must also write the preference, as SetRich and IsRich do. Any stored
    // text other than YES reads as false.
    bool& RichFlag() {
        if (!isRich)
            isRich =
                foundation::StoredPreferences().GetString(StoreConstants::IsRichKey()) == StoreConstants::YES;
        return *isRich;
    }
    // Goes through RichFlag so that the optional already holds a value when it is assigned.
    void SetRich(bool value) {
        RichFlag() = value;
        foundation::StoredPreferences().SetString(
            StoreConstants::IsRichKey(), std::string(value ? StoreConstants::YES : StoreConstants::NO));
        // Saved at once, so that a purchase is remembered even if the app ends before its next
        // regular save.
        SaveStoredPreferences();
    }
};

// Ignores an absent address, which lets callers pass on the result of the address builders without
// checking it for stores that have no page.
void Open(const std::optional<std::string>& address) {
    if (address) platform::NativeInterface::OpenURL(*address);
}

bool IsReachable() {
    return foundation::DeviceNetwork::Instance().isAvailable();
}

// The store the app is configured for, as the store predicates tell it.
platform::StoreType ConfiguredStore() {
    using platform::ApplicationUtil;
    // The first predicate that holds wins. When none does, the result is None, for which both
    // address builders answer nothing.
    if (ApplicationUtil::IsAppleStore()) return platform::StoreType::AppleStore;
    if (ApplicationUtil::IsGoogleStore()) return platform::StoreType::GoogleStore;
    if (ApplicationUtil::IsAmazonStore()) return platform::StoreType::AmazonStore;
    if (ApplicationUtil::IsWindowsStore()) return platform::StoreType::WindowsStore;
    return platform::StoreType::None;
}

std::string ApplicationIdentifier() {
    return platform::PlatformContext::ConfigurationTable().bundle.value_or("");
}

std::string StoreKey() {
    return platform::PlatformContext::ConfigurationTable().storekey.value_or("");
}

// The developer setting for this purchase; it is used up, so the one after succeeds again.
LocalPurchaseOutcome TakeNextPurchaseOutcome() {
    // Read before the setting is cleared, since clearing it would change the answer.
    const LocalPurchaseOutcome outcome = LocalStoreSettings::NextPurchase();
    // Succeed is also what NextPurchase falls back to, so it needs no reset and an ordinary
    // purchase writes no preference here.
    if (outcome != LocalPurchaseOutcome::Succeed)
        foundation::StoredPreferences().SetString(LocalStoreSettings::kNextPurchaseKey, "");
    return outcome;
}

// The result points into the vector: it must not be kept across a reload of the catalogue or a
// change that moves the elements. With duplicate ids the first entry wins.
template <class Item, class Match>
Item* FindFirst(std::vector<Item>& items, Match match) {
    for (auto& item : items)
        if (match(item)) return &item;
    return nullptr;
}

// The background start of the store connection; it reads the context again after every wait.
host::Task<> ConnectStore() {
    // Leaves the frame in which the start-up runs before doing any store work.
    co_await host::NextFrame();
    foundation::Debugger::Verbose("norvplatform.store :: OmbrickContext InitOmbrick Start");
    // There is no limit on the retries: a launch without a network leaves the store uninitialised
    // until one appears. Unscaled time keeps the checks going when game time is slowed or stopped.
    while (!IsReachable())
        co_await host::Delay(OmbrickInstance::kReachabilityRetrySeconds, host::TimeKind::Unscaled);
    const auto result = co_await Ombrick::Initialize();
    if (!result.ok) co_return;
    if (Ombrick::UpdateServerPrices()) SaveStoredPreferences();
    if (ConfiguredStore() == platform::StoreType::GoogleStore) {
        // Not awaited: the stand-in answers at once.
        (void)Ombrick::Restore();
    }
    foundation::Debugger::Verbose("norvplatform.store :: OmbrickContext InitOmbrick End");
}

}  // namespace

std::string_view ToString(Reason reason) noexcept {
    switch (reason) {
        case Reason::None:
            return "None";
        case Reason::NotInitialized:
            return "NotInitialized";
        case Reason::NetworkNotReachable:
            return "NetworkNotReachable";
        case Reason::ProductUnavailable:
            return "ProductUnavailable";
        case Reason::PurchaseInProgress:
            return "PurchaseInProgress";
        case Reason::UserCancelled:
            return "UserCancelled";
        case Reason::PurchaseFailed:
            return "PurchaseFailed";
        case Reason::PaymentPending:
            return "PaymentPending";
    }
    // Reached only by a number cast to Reason that has no enumerator; the text is then empty.
    return {};
}

// Prefixed with the bundle identifier, so a change of bundle also changes the key and the flag
// stored under the old one is no longer found.
std::string StoreConstants::IsRichKey() {
    return ApplicationIdentifier() + ".isRich";
}

void OmbrickInstance::Register() {
    auto& app = host::App::Get();
    std::shared_ptr<OmbrickInstance> context;
    // Context() may have created the service earlier. Reusing it makes the platform initialise the
    // same object that those callers already refer to; the empty deleter keeps the module list
    // from deleting it a second time.
    if (auto* made = app.FindService<OmbrickInstance>()) {
        context = std::shared_ptr<OmbrickInstance>(made, [](OmbrickInstance*) {});  // the app owns it
    } else {
        // Here the app and the module list share ownership through the same pointer, so no special
        // deleter is needed.
        context = std::make_shared<OmbrickInstance>();
        app.SetService(context);
    }
    platform::Module::Instance().AddModuleContext(context, "OmbrickInstance");
}

// Unsubscribes only if Initialize got as far as subscribing. The event helper is looked up and not
// created, because it may already be gone when the app shuts down.
OmbrickInstance::~OmbrickInstance() {
    if (registered_) {
        if (auto* events = host::App::Get().FindService<foundation::ApplicationEventHelper>())
            events->RemoveListener(*this);
    }
}

OmbrickInstance& OmbrickInstance::Context() {
    return host::App::Get().Service<OmbrickInstance>();
}

// Unlike Context(), this never creates the context. It is null when there is no app, no context,
// or one that Initialize has not reached yet, so callers must check it.
OmbrickInstance* OmbrickInstance::Instance() {
    if (!host::App::Exists()) return nullptr;
    auto* context = host::App::Get().FindService<OmbrickInstance>();
    return context && context->initialized_ ? context : nullptr;
}

void OmbrickInstance::Initialize() {
    // A second call would replace the running wallet and subscribe twice.
    if (initialized_) return;
    foundation::Debugger::Verbose("norvplatform.store :: OmbrickContext Awake Start");
    LoadScriptable();
    // Before any held record is built, since records copy from the running catalogue.
    initialized_ = true;
    // Made current before it loads, so code that runs during the load and asks for
    // Wallet::current() finds this wallet.
    Wallet::SetCurrent(std::make_unique<WalletInstance>(*this));
    Wallet::current()->Load();
    foundation::ApplicationEventHelper::Instance().AddListener(*this);
    registered_ = true;
    foundation::Debugger::Verbose("norvplatform.store :: OmbrickContext Awake End");
    // Started last, when the catalogue and the wallet are in place. The task belongs to the scope
    // of this context.
    tasks_.Start(ConnectStore());
}

// Fills the catalogue or leaves it empty on a first run, and Initialize goes on either way.
// Missing text returns before the assignment and keeps the previous catalogue, while unreadable
// text clears it. Reloading replaces the item lists, so pointers from earlier lookups become
// invalid.
void OmbrickInstance::LoadScriptable() {
    const auto text = foundation::LoadPackagedText(kResourcePath);
    if (!text) {
        foundation::Debugger::Assert(false,
                                     "OmbrickScriptable리소스를 로드할 수 없습니다. Platform 가이드에 따라 "
                                     "생성되었는지 확인해주세요.");
        return;
    }
    try {
        scriptable = foundation::FromJson<OmbrickScriptable>(*text);
    } catch (const foundation::JsonError& error) {
        // An empty catalogue: every lookup answers nothing and the wallet holds nothing.
        foundation::Debugger::Assert(false, fmt::format("OmbrickScriptable does not read: {}", error.what()));
        scriptable = {};
    }
}

// An empty id is reported by the assertion; if that returns, the search still runs. No match gives
// null.
ShopItem* OmbrickInstance::GetShopItemByID(const std::string& id) {
    if (id.empty())
        foundation::Debugger::Assert(false, "OmbrickInstance.GetShopItemByID id instance is null or empty");
    return FindFirst(scriptable.shopItems, [&](const ShopItem& item) { return item.id == id; });
}

// The price id and the product id are the same field, productId. Purchase and Refund therefore
// find the same item for the same text, and a change to one of the two lookups must be made in the
// other as well.
ShopItem* OmbrickInstance::GetShopItemByPriceID(const std::string& id) {
    if (id.empty())
        foundation::Debugger::Assert(false,
                                     "OmbrickInstance.GetShopItemByPriceID id instance is null or empty");
    return FindFirst(scriptable.shopItems, [&](const ShopItem& item) { return item.productId == id; });
}

ShopItem* OmbrickInstance::GetShopItemByProductID(const std::string& id) {
    if (id.empty())
        foundation::Debugger::Assert(false,
                                     "OmbrickInstance.GetShopItemByProductID id instance is null or empty");
    return FindFirst(scriptable.shopItems, [&](const ShopItem& item) { return item.productId == id; });
}

InventoryItem* OmbrickInstance::GetInventoryItemByID(const std::string& id) {
    if (id.empty())
        foundation::Debugger::Assert(false,
                                     "OmbrickInstance.GetInventoryItemByID id instance is null or empty");
    return FindFirst(scriptable.inventoryItems, [&](const InventoryItem& item) { return item.id == id; });
}

// Parents are linked by item id and not by product id, so the product id is first turned into the
// parent's id. For a parent with id "a" and product id "p", asking for "p" collects the product
// ids of the items whose parentId is "a", in catalogue order. Only direct children are found, and
// an unknown parent gives an empty list.
std::vector<std::string> OmbrickInstance::GetChildProductIDs(const std::string& parentProductId) {
    if (parentProductId.empty())
        foundation::Debugger::Assert(
            false, "OmbrickInstance.GetChildProductIDs parentProductId instance is null or emtpy");
    std::vector<std::string> children;
    const auto* parent = FindFirst(scriptable.shopItems,
                                   [&](const ShopItem& item) { return item.productId == parentProductId; });
    if (!parent) return children;
    for (const auto& item : scriptable.shopItems)
        if (item.parentId == parent->id) children.push_back(item.productId);
    return children;
}

void OmbrickInstance::OnApplicationPause(bool paused) {
    // Saves on the way into the background only, since the app may be ended there without a quit
    // event; resuming has nothing to save.
    if (paused) SaveWalletIfLoaded();
}

void OmbrickInstance::OnApplicationQuit() {
    SaveWalletIfLoaded();
}

void OmbrickInstance::SaveWalletIfLoaded() {
    // A wallet that has not loaded must not be saved, since its incomplete state could replace the
    // stored one.
    if (auto* wallet = Wallet::current(); wallet && wallet->loaded()) wallet->Save();
}

// Returns a finished task, so awaiting it costs no wait. Calling it again changes nothing.
host::Task<InitializationOutput> Ombrick::Initialize() {
    auto& connection = StoreConnection::Instance();
    connection.initState = InitStateType::Initialized;
    InitializationOutput output;
    output.ok = true;
    return host::Task<InitializationOutput>::FromResult(output);
}

// Tests the connection first, then a running purchase, then the product, and asks for the
// developer's outcome only when all have passed. A refused purchase thus leaves that setting in
// place for the next one. The task returned is already finished.
host::Task<PurchaseOutput> Ombrick::Purchase(std::string productId) {
    auto& connection = StoreConnection::Instance();
    PurchaseOutput output;
    auto* catalogue = OmbrickInstance::Instance();
    // Without an initialised context the item is null, which ends as ProductUnavailable and not as
    // a crash.
    const auto* shopItem = catalogue ? catalogue->GetShopItemByProductID(productId) : nullptr;
    const bool disabled = connection.cashPurchaseDisabled ||
                          std::find(connection.disabledPriceIds.begin(), connection.disabledPriceIds.end(),
                                    productId) != connection.disabledPriceIds.end();
    if (connection.initState != InitStateType::Initialized) {
        output.reason = Reason::NotInitialized;
    } else if (connection.purchasing) {
        output.reason = Reason::PurchaseInProgress;
    } else if (!shopItem || !shopItem->IsCashPrice() || !shopItem->enabled || disabled) {
        output.reason = Reason::ProductUnavailable;
        output.detailReason = "no such product: " + productId;
    } else {
        switch (TakeNextPurchaseOutcome()) {
            case LocalPurchaseOutcome::Succeed:
                output.ok = true;
                // Incremented before use, so the first purchase is "local-1" and the second
                // "local-2".
                output.transactionId = fmt::format("local-{}", ++connection.transactions);
                platform::Platform::SetRecoverPoint("ombrick");
                connection.SetRich(true);
                platform::Platform::AddPurchase(shopItem->price);
                break;
            case LocalPurchaseOutcome::Cancel:
                output.reason = Reason::UserCancelled;
                output.detailReason = "cancelled by the player";
                break;
            case LocalPurchaseOutcome::Fail:
                output.reason = Reason::PurchaseFailed;
                output.detailReason = "the store declined the payment";
                break;
            case LocalPurchaseOutcome::Pending:
                // A payment the store has not settled: nothing is delivered until it does, and the
                // stand-in never settles it.
                output.reason = Reason::PaymentPending;
                output.detailReason = "the payment is pending";
                break;
            case LocalPurchaseOutcome::Offline:
                output.reason = Reason::NetworkNotReachable;
                break;
            case LocalPurchaseOutcome::Broken:
                // This function is not a coroutine, so the exception leaves the call itself and is
                // not held in the returned task; a caller must guard the call as well as the
                // await. The setting has already been used up, so the next attempt succeeds.
                throw std::runtime_error("the store connection failed while buying " + productId);
        }
    }
    return host::Task<PurchaseOutput>::FromResult(output);
}

namespace {
// Parse and Name both read this table. A new outcome needs an entry here, otherwise Name stores it
// as "succeed" and it is read back as Succeed.
constexpr std::pair<LocalPurchaseOutcome, std::string_view> kOutcomeNames[] = {
    {LocalPurchaseOutcome::Succeed, "succeed"}, {LocalPurchaseOutcome::Cancel, "cancel"},
    {LocalPurchaseOutcome::Fail, "fail"},       {LocalPurchaseOutcome::Pending, "pending"},
    {LocalPurchaseOutcome::Offline, "offline"}, {LocalPurchaseOutcome::Broken, "broken"},
};
}  // namespace

void LocalStoreSettings::SetNextPurchase(LocalPurchaseOutcome outcome) {
    foundation::StoredPreferences().SetString(kNextPurchaseKey, std::string(Name(outcome)));
}

LocalPurchaseOutcome LocalStoreSettings::NextPurchase() {
    return Parse(foundation::StoredPreferences().GetString(kNextPurchaseKey))
        .value_or(LocalPurchaseOutcome::Succeed);
}

// The match is exact, including case: "cancel" is found, but "Cancel" gives none, which
// NextPurchase turns into Succeed.
std::optional<LocalPurchaseOutcome> LocalStoreSettings::Parse(std::string_view name) {
    for (const auto& [outcome, text] : kOutcomeNames)
        if (text == name) return outcome;
    return std::nullopt;
}

std::string_view LocalStoreSettings::Name(LocalPurchaseOutcome outcome) {
    for (const auto& [value, text] : kOutcomeNames)
        if (value == outcome) return text;
    return "succeed";
}

host::Task<RestoreOutput> Ombrick::Restore() {
    RestoreOutput output;
    // Success means only that the connection is ready; it does not say that anything was restored.
    output.ok = StoreConnection::Instance().initState == InitStateType::Initialized;
    if (!output.ok) output.reason = Reason::NotInitialized;
    return host::Task<RestoreOutput>::FromResult(output);
}

bool Ombrick::UpdateServerPrices() {
    // The stand-in reports no localised prices: the catalogue's stay.
    return false;
}

// An unknown id, or a call before start-up, trips the assertion and leaves the wallet untouched.
void Ombrick::Refund(const std::string& priceId) {
    auto* catalogue = OmbrickInstance::Instance();
    const auto* shopItem = catalogue ? catalogue->GetShopItemByPriceID(priceId) : nullptr;
    if (!shopItem) {
        foundation::Debugger::Assert(false, "IAPHelper.Refund::sitem is null - productId: " + priceId);
        return;
    }
    Wallet::Refund(*shopItem);
}

// Held in memory for as long as the connection exists. The check is in Purchase, so the shop items
// themselves stay enabled in the catalogue.
void Ombrick::DisableCashPurchase() {
    StoreConnection::Instance().cashPurchaseDisabled = true;
}

void Ombrick::DisableShopItemByPriceID(const std::string& priceId) {
    StoreConnection::Instance().disabledPriceIds.push_back(priceId);
}

void Ombrick::OpenStore(std::optional<std::string> storeParam, bool reviewPage) {
    foundation::Debugger::Verbose("IAPHelper.OpenStore");
    // Set before the page opens, because opening it can send the app to the background.
    platform::Platform::SetRecoverPoint("ombrick");
    Open(StorePageAddress(ConfiguredStore(), std::move(storeParam), reviewPage, ApplicationIdentifier(),
                          StoreKey()));
}

void Ombrick::SearchStore(const std::string& keyword) {
    platform::Platform::SetRecoverPoint("ombrick");
    if (keyword.empty()) {
        foundation::Debugger::Assert(false, "IAPHelper.SearchStore - keywork is null");
        return;
    }
    foundation::Debugger::Verbose("IAPHelper.SearchStore: " + keyword);
    Open(StoreSearchAddress(ConfiguredStore(), keyword));
}

bool Ombrick::IsRich() {
    auto& connection = StoreConnection::Instance();
    // Owning a non-consumable counts as proof of an earlier purchase, so the flag is put back when
    // the preference does not have it. The wallet is asked only while the flag is false.
    if (!connection.RichFlag() && Wallet::hasNonConsumable()) {
        connection.RichFlag() = true;
        foundation::StoredPreferences().SetString(StoreConstants::IsRichKey(),
                                                  std::string(StoreConstants::YES));
    }
    // The profile's answer is combined here but never written to the flag, so it stops counting
    // once the profile changes.
    return connection.RichFlag() || foundation::Profile::Instance().IsIapWhale();
}

InitStateType Ombrick::InitState() {
    return StoreConnection::Instance().initState;
}

bool Ombrick::IsPurchasing() {
    return StoreConnection::Instance().purchasing;
}

// Apple and Google accept storeParam and fall back to the store key and the application id; Amazon
// and Windows ignore it. Only Apple and Windows have a separate review form. For Apple with no
// parameter, store key "123" and reviewPage set, the address ends in
// "id123?mt=8&action=write-review".
std::optional<std::string> StorePageAddress(platform::StoreType store, std::optional<std::string> storeParam,
                                            bool reviewPage, const std::string& applicationId,
                                            const std::string& storeKey) {
    // The default parameter is an empty text: an address with an empty id would open no page.
    if (storeParam && storeParam->empty()) storeParam.reset();
    switch (store) {
        case platform::StoreType::AppleStore:
            return fmt::format("https://apps.apple.com/app/id{}?mt=8{}", storeParam.value_or(storeKey),
                               reviewPage ? "&action=write-review" : "");
        case platform::StoreType::GoogleStore:
            return "market://details?id=" + storeParam.value_or(applicationId);
        case platform::StoreType::AmazonStore:
            return "amzn://apps/android?p=" + applicationId;
        case platform::StoreType::WindowsStore:
            return (reviewPage ? "ms-windows-store://review/?ProductId="
                               : "ms-windows-store://pdp/?ProductId=") +
                   storeKey;
        default:
            break;
    }
    return std::nullopt;
}

std::optional<std::string> StoreSearchAddress(platform::StoreType store, const std::string& keyword) {
    if (keyword.empty()) return std::nullopt;
    switch (store) {
        case platform::StoreType::AppleStore:
            return "https://search.itunes.apple.com/WebObjects/MZSearch.woa/wa/"
                   "search?media=software&submit=media&term=" +
                   keyword;
        case platform::StoreType::GoogleStore:
            return "market://search?c=apps&q=" + keyword;
        // Amazon and Windows have a product page above but no search address, so SearchStore opens
        // nothing for them.
        default:
            return std::nullopt;
    }
}

}  // namespace game
