/*
 * Keeps the count of lives in the wallet and the waiting times in named countdown timers, so the
 * manager itself holds little more than the flag of its first check and the wallet subscription.
 * Nothing ticks here: GetCurrentHeartCount grants a due life when it is asked, and
 * GetMaxHeartCount trims the surplus when it is asked, so even plain queries can write to the
 * wallet. Spending goes through UseHeart, which starts the refill timer and turns to the inbox
 * when lives run short. Infinite minutes found in the wallet are turned into timer time.
 */
#include "game/economy/lives/heart_manager.h"

#include <fmt/format.h>

#include <algorithm>

#include "foundation/diagnostics/debugger.h"
#include "foundation/storage/player_prefs.h"
#include "foundation/time/countdown_timers.h"
#include "foundation/time/game_time.h"
#include "foundation/time/server_time.h"
#include "game/economy/lives/inbox_system.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/store/catalog.h"
#include "game/economy/store/wallet.h"
#include "game/logs/common_log.h"
#include "game/seams/cloud_save.h"
#include "host/core/app.h"

namespace game {
namespace {

const std::string kHeart(item::kHeart);
const std::string kInfiniteHeart(item::kInfiniteHeart);

foundation::CountdownTimerManager& Timers() {
    return foundation::CountdownTimerManager::Instance();
}

bool ServerTimeValid() {
    return foundation::ServerTime::Instance().IsValidServerTime();
}

}  // namespace

HeartManager& HeartManager::Instance() {
    return host::App::Get().Service<HeartManager>();
}

host::DateTime HeartManager::StandardTime() {
    return foundation::DatePlayerPrefsHelper::GetStandardTime();
}

// The count is read straight from the wallet, because GetCurrentHeartCount calls this method and
// would recurse. With 8 lives held when the bonus ends, the cap is 5 and 3 are removed here.
int HeartManager::GetMaxHeartCount() {
    const int cap = IsBonusMaxHeart() ? BONUS_MAX_HEART : MAX_HEART;
    const int held = Wallet::GetItemCount(kHeart);
    if (held > cap) {
        Wallet::Use(kHeart, held - cap, "Glimmer Pass Time Over");
        Wallet::Save();
    }
    return cap;
}

// No timer at all means a first start, which fills the stock and answers the cap. Later calls
// grant at most one due life each. With 2 of 5 held, a timer due at 10:00 and the clock at 11:10,
// three calls are needed: they move the timer to 10:30, then to 11:00, then leave it, and the
// count goes 3, 4, 5.
int HeartManager::GetCurrentHeartCount() {
    auto* timer = GetHeartTimer();
    if (!timer) {
        SetUpFirstTimerAtInstallation();
        return GetMaxHeartCount();
    }
    if (!hasCheckedWallet_) {
        // Set before the checks, since CheckInterruptiveQuit reaches UseHeart, which calls this
        // method again. The wallet goes first, so that infinite minutes still lying there cover
        // the life an interrupted level would cost.
        hasCheckedWallet_ = true;
        CheckInfiniteHeartInWallet();
        CheckInterruptiveQuit();
    }
    const int held = Wallet::GetItemCount(kHeart);
    const int cap = GetMaxHeartCount();
    if (held < cap && timer->IsDone()) {
        foundation::Debugger::Info(
            fmt::format("Timer Charged {} {}", timer->DestTimeString(), host::DateTime::Now().ToString()));
        // The next life counts from the previous one, so a long absence refills one per query.
        if (held < cap - 1)
            Timers().SetTimer(TimerHeartKey, timer->DestTime().AddMinutes(HEART_CHARGE_MINUTE), true);
        Wallet::Gain(kHeart, 1, "TIMER_HEART");
        Wallet::Save();
        common_log::OmbrickLogger::InventoryLog(common_log::OmbrickStatus::EARN,
                                                common_log::OmbrickWhere::PLAYSCENE, std::string(kHeart), 1);
    }
    return Wallet::GetItemCount(kHeart);
}

// The timer ends at the present moment, which does no harm while the stock is full: UseHeart
// restarts it when the first life goes. Its existence is what keeps later queries out of this
// branch.
void HeartManager::SetUpFirstTimerAtInstallation() {
    foundation::Debugger::Info("SetUpFirstTimerAtInstallation");
    Timers().SetTimer(TimerHeartKey, StandardTime(), true);
    SetMaxHeart("game_start");
    hasCheckedWallet_ = false;
}

bool HeartManager::IsFull() {
    return GetCurrentHeartCount() >= GetMaxHeartCount();
}

// Lives in the inbox are not counted here, although UseHeart draws on them for a shortfall.
bool HeartManager::CanUseHeart(int useCount) {
    return IsInfiniteHeart() || GetCurrentHeartCount() >= useCount;
}

void HeartManager::UseHeart(int useCount, const std::string& where) {
    // Levels opened from the editor cost nothing; the editor comes with the developer tools.
    if (IsInfiniteHeart()) return;
    // The lives, the mails, the refill timer and the day's count reach the disk together.
    const StoredWriteBatch batch;
    // Read before spending, as this may add a due life first and the test for a full stock needs
    // the count before the use. A stock of 4 out of 5 keeps the timer already running.
    const int held = GetCurrentHeartCount();
    // A full stock starts counting towards the next life only once it is broken.
    if (held == GetMaxHeartCount())
        Timers().SetTimer(TimerHeartKey, StandardTime().AddMinutes(HEART_CHARGE_MINUTE), true);
    // Asking for 3 with 1 held takes 1 from the wallet and leaves 2 for the inbox.
    const int used = std::clamp(useCount, 0, held);
    if (used > 0) {
        Wallet::Use(kHeart, used, where);
        const auto* timer = GetHeartTimer();
        foundation::Debugger::Verbose(fmt::format("UseHeart:{} {}", Wallet::GetItemCount(kHeart),
                                                  timer ? timer->DestTimeString() : std::string()));
    }
    // The shortfall is paid with free lives waiting in the inbox.
    if (useCount - used > 0) InboxSystem::GetRidOfMainFromFirst(useCount - used);
    foundation::DatePlayerPrefsHelper::AddCountToday(TodayUseHeartCountKey, useCount);
}

// What does not fit under the cap is dropped: adding 3 to 4 of 5 gives 1.
void HeartManager::AddHeart(int amount, const std::string& where) {
    const int addable = GetMaxHeartCount() - GetCurrentHeartCount();
    const int real = std::min(addable, amount);
    foundation::Debugger::Info(fmt::format("AddHeart {} {} {}", amount, addable, real));
    if (real > 0) Wallet::Gain(kHeart, real, where);
    Wallet::Save();
}

// Reads the wallet directly, so that filling up neither grants a due life nor starts the
// first-query checks.
void HeartManager::SetMaxHeart(const std::string& where) {
    const int missing = GetMaxHeartCount() - Wallet::GetItemCount(kHeart);
    if (missing > 0) Wallet::Gain(kHeart, missing, where);
    Wallet::Save();
}

void HeartManager::UpdateTimer() {
    const int held = GetCurrentHeartCount();
    const int cap = GetMaxHeartCount();
    if (held > cap) UseHeart(held - cap, "Bonus max heart time over");
}

// The timer already covers the next life, so one interval less is added. With 2 of 5 held and the
// next life at 10:00, that is 3 * 30 - 30 = 60 minutes, giving 11:00.
host::DateTime HeartManager::GetHeartFullTime() {
    const int held = GetCurrentHeartCount();
    const int cap = GetMaxHeartCount();
    const auto* timer = GetHeartTimer();
    if (held >= cap || !timer) return host::DateTime();
    return timer->DestTime().AddMinutes((cap - held) * HEART_CHARGE_MINUTE - HEART_CHARGE_MINUTE);
}

// Null until the first timer is set, which GetCurrentHeartCount takes as a new installation.
foundation::CountdownTimer* HeartManager::GetHeartTimer() {
    return Timers().GetTimer(TimerHeartKey);
}

foundation::CountdownTimer* HeartManager::GetInfiniteHeartTimer() {
    return Timers().GetTimer(TimerInfiniteHeartKey);
}

foundation::CountdownTimer* HeartManager::GetBonusMaxHeartTimer() {
    return Timers().GetTimer(BonusMaxHeartTimerKey);
}

bool HeartManager::IsInfiniteHeart() {
    auto* timer = GetInfiniteHeartTimer();
    if (!timer) return false;
    // The period keeps its end time but follows the clock available now, server time when valid
    // and the other one when not.
    if (timer->UseServerTime() != ServerTimeValid()) {
        Timers().SetTimer(TimerInfiniteHeartKey, timer->DestTime(), ServerTimeValid());
        SaveStoredPreferences();
    }
    if (timer->StartTime() > StandardTime()) {
        // The clock went back behind the period's start.
        Timers().RemoveTimer(TimerInfiniteHeartKey);
        SaveStoredPreferences();
        return false;
    }
    return !timer->IsDone();
}

void HeartManager::AddInfiniteHeartTime(int addMinute) {
    Timers().AddTimeToTimer(TimerInfiniteHeartKey, addMinute, ServerTimeValid());
    SaveStoredPreferences();
}

bool HeartManager::IsBonusMaxHeart() {
    const auto* timer = GetBonusMaxHeartTimer();
    return timer && !timer->IsDone();
}

void HeartManager::AddBonusMaxHeartTime(int addMinute) {
    Timers().AddTimeToTimer(BonusMaxHeartTimerKey, addMinute, ServerTimeValid());
    SaveStoredPreferences();
}

void HeartManager::SetBonusMaxHeartTimer(host::DateTime destTime) {
    Timers().SetTimer(BonusMaxHeartTimerKey, destTime, true);
    SaveStoredPreferences();
}

void HeartManager::SetInfiniteHeartTimer(host::DateTime destTime) {
    Timers().SetTimer(TimerInfiniteHeartKey, destTime, true);
    SaveStoredPreferences();
}

int HeartManager::GetTodayUseHeart() {
    return foundation::DatePlayerPrefsHelper::GetCountToday(TodayUseHeartCountKey, 0);
}

void HeartManager::SetHeartCheckerForInterruptiveQuit(bool willSet) {
    PlayerPrefsHelper::SetBool(InterruptionKey, willSet);
}

bool HeartManager::WasInterruptiveQuit() {
    return PlayerPrefsHelper::GetBool(InterruptionKey);
}

// The wallet item counts minutes: 60 of them leave the wallet and lengthen the infinite timer by
// 60 minutes. The id test is needed because the wallet signal passes its changed item here without
// filtering.
void HeartManager::UseLeftInfiniteHeart(InventoryItem& held, int minutes) {
    if (minutes <= 0 || held.id != kInfiniteHeart) return;
    // The wallet's own use below raises a negative change, which this ignores.
    Wallet::Use(kInfiniteHeart, minutes);
    AddInfiniteHeartTime(minutes);
    Wallet::Save();
}

// Spends what is already there before subscribing, then converts later gains as they come in.
void HeartManager::CheckInfiniteHeartInWallet() {
    if (auto* held = Wallet::Get(kInfiniteHeart); held && held->count > 0)
        UseLeftInfiniteHeart(*held, held->count);
    walletChanged_ = Wallet::itemChangedCallback().Connect(
        [this](InventoryItem& held, int change) { UseLeftInfiniteHeart(held, change); });
}

// The charge goes through UseHeart, so it costs nothing during infinite lives.
void HeartManager::CheckInterruptiveQuit() {
    if (!WasInterruptiveQuit()) return;
    // The mark goes out in the same write as the life, so that no kill charges twice or not at all.
    foundation::StoredPreferences().SetInt(InterruptionKey, 0);
    UseHeart(1, "InterruptiveQuit");
    SaveStoredPreferences();
}

// A period that is not running leaves its field untouched. The checks also ensure that the timers
// dereferenced here exist.
void HeartManager::SaveData(UserGlobalData& data) {
    if (IsInfiniteHeart())
        data.infiniteHeartEnd = foundation::ToTimestamp(GetInfiniteHeartTimer()->DestTime());
    if (IsBonusMaxHeart())
        data.bonusMaxHeartEnd = foundation::ToTimestamp(GetBonusMaxHeartTimer()->DestTime());
}

// The loaded end times replace the local timers; they do not extend them.
void HeartManager::LoadData(const UserGlobalData& data) {
    SetInfiniteHeartTimer(foundation::ToDateTime(data.infiniteHeartEnd));
    SetBonusMaxHeartTimer(foundation::ToDateTime(data.bonusMaxHeartEnd));
}

// The bonus cap timer is left as it is.
void HeartManager::OnResetTime() {
    Timers().RemoveTimer(TimerInfiniteHeartKey);
    Timers().SetTimer(TimerHeartKey, StandardTime().AddMinutes(HEART_CHARGE_MINUTE), true);
    SaveStoredPreferences();
}

}  // namespace game
