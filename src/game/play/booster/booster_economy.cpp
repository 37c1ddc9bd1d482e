// What the boosters read from and change in the player's economy: held counts, spending and
// gains of booster items, and the player's progress.
#include "foundation/config/game_constants.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/progress/user_level_data.h"
#include "game/economy/store/catalog.h"
#include "game/economy/store/wallet.h"
#include "game/play/booster/booster_data.h"
#include "game/play/booster/booster_handler.h"
#include "game/play/booster/ready_booster_handler.h"

namespace game {
namespace {

// Held count; none before the wallet has loaded (a screen shown without the economy).
int Held(const std::string& itemId) {
    // Both checks come before the wallet is asked, so an empty id or a wallet that isn't valid
    // yields 0, and callers see it as none held.
    return itemId.empty() || !Wallet::IsValid() ? 0 : Wallet::GetItemCount(itemId);
}

}  // namespace

int BoosterInfo::GetInventoryCount() const {
    return Held(inventoryItemId);
}

// Indices run one below the level numbers, hence the + 1. With a minimum of 10, a highest cleared
// index of 7 and levelIndex 9 give max 9, and 9 + 1 >= 10 unlocks. Taking the larger index keeps
// later unlocks when an early level is replayed.
bool BoosterDataModel::IsBoosterUnlockMinLevel(BoosterType type, int levelIndex) const {
    const int level = std::max(PlayerInfo::HighestClearedLevelIndex(), levelIndex);
    return level + 1 >= BoosterData::GetBoosterMinLevel(type);
}

bool BoosterDataModel::IsBoosterUsable(BoosterType type, int levelIndex) const {
    const auto* info = TryGetBoosterInfo(type);
    return info && IsBoosterUnlockMinLevel(type, levelIndex) && info->GetInventoryCount() > 0;
}

// Selects the booster and gains one item for it, so that a later ConsumeBooster has one to take;
// nothing is saved here.
void BoosterData::ListUpFreeBooster(BoosterType type, const std::string&) {
    BoosterInfoModel().SelectedFreeBoosters.push_back(GetBoosterIndex(type));
    Wallet::Gain(GetBoosterItemId(type), 1);
}

void BoosterData::UseBoosterItem(const std::string& boosterItemId) {
    if (Held(boosterItemId) <= 0) return;
    Wallet::Use(boosterItemId, 1);
    Wallet::Save();
}

void BoosterData::ConsumeBooster(kestrova::BoosterIndex usedBoosterIndex) {
    const auto type = GetBoosterType(usedBoosterIndex);
    // An infinite booster returns before the wallet is touched, so its use costs no item.
    if (ReadyBoosterHandler::IsInfiniteBooster(type)) return;
    UseBoosterItem(GetBoosterItemId(type));
}

void BoosterData::CheckAndGiveFirstReadyBooster() {
    for (auto type : {BoosterType::ROCKET, BoosterType::BOMB, BoosterType::SPELLBOOK})
        Wallet::Gain(GetBoosterItemId(type), foundation::InventoryInitialInfo::kReadyBooster);
}

bool ReadyBoosterHandler::CanGiveFreeBooster(int levelIndex) {
    // Index 21 is the first that passes, and the fail count, read under levelIndex + 1, must be at
    // least 2.
    return !DidGetFreeBoosterThisSession() && levelIndex > 20 && StraightFailCount::Get(levelIndex + 1) > 1;
}

int BoosterHandler::Count() const {
    return Held(boosterItemId);
}

void BoosterHandler::OnEnable() {
    itemChanged_ = Wallet::itemChangedCallback().Connect(
        [this](InventoryItem& item, int change) { OnItemChanged(item.id, change); });
}

void BoosterHandler::OnDisable() {
    itemChanged_ = {};
}

}  // namespace game
