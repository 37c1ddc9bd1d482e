/*
 * Builds held records from the catalogue and answers the shop's questions about an entry: its
 * price text, whether it can be sold, and what an action entry triggers. Prices reported by the
 * store are kept in the preferences, so a later run can show them before the store answers.
 * Whether an entry can be sold depends on the wallet's record of its first package only.
 */
#include "game/economy/store/catalog.h"

#include <fmt/format.h>

#include "foundation/diagnostics/debugger.h"
#include "foundation/storage/player_prefs.h"
#include "game/economy/store/ombrick.h"
#include "game/economy/store/wallet.h"

namespace game {
namespace {

// Empty parts are kept and text without the separator comes back as one part, so callers can check
// the form by the number of parts.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    while (true) {
        const auto at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

bool IsBlank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

}  // namespace

InventoryItem::InventoryItem(std::string itemId) : id(std::move(itemId)) {
    auto* catalogue = OmbrickInstance::Instance();
    const InventoryItem* entry = catalogue ? catalogue->GetInventoryItemByID(id) : nullptr;
    // Also taken when no catalogue is running. The record is still usable: it has its id, hidden
    // set to false, and defaults elsewhere, so its count is 0.
    if (!entry) {
        foundation::Debugger::Assert(false, "Inventory Item Not Found : " + id);
        hidden = false;
        return;
    }
    name = entry->name;
    consumable = entry->consumable;
    count = entry->count < 0 ? item::kInfiniteCount : entry->count;
    hidden = entry->hidden;
    unitPrice = entry->unitPrice;
}

InventoryItem* ShopItem::Package::GetItem() const {
    return Wallet::Get(itemId);
}

std::string ShopItem::GetPriceString() {
    if (!IsBlank(serverPrice_)) return serverPrice_;
    auto& prefs = foundation::StoredPreferences();
    if (prefs.HasKey(ServerPriceKey())) {
        serverPrice_ = prefs.GetString(ServerPriceKey());
        return serverPrice_;
    }
    return "$ " + price;
}

void ShopItem::SetServerPrice(std::string text) {
    // Stored before the move below, which leaves the text unspecified.
    foundation::StoredPreferences().SetString(ServerPriceKey(), text);
    serverPrice_ = std::move(text);
}

bool ShopItem::IsInfinite() const {
    if (rewards.empty()) {
        foundation::Debugger::Error(fmt::format("ShopItem \"{}\" rewards is not set", id));
        return false;
    }
    return rewards.front().IsInfinite();
}

bool ShopItem::IsSellable() const {
    if (!enabled) return false;
    if (rewards.empty()) return true;
    const auto* held = rewards.front().GetItem();
    if (!held) return true;
    if (held->IsInfinite()) return false;
    // A consumable can be bought again at any finite count. A non-consumable sells at count 0 but
    // not at 1.
    return held->consumable || held->count < 1;
}

namespace {
std::string Malformed(const std::string& id) {
    foundation::Debugger::Error(
        fmt::format("Action ShopItem \"{}\" PriceID is mal formrmed \n"
                    "the valid form is <button name>@<object name>.<message name>",
                    id));
    return {};
}
}  // namespace

std::string ShopItem::GetBuyButtonName() const {
    if (!IsActionPrice()) return "buy";
    const auto parts = Split(productId, '@');
    return parts.size() == 2 ? parts[0] : Malformed(id);
}

std::string ShopItem::GetActionTarget() const {
    if (!IsActionPrice()) return "buy";
    const auto parts = Split(productId, '@');
    if (parts.size() == 2) {
        const auto target = Split(parts[1], '.');
        if (target.size() == 2) return target[0];
    }
    return Malformed(id);
}

std::string ShopItem::GetActionMethod() const {
    if (!IsActionPrice()) return "buy";
    const auto parts = Split(productId, '.');
    return parts.size() == 2 ? parts[1] : Malformed(id);
}

}  // namespace game
