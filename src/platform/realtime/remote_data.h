#pragma once
// Values kept in the realtime database: JSON at a path from the root, or below the account's own
// branch ("user_root/<user id>/<key>"). Any value with a JSON form (a `Fields` record, a number,
// text, a list) goes in and comes back as the same type. The services let a player reach only
// their own branch.
//
// Saves and removals answer false when the value was not kept (no account yet, no answer, a
// refusal); the callback of a save that is not awaited hears the same. A load answers none for a
// path never written, and throws `RemoteDataError` when the database could not be asked.

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "foundation/data/json_record.h"
#include "host/core/task.h"

namespace platform::realtime {

struct RemoteDataError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What a path holds: whether anything is there, and its JSON text.
struct DataSnapshot {
    bool Exists = false;
    std::string rawJson;
    const std::string& GetRawJsonValue() const noexcept { return rawJson; }
};

class RemoteDataHelper {
  public:
    static host::Task<bool> SaveToRootJsonAsync(std::string path, std::string json);
    static host::Task<bool> RemoveAtRootAsync(std::string path);
    static host::Task<DataSnapshot> LoadFromRootAsync(std::string path);
    // "user_root/<user id>/<key>"; none before the account has a user id.
    static std::optional<std::string> GetUserDataKey(const std::string& key);

    template <class T>
    static host::Task<bool> SaveToRootAsync(std::string path, T value) {
        return SaveToRootJsonAsync(std::move(path), foundation::ToJson(value));
    }
    template <class T>
    static void SaveToRoot(std::string path, T value, std::function<void(bool)> callback) {
        Report(SaveToRootAsync(std::move(path), std::move(value)), std::move(callback));
    }
    template <class T>
    static host::Task<std::optional<T>> LoadFromRootAsync(std::string path) {
        return Read<T>(LoadFromRootAsync(std::move(path)));
    }

    template <class T>
    static host::Task<bool> SaveToUserJsonAsync(std::string key, T value) {
        const auto path = GetUserDataKey(key);
        if (!path) return host::Task<bool>::FromResult(false);
        return SaveToRootAsync(*path, std::move(value));
    }
    template <class T>
    static void SaveToUserJson(std::string key, T value, std::function<void(bool)> callback) {
        Report(SaveToUserJsonAsync(std::move(key), std::move(value)), std::move(callback));
    }
    static host::Task<bool> RemoveAtUserAsync(std::string key);
    static host::Task<DataSnapshot> LoadFromUserAsync(std::string key);
    template <class T>
    static host::Task<std::optional<T>> LoadFromUserAsync(std::string key) {
        return Read<T>(LoadFromUserAsync(std::move(key)));
    }

  private:
    static void Report(host::Task<bool> save, std::function<void(bool)> callback);
    template <class T>
    static host::Task<std::optional<T>> Read(host::Task<DataSnapshot> load) {
        const DataSnapshot snapshot = co_await std::move(load);
        if (!snapshot.Exists) co_return std::nullopt;
        co_return foundation::FromJson<T>(snapshot.rawJson);
    }
};

}  // namespace platform::realtime
