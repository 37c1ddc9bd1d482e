#pragma once
// Typed access to the app's stored preferences for the platform modules: one fixed date text,
// bools as the ints 1 and 0, records as JSON. Nothing here saves; callers save when they need the
// value on disk.

#include <optional>
#include <string>
#include <string_view>

#include "foundation/data/json_record.h"
#include "foundation/diagnostics/debugger.h"
#include "foundation/storage/player_prefs.h"
#include "host/core/date_time.h"

namespace platform {

// Dates to and from text in the invariant form, "yyyy-MM-dd HH:mm:ss" unless told otherwise.
// The kind of a date is not part of its text.
struct SafeConvertUtil {
    static constexpr std::string_view DATETIME_FORMAT = "yyyy-MM-dd HH:mm:ss";

    static std::string DateTimeToString(host::DateTime dateTime, std::string_view format = DATETIME_FORMAT);
    // Throws std::invalid_argument when the text is not laid out exactly as the format.
    static host::DateTime StringToDateTime(std::string_view dateTimeStr,
                                           std::string_view format = DATETIME_FORMAT);
    // None, with a logged error, when the text is not laid out exactly as the format.
    static std::optional<host::DateTime> TryStringToDateTime(std::string_view dateTimeStr,
                                                             std::string_view format = DATETIME_FORMAT);
};

// Every operation that takes a key checks it is not empty: logged, and the operation goes on.
struct PlayerPrefsUtil {
    static void SetDateTime(const std::string& key, host::DateTime dateTime);
    // Throws when the key is absent or its text is not a date in the fixed form.
    static host::DateTime GetDateTime(const std::string& key);
    // The default when the key is absent or its text does not read (the latter logged).
    static host::DateTime GetDateTime(const std::string& key, host::DateTime defaultValue);

    static void SetBool(const std::string& key, bool value);
    // Any non-zero stored int is true; an absent key is false.
    static bool GetBool(const std::string& key);
    static bool GetBool(const std::string& key, bool defaultValue);

    template <class T>
    static void SetObject(const std::string& key, const T& obj) {
        CheckKey(key, "PlayerPrefsUtil.SetObject key instance is null or empty");
        foundation::StoredPreferences().SetString(key, foundation::ToJson(obj));
    }
    // None when nothing (or an empty text) is stored; throws foundation::JsonError when the text
    // is not the record's JSON.
    template <class T>
    static std::optional<T> GetObject(const std::string& key) {
        const auto text = foundation::StoredPreferences().GetString(key);
        if (text.empty()) return std::nullopt;
        return foundation::FromJson<T>(text);
    }
    template <class T>
    static T GetObject(const std::string& key, T defaultValue) {
        if (!foundation::StoredPreferences().HasKey(key)) return defaultValue;
        auto value = GetObject<T>(key);
        return value ? std::move(*value) : T{};
    }

  private:
    static void CheckKey(const std::string& key, std::string_view message) {
        foundation::Debugger::Assert(!key.empty(), message);
    }
};

}  // namespace platform
