#include "game/cloud_save/user_global_data.h"

#include <limits>

#include "foundation/diagnostics/debugger.h"
#include "foundation/time/server_time.h"
#include "game/bundles/bundle_items.h"
#include "game/economy/daily_gift/daily_gift_manager.h"
#include "game/economy/dragon/dragon_system.h"
#include "game/economy/lives/heart_manager.h"
#include "game/economy/lives/inbox_system.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/store/catalog.h"
#include "game/economy/store/item_ids.h"
#include "game/economy/store/wallet.h"
#include "game/episodes/episode_manager.h"
#include "game/events/collect_block/collect_block_manager.h"
#include "game/events/piggy_bank/piggy_bank.h"
#include "game/events/season_pass/season_pass_controller.h"
#include "game/events/win_streak/win_streak.h"
#include "game/play/booster/booster_data.h"
#include "game/play/booster/ready_booster_handler.h"
#include "game/shop/store_data.h"
#include "game/tutorial/feature_tutorials.h"

namespace game {
namespace {

using platform::cloud_save::DataObjectBase;

// What the device keeps of progress and mails; a document past it was not written by the game.
constexpr int kMaxLevelIndex = 10000;
constexpr int kMaxInboxCount = 1000;

void SaveInventoryData(UserGlobalData& data) {
    auto& items = data.inventoryItems.emplace();
    if (auto* inventory = Wallet::inventory())
        for (const auto& item : *inventory)
            items[item.id] = item.count;
}

void LoadInventoryData(const UserGlobalData& data) {
    auto* inventory = Wallet::inventory();
    if (!inventory || !data.inventoryItems) return;
    for (auto& item : *inventory) {
        const auto stored = data.inventoryItems->find(item.id);
        if (stored == data.inventoryItems->end() || stored->second == item.count) continue;
        item.count = stored->second;
        Wallet::FireItemChangedEvent(item, item.count);
    }
    // Applied counts are written out with the rest of the document, so a restart keeps them.
    Wallet::Save();
}

void CheckAlreadyUnlocked() {
    const int cleared = PlayerInfo::HighestClearedLevelIndex();
    BoosterData::SetReadyBoosterTutorialShown(BoosterData::IsBoosterUnlocked(BoosterType::ROCKET, cleared));
    DragonSystemModel::SetDataOfSelectedDragonToPlayerPrefs(DragonSystemHelper::IsOpen() ? DragonType::Dovurid
                                                                                         : DragonType::NONE);
    DragonSystemHelper::Initiate();
    DragonSystemHelper::UpdateDragonInfo();
    DragonSystemHelper::UpdateDragonInfoAfterDataSync();
    // A restored game past the season pass's level has been through its tutorial and joined.
    const bool seasonPassOpen = SeasonPassController::Instance().IsAvailableLevel();
    SeasonPassController::SetHaveEverSeenTutorial(seasonPassOpen);
    SeasonPassController::SetShowPopupThisSeason(seasonPassOpen);
    PiggyBankManager& bank = PiggyBankManager::Instance();
    const bool bankOpen = PiggyBankManager::IsAvailableLevel();
    ui::BasePopupHandler::SetHaveEverSeen(PiggyBankPopup::kName, bankOpen);
    bank.SetHaveEverFullySeen(bankOpen && bank.IsShowtimeToFullPopup());
    // Teams are not in the game: their tutorial waits for them.
    TeamTutorialPopup::SetIsClear(false);
    const bool collectBlockOpen = CollectBlockManager::Instance().IsAvailableLevel();
    CollectBlockTutorialPopup::SetIsClear(collectBlockOpen);
    if (WinStreakController::IsAvailableLevel()) {
        WinStreakController::OnFinishTutorial();
        WinStreakController::OnShowOpenPopup();
    } else {
        WinStreakController::ResetTutorial();
    }
}

}  // namespace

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

host::Ref<DataObjectBase> UserGlobalDataConverter::LoadFromClient(int) {
    auto data = host::MakeRef<UserGlobalData>();
    SaveInventoryData(*data);
    InfiniteBoosterTimes boosters;
    ReadyBoosterHandler::SaveData(boosters);
    data->infiniteRocketDestTime = boosters.infiniteRocketDestTime;
    data->infiniteBombDestTime = boosters.infiniteBombDestTime;
    data->infiniteSpellbookDestTime = boosters.infiniteSpellbookDestTime;
    data->lastSynced = foundation::ToTimestamp(foundation::ServerTime::Instance().GetServerTime());
    data->highestAttemptedLevelIndex = PlayerInfo::HighestAttemptedLevelIndex();
    data->highestClearedLevelIndex = PlayerInfo::HighestClearedLevelIndex();
    data->isRich = StoreData::IsRich();
    data->beginnerBuyCount = BundleItemManager::data_Beginner.BuyCount();
    data->luckyBuyCount = BundleItemManager::data_Lucky.BuyCount();
    data->luckyNextShowTime = foundation::ToTimestamp(BundleItemManager::data_Lucky.NextShowTime());
    InboxSystem::SaveData(*data);
    HeartManager::Instance().SaveData(*data);
    DailyGiftHelper::SaveData(*data);
    PiggyBankManager::Instance().SaveData(*data);
    WinStreakController::SaveData(*data);
    episode::EpisodeManager::Instance().SaveData(data.Get());
    SeasonPassController::Instance().SaveData(*data);
    return data;
}

bool UserGlobalDataConverter::CanSaveToClient(const DataObjectBase& object) const {
    const auto* data = dynamic_cast<const UserGlobalData*>(&object);
    if (!data) return true;  // not the game's document: SaveToClient leaves it
    const auto inRange = [](int value, int most) { return value >= 0 && value <= most; };
    // Times before 1970 are the features' "never" and stay valid.
    return inRange(data->highestClearedLevelIndex, kMaxLevelIndex) &&
           inRange(data->highestAttemptedLevelIndex, kMaxLevelIndex) &&
           inRange(data->inboxCount, kMaxInboxCount) && data->beginnerBuyCount >= 0 &&
           data->luckyBuyCount >= 0 && data->dailyGiftStackCount >= 0 &&
           inRange(data->currEpisodeIdx, episode::EpisodeManager::EpisodeCount()) && data->currTaskIdx >= 0;
}

void UserGlobalDataConverter::SaveToClient(const DataObjectBase& object) {
    const auto* data = dynamic_cast<const UserGlobalData*>(&object);
    if (!data) return;
    // One write for the whole document: a kill keeps all of it or none.
    const StoredWriteBatch batch;
    LoadInventoryData(*data);
    ReadyBoosterHandler::LoadData(
        {data->infiniteRocketDestTime, data->infiniteBombDestTime, data->infiniteSpellbookDestTime});
    PlayerInfo::SetHighestAttemptedLevelIndex(data->highestAttemptedLevelIndex);
    PlayerInfo::SetHighestClearedLevelIndex(data->highestClearedLevelIndex);
    StoreData::SetIsRich(data->isRich);
    BundleItemManager::data_Beginner.SetBuyCount(data->beginnerBuyCount);
    BundleItemManager::data_Lucky.SetBuyCount(data->luckyBuyCount);
    BundleItemManager::data_Lucky.SetNextShowTime(foundation::ToDateTime(data->luckyNextShowTime));
    InboxSystem::LoadData(*data);
    HeartManager::Instance().LoadData(*data);
    DailyGiftHelper::LoadData(*data);
    PiggyBankManager::Instance().LoadData(*data);
    WinStreakController::LoadData(*data);
    SeasonPassController::Instance().LoadData(*data);
    // The restored episode keeps its paid tasks; its unlock and the chests already reached are
    // taken as shown.
    auto& episodes = episode::EpisodeManager::Instance();
    episodes.LoadData(data);
    episodes.SetLastUnlockedEpisodeIndex(episodes.CurrentEpisodeIndex());
    episodes.SetLastShownRewardProgress(episodes.GetCurrentRewardProgress());
    CheckAlreadyUnlocked();
}

host::Ref<DataObjectBase> UserGlobalDataConverter::LoadFromJsonStr(const std::string& jsonStr) {
    auto data = host::MakeRef<UserGlobalData>();
    foundation::FromJsonValue(foundation::ParseJson(jsonStr), *data);
    return data;
}

}  // namespace game
