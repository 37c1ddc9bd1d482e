/*
 * Stores dates and bools in the shared preferences and reads them back. Each operation first
 * checks its key, then goes through foundation::StoredPreferences(). Dates pass through the text
 * conversions, which come in a throwing and a non-throwing form. The getters with a default look
 * for the key first, so a key never written is told apart from a stored value.
 */
#include "platform/core/player_prefs_util.h"

#include <stdexcept>

namespace platform {

namespace {
constexpr std::string_view kGetDateTimeKey = "PlayerPrefsUtil.GedDateTime key instance is null or empty";
constexpr std::string_view kSetBoolKey = "PlayerPrefsUtil.SetBool key instance is null or empty";
constexpr std::string_view kGetBoolKey = "PlayerPrefsUtil.GetBool key instance is null or empty";
}  // namespace

// The default format ends at whole seconds, so any finer part of a date is lost on the way through
// storage.
std::string SafeConvertUtil::DateTimeToString(host::DateTime dateTime, std::string_view format) {
    return dateTime.Format(format);
}

host::DateTime SafeConvertUtil::StringToDateTime(std::string_view dateTimeStr, std::string_view format) {
    const auto parsed = host::DateTime::ParseExact(dateTimeStr, format);
    if (!parsed)
        throw std::invalid_argument(fmt::format("not a date in the form {}: {}", format, dateTimeStr));
    return *parsed;
}

std::optional<host::DateTime> SafeConvertUtil::TryStringToDateTime(std::string_view dateTimeStr,
                                                                   std::string_view format) {
    auto parsed = host::DateTime::ParseExact(dateTimeStr, format);
    if (!parsed)
        foundation::Debugger::Error(
            fmt::format("SafeConvertUtil.TryStringToDateTime parse Error : {}", dateTimeStr));
    return parsed;
}

void PlayerPrefsUtil::SetDateTime(const std::string& key, host::DateTime dateTime) {
    CheckKey(key, "PlayerPrefsUtil.SetDateTime key instance is null or empty");
    foundation::StoredPreferences().SetString(key, SafeConvertUtil::DateTimeToString(dateTime));
}

// Meant for keys known to hold a date, since nothing here catches the parse failure.
host::DateTime PlayerPrefsUtil::GetDateTime(const std::string& key) {
    CheckKey(key, kGetDateTimeKey);
    return SafeConvertUtil::StringToDateTime(foundation::StoredPreferences().GetString(key));
}

host::DateTime PlayerPrefsUtil::GetDateTime(const std::string& key, host::DateTime defaultValue) {
    CheckKey(key, kGetDateTimeKey);
    auto& prefs = foundation::StoredPreferences();
    // Returning here keeps an ordinary absent key from being logged as a parse error.
    if (!prefs.HasKey(key)) return defaultValue;
    return SafeConvertUtil::TryStringToDateTime(prefs.GetString(key)).value_or(defaultValue);
}

void PlayerPrefsUtil::SetBool(const std::string& key, bool value) {
    CheckKey(key, kSetBoolKey);
    foundation::StoredPreferences().SetInt(key, value ? 1 : 0);
}

bool PlayerPrefsUtil::GetBool(const std::string& key) {
    CheckKey(key, kGetBoolKey);
    return foundation::StoredPreferences().GetInt(key, 0) != 0;
}

bool PlayerPrefsUtil::GetBool(const std::string& key, bool defaultValue) {
    CheckKey(key, kGetBoolKey);
    // A stored 0 must win over a default of true, so the default counts only when the key is
    // absent.
    if (!foundation::StoredPreferences().HasKey(key)) return defaultValue;
    return foundation::StoredPreferences().GetInt(key, 0) != 0;
}

}  // namespace platform
