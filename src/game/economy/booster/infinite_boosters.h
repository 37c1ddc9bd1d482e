#pragma once
// The ready boosters' unlimited use: one timer a ready kind (rocket, bomb, spell book), kept by
// the countdown timers under "TIMER_INFINITE_" + the kind's name on the server-derived clock.
// While a kind's timer runs, placing it at a level start costs nothing. Timed rewards add to the
// timers, the cloud save carries their ends, and the ready buttons count them down.
//
//   game::InfiniteBoosters::AddInfiniteBoosterTime(BoosterType::BOMB, 30);  // minutes
//   if (game::InfiniteBoosters::IsInfiniteBooster(BoosterType::BOMB)) ...

#include <cstdint>
#include <string>

#include "game/economy/booster/booster_type.h"
#include "host/core/date_time.h"

namespace foundation {
class CountdownTimer;
}

namespace game {

// The unlimited-use ends of the cloud-save record, in milliseconds since 1970.
struct InfiniteBoosterTimes {
    std::int64_t infiniteRocketDestTime = 0;
    std::int64_t infiniteBombDestTime = 0;
    std::int64_t infiniteSpellbookDestTime = 0;
};

class InfiniteBoosters {
  public:
    static inline const std::string kTimerPrefix = "TIMER_INFINITE_";

    // True while the kind's timer runs; a timer whose recorded start lies ahead of now (the clock
    // went back) is deleted and counts as not running. Kinds other than the ready ones have none.
    static bool IsInfiniteBooster(BoosterType boosterType);
    static foundation::CountdownTimer* GetInfiniteBoosterTimer(BoosterType boosterType);
    static void SetInfiniteBoosterTimer(BoosterType boosterType, host::DateTime destTime);
    static void AddInfiniteBoosterTime(BoosterType boosterType, double durationInMinute);
    // By the booster's wallet item; an item of no booster changes nothing.
    static void AddInfiniteBoosterTime(const std::string& boosterItemId, double durationInMinute);
    // Writes the end of each running timer; the fields of stopped ones keep their values.
    static void SaveData(InfiniteBoosterTimes& data);
    static void LoadData(const InfiniteBoosterTimes& data);
};

}  // namespace game
