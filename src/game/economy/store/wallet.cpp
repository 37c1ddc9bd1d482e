/*
 * Keeps the player's item counts in one current WalletInstance and reaches it through the static
 * Wallet calls, which log an error and answer neutrally when there is none. A wallet starts from
 * the catalogue, is put in the slot by SetCurrent and then filled by Load; until a load it neither
 * saves nor uploads. Gain, Use and Refund follow one path: find the record, move its count, raise
 * the event, then hand the result to WriteThrough. The signals sit beside the wallet in an app
 * service.
 */
#include "game/economy/store/wallet.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "foundation/diagnostics/debugger.h"
#include "foundation/storage/player_prefs.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/store/catalog.h"
#include "game/economy/store/ombrick.h"
#include "game/seams/cloud_save.h"
#include "host/core/app.h"
#include "host/core/json.h"
#include "platform/analytics/action_events.h"
#include "platform/analytics/analytics.h"
#include "platform/cloud_save/plessary_helper.h"

namespace game {
namespace {

// A unit price as the logs carry it: four decimals, halves to even.
float LogUnitPrice(const InventoryItem& item) {
    // nearbyint rounds halves to even only in the default rounding mode. A price of 0.12345678
    // becomes 1234.5678, then 1235, then 0.1235.
    return static_cast<float>(std::nearbyint(item.unitPrice * 10000.0f) / 10000.0);
}

// The purchase or earning log of a gain, and the coins' money value for the action events.
void LogGain(const InventoryItem& held, int count, const std::string& where, bool purchase) {
    // held.count is read after the change, so the log carries the amount gained and the balance it
    // led to.
    if (purchase) {
        platform::analytics::AnalyticsHelper::LogItemBuy(held.id, count, held.count, where,
                                                         LogUnitPrice(held));
    } else {
        platform::analytics::AnalyticsHelper::LogItemEarn(held.id, count, held.count, where,
                                                          LogUnitPrice(held));
    }
    // The coin value uses the unrounded unit price: 200 coins at 0.01 add 2.0.
    if (held.id == platform::analytics::ActionEventManager::CoinInventoryId())
        platform::analytics::ActionEventManager::AddPrice(
            platform::analytics::Constants::AEO_Events::GAIN_COIN_PRICE,
            held.unitPrice * static_cast<float>(count));
}

// The signals live outside the wallet, so listeners stay connected when SetCurrent replaces it.
struct WalletSlot {
    std::unique_ptr<WalletInstance> current;
    host::Signal<InventoryItem&, int> itemChanged;
    host::Signal<> loadingDone;
};

WalletSlot& Slot() {
    return host::App::Get().Service<WalletSlot>();
}

// A finite count moved by `change`, kept finite: a sum past either end would read as infinite.
int AddFinite(int held, std::int64_t change) {
    // The sum is made in 64 bits, so it cannot overflow before the clamp. 2147483000 moved by 1000
    // stops at kMaxFiniteCount, and 5 moved by -8 stops at 0.
    return static_cast<int>(std::clamp<std::int64_t>(held + change, 0, item::kMaxFiniteCount));
}

}  // namespace

// Only consumables get a record here; a non-consumable appears once it is gained or read from a
// stored text, so Find can answer null for a valid catalogue id.
WalletInstance::WalletInstance(OmbrickInstance& catalogue) : cntx_(&catalogue) {
    for (const auto& entry : catalogue.inventoryItems())
        if (entry.consumable) items_.emplace_back(entry.id);
}

void WalletInstance::WriteThrough() {
    // Before a load the counts are the catalogue's, and writing them out would replace the
    // player's stored ones.
    if (!loaded_) return;
    // Every change reaches the disk at once (or with the batch it is part of), so that a killed
    // app neither loses it nor sees it undone while the rest of its record stays; and it goes up
    // with the player's document, whoever made it (a level, the shop, a gift, an operator's
    // message), so that the online save never lacks what the device holds. The ask for the upload
    // is kept in the same commit; the document is built once the frame's changes are made.
    const StoredWriteBatch batch;
    Save();
    platform::cloud_save::PlessaryHelper::Instance().UploadClientData(UserGlobalData::kKey, -1);
}

// This only logs; the call that asked still goes on with the counts in memory.
void WalletInstance::WarnIfUnloaded() const {
    if (!loaded_) foundation::Debugger::Error("Accessing Unloaded Wallet");
}

std::deque<InventoryItem>& WalletInstance::inventory() {
    WarnIfUnloaded();
    return items_;
}

bool WalletInstance::Load() {
    // Set before the text is read, because Save refuses an unloaded wallet and LoadText may have
    // to save a repair.
    loaded_ = true;
    // Whatever kind the stored value is: a number or any text that is not the wallet's array is
    // kept aside as unreadable.
    LoadText(foundation::StoredPreferences().AsText(kStoreKey), true, true);
    // True even for an unreadable text: the wallet then goes on with the counts it already had.
    return true;
}

bool WalletInstance::LoadFromJson(const std::string& json, bool ignoreChangedEvent) {
    loaded_ = true;
    // Neither the text nor a repair is stored on this path. The counts stay in memory until the
    // next Save, and only the item events can be silenced, not the loading-done one.
    LoadText(json, !ignoreChangedEvent, false);
    return true;
}

// Merges the text into the held records: an id the text does not name keeps its present count.
// Load and LoadFromJson share it and differ in whether item events are raised and whether stored
// preferences may be touched.
void WalletInstance::LoadText(const std::string& text, bool raiseEvents, bool keepUnreadable) {
    auto parsed = host::json::Parse(text);
    // An empty text is no damage, so it is not kept aside, although it takes the warning branch
    // below.
    bool unreadable = !text.empty() && (!parsed || !parsed.value.IsArray());
    bool repaired = false;
    if (!parsed || !parsed.value.IsArray()) {
        foundation::Debugger::Warning("Error loading wallet_inventory");
    } else {
        const auto& array = parsed.value.Items();
        // Ids sit at even places and counts right after them: in ["a",5,"b",3] i is 0 and then 2.
        for (std::size_t i = 0; i + 1 < array.size(); i += 2) {
            const auto* id = array[i].GetString();
            const auto& count = array[i + 1];
            // The range is checked on the double before any cast, since casting a value such as
            // 3000000000 to int would not keep it.
            if (!id || !count.IsNumber() || count.AsDouble() < INT32_MIN || count.AsDouble() > INT32_MAX) {
                foundation::Debugger::Warning(fmt::format("Wallet.Load pair {} does not read", i / 2));
                // One bad pair marks the whole text for keeping, yet the other pairs are still
                // read.
                unreadable = true;
                continue;
            }
            auto* held = Find(*id);
            if (!held) {
                // The catalogue decides whether an id without a record may have one. This is how a
                // non-consumable comes back after a restart.
                if (!cntx_->GetInventoryItemByID(*id)) {
                    foundation::Debugger::Warning("Wallet.Load ItemID Not Found : " + *id);
                    continue;
                }
                held = &items_.emplace_back(*id);
            }
            held->count = static_cast<int>(count.AsInt(static_cast<std::int64_t>(count.AsDouble())));
            if (held->count < 0) {
                // The wallet writes only 0..2147483647, so a count below 0 is damage, not infinity;
                // the sound count is written back.
                foundation::Debugger::Warning(
                    fmt::format("Wallet.Load {} holds {}, read as 0 and stored so", held->id, held->count));
                // A stored -5 becomes 0 before the event, so listeners never see the negative
                // count, which would read as infinite.
                held->count = 0;
                repaired = true;
            }
            // The change passed on is the whole count, not the difference: a record at 20 that
            // loads as 30 reports 30.
            if (raiseEvents) Wallet::FireItemChangedEvent(*held, held->count);
        }
    }
    // This must stay ahead of the Save below, which replaces the text under kStoreKey with the
    // counts that did read.
    if (unreadable && keepUnreadable) {
        // The next save writes over the stored text, so what could not be read is kept aside.
        foundation::Debugger::Error(
            fmt::format("wallet_inventory does not read; kept under {}", kUnreadableKey));
        foundation::StoredPreferences().SetString(kUnreadableKey, text);
        SaveStoredPreferences();
    }
    if (repaired && keepUnreadable) Save();
    // Raised whether or not the text could be read, so code waiting for the wallet is not left
    // waiting on a damaged one.
    Wallet::FireLoadingDoneEvent();
}

bool WalletInstance::Save() {
    if (!loaded_) {
        foundation::Debugger::Error("Can't Save non initialized Wallet");
        return false;
    }
    foundation::StoredPreferences().SetString(kStoreKey, ToJson());
    SaveStoredPreferences();
    return true;
}

// Records held at 0 are written too, so a count spent to nothing does not return to its catalogue
// value at the next load.
std::string WalletInstance::ToJson() {
    WarnIfUnloaded();
    auto array = host::json::Value::MakeArray();
    for (const auto& held : items_) {
        array.PushBack(held.id);
        array.PushBack(held.count);
    }
    return host::json::Dump(array);
}

// The public lookup, which warns before a load; the wallet's own code uses Find, which stays
// quiet. Both answer null for an item without a record.
InventoryItem* WalletInstance::Get(const std::string& id) {
    WarnIfUnloaded();
    return Find(id);
}

InventoryItem* WalletInstance::Find(const std::string& id) {
    for (auto& held : items_)
        if (held.id == id) return &held;
    return nullptr;
}

// An infinite item answers its raw marker, so code that shows or adds up counts has to check
// IsInfinite first.
int WalletInstance::GetItemCount(const std::string& id) {
    const auto* held = Get(id);
    return held ? held->count : 0;
}

InventoryItem& WalletInstance::GetOrCreate(const std::string& id) {
    if (auto* held = Find(id)) return *held;
    // Growing a deque at its end leaves references to its elements valid, so the record a caller
    // holds survives a listener that adds another item during the event.
    return items_.emplace_back(id);
}

void WalletInstance::Gain(const ShopItem& shopItem, const std::string& where) {
    WarnIfUnloaded();
    foundation::Debugger::Info("wallet.Gain : " + shopItem.id);
    for (const auto& package : shopItem.rewards) {
        auto& held = GetOrCreate(package.itemId);
        // An infinite package replaces a finite count, and a finite package leaves an infinite one
        // alone. With 10 held, a package of 5 gives 15. The event and log carry the package's
        // count in every case.
        if (package.IsInfinite()) {
            held.count = package.count;
        } else if (!held.IsInfinite()) {
            held.count = AddFinite(held.count, package.count);
        }
        Wallet::FireItemChangedEvent(held, package.count);
        // A restore changes the count and raises the event but is not logged as a new gain.
        if (where == "restore") continue;
        LogGain(held, package.count, where, where == "iap" || where == "recovery");
    }
    // Once for the whole product, after its last package, instead of one save and upload request
    // per package.
    WriteThrough();
}

void WalletInstance::Gain(const std::string& inventoryItemId, int count, const std::string& where) {
    WarnIfUnloaded();
    foundation::Debugger::Info(fmt::format("wallet.Gain : {}  count:{}", inventoryItemId, count));
    auto& held = GetOrCreate(inventoryItemId);
    // The infinite marker is assigned, not added: AddFinite would clamp it to the largest finite
    // count, and the item would run out one day.
    if (!held.IsInfinite()) held.count = count == item::kInfiniteCount ? count : AddFinite(held.count, count);
    Wallet::FireItemChangedEvent(held, count);
    // Here only "iap" is logged as a purchase; the shop item overload counts "recovery" as one
    // too.
    if (where != "restore") LogGain(held, count, where, where == "iap");
    WriteThrough();
}

// Holding less than asked is no failure: with 3 held, a use of 5 leaves 0, returns true and
// reports -5. A caller that needs the full amount compares the count first.
bool WalletInstance::Use(const std::string& id, int count, const std::string& where) {
    WarnIfUnloaded();
    auto* held = Find(id);
    if (!held) {
        foundation::Debugger::Error("Wallet Error : Use of non-existing item [" + id + "]");
        return false;
    }
    if (held->count == 0) return false;
    // An infinite item is spent without event, log or write, as nothing changed.
    if (held->IsInfinite()) return true;
    // The count is widened before it is negated, because the lowest int has no positive
    // counterpart in 32 bits.
    held->count = AddFinite(held->count, -static_cast<std::int64_t>(count));
    Wallet::FireItemChangedEvent(*held, -count);
    if (where == "iap") foundation::Debugger::Assert(false, "WalletInstance.Use where is iap!!");
    // "restore_expired" keeps the spend out of analytics only; it is still written out below.
    if (where != "restore_expired") {
        platform::analytics::AnalyticsHelper::LogItemUse(held->id, count, held->count, where,
                                                         LogUnitPrice(*held));
        if (held->id == platform::analytics::ActionEventManager::CoinInventoryId())
            platform::analytics::ActionEventManager::AddPrice(
                platform::analytics::Constants::AEO_Events::USE_COIN_PRICE,
                held->unitPrice * static_cast<float>(count));
    }
    WriteThrough();
    return true;
}

void WalletInstance::Refund(const ShopItem& shopItem) {
    WarnIfUnloaded();
    foundation::Debugger::Info("wallet.Refund : " + shopItem.id);
    for (const auto& package : shopItem.rewards) {
        auto* held = Find(package.itemId);
        // An item without a record has nothing to take back, and none is created for it.
        if (!held) continue;
        if (package.IsInfinite()) {
            // The count held before an infinite package was not recorded, so the item goes back to
            // its catalogue count.
            if (const auto* entry = cntx_->GetInventoryItemByID(package.itemId)) held->count = entry->count;
        } else if (!held->IsInfinite()) {
            // Goods already spent are not owed: 100 bought and 70 used leaves 30, and the refund
            // stops at 0.
            held->count = AddFinite(held->count, -static_cast<std::int64_t>(package.count));
        }
        Wallet::FireItemChangedEvent(*held, -package.count);
    }
    WriteThrough();
}

// A record alone is not enough: a non-consumable refunded from 1 to 0 stays in the list but no
// longer counts.
bool WalletInstance::hasNonConsumable() const {
    return std::any_of(items_.begin(), items_.end(),
                       [](const InventoryItem& held) { return !held.consumable && held.count >= 1; });
}

// Needs an existing record at 0, so the old balance is never added to a count the player already
// has. A missing balance reads as 0 and changes nothing.
void WalletInstance::MigrationFromBalanceToInventory(const std::string& inventoryItemId) {
    auto* held = Find(inventoryItemId);
    if (!held) {
        foundation::Debugger::Assert(
            false, "MigrationFromBalanceToInventory : you must prepare Inventory Item at Context _ Id : " +
                       inventoryItemId);
        return;
    }
    if (held->count != 0) {
        foundation::Debugger::Info(
            fmt::format("MigrationFromBalanceToInventory : inventoryItemId Already exist _ now count is : {}",
                        held->count));
        return;
    }
    if (!held->consumable)
        foundation::Debugger::Assert(
            false, "MigrationFromBalaceToInventory : plz set GameMoney's consumable to true ");
    held->count = AddFinite(held->count, foundation::StoredPreferences().GetInt(kLegacyBalanceKey, 0));
}

WalletInstance* Wallet::current() {
    auto* wallet = Slot().current.get();
    if (!wallet) foundation::Debugger::Error("Wallet.current is null");
    return wallet;
}

void Wallet::SetCurrent(std::unique_ptr<WalletInstance> wallet) {
    auto& slot = Slot();
    // The old wallet is saved before the assignment destroys it. Pointers taken earlier from
    // current, Get or inventory dangle after this call.
    if (slot.current && slot.current->loaded()) slot.current->Save();
    slot.current = std::move(wallet);
}

// Reads the slot directly, as current would log an error for what is only a question.
bool Wallet::IsValid() {
    const auto* wallet = Slot().current.get();
    return wallet && wallet->loaded();
}

bool Wallet::Save() {
    auto* wallet = current();
    return wallet && wallet->Save();
}

bool Wallet::LoadFromJson(const std::string& json, bool ignoreChangedEvent) {
    auto* wallet = current();
    return wallet && wallet->LoadFromJson(json, ignoreChangedEvent);
}

std::string Wallet::ToJson() {
    auto* wallet = current();
    return wallet ? wallet->ToJson() : std::string();
}

InventoryItem* Wallet::Get(const std::string& id) {
    auto* wallet = current();
    return wallet ? wallet->Get(id) : nullptr;
}

int Wallet::GetItemCount(const std::string& id) {
    auto* wallet = current();
    return wallet ? wallet->GetItemCount(id) : 0;
}

void Wallet::Gain(const ShopItem& shopItem, const std::string& where) {
    if (auto* wallet = current()) wallet->Gain(shopItem, where);
}

void Wallet::Gain(const std::string& inventoryItemId, int count, const std::string& where) {
    if (auto* wallet = current()) wallet->Gain(inventoryItemId, count, where);
}

// False can also mean that there is no wallet, not just that the item is missing or at 0.
bool Wallet::Use(const std::string& id, int count, const std::string& where) {
    auto* wallet = current();
    return wallet && wallet->Use(id, count, where);
}

void Wallet::Refund(const ShopItem& shopItem) {
    if (auto* wallet = current()) wallet->Refund(shopItem);
}

// Null without a wallet, so callers check before they iterate.
std::deque<InventoryItem>* Wallet::inventory() {
    auto* wallet = current();
    return wallet ? &wallet->inventory() : nullptr;
}

bool Wallet::hasNonConsumable() {
    auto* wallet = current();
    return wallet && wallet->hasNonConsumable();
}

void Wallet::MigrationFromBalanceToInventory(const std::string& inventoryItemId) {
    if (auto* wallet = current()) wallet->MigrationFromBalanceToInventory(inventoryItemId);
}

host::Signal<InventoryItem&, int>& Wallet::itemChangedCallback() {
    return Slot().itemChanged;
}

host::Signal<>& Wallet::loadingDoneCallback() {
    return Slot().loadingDone;
}

// Emits when some wallet is current, without checking that it owns the item. A wallet loaded
// before the first SetCurrent therefore raises nothing.
void Wallet::FireItemChangedEvent(InventoryItem& item, int change) {
    auto& slot = Slot();
    if (slot.current) slot.itemChanged.Emit(item, change);
}

void Wallet::FireLoadingDoneEvent() {
    auto& slot = Slot();
    if (slot.current) slot.loadingDone.Emit();
}

}  // namespace game
