/*
 * Maps each ready kind to a countdown timer by a key made from its name, and moves the timers'
 * ends to and from the cloud-save record. Calls for other kinds stop at HasTimer, before a key is
 * made. The running check is also where a timer with an impossible start is removed, so asking can
 * change the stored timers.
 */
#include "game/economy/booster/infinite_boosters.h"

#include "foundation/time/countdown_timers.h"
#include "foundation/time/game_time.h"
#include "foundation/time/server_time.h"
#include "game/economy/booster/booster_data.h"

namespace game {
namespace {

constexpr BoosterType kReadyKinds[] = {BoosterType::ROCKET, BoosterType::BOMB, BoosterType::SPELLBOOK};

// BOMB gives "TIMER_INFINITE_BOMB".
std::string TimerKey(BoosterType type) {
    return InfiniteBoosters::kTimerPrefix + std::string(BoosterTypeName(type));
}

bool HasTimer(BoosterType type) {
    return type == BoosterType::ROCKET || type == BoosterType::BOMB || type == BoosterType::SPELLBOOK;
}

// The default branch serves SPELLBOOK, but would also hand its field to a kind without a timer.
// Callers must pass ready kinds only, as the loops over kReadyKinds do.
std::int64_t& FieldOf(InfiniteBoosterTimes& data, BoosterType type) {
    switch (type) {
        case BoosterType::ROCKET:
            return data.infiniteRocketDestTime;
        case BoosterType::BOMB:
            return data.infiniteBombDestTime;
        default:
            return data.infiniteSpellbookDestTime;
    }
}

}  // namespace

foundation::CountdownTimer* InfiniteBoosters::GetInfiniteBoosterTimer(BoosterType type) {
    if (!HasTimer(type)) return nullptr;
    return foundation::CountdownTimerManager::Instance().GetTimer(TimerKey(type));
}

bool InfiniteBoosters::IsInfiniteBooster(BoosterType type) {
    auto* timer = GetInfiniteBoosterTimer(type);
    if (!timer) return false;
    if (timer->StartTime() > foundation::ServerTimeManager::GetLocalTime(true)) {
        // The clock went back behind the timer's recorded start.
        foundation::CountdownTimerManager::Instance().RemoveTimer(TimerKey(type));
        return false;
    }
    return !timer->IsDone();
}

void InfiniteBoosters::SetInfiniteBoosterTimer(BoosterType type, host::DateTime destTime) {
    if (!HasTimer(type)) return;
    foundation::CountdownTimerManager::Instance().SetTimer(TimerKey(type), destTime, true);
}

void InfiniteBoosters::AddInfiniteBoosterTime(BoosterType type, double durationInMinute) {
    if (!HasTimer(type)) return;
    foundation::CountdownTimerManager::Instance().AddTimeToTimer(TimerKey(type), durationInMinute, true);
}

void InfiniteBoosters::AddInfiniteBoosterTime(const std::string& boosterItemId, double durationInMinute) {
    const auto type = BoosterData::GetBoosterTypeFromId(boosterItemId);
    if (type != BoosterType::NONE) AddInfiniteBoosterTime(type, durationInMinute);
}

void InfiniteBoosters::SaveData(InfiniteBoosterTimes& data) {
    for (auto type : kReadyKinds) {
        auto* timer = GetInfiniteBoosterTimer(type);
        // IsInfiniteBooster may delete the timer fetched above, but then it returns false, so the
        // pointer is read only while the timer still exists.
        if (timer && IsInfiniteBooster(type))
            FieldOf(data, type) = foundation::ToTimestamp(timer->DestTime());
    }
}

void InfiniteBoosters::LoadData(const InfiniteBoosterTimes& data) {
    // FieldOf needs a record it can change, hence the copy.
    auto copy = data;
    // All three timers are overwritten, running or not. A field left at 0 sets an end in 1970, so
    // that kind's local time is replaced as well.
    for (auto type : kReadyKinds)
        SetInfiniteBoosterTimer(type, foundation::ToDateTime(FieldOf(copy, type)));
}

}  // namespace game
