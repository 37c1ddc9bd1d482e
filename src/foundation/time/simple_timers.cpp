/*
 * Keeps end times by key in a map and in stored preferences. SetTimer writes both, while GetTimer
 * tries the map before the stored text. Nothing ticks: a timer compares its end with the device
 * clock on each call.
 */
#include "foundation/time/simple_timers.h"

#include "foundation/storage/player_prefs.h"
#include "host/core/app.h"
#include "host/core/text_format.h"

namespace foundation {

std::string SimpleTimer::DestTimeString() const {
    return destTime_.Format("yyyy/MM/dd HH:mm:ss");
}

bool SimpleTimer::IsDone() const {
    return destTime_ <= host::DateTime::Now();
}

host::TimeSpan SimpleTimer::Span() const {
    return destTime_ - host::DateTime::Now();
}

std::string SimpleTimer::Display() const {
    return DisplayByFormat("{0:d2}:{1:d2}:{2:d2}");
}

std::string SimpleTimer::DisplayByFormat(std::string_view formatString) const {
    const auto span = Span();
    return host::FormatComposite(formatString, span.Hours(), span.Minutes(), span.Seconds());
}

SimpleTimerManager& SimpleTimerManager::Instance() {
    return host::App::Get().Service<SimpleTimerManager>();
}

SimpleTimer& SimpleTimerManager::SetTimer(const std::string& key, host::DateTime destTime) {
    auto [it, added] = cachedTimers_.try_emplace(key, destTime);
    // An existing timer is changed in place, so references returned earlier for this key stay
    // valid and see the new end.
    if (!added) it->second.Init(destTime);
    SaveTimer(key, it->second);
    return it->second;
}

void SimpleTimerManager::SaveTimer(const std::string& key, const SimpleTimer& timer) {
    // The text holds whole seconds, so an end at 12:00:00.700 loads back as 12:00:00.
    StoredPreferences().SetString(key, timer.DestTimeString());
    StoredPreferences().Save();
}

// The result is a copy; calling Init on it changes neither the map nor the stored end.
std::optional<SimpleTimer> SimpleTimerManager::GetTimer(const std::string& key) {
    if (const auto it = cachedTimers_.find(key); it != cachedTimers_.end()) return it->second;
    return LoadTimer(key);
}

std::optional<SimpleTimer> SimpleTimerManager::LoadTimer(const std::string& key) {
    if (!StoredPreferences().HasKey(key)) return std::nullopt;
    const auto parsed = host::DateTime::Parse(StoredPreferences().GetString(key));
    if (!parsed) return std::nullopt;
    return SimpleTimer(*parsed);
}

}  // namespace foundation
