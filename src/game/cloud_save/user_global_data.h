#pragma once
// The game's cloud-save document, kept on the services under "userglobaldata": what follows a
// player to another device (wallet counts, progress, lives, the daily gift, bundle counters, the
// payer flag and the live events' state). Each feature writes its own members into a document
// and reads them back; the converter builds and applies whole documents. Times are milliseconds
// since 1970-01-01 00:00, with no zone conversion; 0 is "none".

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "foundation/data/json_record.h"
#include "platform/cloud_save/data_converter.h"

namespace game {

struct UserGlobalData : platform::cloud_save::DataObjectBase {
    static constexpr const char* kKey = "userglobaldata";

    std::optional<std::map<std::string, int>> inventoryItems;
    std::int64_t infiniteRocketDestTime = 0;
    std::int64_t infiniteBombDestTime = 0;
    std::int64_t infiniteSpellbookDestTime = 0;
    std::int64_t lastSynced = 0;
    std::optional<std::string> myUserName;
    int highestAttemptedLevelIndex = 0;
    int highestClearedLevelIndex = 0;
    int currEpisodeIdx = 0;
    int currTaskIdx = 0;
    bool isRich = false;
    int beginnerBuyCount = 0;
    int luckyBuyCount = 0;
    std::int64_t luckyNextShowTime = 0;
    bool isFirstJoinRewarded = false;
    int inboxCount = 0;
    std::int64_t infiniteHeartEnd = 0;
    std::int64_t bonusMaxHeartEnd = 0;
    int piggyBankCoin = 0;
    int dailyGiftStackCount = 0;
    std::int64_t lastDailyGiftUpdated = 0;
    std::int64_t lastDailyGiftGainedDate = 0;
    int collectBlockCurrentProgress = 0;
    int collectBlockCurrentColorIndex = 0;
    bool collectBlockDidReceivedCurrentReward = false;
    std::int64_t collectBlockDestTime = 0;
    int winStreak = 0;
    std::int64_t winStreakEndTime = 0;  // always 0: nothing reads it
    std::int64_t seasonPassDestTime = 0;
    std::optional<std::string> seasonPassUserData;

    // The count of an inventory item the document holds, 0 when it names none.
    int ItemCount(const std::string& itemId) const;

    // Two documents count as the same save when they stand at the same highest cleared level
    // with the same coins; nothing else takes part. Absent documents equal only each other.
    static bool Same(const UserGlobalData* a, const UserGlobalData* b);

    std::string ToJsonStr() const override { return foundation::ToJson(*this); }

    // Names are matched ignoring case when read, so documents that wrote "HighestClearedLevelIndex"
    // read the same.
    template <class V>
    void Fields(V& v) {
        v("Key", Key);
        v("ConverterKey", ConverterKey);
        v("Index", Index);
        v("inventoryItems", inventoryItems);
        v("infiniteRocketDestTime", infiniteRocketDestTime);
        v("infiniteBombDestTime", infiniteBombDestTime);
        v("infiniteSpellbookDestTime", infiniteSpellbookDestTime);
        v("lastSynced", lastSynced);
        v("myUserName", myUserName);
        v("highestAttemptedLevelIndex", highestAttemptedLevelIndex);
        v("highestClearedLevelIndex", highestClearedLevelIndex);
        v("currEpisodeIdx", currEpisodeIdx);
        v("currTaskIdx", currTaskIdx);
        v("isRich", isRich);
        v("beginnerBuyCount", beginnerBuyCount);
        v("luckyBuyCount", luckyBuyCount);
        v("luckyNextShowTime", luckyNextShowTime);
        v("isFirstJoinRewarded", isFirstJoinRewarded);
        v("inboxCount", inboxCount);
        v("infiniteHeartEnd", infiniteHeartEnd);
        v("bonusMaxHeartEnd", bonusMaxHeartEnd);
        v("piggyBankCoin", piggyBankCoin);
        v("dailyGiftStackCount", dailyGiftStackCount);
        v("lastDailyGiftUpdated", lastDailyGiftUpdated);
        v("lastDailyGiftGainedDate", lastDailyGiftGainedDate);
        v("collectBlockCurrentProgress", collectBlockCurrentProgress);
        v("collectBlockCurrentColorIndex", collectBlockCurrentColorIndex);
        v("collectBlockDidReceivedCurrentReward", collectBlockDidReceivedCurrentReward);
        v("collectBlockDestTime", collectBlockDestTime);
        v("winStreak", winStreak);
        v("winStreakEndTime", winStreakEndTime);
        v("seasonPassDestTime", seasonPassDestTime);
        v("seasonPassUserData", seasonPassUserData);
    }
};

// The game's converter of its document: builds it from the device, reads it from its text and
// applies a chosen one to the device (in one stored write, the wallet included), then brings the
// seen marks of introductions into line with the progress it restored.
class UserGlobalDataConverter : public platform::cloud_save::DataConverterBase {
  public:
    std::string Key() const override { return UserGlobalData::kKey; }
    bool IsReadyToSync() const override { return true; }
    host::Ref<platform::cloud_save::DataObjectBase> LoadFromClient(int index) override;
    void ClearDataBeforeSaveToClient(const platform::cloud_save::DataObjects&) override {}
    // A document whose progress or counts lie outside what the device stores is refused whole.
    bool CanSaveToClient(const platform::cloud_save::DataObjectBase& data) const override;
    void SaveToClient(const platform::cloud_save::DataObjectBase& data) override;
    host::Ref<platform::cloud_save::DataObjectBase> LoadFromJsonStr(const std::string& jsonStr) override;
};

}  // namespace game
