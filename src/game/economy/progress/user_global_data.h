#pragma once
// The part of the cloud-save document that the economy fills and applies. Dates are milliseconds
// since 1970-01-01 00:00, with no zone conversion.

#include <cstdint>

namespace game {

struct UserGlobalData {
    int inboxCount = 0;
    std::int64_t infiniteHeartEnd = 0;
    std::int64_t bonusMaxHeartEnd = 0;
    int HighestAttemptedLevelIndex = 0;
    int HighestClearedLevelIndex = 0;
    int dailyGiftStackCount = 0;
    std::int64_t lastDailyGiftUpdated = 0;
    std::int64_t lastDailyGiftGainedDate = 0;

    template <class V>
    void Fields(V& v) {
        v("inboxCount", inboxCount);
        v("infiniteHeartEnd", infiniteHeartEnd);
        v("bonusMaxHeartEnd", bonusMaxHeartEnd);
        v("HighestAttemptedLevelIndex", HighestAttemptedLevelIndex);
        v("HighestClearedLevelIndex", HighestClearedLevelIndex);
        v("dailyGiftStackCount", dailyGiftStackCount);
        v("lastDailyGiftUpdated", lastDailyGiftUpdated);
        v("lastDailyGiftGainedDate", lastDailyGiftGainedDate);
    }
};

}  // namespace game
