/*
 * Finds how far the device clock is from a time service and answers daily, weekly and elapsed-time
 * questions on the resulting standard time. Start and each resume run OnResume, which fetches the
 * time once and records the app start as soon as ServerTime is valid, then passes it to the cached
 * countdowns. The date helpers save a date or count in the preferences and compare it with
 * GetStandardTime when asked. Counters need a second key that holds the day or week their count
 * belongs to.
 */
#include "foundation/time/game_time.h"

#include "foundation/network/network_checker.h"
#include "foundation/storage/player_prefs.h"
#include "foundation/time/countdown_timers.h"
#include "foundation/time/server_time.h"
#include "host/core/app.h"
#include "host/core/http.h"
#include "host/core/scheduler.h"

namespace foundation {

// The manager's waits; they belong to its scope, which closes when it goes.
struct ServerTimeManager::Routines : host::Counted {
    explicit Routines(ServerTimeManager* owner) : owner(owner) {}
    ServerTimeManager* owner;

    host::Task<> Fetch() {
        host::HttpRequest request;
        request.url = ServiceEndpoints::Instance().TimeServiceUrl();
        const auto response = co_await host::App::Get().Service<host::HttpClient>().Send(std::move(request));
        if (!response.Ok()) {
            // A failed request clears the flag but leaves the stored gap from an earlier fetch in
            // place.
            owner->isSuccessServerTime_ = false;
            co_return;
        }
        const auto time =
            host::DateTime::ParseExact(response.Text(), "yyyyMMddHHmmss", host::DateTimeKind::Utc);
        // A reply that is not a date changes neither the gap nor the flag.
        if (!time) co_return;
        // The gap is server minus device: server 12:00:30 against device 12:00:00 stores 30, and a
        // device running ahead gives a negative number. As a float it holds whole seconds exactly
        // up to 16777216, about 194 days.
        FloatPlayerPrefs{kGapTotalSecondsKey}.Set(
            static_cast<float>((*time - host::DateTime::UtcNow()).TotalSeconds()));
        StoredPreferences().Save();
        owner->isSuccessServerTime_ = true;
    }

    host::Task<> RecordStart() {
        // Without this wait SetMostRecentStartServerTime would return without recording anything.
        co_await host::WaitUntil([] { return ServerTime::Instance().IsValidServerTime(); });
        owner->SetMostRecentStartServerTime(GetLocalCurrentServerTime());
        // Must follow the recording, because each timer reads the start back through
        // GetMostRecentStartTime.
        CountdownTimerManager::Instance().UpdateCachedTimersStartTime();
    }
};

ServerTimeManager::ServerTimeManager() : mostRecentStartLocalTime_(host::DateTime::Now()) {
    // The start stored earlier stands in until RecordStart replaces it; when it does not parse,
    // the member keeps its initial value.
    const auto stored = StoredPreferences().GetString(kMostRecentStartServerTimeKey);
    if (const auto parsed = host::DateTime::Parse(stored, host::DateTimeKind::Local))
        mostRecentStartServerTime_ = *parsed;
    onPause_ = host::App::Get().onPause.Connect([this](bool paused) {
        if (!paused) OnResume();
    });
}

ServerTimeManager& ServerTimeManager::Instance() {
    return host::App::Get().Service<ServerTimeManager>();
}

void ServerTimeManager::Start() {
    OnResume();
}

void ServerTimeManager::OnResume() {
    auto routines = host::MakeRef<Routines>(this);
    if (!fetchStarted_) {
        // Set before the request is even sent, so a later resume does not fetch again, whether or
        // not the first attempt succeeded. RecordStart below runs on each resume.
        fetchStarted_ = true;
        tasks_.Start(routines->Fetch());
    }
    tasks_.Start(routines->RecordStart());
}

bool ServerTimeManager::CanUseServerTime() const {
    // The flag tells of a past fetch and the network test of this moment; both must hold.
    return DeviceNetwork::Instance().isAvailable() && isSuccessServerTime_;
}

void ServerTimeManager::SetMostRecentStartServerTime(host::DateTime newStartTime) {
    if (!ServerTime::Instance().IsValidServerTime()) return;
    mostRecentStartServerTime_ = newStartTime;
    // The text drops fractions of a second, while the member keeps them until the next run.
    StoredPreferences().SetString(kMostRecentStartServerTimeKey, newStartTime.Format("yyyy/MM/dd HH:mm:ss"));
}

host::DateTime ServerTimeManager::GetMostRecentStartTime(bool useServerTime) const {
    return useServerTime ? mostRecentStartServerTime_ : mostRecentStartLocalTime_;
}

host::DateTime ServerTimeManager::GetUtcCurrentServerTime() {
    return ClientTime::Instance().GetClientTime(false);
}

host::DateTime ServerTimeManager::GetLocalCurrentServerTime() {
    // SpecifyKind relabels the time as UTC without shifting it, so that ToLocalTime applies the
    // device's zone: 03:00 becomes 12:00 at UTC+9.
    return ClientTime::Instance().GetClientTime(false).SpecifyKind(host::DateTimeKind::Utc).ToLocalTime();
}

host::DateTime ServerTimeManager::GetLocalTime(bool useServerTime) {
    // Either way the result is in the device's zone, so times from the two clocks can be compared.
    return useServerTime ? GetLocalCurrentServerTime() : host::DateTime::Now();
}

host::DateTime DatePlayerPrefsHelper::GetSavedDateTime(const std::string& key, host::DateTime defaultValue) {
    const auto text = StoredPreferences().GetString(key);
    return host::DateTime::ParseExact(text, kSavedDateFormat).value_or(defaultValue);
}

void DatePlayerPrefsHelper::SetDateTime(const std::string& key, host::DateTime value) {
    StoredPreferences().SetString(key, value.Format(kSavedDateFormat));
}

host::DateTime DatePlayerPrefsHelper::GetStandardTime() {
    return ServerTimeManager::GetLocalCurrentServerTime();
}

bool DatePlayerPrefsHelper::GetDidToday(const std::string& key, bool willBlameToAbuse) {
    const auto stored = GetSavedDateTime(key).Date();
    const auto today = GetStandardTime().Date();
    // The two differ when the saved day lies ahead, as after a clock was set back: saved on the
    // 10th and asked on the 9th, the flag gives true and its absence false.
    return willBlameToAbuse ? stored >= today : stored == today;
}

bool DatePlayerPrefsHelper::GetDidThisWeek(const std::string& key) {
    return TimeHelper::IsOnSameWeekBetween(GetSavedDateTime(key), GetStandardTime());
}

bool DatePlayerPrefsHelper::GetDidWithinTime(const std::string& key, host::TimeSpan timeElapsed) {
    const auto stored = GetSavedDateTime(key);
    // Saturating: a far span from the minimum date must not throw.
    if (timeElapsed.Ticks() > host::DateTime::kMaxTicks - stored.Ticks()) return true;
    // The end is exclusive: saved at 10:00 with a span of one hour, this is true at 10:59 and
    // false at 11:00.
    return stored + timeElapsed > GetStandardTime();
}

void DatePlayerPrefsHelper::SetDidToday(const std::string& key, bool value) {
    // Clearing writes a default date and keeps the key. A set mark is midnight of today, enough
    // for day and week questions.
    SetDateTime(key, value ? GetStandardTime().Date() : host::DateTime());
}

void DatePlayerPrefsHelper::SetDidNow(const std::string& key, bool value) {
    // Keeps the time of day, which GetDidWithinTime needs; a mark from SetDidToday would count
    // from midnight.
    SetDateTime(key, value ? GetStandardTime() : host::DateTime());
}

namespace {

std::string CountDateKey(const std::string& key) {
    // Part of the stored form: with another suffix the saved days would not be found, and running
    // counts would start afresh.
    return key + "_LAST_DATE_CHECK_KEY";
}

}  // namespace

int DatePlayerPrefsHelper::GetCountToday(const std::string& key, int defaultValue) {
    const std::string checkKey = CountDateKey(key);
    const auto today = GetStandardTime().Date();
    // Less-than and not unequal: a saved day ahead of today leaves the count alone, so setting the
    // clock back does not renew it.
    if (GetSavedDateTime(checkKey) < today) {
        // Until the server's time is known, today is the device's: a new day there reads as a
        // fresh count but is not marked, or a device clock ahead would start the server's today
        // afresh and carry its count into the server's tomorrow.
        if (!ServerTime::Instance().IsValidServerTime()) return defaultValue;
        // Marking the day and resetting the count go together; without the mark each later read
        // today would reset the count again.
        SetDateTime(checkKey, today);
        StoredPreferences().SetInt(key, defaultValue);
    }
    return StoredPreferences().GetInt(key, defaultValue);
}

void DatePlayerPrefsHelper::SetCountToday(const std::string& key, int value) {
    // A count set is today's, whichever clock tells the day.
    const std::string checkKey = CountDateKey(key);
    const auto today = GetStandardTime().Date();
    // Without moving the mark, the next GetCountToday would see an old day and reset the value set
    // here. A mark already at or past today stays.
    if (GetSavedDateTime(checkKey) < today) SetDateTime(checkKey, today);
    StoredPreferences().SetInt(key, value);
}

void DatePlayerPrefsHelper::AddCountToday(const std::string& key, int howMany) {
    // The read comes first because it handles the change of day: with 4 left from yesterday,
    // adding 1 gives 1, not 5.
    SetCountToday(key, GetCountToday(key, 0) + howMany);
}

int DatePlayerPrefsHelper::GetCountThisWeek(const std::string& key, int defaultValue) {
    const std::string markerKey = key + "_이번주대표날짜키";
    const auto today = GetStandardTime().Date();
    const auto marker =
        host::DateTime::ParseExact(StoredPreferences().GetString(markerKey), kSavedDateFormat);
    if (!marker) {
        // The week this counter belongs to starts being known now, so that it resets next week;
        // an unreadable marker is replaced too, or the counter would never reset again.
        SetDateTime(markerKey, today);
    } else if (!TimeHelper::IsOnSameWeekBetween(*marker, today)) {
        // Any other week resets the count, an earlier one too, unlike the daily counter. Moving
        // the marker keeps the next read from resetting it again.
        SetDateTime(markerKey, today);
        StoredPreferences().SetInt(key, defaultValue);
    }
    return StoredPreferences().GetInt(key, defaultValue);
}

host::DateTime TimeHelper::GetCurrentTime(bool useServerTime) {
    return ServerTimeManager::GetLocalTime(useServerTime);
}

host::DateTime TimeHelper::GetNextDateTo(int dayOfWeek, bool useServerTime) {
    const auto tomorrow = GetCurrentTime(useServerTime).Date().AddDays(1);
    // Counting from tomorrow means that asking for Monday on a Monday gives the one a week later.
    // The second % keeps the step within 0 to 6: for Monday (1) when tomorrow is Saturday (6), -5
    // becomes 2.
    return tomorrow.AddDays(((dayOfWeek - tomorrow.DayOfWeek()) % 7 + 7) % 7);
}

host::DateTime TimeHelper::GetCurrentWeekDateTime(bool useServerTime, int dayOfWeek, int hours, int minutes,
                                                  int seconds) {
    const auto today = ServerTimeManager::GetLocalTime(useServerTime).Date();
    // The day difference can be negative, so the result may already be past; it stays in the
    // current week and does not roll on to the next.
    return today.AddDays(DayOfWeekIndex(dayOfWeek) - DayOfWeekIndex(today.DayOfWeek()))
        .AddHours(hours)
        .AddMinutes(minutes)
        .AddSeconds(seconds);
}

host::TimeSpan TimeHelper::GetSpanUntilTomorrow() {
    // The clock is read once, so both uses fall on the same day; two reads around midnight could
    // give a negative span.
    const auto now = host::DateTime::Now();
    return now.Date().AddDays(1) - now;
}

std::string TimeHelper::GetEventTimerFormat(host::TimeSpan span) {
    // Once there is a whole day the rest is dropped: 2 days 5 hours shows "2 days", while 5 hours
    // shows "05:00:00".
    return span.Days() != 0 ? "%d' days'" : "hh':'mm':'ss";
}

bool TimeHelper::IsOnSameWeekBetween(host::DateTime date1, host::DateTime date2) {
    // Years up to 1999 stand for no real date, so even two equal ones do not match.
    if (date1.Year() <= 1999 || date2.Year() <= 1999) return false;
    const auto monday = [](host::DateTime date) {
        // Steps back to Monday, with Sunday as 0: Monday goes back 0 days, Saturday 5 and Sunday
        // 6, so Sunday closes the week. Comparing whole dates lets late December and early January
        // share a week.
        return date.Date().AddDays(-((date.DayOfWeek() + 6) % 7));
    };
    try {
        return monday(date1) == monday(date2);
    } catch (const std::exception&) {
        return false;
    }
}

bool TimeHelper::IsWeekend() {
    // Goes by the device clock, unlike the saved-date helpers; 0 is Sunday and 6 Saturday.
    const int day = host::DateTime::Now().DayOfWeek();
    return day == 0 || day == 6;
}

}  // namespace foundation
