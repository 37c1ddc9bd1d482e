/*
 * Runs named countdowns against the server-based or the device clock and stores each as JSON in
 * the preferences. GetTimer and SetTimer both go through cachedTimers_, load or create a timer
 * there, and then bring its start up to the latest recorded by ServerTimeManager. AddTimeToTimer
 * builds on both. Time left is not stored but worked out from the end and the current clock at
 * each call.
 */
#include "foundation/time/countdown_timers.h"

#include <fmt/format.h>

#include "foundation/data/json_record.h"
#include "foundation/diagnostics/debugger.h"
#include "foundation/storage/player_prefs.h"
#include "foundation/time/game_time.h"
#include "host/core/app.h"

namespace foundation {
namespace {

host::DateTime ClockNow(bool useServerTime) {
    return ServerTimeManager::GetLocalTime(useServerTime);
}

}  // namespace

std::string CountdownTimer::StartTimeString() const {
    return startTime_.Format(CountdownTimerManager::kTimerDateFormat);
}

std::string CountdownTimer::DestTimeString() const {
    return destTime_.Format(CountdownTimerManager::kTimerDateFormat);
}

host::TimeSpan CountdownTimer::Span() const {
    return destTime_ - ClockNow(useServerTime_);
}

bool CountdownTimer::IsDone() const {
    // The exact end already counts as done, when Span is zero.
    return destTime_ <= ClockNow(useServerTime_);
}

std::string CountdownTimer::DefaultFormatString() const {
    return CountdownTimerManager::GetTimeFormat(Span());
}

std::string CountdownTimer::DisplayByFormat(std::string_view formatString) const {
    // A leading % only marks a one-letter format as a format.
    if (!formatString.empty() && formatString.front() == '%') formatString.remove_prefix(1);
    return Span().Format(formatString);
}

bool CountdownTimer::SetStartTime(host::DateTime newStartTime) {
    // An equal time does not count as a move, which spares UpdateTimerStartTime a write to the
    // store when nothing changed.
    if (newStartTime <= startTime_) return false;
    startTime_ = newStartTime;
    return true;
}

CountdownTimerManager& CountdownTimerManager::Instance() {
    return host::App::Get().Service<CountdownTimerManager>();
}

// A failed load is not cached, so the next call tries the store again. The pointer belongs to the
// map and is good until RemoveTimer for that key.
CountdownTimer* CountdownTimerManager::GetTimer(const std::string& key) {
    auto it = cachedTimers_.find(key);
    if (it == cachedTimers_.end()) {
        auto loaded = LoadTimer(key);
        if (!loaded) return nullptr;
        it = cachedTimers_.emplace(key, std::move(loaded)).first;
    }
    UpdateTimerStartTime(key, *it->second);
    return it->second.get();
}

CountdownTimer& CountdownTimerManager::SetTimer(const std::string& key, host::DateTime destTime,
                                                bool useServerTime) {
    auto& slot = cachedTimers_[key];
    if (slot) {
        // Changing the existing object in place keeps pointers from GetTimer valid and leaves its
        // start as it was.
        slot->Init(destTime, useServerTime);
    } else {
        slot = std::make_unique<CountdownTimer>(destTime, useServerTime);
    }
    // Comes before the save so that the stored JSON carries the updated start.
    UpdateTimerStartTime(key, *slot);
    SaveTimer(key, *slot);
    return *slot;
}

void CountdownTimerManager::SaveTimer(const std::string& key, const CountdownTimer& timer) {
    // The date format stops at whole seconds: an end at 10:00:05.8 is read back as 10:00:05 in a
    // later run.
    StoredPreferences().SetString(
        key, ToJson(SerializedTimer{timer.StartTimeString(), timer.DestTimeString(), timer.UseServerTime()}));
}

std::unique_ptr<CountdownTimer> CountdownTimerManager::LoadTimer(const std::string& key) {
    const auto text = StoredPreferences().GetString(key);
    if (text.empty()) return nullptr;
    SerializedTimer stored;
    try {
        stored = FromJson<SerializedTimer>(text);
    } catch (const JsonError& error) {
        host::LogError("", "CountdownTimerManager::LoadTimer - {}: {}", key, error.what());
        return nullptr;
    }
    const auto start = host::DateTime::Parse(stored.startTimeString);
    const auto dest = host::DateTime::Parse(stored.destTimeString);
    // One unreadable date discards the whole timer, and GetTimer then answers null as if nothing
    // were stored.
    if (!start || !dest) return nullptr;
    auto timer = std::make_unique<CountdownTimer>(*dest, stored.useServerTime);
    timer->SetStartTime(*start);
    return timer;
}

void CountdownTimerManager::RemoveTimer(const std::string& key) {
    // Destroys the timer, so earlier pointers and references to it must not be used again.
    cachedTimers_.erase(key);
    StoredPreferences().DeleteKey(key);
}

void CountdownTimerManager::UpdateTimerStartTime(const std::string& key, CountdownTimer& timer) {
    const auto recorded = ServerTimeManager::Instance().GetMostRecentStartTime(timer.UseServerTime());
    // A start that moved is written under its own key; the timer's JSON is not rewritten here.
    if (timer.SetStartTime(recorded)) StoredPreferences().SetString(key + "_START", timer.StartTimeString());
}

void CountdownTimerManager::UpdateCachedTimersStartTime() {
    for (auto& [key, timer] : cachedTimers_)
        UpdateTimerStartTime(key, *timer);
}

void CountdownTimerManager::AddTimeToTimer(const std::string& key, double addMinute, bool useServerTime) {
    const auto now = ClockNow(useServerTime);
    const auto* timer = GetTimer(key);
    // With 10 minutes left, adding 5 ends the timer 15 minutes from now; a finished or missing one
    // ends 5 minutes from now.
    const auto base = timer && !timer->IsDone() ? timer->DestTime() : now;
    try {
        // AddMinutes is worked out before SetTimer is entered, so when it throws the timer stays
        // unchanged.
        SetTimer(key, base.AddMinutes(addMinute), useServerTime);
    } catch (const std::out_of_range&) {
        Debugger::Verbose(fmt::format(
            "TimerManager :: AddTimeToTimer : SetTimer ArgumentOutOfRangeException, addMinute : {}",
            addMinute));
    }
}

// Each test relies on the ones before it having failed. Examples: 45 min 10 s gives "45m 10s", 2 h
// 0 min 30 s gives "2h", 2 h 5 min gives "2h 5m", 1 day 50 min gives "1d", and 1 day 3 h gives "1d
// 3h". A negative span takes the first form.
std::string CountdownTimerManager::GetTimeFormat(host::TimeSpan span) {
    if (span.TotalHours() < 1) return "m'm 's\\s";
    if (span.TotalDays() < 1 && span.Minutes() < 1) return "h\\h";
    if (span.TotalDays() < 1) return "h'h 'm\\m";
    if (span.Hours() < 1) return "d\\d";
    return "d'd 'h\\h";
}

std::string CountdownTimerManager::GetHeartTimeFormat(host::TimeSpan span) {
    // Under an hour the minutes and seconds are padded, so 5 min 9 s shows as 05:09.
    return span.TotalHours() < 1 ? "mm\\:ss" : GetTimeFormat(span);
}

}  // namespace foundation
