#pragma once
// Lives: the wallet item "heart" under a cap of 5 (8 while the bonus timer runs), refilled one
// life every 30 minutes, lazily at each count query; periods of infinite lives; the daily count of
// lives used; and the life lost when the app was killed in a level. A shortfall of lives is paid
// from the inbox of free lives.

#include <string>

#include "game/economy/lives/heart_status.h"
#include "host/core/date_time.h"
#include "host/core/signal.h"

namespace game {

struct InventoryItem;
struct UserGlobalData;

class HeartManager final : public IHeartStatusMediator {
  public:
    static constexpr int MAX_HEART = 5;
    static constexpr int BONUS_MAX_HEART = 8;
    static constexpr int HEART_CHARGE_MINUTE = 30;
    static constexpr const char* TimerHeartKey = "TIMER_HEART";
    static constexpr const char* TimerInfiniteHeartKey = "TIMER_INFINITE_HEART";
    static constexpr const char* BonusMaxHeartTimerKey = "BONUS_MAX_HEART_TIMER_KEY";
    static constexpr const char* TodayUseHeartCountKey = "TODAY_USE_HEART_COUNT_KEY";
    static constexpr const char* InterruptionKey = "HeartManager_GameInterruption";

    static HeartManager& Instance();

    // Trims lives above the cap (left over from an ended bonus period).
    int GetMaxHeartCount() override;
    int GetCurrentHeartCount() override;
    bool IsFull() override;
    bool CanUseHeart(int useCount);
    void UseHeart(int useCount, const std::string& where);
    void AddHeart(int amount, const std::string& where);
    void SetMaxHeart(const std::string& where);
    void UpdateTimer();
    // When lives will be full; the zero date when they are.
    host::DateTime GetHeartFullTime();
    foundation::CountdownTimer* GetHeartTimer() override;
    foundation::CountdownTimer* GetInfiniteHeartTimer() override;
    foundation::CountdownTimer* GetBonusMaxHeartTimer();
    bool IsInfiniteHeart() override;
    void AddInfiniteHeartTime(int addMinute) override;
    bool IsBonusMaxHeart();
    void AddBonusMaxHeartTime(int addMinute);
    void SetBonusMaxHeartTimer(host::DateTime destTime);
    int GetTodayUseHeart();
    // Set while a level is unfocused; a killed app finds it set at the next start.
    void SetHeartCheckerForInterruptiveQuit(bool willSet);

    void SaveData(UserGlobalData& data);
    void LoadData(const UserGlobalData& data);

    // The developer clock went back to the real time: infinite lives end, the refill restarts.
    void OnResetTime();

  private:
    static host::DateTime StandardTime();
    void SetInfiniteHeartTimer(host::DateTime destTime);
    void SetUpFirstTimerAtInstallation();
    void CheckInfiniteHeartInWallet();
    void UseLeftInfiniteHeart(InventoryItem& item, int minutes);
    void CheckInterruptiveQuit();
    bool WasInterruptiveQuit();

    bool hasCheckedWallet_ = false;
    host::Subscription walletChanged_;
};

}  // namespace game
