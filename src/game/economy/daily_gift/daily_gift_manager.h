#pragma once
// The daily gift: a welcome sequence of seven gifts, one for each day on which the gift popup is
// shown. Each such day adds one to a stored count, the stack (0 to 7), which picks the day's gift;
// days the game is not opened are not counted, so a missed day never resets the sequence.
//
// A day is counted once, by its date, whether it comes from the popup's refresh or from the day
// signal while the popup is open. A day's gift is offered until it is received that day and is
// lost when the next day is counted; the seventh is offered until it is received, and then the
// feature is over. The "today" of these rules is the standard time (server clock, local zone).
//
// The rest of the game asks DailyGiftHelper; DailyGiftManager holds the rules and the tables.

#include <array>
#include <functional>
#include <optional>

#include "game/economy/reward/reward_info.h"
#include "host/core/date_time.h"

namespace game {

struct UserGlobalData;

class DailyGiftManager {
  public:
    static constexpr const char* DailyGiftStackCountKey = "DAILY_GIFT_STACK";
    static constexpr const char* DailyGiftLastDateRefreshDayKey = "DAILY_GIFT_LAST_DATE_REFRESHING_KEY";
    static constexpr const char* DailyGiftLastReceivedDateKey = "DAILY_GIFT_LAST_RECEIVED_DATE";
    static constexpr const char* DailyGiftPopupShowKey = "DAILY_GIFT_POPUP_SHOW_KEY";
    static constexpr int GIFT_COUNT = 7;
    static constexpr int UnlockLevel = 3;

    // The gift of a day index, 0 to 6 (below 0 read as 0); empty past the table.
    static RewardList GetDailyRewardIndexOf(int index);
    // The table no rule reads: lives first, fewer coins.
    static RewardList GetAlternativeRewardIndexOf(int index);

    static int StackCount();
    static host::DateTime LastUpdatedDate();
    static host::DateTime LastGainedDate();
    static host::DateTime Today();

    static bool HasTodayGiftAchieved();
    static bool IsClockBehind();
    static bool HasLeftGift();
    // Counts today unless it has been counted; answers whether it did.
    static bool CountToday();
    static void SetDidToday();
    // Developer resets: the sequence from its start (the stored keys deleted), or today counted as
    // its seventh day.
    static void ResetAsCheat();
    static void AllAchieveCheat();
};

struct DailyGiftHelper {
    // The last receipt is dated today or later.
    static bool HasTodayGiftAchieved() { return DailyGiftManager::HasTodayGiftAchieved(); }
    // Today's gift is not received and the clock is not behind the last receipt.
    static bool LeftUnachievedGift();
    static int DailyGiftStackCount() { return DailyGiftManager::StackCount(); }
    // At least three levels cleared.
    static bool IsAvailableLevel();
    static host::DateTime LastUpdatedDate() { return DailyGiftManager::LastUpdatedDate(); }
    static host::DateTime LastGainedDate() { return DailyGiftManager::LastGainedDate(); }
    // A gift of the sequence is still to be received.
    static bool HasLeftGift() { return DailyGiftManager::HasLeftGift(); }
    // Whether the main page should open "DailyGiftPopup" now: the three rules above, the network
    // and the clock together.
    static bool CanShowDailyGiftPopup();
    // Listens to the day signal of DayCheckHelper, or stops.
    static void ToggleDayCheckListener(bool isOn);
    // Counts a new day when today is later than the last counted one.
    static void Refresh();
    // Runs as a day of the calendar is counted, inside its stored write (the daily spin locks its
    // wheel for the day); features set it at start-up.
    static std::function<void()>& OnDayCounted();
    static void SetDidToday() { DailyGiftManager::SetDidToday(); }
    // Today's gift: the table entry of the stack's day.
    static RewardList GetCurrentDailyRewardInfo();
    static void SaveData(UserGlobalData& data);
    static void LoadData(const UserGlobalData& data);
    // Developer mode: the gift calendar started over, or at its seventh day today.
    static void ResetAsCheat() { DailyGiftManager::ResetAsCheat(); }
    static void AllAchieveCheat() { DailyGiftManager::AllAchieveCheat(); }
};

}  // namespace game
