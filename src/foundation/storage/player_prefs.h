#pragma once
// Typed handles on single stored preferences. A handle holds only its key; the value lives in the
// app's host::Preferences, which saves on pause and quit. The cached forms go through the app's
// PlayerPrefsCacher, which keeps every value it has read or written for the rest of the run.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "foundation/data/json_record.h"
#include "host/core/date_time.h"
#include "host/core/preferences.h"

namespace foundation {

// The app's stored preferences.
host::Preferences& StoredPreferences();

struct IntPlayerPrefs {
    std::string key;
    int Get(int defaultValue = 0) const { return StoredPreferences().GetInt(key, defaultValue); }
    void Set(int value) const { StoredPreferences().SetInt(key, value); }
};

struct FloatPlayerPrefs {
    std::string key;
    float Get(float defaultValue = 0) const { return StoredPreferences().GetFloat(key, defaultValue); }
    void Set(float value) const { StoredPreferences().SetFloat(key, value); }
};

struct StringPlayerPrefs {
    std::string key;
    std::string Get(std::string defaultValue = {}) const {
        return StoredPreferences().GetString(key, std::move(defaultValue));
    }
    void Set(std::string value) const { StoredPreferences().SetString(key, std::move(value)); }
};

// A date and time stored as "MM/dd/yyyy HH:mm:ss", without its kind or fraction of a second. A
// text that does not read as a date gives the handle's default.
struct DateTimePlayerPrefs {
    std::string key;
    host::DateTime defaultValue;
    host::DateTime Get() const;
    void Set(host::DateTime date) const;
    void SetNow() const { Set(host::DateTime::Now()); }
};

void LogUnreadable(const std::string& key, std::string_view reason);

// A record stored as compact JSON text. The value read or written last is kept, so later reads
// do not touch the store (and do not see what other code writes under the key). A stored text
// that is not the record's JSON reads as the default, with a logged warning, and stays stored.
template <class T>
class JsonPlayerPrefs {
  public:
    explicit JsonPlayerPrefs(std::string key) : key_(std::move(key)) {}

    const T& Get(const T& defaultValue) {
        if (cache_) return *cache_;
        const auto text = StoredPreferences().GetString(key_);
        if (text.empty()) return defaultValue;
        try {
            cache_ = FromJson<T>(text);
        } catch (const JsonError& error) {
            LogUnreadable(key_, error.what());
            return defaultValue;
        }
        return *cache_;
    }
    // The kept value, or none when nothing is stored.
    const T* Find() {
        static const T empty{};
        const T& value = Get(empty);
        return &value == &empty ? nullptr : &value;
    }
    void Set(T value) {
        StoredPreferences().SetString(key_, ToJson(value));
        cache_ = std::move(value);
    }
    const std::string& Key() const noexcept { return key_; }

  private:
    std::string key_;
    std::optional<T> cache_;
};

// Keeps what it reads: a miss enters whatever the store returned, the caller's default included,
// and later reads answer that whatever default they pass, until a Set or Clear. Ints, floats and
// strings are kept apart.
class PlayerPrefsCacher {
  public:
    static PlayerPrefsCacher& Instance();

    int GetInt(const std::string& key, int defaultValue = 0);
    void SetInt(const std::string& key, int value);
    float GetFloat(const std::string& key, float defaultValue = 0);
    void SetFloat(const std::string& key, float value);
    std::string GetString(const std::string& key, std::string defaultValue = {});
    void SetString(const std::string& key, std::string value);
    void Clear();

  private:
    std::unordered_map<std::string, int> ints_;
    std::unordered_map<std::string, float> floats_;
    std::unordered_map<std::string, std::string> strings_;
};

struct CachedIntPlayerPrefs {
    std::string key;
    int Get(int defaultValue = 0) const { return PlayerPrefsCacher::Instance().GetInt(key, defaultValue); }
    void Set(int value) const { PlayerPrefsCacher::Instance().SetInt(key, value); }
};
struct CachedFloatPlayerPrefs {
    std::string key;
    float Get(float defaultValue = 0) const {
        return PlayerPrefsCacher::Instance().GetFloat(key, defaultValue);
    }
    void Set(float value) const { PlayerPrefsCacher::Instance().SetFloat(key, value); }
};
struct CachedDateTimePlayerPrefs {
    std::string key;
    host::DateTime defaultValue;
    host::DateTime Get() const;
    void Set(host::DateTime date) const;
    void SetNow() const { Set(host::DateTime::Now()); }
};
struct CachedStringPlayerPrefs {
    std::string key;
    std::string Get(std::string defaultValue = {}) const {
        return PlayerPrefsCacher::Instance().GetString(key, std::move(defaultValue));
    }
    void Set(std::string value) const { PlayerPrefsCacher::Instance().SetString(key, std::move(value)); }
};

}  // namespace foundation
