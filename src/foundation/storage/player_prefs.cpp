/*
 * Turns dates into preference text and back, and keeps a run-long copy of preferences in memory.
 * The plain date handle talks to the store directly, while the cached one goes through
 * PlayerPrefsCacher, which asks the store on a miss and writes to both on a set. Cache and store
 * agree only while writes to a key go through the cacher.
 */
#include "foundation/storage/player_prefs.h"

#include "host/core/app.h"
#include "host/core/log.h"

namespace foundation {

host::Preferences& StoredPreferences() {
    return host::App::Get().Service<host::Preferences>();
}

namespace {
// The text carries no kind, so the parsed date is marked Unspecified; the fallback is returned as
// given, with its own kind.
host::DateTime ReadDate(const std::string& text, host::DateTime fallback) {
    const auto parsed = host::DateTime::Parse(text);
    return parsed ? parsed->SpecifyKind(host::DateTimeKind::Unspecified) : fallback;
}
}  // namespace

host::DateTime DateTimePlayerPrefs::Get() const {
    return ReadDate(StoredPreferences().GetString(key), defaultValue);
}

void DateTimePlayerPrefs::Set(host::DateTime date) const {
    StoredPreferences().SetString(key, date.ToString());
}

host::DateTime CachedDateTimePlayerPrefs::Get() const {
    // No default goes to the cacher, so the date default is applied on each read and is not
    // entered as text.
    return ReadDate(PlayerPrefsCacher::Instance().GetString(key), defaultValue);
}

void CachedDateTimePlayerPrefs::Set(host::DateTime date) const {
    PlayerPrefsCacher::Instance().SetString(key, date.ToString());
}

void LogUnreadable(const std::string& key, std::string_view reason) {
    host::LogWarning("JsonPlayerPrefs", "{} does not read: {}", key, reason);
}

PlayerPrefsCacher& PlayerPrefsCacher::Instance() {
    return host::App::Get().Service<PlayerPrefsCacher>();
}

int PlayerPrefsCacher::GetInt(const std::string& key, int defaultValue) {
    if (const auto it = ints_.find(key); it != ints_.end()) return it->second;
    // With nothing stored, GetInt("a", 5) keeps 5, and a later GetInt("a", 0) still gives 5; the
    // store itself is not written.
    return ints_[key] = StoredPreferences().GetInt(key, defaultValue);
}

void PlayerPrefsCacher::SetInt(const std::string& key, int value) {
    ints_[key] = value;
    StoredPreferences().SetInt(key, value);
}

float PlayerPrefsCacher::GetFloat(const std::string& key, float defaultValue) {
    if (const auto it = floats_.find(key); it != floats_.end()) return it->second;
    return floats_[key] = StoredPreferences().GetFloat(key, defaultValue);
}

void PlayerPrefsCacher::SetFloat(const std::string& key, float value) {
    floats_[key] = value;
    StoredPreferences().SetFloat(key, value);
}

std::string PlayerPrefsCacher::GetString(const std::string& key, std::string defaultValue) {
    if (const auto it = strings_.find(key); it != strings_.end()) return it->second;
    return strings_[key] = StoredPreferences().GetString(key, std::move(defaultValue));
}

void PlayerPrefsCacher::SetString(const std::string& key, std::string value) {
    // The store gets its copy before the move; the other order would hand it a moved-from string.
    StoredPreferences().SetString(key, value);
    strings_[key] = std::move(value);
}

// Drops the copies in memory and leaves the store alone, so the next read of each key asks the
// store again.
void PlayerPrefsCacher::Clear() {
    ints_.clear();
    floats_.clear();
    strings_.clear();
}

}  // namespace foundation
