/*
 * Runs a seven-day gift calendar from four stored values: the count of days, the day last counted,
 * the time of the last gift and the day mark for the popup. CountToday moves the calendar on by at
 * most one step a day, while SetDidToday records that the gift was taken and leaves the count
 * alone. The popup checks combine these values with the network state and the player's progress.
 * The cloud save carries the first three values but not the popup mark.
 */
#include "game/economy/daily_gift/daily_gift_manager.h"

#include <algorithm>

#include "foundation/network/network_checker.h"
#include "foundation/storage/player_prefs.h"
#include "foundation/time/game_time.h"
#include "foundation/time/server_time.h"
#include "game/economy/daily_gift/day_check_helper.h"
#include "game/economy/progress/player_info.h"
#include "game/seams/cloud_save.h"
#include "host/core/app.h"
#include "host/core/log.h"

namespace game {
namespace {

using Table = std::array<RewardList, DailyGiftManager::GIFT_COUNT>;

// Entry 0 is day 1. GIFT_COUNT fixes the array's size, so raising it without adding a row leaves
// an empty gift at the end.
const Table& GiftTable() {
    static const Table table = {
        RewardList{RewardInfo::Coin(50), RewardInfo::InfiniteHeart(15)},
        RewardList{RewardInfo::Coin(100), RewardInfo::InfiniteHeart(30)},
        RewardList{RewardInfo::Coin(150), RewardInfo::InfiniteHeart(60)},
        RewardList{RewardInfo::Coin(200), RewardInfo::InfiniteRocket(15)},
        RewardList{RewardInfo::Coin(250), RewardInfo::InfiniteBomb(15)},
        RewardList{RewardInfo::Coin(300), RewardInfo::InfiniteSpellBook(15)},
        RewardList{RewardInfo::Coin(400), RewardInfo::FireBall(1), RewardInfo::Tornado(1)},
    };
    return table;
}

// The same calendar with fewer coins: days 1 to 3 give none, and day 4 gives 50 where the main
// table gives 200.
const Table& AlternativeTable() {
    static const Table table = {
        RewardList{RewardInfo::InfiniteHeart(15)},
        RewardList{RewardInfo::InfiniteHeart(30)},
        RewardList{RewardInfo::InfiniteHeart(60)},
        RewardList{RewardInfo::Coin(50), RewardInfo::InfiniteRocket(15)},
        RewardList{RewardInfo::Coin(100), RewardInfo::InfiniteBomb(15)},
        RewardList{RewardInfo::Coin(150), RewardInfo::InfiniteSpellBook(15)},
        RewardList{RewardInfo::Coin(200), RewardInfo::FireBall(1), RewardInfo::Tornado(1)},
    };
    return table;
}

// Copies, so that a caller's list never shares entries with the table.
RewardList EntryOf(const Table& table, int index) {
    // A count of 0 reaches here as index -1 and reads as the first day's gift. An index past the
    // table gives an empty list.
    index = std::max(index, 0);
    if (index >= static_cast<int>(table.size())) return {};
    RewardList copy;
    for (const auto& reward : table[static_cast<std::size_t>(index)])
        copy.push_back(std::make_shared<RewardInfo>(*reward));
    return copy;
}

host::DateTime Saved(const char* key) {
    return foundation::DatePlayerPrefsHelper::GetSavedDateTime(key);
}

void Store(const char* key, host::DateTime value) {
    foundation::DatePlayerPrefsHelper::SetDateTime(key, value);
}

// The day signal while the popup is open.
struct DayListener {
    host::Subscription subscription;
};

DayListener& Listener() {
    return host::App::Get().Service<DayListener>();
}

}  // namespace

RewardList DailyGiftManager::GetDailyRewardIndexOf(int index) {
    return EntryOf(GiftTable(), index);
}

RewardList DailyGiftManager::GetAlternativeRewardIndexOf(int index) {
    return EntryOf(AlternativeTable(), index);
}

int DailyGiftManager::StackCount() {
    // A stored count out of range (hand-edited, or written by an older build) reads clamped.
    return std::clamp(foundation::StoredPreferences().GetInt(DailyGiftStackCountKey, 0), 0, GIFT_COUNT);
}

host::DateTime DailyGiftManager::LastUpdatedDate() {
    return Saved(DailyGiftLastDateRefreshDayKey);
}

host::DateTime DailyGiftManager::LastGainedDate() {
    return Saved(DailyGiftLastReceivedDateKey);
}

host::DateTime DailyGiftManager::Today() {
    return foundation::DatePlayerPrefsHelper::GetStandardTime().Date();
}

// A gift date ahead of today also counts as achieved, so setting the clock back a day doesn't
// offer the gift again.
bool DailyGiftManager::HasTodayGiftAchieved() {
    return LastGainedDate().Date() >= Today();
}

// Compares full times, not dates: with a gift taken at 15:00, a clock showing 14:00 on the same
// day is behind.
bool DailyGiftManager::IsClockBehind() {
    return foundation::DatePlayerPrefsHelper::GetStandardTime() < LastGainedDate();
}

bool DailyGiftManager::HasLeftGift() {
    const int stack = StackCount();
    if (stack < GIFT_COUNT) return true;
    // The seventh gift stays until it is received: nothing follows it to take its place.
    return LastGainedDate().Date() < LastUpdatedDate().Date();
}

namespace {

// Today becomes day `stack` of the calendar.
void CountTodayAs(int stack) {
    const StoredWriteBatch batch;
    Store(DailyGiftManager::DailyGiftLastDateRefreshDayKey, DailyGiftManager::Today());
    // An empty date clears the popup mark that SetDidToday sets, so the new day starts without
    // one.
    Store(DailyGiftManager::DailyGiftPopupShowKey, host::DateTime());
    foundation::StoredPreferences().SetInt(DailyGiftManager::DailyGiftStackCountKey, stack);
    // Runs once the new day and count are set, so the hook can read them, and before the save.
    if (const auto& counted = DailyGiftHelper::OnDayCounted()) counted();
    SaveStoredPreferences();
    host::LogInfo("DailyGift", "day {} of the gift calendar counted", stack);
}

}  // namespace

bool DailyGiftManager::CountToday() {
    // Days missed are not made up: with day 3 counted on the 10th and the next call on the 14th,
    // the count becomes 4. Whether the earlier gift was taken is not asked, so an untaken one is
    // passed over. A counted day ahead of today blocks counting until the clock catches up.
    if (LastUpdatedDate() >= Today()) return false;
    const int stack = StackCount();
    // Past the seventh day nothing is counted: the sequence is over once its last gift is taken.
    if (stack >= GIFT_COUNT) return false;
    CountTodayAs(stack + 1);
    return true;
}

void DailyGiftManager::ResetAsCheat() {
    const StoredWriteBatch batch;
    auto& prefs = foundation::StoredPreferences();
    for (const char* key : {DailyGiftStackCountKey, DailyGiftLastDateRefreshDayKey,
                            DailyGiftLastReceivedDateKey, DailyGiftPopupShowKey})
        prefs.DeleteKey(key);
    SaveStoredPreferences();
}

void DailyGiftManager::AllAchieveCheat() {
    // Leaves the received date as it was, so the seventh gift can still be taken if none was
    // received today.
    CountTodayAs(GIFT_COUNT);
}

void DailyGiftManager::SetDidToday() {
    // Keeps the time of day, which IsClockBehind needs; the popup mark is a date only.
    Store(DailyGiftLastReceivedDateKey, foundation::DatePlayerPrefsHelper::GetStandardTime());
    Store(DailyGiftPopupShowKey, Today());
    SaveStoredPreferences();
}

// One slot for the whole app, returned by reference: assigning a function replaces the one before,
// and an empty one is skipped.
std::function<void()>& DailyGiftHelper::OnDayCounted() {
    struct Hook {
        std::function<void()> counted;
    };
    return host::App::Get().Service<Hook>().counted;
}

bool DailyGiftHelper::LeftUnachievedGift() {
    return !DailyGiftManager::HasTodayGiftAchieved() && !DailyGiftManager::IsClockBehind();
}

bool DailyGiftHelper::IsAvailableLevel() {
    return PlayerInfo::HighestClearedLevelIndex() >= DailyGiftManager::UnlockLevel;
}

// HasLeftGift ends the offers after day seven. With the last gift taken on the 10th,
// LeftUnachievedGift is true again on the 11th, but nothing is left to give.
bool DailyGiftHelper::CanShowDailyGiftPopup() {
    return foundation::DeviceNetwork::Instance().isAvailable() && LeftUnachievedGift() &&
           IsAvailableLevel() && HasLeftGift();
}

void DailyGiftHelper::ToggleDayCheckListener(bool isOn) {
    if (!isOn) {
        // Also called as the popup goes with its app: nothing is made for the occasion.
        if (!host::App::Exists()) return;
        if (auto* listener = host::App::Get().FindService<DayListener>()) listener->subscription.Reset();
        return;
    }
    Listener().subscription = DayCheckHelper::OnDayChanged().Connect([] { Refresh(); });
}

void DailyGiftHelper::Refresh() {
    DailyGiftManager::CountToday();
}

RewardList DailyGiftHelper::GetCurrentDailyRewardInfo() {
    // Counts start at 1 and table entries at 0: on day 4 this reads entry 3, 200 coins and 15 of
    // the unlimited rocket.
    return DailyGiftManager::GetDailyRewardIndexOf(DailyGiftManager::StackCount() - 1);
}

void DailyGiftHelper::SaveData(UserGlobalData& data) {
    data.dailyGiftStackCount = DailyGiftManager::StackCount();
    data.lastDailyGiftUpdated = foundation::ToTimestamp(DailyGiftManager::LastUpdatedDate());
    data.lastDailyGiftGainedDate = foundation::ToTimestamp(DailyGiftManager::LastGainedDate());
}

// Overwrites the local calendar without comparing the two, so a caller must first decide that the
// cloud record should win. The day hook is not called.
void DailyGiftHelper::LoadData(const UserGlobalData& data) {
    const StoredWriteBatch batch;
    foundation::StoredPreferences().SetInt(
        DailyGiftManager::DailyGiftStackCountKey,
        std::clamp(data.dailyGiftStackCount, 0, DailyGiftManager::GIFT_COUNT));
    Store(DailyGiftManager::DailyGiftLastDateRefreshDayKey,
          foundation::ToDateTime(data.lastDailyGiftUpdated));
    Store(DailyGiftManager::DailyGiftLastReceivedDateKey,
          foundation::ToDateTime(data.lastDailyGiftGainedDate));
    SaveStoredPreferences();
}

}  // namespace game
