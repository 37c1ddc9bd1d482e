/*
 * Sorts each gift by its id into one of four ways of paying it, the first match winning, and hooks
 * that rule into the gift flow through Install.
 */
#include "game/events/custom_wendrow_helper.h"

#include "game/economy/progress/player_info.h"
#include "game/economy/reward/reward_info.h"
#include "game/economy/store/item_ids.h"
#include "game/economy/store/ombrick.h"
#include "game/seams/store.h"
#include "platform/wendrow/wendrow.h"

namespace game {

void CustomWendrowHelper::Install() {
    auto& hooks = platform::wendrow::WendrowHooks::Instance();
    hooks.grant = &CustomWendrowHelper::Grant;
    hooks.lockWithCurtain = false;
}

void CustomWendrowHelper::Grant(const platform::wendrow::ItemInfo& item) {
    if (item.itemId == kLevelControl) {
        // The count is a level number here, not an amount: a gift with a count of 50 passes 50 as
        // the highest cleared level.
        PlayerInfo::SetHighestClear(item.itemCount);
    } else if (const auto* gifted = StoreSeam::Get().Gifted(item.itemId)) {
        // A feature's own item (the piggy bank) is paid its own way.
        (*gifted)(kWhere);
    } else if (item.itemId == item::kRocketTimer || item.itemId == item::kBombTimer ||
               item.itemId == item::kSpellBookTimer) {
        GetTimerItem(item.itemId, item.itemCount);
    } else {
        item.Gain();
        GetTimerItemInShopItem(item);
    }
}

void CustomWendrowHelper::GetTimerItem(const std::string& itemId, int itemCount) {
    std::shared_ptr<RewardInfo> reward;
    if (itemId == item::kRocketTimer) {
        reward = RewardInfo::InfiniteRocket(itemCount);
    } else if (itemId == item::kBombTimer) {
        reward = RewardInfo::InfiniteBomb(itemCount);
    } else if (itemId == item::kSpellBookTimer) {
        reward = RewardInfo::InfiniteSpellBook(itemCount);
    } else {
        // Ids without a timer end here, which lets GetTimerItemInShopItem pass every line of a
        // shop item through without sorting them first.
        return;
    }
    RewardManager::GainRewards({reward}, kWhere);
}

void CustomWendrowHelper::GetTimerItemInShopItem(const platform::wendrow::ItemInfo& info) {
    OmbrickInstance* store = OmbrickInstance::Instance();
    const ShopItem* shopItem = store ? store->GetShopItemByID(info.itemId) : nullptr;
    // With no store instance, or an id the shop does not list, the gift stays at what Gain did.
    if (!shopItem) return;
    for (const auto& line : shopItem->rewards)
        GetTimerItem(line.itemId, line.count);
}

}  // namespace game
