#pragma once
// Stored preferences that are secrets (the account's login info): each value is sealed with
// AES-256-GCM under a random key kept in the data folder's "protected.key", which only the user
// may read, and bound to its preference key. A value stored in the clear by an older version is
// read as it stands and sealed in its place at that read. Values are never logged.

#include <optional>
#include <string>

#include "foundation/data/json_record.h"
#include "foundation/diagnostics/debugger.h"

namespace platform {

class ProtectedStore {
  public:
    static ProtectedStore& Instance();

    // The value, or none when nothing is stored or the seal does not open (another key, a
    // damaged record).
    std::optional<std::string> Get(const std::string& key);
    // Seals and stores the value, and saves the preferences at once.
    bool Set(const std::string& key, const std::string& value);
    void Delete(const std::string& key);

    // A record stored sealed as JSON; none when nothing is stored or it does not read (logged).
    template <class T>
    std::optional<T> GetRecord(const std::string& key) {
        const auto stored = Get(key);
        if (!stored) return std::nullopt;
        try {
            return foundation::FromJson<T>(*stored);
        } catch (const std::exception&) {
            foundation::Debugger::Error("ProtectedStore: the stored record cannot be read: " + key);
            return std::nullopt;
        }
    }
    template <class T>
    bool SetRecord(const std::string& key, T record) {
        if (Set(key, foundation::ToJson(record))) return true;
        foundation::Debugger::Error("ProtectedStore: the record could not be stored: " + key);
        return false;
    }

    // The prefix of a sealed value: a stored value without it is an old record in the clear.
    static constexpr const char* kSealedPrefix = "sealed1:";

  private:
    // The key of this data folder, made on first use.
    std::optional<std::string> Key();
    std::optional<std::string> key_;
};

}  // namespace platform
