/*
 * Keeps the player's level progress, streaks and shared typed settings in one preferences store,
 * and saves after a write. The two level maxima pass through a range check both when read and when
 * written, so a damaged value is repaired at its first reading. A played level is recorded through
 * UpdateFirstTryLevel, which has to ask whether the attempt is the first before it raises the
 * stored maximum. The two streak counters share one day-long window, and reading either may reset
 * both. While a StoredWriteBatch lives, the saves asked for here wait for it.
 */
#include "game/economy/progress/player_info.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>
#include <unordered_map>

#include "foundation/config/game_constants.h"
#include "foundation/diagnostics/debugger.h"
#include "foundation/storage/player_prefs.h"
#include "foundation/time/game_time.h"
#include "host/core/app.h"
#include "host/core/resources.h"

namespace game {
namespace {

host::Preferences& Prefs() {
    return foundation::StoredPreferences();
}

void StoreInt(const std::string& key, int value) {
    Prefs().SetInt(key, value);
    SaveStoredPreferences();
}

// The number of levels the game ships: levels/1, levels/2, ... as far as they go; counted once.
struct ShippedLevels {
    // -1 stands for not yet counted, so a catalogue found empty is remembered as 0 and not probed
    // again.
    int count = -1;
    int Count() {
        if (count < 0) {
            const auto& resources = host::App::Get().Service<host::Resources>();
            count = 0;
            // Probing stops at the first missing number, so the numbering must have no gap: with
            // levels/1, levels/2 and levels/4 present the count is 2.
            while (resources.Exists(fmt::format("levels/{}", count + 1)))
                ++count;
        }
        return count;
    }
};

// The typed handles of the shared access, made on first use of a key and kept for the run.
struct PrefsHandles {
    // Adding elements to an unordered_map leaves references to the others valid, so a handle
    // returned below stays good while more keys are added.
    std::unordered_map<std::string, foundation::IntPlayerPrefs> ints;
    std::unordered_map<std::string, foundation::DateTimePlayerPrefs> dates;

    static PrefsHandles& Instance() { return host::App::Get().Service<PrefsHandles>(); }
    const foundation::IntPlayerPrefs& Int(const std::string& key) {
        return ints.try_emplace(key, foundation::IntPlayerPrefs{key}).first->second;
    }
    const foundation::DateTimePlayerPrefs& Date(const std::string& key) {
        auto [it, made] =
            dates.try_emplace(key, foundation::DateTimePlayerPrefs{key, host::DateTime::MinValue()});
        // `made` limits the check to a key's first use in the run, and HasKey keeps a date saved
        // in an earlier run from being overwritten.
        if (made && !Prefs().HasKey(key)) {
            it->second.Set(host::DateTime::MinValue());
            SaveStoredPreferences();
        }
        return it->second;
    }
};

}  // namespace

namespace {

// Far past any level catalogue the game can hold: a level count beyond it is damage.
constexpr int kLevelCountCeiling = 10000;
constexpr const char* kUnreadableSuffix = "_UNREADABLE";

// The keys whose stored value was out of its range, each logged once a run.
struct ReportedReads {
    std::set<std::string, std::less<>> keys;
    bool First(std::string_view key) { return keys.emplace(key).second; }
};

// A stored count read into low..high. A value that is no whole number is kept aside under
// `<key>_UNREADABLE` and reads as `low`; one out of range reads as the nearer end. Either is
// logged, once a run.
int ReadCount(const char* key, int low, int high) {
    auto& prefs = Prefs();
    const auto kind = prefs.KindOf(key);
    if (!kind) return low;
    auto& reported = host::App::Get().Service<ReportedReads>();
    if (*kind != host::Preferences::Kind::Int) {
        if (reported.First(key)) {
            const auto text = prefs.AsText(key);
            foundation::Debugger::Error(
                fmt::format("{} holds \"{}\", which is no count; kept under {}{}, read as {}", key, text, key,
                            kUnreadableSuffix, low));
            // `text` was taken before the key is overwritten, and one save covers both entries. A
            // text "abc" under HIGHEST_CLEARED_LEVEL moves to HIGHEST_CLEARED_LEVEL_UNREADABLE,
            // and the key then holds 0.
            prefs.SetString(std::string(key) + kUnreadableSuffix, text);
            prefs.SetInt(key, low);
            SaveStoredPreferences();
        }
        return low;
    }
    const int value = prefs.GetInt(key, low);
    // With the range 0..10000, a stored 12000 reads as 10000 and a stored -3 as 0.
    const int read = std::clamp(value, low, high);
    if (read != value) {
        // Damage, not progress: the sound value is written back, so it is refused once.
        foundation::Debugger::Warning(
            fmt::format("{} holds {}, out of {}..{}; read as {} and stored so", key, value, low, high, read));
        prefs.SetInt(key, read);
        SaveStoredPreferences();
    }
    return read;
}

int LevelCount(int value) {
    return std::clamp(value, 0, kLevelCountCeiling);
}

}  // namespace

void SaveStoredPreferences() {
    Prefs().Save();
}

// The hold is a member, so it lasts as long as the batch object. The batch must be a named local:
// a temporary would end within its own statement.
StoredWriteBatch::StoredWriteBatch() : hold_(Prefs().HoldSaves()) {}

int PlayerInfo::HighestClearedLevelIndex() {
    return ReadCount(kHighestClearedLevelKey, 0, kLevelCountCeiling);
}

void PlayerInfo::SetHighestClearedLevelIndex(int value) {
    StoreInt(kHighestClearedLevelKey, LevelCount(value));
}

int PlayerInfo::HighestAttemptedLevelIndex() {
    return ReadCount(kHighestTriedLevelKey, 0, kLevelCountCeiling);
}

void PlayerInfo::SetHighestAttemptedLevelIndex(int value) {
    StoreInt(kHighestTriedLevelKey, LevelCount(value));
}

bool PlayerInfo::CanPlayLevel() {
    // The cleared count doubles as the next level's index, so `<` is the exact test: 5 cleared of
    // 6 leaves index 5 to play, 6 of 6 leaves nothing.
    return HighestClearedLevelIndex() < host::App::Get().Service<ShippedLevels>().Count();
}

bool PlayerInfo::IsLevelFirstTryCleared(int levelIndex) {
    // The key's presence is the record and its value is not looked at, so storing 0 would not take
    // the mark back.
    return Prefs().HasKey(fmt::format("{}{}", kFirstTryClearedLevelKey, levelIndex));
}

void PlayerInfo::SetLevelFirstTryClear(int levelIndex) {
    StoreInt(fmt::format("{}{}", kFirstTryClearedLevelKey, levelIndex), 1);
}

host::DateTime PlayerInfo::LastOnlineLoginDate() {
    return foundation::DatePlayerPrefsHelper::GetSavedDateTime(kLastOnlineLoginDateKey,
                                                               host::DateTime::MinValue());
}

void PlayerInfo::SetLastOnlineLoginDate(host::DateTime date) {
    foundation::DatePlayerPrefsHelper::SetDateTime(kLastOnlineLoginDateKey, date);
    SaveStoredPreferences();
}

void PlayerInfo::UpdateLastOnlineLoginDate() {
    if (!foundation::ServerTimeManager::Instance().CanUseServerTime()) return;
    SetLastOnlineLoginDate(foundation::ServerTimeManager::GetLocalTime(!foundation::Define::IsTesting()));
}

bool PlayerInfo::AlwaysDisableTutorial() {
    return Prefs().GetInt(kAlwaysDisableTutorialKey, 0) == 1;
}

void PlayerInfo::SetAlwaysDisableTutorial(bool value) {
    StoreInt(kAlwaysDisableTutorialKey, value ? 1 : 0);
}

void PlayerInfo::UpdateFirstTryLevel(int levelIndex, bool isClear, bool updateKey) {
    // Has to come before SetHighestAttempt, which makes the same question answer false. With a
    // highest attempt of 7, clearing 8 gives true, raises the maximum to 8 and sets the mark; had
    // 8 been failed and recorded before, the maximum would already be 8 and the clear would earn
    // no mark.
    const bool first = IsFirstAttempt(levelIndex);
    if (!updateKey) return;
    SetHighestAttempt(levelIndex);
    if (!isClear) return;
    SetHighestClear(levelIndex);
    if (first) SetLevelFirstTryClear(levelIndex);
}

bool PlayerInfo::IsFirstAttempt(int levelIndex) {
    // An empty store reads as 0, so 1 is the lowest number that can be a first attempt. A level
    // below the maximum does not count as one, even if it was skipped.
    return HighestAttemptedLevelIndex() < levelIndex;
}

void PlayerInfo::SetHighestAttempt(int levelIndex) {
    if (levelIndex > HighestAttemptedLevelIndex()) SetHighestAttemptedLevelIndex(levelIndex);
}

void PlayerInfo::SetHighestClear(int levelIndex) {
    if (levelIndex > HighestClearedLevelIndex()) SetHighestClearedLevelIndex(levelIndex);
}

void PlayerInfo::ClearThisLevel() {
    // Turns 4 into 5; at the ceiling of 10000 the sum is clamped back. The highest attempt and the
    // first-try marks stay as they are.
    SetHighestClear(HighestClearedLevelIndex() + 1);
}

void PlayerInfo::CheckFailStreakWindow() {
    const foundation::DateTimePlayerPrefs window{kFailStreakDateCheckKey, host::DateTime::MinValue()};
    // The minimum date lies far more than a day back, so the test below opens a window in this
    // same call, and its save covers this write too.
    if (!Prefs().HasKey(kFailStreakDateCheckKey)) window.Set(host::DateTime::MinValue());
    const auto now = foundation::DatePlayerPrefsHelper::GetStandardTime();
    const auto start = window.Get();
    // The window is fixed, not sliding: one opened at 10:00 still holds at 09:59 the next day and
    // is replaced at 10:00. A start in the future, as after the clock is set back, gives a
    // negative difference, so it needs its own test or the old counts would stay until the clock
    // caught up.
    if (start > now || now - start >= host::TimeSpan::FromDays(1)) {
        window.Set(now);
        Prefs().SetInt(kFailStreakCountKey, 0);
        Prefs().SetInt(kNoThanksStreakCountKey, 0);
        SaveStoredPreferences();
    }
}

int PlayerInfo::FailStreak() {
    CheckFailStreakWindow();
    return Prefs().GetInt(kFailStreakCountKey, 0);
}

void PlayerInfo::SetFailStreak(int value) {
    // Leaves the window's start alone. A value written after the window has run out is zeroed by
    // the next read, so read the streak first and store a count built on it.
    StoreInt(kFailStreakCountKey, value);
}

int PlayerInfo::NoThanksStreak() {
    CheckFailStreakWindow();
    return Prefs().GetInt(kNoThanksStreakCountKey, 0);
}

void PlayerInfo::SetNoThanksStreak(int value) {
    StoreInt(kNoThanksStreakCountKey, value);
}

void PlayerPrefsHelper::SetBool(const std::string& key, bool value) {
    StoreInt(key, value ? 1 : 0);
}

bool PlayerPrefsHelper::GetBool(const std::string& key, bool defaultValue) {
    return Prefs().GetInt(key, defaultValue ? 1 : 0) == 1;
}

void PlayerPrefsHelper::SetInt(const std::string& key, int value) {
    PrefsHandles::Instance().Int(key).Set(value);
    SaveStoredPreferences();
}

int PlayerPrefsHelper::GetInt(const std::string& key) {
    return PrefsHandles::Instance().Int(key).Get(0);
}

void PlayerPrefsHelper::SetDate(const std::string& key, host::DateTime value) {
    // For a key that is absent at its first use, Date() first stores and saves the minimum date,
    // and this value then replaces it.
    PrefsHandles::Instance().Date(key).Set(value);
    SaveStoredPreferences();
}

host::DateTime PlayerPrefsHelper::GetDate(const std::string& key) {
    return PrefsHandles::Instance().Date(key).Get();
}

void PlayerPrefsHelper::SetString(const std::string& key, std::string text) {
    Prefs().SetString(key, std::move(text));
    SaveStoredPreferences();
}

std::string PlayerPrefsHelper::GetString(const std::string& key) {
    return Prefs().GetString(key);
}

}  // namespace game
