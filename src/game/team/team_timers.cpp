/*
 * Keeps named timers in a memory cache backed by JSON text in the stored preferences, and turns
 * time spans into display text. SetTimer writes both places, while TryGetTimer fills the cache
 * from the preferences on first use. TeamTimerSource puts the same store behind numeric timer
 * types, turning each number into a string key before it forwards the call. Start times, IsDone
 * and Span all measure with the local form of server time from TeamClock.
 */
#include "game/team/team_timers.h"

#include <fmt/format.h>

#include "foundation/data/json_record.h"
#include "foundation/storage/player_prefs.h"
#include "foundation/time/server_time.h"
#include "host/core/app.h"
#include "host/core/log.h"

namespace game::team {

namespace {

// These field names are the keys of the saved JSON, so renaming one cuts the link to timers
// already stored.
struct StoredTimer {
    std::string startTimeString;
    std::string destTimeString;
    template <class V>
    void Fields(V& v) {
        v("startTimeString", startTimeString);
        v("destTimeString", destTimeString);
    }
};

}  // namespace

host::DateTime TeamClock::NowUtc() {
    return foundation::ServerTime::Instance().GetServerTime(false);
}

host::DateTime TeamClock::Now() {
    return NowUtc().ToLocalTime();
}

// The coming local midnight, not the moment 24 hours from now.
host::DateTime TeamClock::Tomorrow() {
    return Now().Date().AddDays(1);
}

std::string SpanPattern(host::TimeSpan span, TimerFormat format) {
    const bool days = span.Days() >= 1;
    switch (format) {
        case TimerFormat::Event:
        case TimerFormat::Bundle:
            // With days, minutes and seconds are dropped: 1 day 5 hours 20 minutes shows as "1D
            // 05h".
            return days ? "d'D 'hh'h'" : "hh\\:mm\\:ss";
        case TimerFormat::Reward: {
            std::string pattern;
            if (days) pattern += span.Hours() == 0 && span.Minutes() == 0 ? "d' Days'" : "d'd '";
            if (span.Hours() >= 1) pattern += "h'h '";
            // Minutes appear only below one day: 3 hours 5 minutes gives "3h 05m".
            if (!days && span.Minutes() >= 1) pattern += "mm'm'";
            return pattern;
        }
        case TimerFormat::Heart:
            if (span.Hours() == 0) return "mm\\:ss";
            [[fallthrough]];
        case TimerFormat::Default:
            break;
    }
    return days ? "d'D 'hh\\:mm\\:ss" : "hh\\:mm\\:ss";
}

std::string FormatSpan(host::TimeSpan span, TimerFormat format) {
    return span.Format(SpanPattern(span, format));
}

// Both ends count as running. A clock that reads earlier than startTime also makes the timer done.
bool TeamTimer::IsDone() const {
    const auto now = TeamClock::Now();
    return !(startTime <= now && now <= destTime);
}

// Turns negative once destTime has passed.
host::TimeSpan TeamTimer::Span() const {
    return destTime - TeamClock::Now();
}

TeamTimers& TeamTimers::Instance() {
    return host::App::Get().Service<TeamTimers>();
}

const TeamTimer& TeamTimers::SetTimer(const std::string& key, host::DateTime destTime) {
    TeamTimer& timer = cached_[key];
    timer = {TeamClock::Now(), destTime};
    auto& prefs = foundation::StoredPreferences();
    prefs.SetString(key, foundation::ToJson(StoredTimer{timer.startTime.Format(kDateFormat),
                                                        timer.destTime.Format(kDateFormat)}));
    prefs.Save();
    return timer;
}

// Returns null for a missing key, broken JSON or an unreadable date; none of these is cached, so
// the next call reads the preferences again. A finished timer is still returned, and IsDone tells
// it apart. The pointer leads into the cache, so RemoveTimer on that key ends its life.
const TeamTimer* TeamTimers::TryGetTimer(const std::string& key) {
    if (auto it = cached_.find(key); it != cached_.end()) return &it->second;
    const std::string text = foundation::StoredPreferences().GetString(key);
    if (text.empty()) return nullptr;
    StoredTimer stored;
    try {
        stored = foundation::FromJson<StoredTimer>(text);
    } catch (const foundation::JsonError& error) {
        host::LogError("Team", "{}", error.what());
        return nullptr;
    }
    const auto start = host::DateTime::ParseExact(stored.startTimeString, kDateFormat);
    const auto dest = host::DateTime::ParseExact(stored.destTimeString, kDateFormat);
    if (!start || !dest) return nullptr;
    return &cached_.insert_or_assign(key, TeamTimer{*start, *dest}).first->second;
}

void TeamTimers::RemoveTimer(const std::string& key) {
    // Both copies have to go: with the stored one left, TryGetTimer would bring the timer back.
    cached_.erase(key);
    foundation::StoredPreferences().DeleteKey(key);
}

const TeamTimerType* TeamTimerType::FromName(std::string_view name) {
    // A new timer type has to be added to this list, or its name yields null.
    for (const TeamTimerType* type : {&None, &TeamRequestHeartCooltime})
        if (type->ToString() == name) return type;
    return nullptr;
}

// Type 3 becomes "TIMER_KEY_3". Saved timers are found by this text, so a type's number must stay
// the same.
std::string TeamTimerSource::GetTimerKey(int timerType) {
    return fmt::format("TIMER_KEY_{}", timerType);
}

bool TeamTimerSource::GetTimer(int key, host::DateTime& startTime, host::DateTime& endTime) {
    startTime = {};
    endTime = {};
    const TeamTimer* timer = TeamTimers::Instance().TryGetTimer(GetTimerKey(key));
    if (!timer) return false;
    endTime = timer->destTime;
    return true;
}

// The start passed in is ignored; SetTimer stamps the current time instead.
void TeamTimerSource::SaveTimer(int key, host::DateTime, host::DateTime endTime) {
    TeamTimers::Instance().SetTimer(GetTimerKey(key), endTime);
}

void TeamTimerSource::ClearTimer(int key) {
    TeamTimers::Instance().RemoveTimer(GetTimerKey(key));
}

TeamTimerSource& TeamTimerSource::Shared() {
    return host::App::Get().Service<TeamTimerSource>();
}

}  // namespace game::team
