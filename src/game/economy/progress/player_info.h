#pragma once
// The player's progress through the levels, and the typed stored-preference access that the
// game's features share. Levels count from 0 inside the game and show as index + 1, so
// HighestClearedLevelIndex is both the number of cleared levels and the index of the next level.
// Every change is written out at once, so a killed app keeps it.

#include <string>

#include "foundation/data/json_record.h"
#include "host/core/date_time.h"
#include "host/core/preferences.h"

namespace game {

// What a player who has cleared every level the game has reads in place of a start.
inline constexpr const char* kNoLevelMessage = "New levels will be updated soon";

struct PlayerInfo {
    static constexpr const char* kHighestClearedLevelKey = "HIGHEST_CLEARED_LEVEL";
    static constexpr const char* kHighestTriedLevelKey = "HIGHEST_TRIED_LEVEL";
    static constexpr const char* kFirstTryClearedLevelKey = "FIRST_TRY_CLEARED_LEVEL_";
    static constexpr const char* kLastOnlineLoginDateKey = "LAST_ONLINE_LOGIN_DATE";
    static constexpr const char* kAlwaysDisableTutorialKey = "AlwaysDisableTutorial";
    static constexpr const char* kFailStreakDateCheckKey = "FailStreakDateCheckKey";
    static constexpr const char* kFailStreakCountKey = "FailStreakCountKey";
    static constexpr const char* kNoThanksStreakCountKey = "NoThanksStreakCountKey";

    // Read and written within 0..10000; a stored value outside, or one that is no number, is
    // logged (the latter kept under "<key>_UNREADABLE") and reads as the nearer end, or 0.
    static int HighestClearedLevelIndex();
    // Writes the value as given within that range; only SetHighestClear keeps it from going down.
    static void SetHighestClearedLevelIndex(int value);
    static int HighestAttemptedLevelIndex();
    static void SetHighestAttemptedLevelIndex(int value);
    // Some level of the catalogue is left to play.
    static bool CanPlayLevel();

    static bool IsLevelFirstTryCleared(int levelIndex);
    static void SetLevelFirstTryClear(int levelIndex);
    static host::DateTime LastOnlineLoginDate();
    static void SetLastOnlineLoginDate(host::DateTime date);
    // Records now, from server time; nothing while server time cannot be used.
    static void UpdateLastOnlineLoginDate();
    static bool AlwaysDisableTutorial();
    static void SetAlwaysDisableTutorial(bool value);

    // With `updateKey` records the attempt and, when cleared, the clear and a first-try clear.
    static void UpdateFirstTryLevel(int levelIndex, bool isClear, bool updateKey);
    static bool IsFirstAttempt(int levelIndex);
    // Raise only.
    static void SetHighestAttempt(int levelIndex);
    static void SetHighestClear(int levelIndex);
    static void ClearThisLevel();

    // Levels failed within the current 24-hour window; a window a day old or in the future
    // starts again at 0.
    static int FailStreak();
    static void SetFailStreak(int value);
    static int NoThanksStreak();
    static void SetNoThanksStreak(int value);

  private:
    static void CheckFailStreakWindow();
};

// Typed stored preferences: bools as 1 or 0, dates as "MM/dd/yyyy HH:mm:ss", records as indented
// JSON. Each write is saved at once.
struct PlayerPrefsHelper {
    static void SetBool(const std::string& key, bool value);
    static bool GetBool(const std::string& key, bool defaultValue = false);
    static void SetInt(const std::string& key, int value);
    static int GetInt(const std::string& key);
    // An absent key is first stored as the minimum date.
    static void SetDate(const std::string& key, host::DateTime value);
    static host::DateTime GetDate(const std::string& key);

    template <class T>
    static void SaveJson(const std::string& key, const T& data) {
        SetString(key, foundation::ToJsonPretty(data));
    }
    // A default T for an absent key; a text that does not read throws foundation::JsonError.
    template <class T>
    static T LoadJson(const std::string& key) {
        const auto text = GetString(key);
        if (text.empty()) return T{};
        return foundation::FromJson<T>(text);
    }

  private:
    static void SetString(const std::string& key, std::string text);
    static std::string GetString(const std::string& key);
};

// Writes the stored preferences out now; every change of the player's records calls it.
void SaveStoredPreferences();

// Holds back the writes of the changes made while it lives and writes them out together when the
// outermost batch ends, so that a list of grants and the caller's record of having granted them
// reach the disk in one transaction: a kill keeps all of them or none. It holds the store itself,
// so a save asked for on the way (a purchase's revenue totals, a log's queue) waits for it too.
class StoredWriteBatch {
  public:
    StoredWriteBatch();
    StoredWriteBatch(const StoredWriteBatch&) = delete;
    StoredWriteBatch& operator=(const StoredWriteBatch&) = delete;

  private:
    host::Preferences::SaveHold hold_;
};

}  // namespace game
