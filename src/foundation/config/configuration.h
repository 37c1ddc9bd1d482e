#pragma once
// Developer and module settings: a typed key-value map read from one packaged JSON object
// ("norvmodule.configuration"), loaded on first use. Writes change only the copy in memory. A
// reader passes the default it uses when a key is missing or unusable; a missing key then holds
// that default for the rest of the run.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "host/core/json.h"
#include "host/core/task.h"

namespace foundation {

template <class T>
concept ConfigurationValue = std::is_same_v<T, bool> || std::is_same_v<T, int> || std::is_same_v<T, float> ||
                             std::is_same_v<T, std::string>;

class Configuration {
  public:
    static constexpr std::string_view kFileName = "norvmodule.configuration";
    // The packaged text, or none when there is no such resource.
    using Source = std::function<std::optional<std::string>()>;

    Configuration();
    static Configuration& Instance();

    // Replaces where the text comes from (the packaged resources unless replaced); the map is
    // read again on next use.
    void SetSource(Source source);

    template <ConfigurationValue T>
    T Get(std::string_view key, T defaultValue) {
        if (!values_) LoadOrCreate();
        return Lookup<T>(key, std::move(defaultValue));
    }
    // Get for callers on the asynchronous start-up path; logs the time the load took.
    template <ConfigurationValue T>
    host::Task<T> GetAsync(std::string key, T defaultValue) {
        const double started = StartAsyncLoad();
        T value = Lookup<T>(key, std::move(defaultValue));
        LogLoadTime(started);
        return host::Task<T>::FromResult(std::move(value));
    }
    // Stores the value in memory; true when it was stored.
    template <ConfigurationValue T>
    bool Set(std::string_view key, T value) {
        if (!values_) LoadOrCreate();
        if (!values_) return false;
        (*values_)[std::string(key)] = host::json::Value(std::move(value));
        return true;
    }

    void LoadOrCreate();
    // Replaces the map with the members of a JSON object. Text that is not a JSON object is
    // logged and leaves the previous map; the literal null leaves no map, so the next use loads
    // again.
    void SetDictionaryFromJson(std::string_view json);
    bool IsLoaded() const noexcept { return values_.has_value(); }

  private:
    template <class T>
    T Lookup(std::string_view key, T defaultValue);
    std::optional<bool> ToBool(const host::json::Value& value) const;
    std::optional<int> ToInt(const host::json::Value& value) const;
    std::optional<float> ToFloat(const host::json::Value& value) const;
    std::optional<std::string> ToText(const host::json::Value& value) const;
    void LogCastFailure(std::string_view type, std::string_view key, const host::json::Value& value) const;
    double StartAsyncLoad();
    void LogLoadTime(double started) const;

    Source source_;
    std::optional<std::map<std::string, host::json::Value, std::less<>>> values_;
};

template <class T>
T Configuration::Lookup(std::string_view key, T defaultValue) {
    if (!values_) return defaultValue;
    const auto it = values_->find(key);
    if (it == values_->end()) {
        Set<T>(key, defaultValue);
        return defaultValue;
    }
    std::optional<T> converted;
    std::string_view type;
    if constexpr (std::is_same_v<T, bool>) {
        converted = ToBool(it->second), type = "bool";
    } else if constexpr (std::is_same_v<T, int>) {
        converted = ToInt(it->second), type = "int";
    } else if constexpr (std::is_same_v<T, float>) {
        converted = ToFloat(it->second), type = "float";
    } else {
        converted = ToText(it->second), type = "string";
    }
    if (converted) return std::move(*converted);
    LogCastFailure(type, key, it->second);
    return defaultValue;
}

}  // namespace foundation
