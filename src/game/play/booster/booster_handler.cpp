/*
 * Ties a booster button to its kind's catalogue record and wallet item, and builds the boosters'
 * texts. InitBooster stores the level, record and zone, enters the button in a shared per-kind
 * map, resolves the item id and then has the subclass draw status and selection. Later wallet
 * changes reach OnItemChanged, which redraws the status when the id matches. BoundButton reads the
 * same map but answers only while the stored record is still the catalogue's current one. In-level
 * descriptions pass through IngameDesc, which picks the kind, and Desc, which picks the wording.
 */
#include "game/play/booster/booster_handler.h"

#include <fmt/format.h>

#include <cctype>
#include <map>

#include "game/economy/store/catalog.h"
#include "game/economy/store/wallet.h"
#include "host/core/app.h"
#include "host/render/graphics.h"
#include "host/scene/node.h"
#include "ui/popup/popup_manager.h"

namespace game {
namespace {

// The button each kind was set up on last, with the catalogue record it bound to.
struct BoundButtons {
    // The record is kept beside the button so that BoundButton can tell a binding to a replaced
    // catalogue from a current one.
    struct Binding {
        host::Handle<BoosterInfo> record;
        host::Handle<BoosterHandler> button;
    };
    std::map<BoosterType, Binding> byKind;

    // One instance per app, held as an app service, so setups and lookups share the same map.
    static BoundButtons& Get() { return host::App::Get().Service<BoundButtons>(); }
};

// "SpellBook" → "Spell Book": a blank before each capital that starts a new word.
std::string SplitAtCapitals(std::string_view word) {
    std::string out;
    for (std::size_t i = 0; i < word.size(); ++i) {
        const bool capital = std::isupper(static_cast<unsigned char>(word[i]));
        if (capital && i > 0 && std::islower(static_cast<unsigned char>(word[i - 1]))) out += ' ';
        out += word[i];
    }
    return out;
}

// INFINITE builds on the popup wording and adds a second line, so a change to the popup text shows
// in both.
std::string Desc(BoosterHandler::DescType type, std::string_view popup, std::string_view tutorial) {
    switch (type) {
        case BoosterHandler::DescType::INFINITE:
            return fmt::format("{} \nUnlimited use on this level only!", popup);
        case BoosterHandler::DescType::POPUP:
            return std::string(popup);
        case BoosterHandler::DescType::TUTORIAL:
            return std::string(tutorial);
    }
    return {};
}

void SetActive(const host::Handle<host::Node>& node, bool active) {
    if (node) node->SetActive(active);
}

}  // namespace

BoosterHandler* BoosterHandler::BoundButton(BoosterType type) {
    const auto& bound = BoundButtons::Get().byKind;
    const auto it = bound.find(type);
    if (it == bound.end()) return nullptr;
    const BoosterInfo* record = BoosterData::GetBoosterInfo(type);
    // A missing record, or one other than the stored record, gives null, so a button bound before
    // a catalogue rebuild isn't handed out.
    return record && it->second.record.Get() == record ? it->second.button.Get() : nullptr;
}

// Level, record, zone and item id are set before UpdateBooster, since the subclass drawing may
// read them. A kind without a record skips the binding and the icon but is still drawn, so
// overrides must cope with a null boosterInfo.
void BoosterHandler::InitBooster(int level, Zone where) {
    levelIndex = level;
    boosterInfo = BoosterData::GetBoosterInfo(boosterType);
    if (boosterInfo) {
        BoundButtons::Get().byKind[boosterType] = {boosterInfo, this};
        // One button prefab serves every kind: the kind's icon goes on it here.
        if (const auto* icon = boosterInfo->GetSprite(); icon && boosterSprite) boosterSprite->sprite = icon;
    }
    zone = where;
    InitShopItem();
    UpdateBooster();
}

void BoosterHandler::InitShopItem() {
    const auto id = BoosterData::GetBoosterItemId(boosterType);
    // An empty result keeps the id the button already had.
    if (!id.empty()) boosterItemId = id;
}

int BoosterHandler::Count() const {
    // None before the wallet has loaded (a screen shown without the economy).
    return boosterItemId.empty() || !Wallet::IsValid() ? 0 : Wallet::GetItemCount(boosterItemId);
}

void BoosterHandler::UpdateBooster() {
    UpdateBoosterStatus();
    UpdateBoosterSelection();
}

void BoosterHandler::OnItemChanged(const std::string& itemId, int) {
    // The empty check keeps a button without an item id from matching a change that carries an
    // empty id. Only the status is redrawn; the selection stays as it is.
    if (boosterInfo && !boosterItemId.empty() && itemId == boosterItemId) UpdateBoosterStatus();
}

void BoosterHandler::OpenBoosterStorePopup(BoosterType type, bool isFree,
                                           std::function<void(bool)> callback) {
    const BoosterItemInfo info{type, BoosterData::GetBoosterItemId(type), isFree};
    ui::PopupManager::Instance().Show("BoosterStoreUnlockPopup", info,
                                      [callback = std::move(callback)](const ui::HandlerParam& result) {
                                          // The pointer form of any_cast gives null for a result
                                          // of another type instead of throwing, so closing
                                          // without a bool counts as not bought.
                                          const bool* bought = std::any_cast<bool>(&result);
                                          if (callback) callback(bought && *bought);
                                      });
}

void BoosterHandler::OnEnable() {
    itemChanged_ = Wallet::itemChangedCallback().Connect(
        [this](InventoryItem& item, int change) { OnItemChanged(item.id, change); });
}

void BoosterHandler::OnDisable() {
    itemChanged_ = {};
}

void BoosterHandler::SetSortingOrderToDefault() {
    if (!canvas) return;
    // The override stays on: the button goes to order 0 on the Canvas layer rather than back to
    // its parent's sorting.
    canvas->overrideSorting = true;
    canvas->sortingLayer = host::render::SortingLayer::Canvas;
    canvas->sortingOrder = 0;
}

void BoosterHandler::SetSortingOrder(const std::string& layerName, int sortingOrder) {
    if (!canvas) return;
    canvas->overrideSorting = true;
    canvas->sortingLayer = host::render::SortingLayerByName(layerName);
    canvas->sortingOrder = sortingOrder;
}

void BoosterHandler::ActivateBadges(bool activate) {
    SetActive(availableRoot, activate);
    SetActive(unavailableRoot, activate);
}

// ---- texts

std::string BoosterHandler::GetBoosterTitle(BoosterType type) {
    switch (type) {
        case BoosterType::ROCKET:
            return "Rocket";
        case BoosterType::BOMB:
            return "Bomb";
        case BoosterType::TORNADO:
            return "Tornado";
        case BoosterType::SPELLBOOK:
            return SplitAtCapitals("SpellBook");
        case BoosterType::FIREBALL:
            return SplitAtCapitals("FireBall");
        case BoosterType::VERTICAL:
            return SplitAtCapitals("ThunderBolt");
        case BoosterType::HORIZONTAL:
            return SplitAtCapitals("IceArrow");
        default:
            return "Error : you got the wrong booster type";
    }
}

std::string BoosterHandler::GetFireBallDesc(DescType type) {
    return Desc(type, "Destroy any block!", "Tap any block to remove it!");
}
std::string BoosterHandler::GetIceArrowDesc(DescType type) {
    return Desc(type, "Destroy every block in a row!", "Tap any block to remove everything in that row!");
}
std::string BoosterHandler::GetThunderDesc(DescType type) {
    return Desc(type, "Destroy every block in a column!",
                "Tap any block to remove everything in that column!");
}
std::string BoosterHandler::GetTornadoDesc(DescType type) {
    return Desc(type, "Shuffle all blocks on the board!", "Tap any block to shuffle all of the blocks!");
}

namespace {
// The ready boosters and NONE have no case here and give an empty string.
std::string IngameDesc(BoosterType type, BoosterHandler::DescType desc) {
    switch (type) {
        case BoosterType::FIREBALL:
            return BoosterHandler::GetFireBallDesc(desc);
        case BoosterType::HORIZONTAL:
            return BoosterHandler::GetIceArrowDesc(desc);
        case BoosterType::VERTICAL:
            return BoosterHandler::GetThunderDesc(desc);
        case BoosterType::TORNADO:
            return BoosterHandler::GetTornadoDesc(desc);
        default:
            return {};
    }
}
}  // namespace

std::string BoosterHandler::GetInfiniteBoosterDescription(BoosterType type) {
    return IngameDesc(type, DescType::INFINITE);
}

std::string BoosterHandler::GetBoosterDescription(BoosterType type) {
    switch (type) {
        case BoosterType::ROCKET:
            return "Start level with Rocket";
        case BoosterType::BOMB:
            return "Start level with Bomb";
        case BoosterType::SPELLBOOK:
            return "Start level with Spell Book";
        // The in-level kinds take their popup wording from IngameDesc; a kind unknown to both
        // switches ends up with an empty text.
        default:
            return IngameDesc(type, DescType::POPUP);
    }
}

std::string BoosterHandler::GetIngameBoosterDescription(BoosterType type) {
    return IngameDesc(type, DescType::TUTORIAL);
}

}  // namespace game
