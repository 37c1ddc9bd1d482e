#include "game/seams/cloud_save.h"

#include "game/economy/store/item_ids.h"

namespace game {

int UserGlobalData::ItemCount(const std::string& itemId) const {
    if (!inventoryItems) return 0;
    const auto found = inventoryItems->find(itemId);
    return found == inventoryItems->end() ? 0 : found->second;
}

bool UserGlobalData::Same(const UserGlobalData* a, const UserGlobalData* b) {
    if (!a || !b) return !a && !b;
    return a->highestClearedLevelIndex == b->highestClearedLevelIndex &&
           a->ItemCount(std::string(item::kCoin)) == b->ItemCount(std::string(item::kCoin));
}

}  // namespace game
