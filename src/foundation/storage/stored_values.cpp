/*
 * Gives access to the app's preferences and keeps a copy in memory of each value read or written
 * through PreferenceCache. Reads fall through to the store on a miss, and writes go to both. Ints,
 * floats and strings have separate maps, so one key can be cached once per kind.
 */
#include "foundation/storage/stored_values.h"

#include "host/core/app.h"

namespace foundation {

host::Preferences& StoredPreferences() {
    return host::App::Get().Service<host::Preferences>();
}

PreferenceCache& PreferenceCache::Instance() {
    return host::App::Get().Service<PreferenceCache>();
}

int PreferenceCache::GetInt(const std::string& key, int defaultValue) {
    if (const auto it = ints_.find(key); it != ints_.end()) return it->second;
    // The caller's default is kept too: after a miss with default 5, a read with default 0 still
    // answers 5 until a Set or Clear.
    return ints_[key] = StoredPreferences().GetInt(key, defaultValue);
}

void PreferenceCache::SetInt(const std::string& key, int value) {
    ints_[key] = value;
    StoredPreferences().SetInt(key, value);
}

float PreferenceCache::GetFloat(const std::string& key, float defaultValue) {
    if (const auto it = floats_.find(key); it != floats_.end()) return it->second;
    return floats_[key] = StoredPreferences().GetFloat(key, defaultValue);
}

void PreferenceCache::SetFloat(const std::string& key, float value) {
    floats_[key] = value;
    StoredPreferences().SetFloat(key, value);
}

std::string PreferenceCache::GetString(const std::string& key, std::string defaultValue) {
    if (const auto it = strings_.find(key); it != strings_.end()) return it->second;
    return strings_[key] = StoredPreferences().GetString(key, std::move(defaultValue));
}

void PreferenceCache::SetString(const std::string& key, std::string value) {
    // The store is written before value is moved from.
    StoredPreferences().SetString(key, value);
    strings_[key] = std::move(value);
}

// Forgets the copies but deletes nothing stored.
void PreferenceCache::Clear() {
    ints_.clear();
    floats_.clear();
    strings_.clear();
}

}  // namespace foundation
