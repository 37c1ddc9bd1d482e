#pragma once
// The game's cloud-save document, kept on the services under "userglobaldata": what follows a
// player to another device (wallet counts, progress, lives, the daily gift, bundle counters, the
// payer flag and the live events' state), and where each feature's slice of it meets the
// converter (game/cloud_save walks it). Times are milliseconds since 1970-01-01 00:00, with no
// zone conversion; 0 is "none".
//
// A slice writes its members into a document built from the device (`write`), says whether a
// document's members lie within what the device stores (`accepts`: one slice refusing refuses the
// whole document), applies them from a chosen document (`apply`, inside the converter's one
// stored write) and, once the whole document is applied, brings the feature's seen marks of
// introductions into line with the progress it restored (`settle`). The converter walks the
// slices in order for each.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "foundation/data/json_record.h"
#include "game/seams/seam.h"
#include "host/core/app.h"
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

struct CloudSaveSlice {
    std::string feature;
    int order = 0;
    std::function<void(UserGlobalData&)> write;
    std::function<bool(const UserGlobalData&)> accepts;
    std::function<void(const UserGlobalData&)> apply;
    std::function<void()> settle;
};

struct CloudSaveSeam {
    Seam<CloudSaveSlice> slices;

    static CloudSaveSeam& Get() { return host::App::Get().Service<CloudSaveSeam>(); }
};

}  // namespace game
