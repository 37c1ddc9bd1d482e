#include "local_services/crash/crash.h"

#include <array>

namespace local_services::crash {
namespace {

using core::Call;
using core::Failure;
using core::Json;

constexpr std::size_t kMaxDeviceIdLength = 128;
constexpr std::size_t kMaxEntries = 100;
constexpr std::size_t kMaxNameLength = 128;
constexpr std::size_t kMaxText = 16 << 10;
constexpr std::size_t kMaxStack = 64 << 10;
// The newest entries a device keeps; older ones make room.
constexpr std::int64_t kKeptPerDevice = 5000;
constexpr std::array kKinds = {"user", "key", "log", "nonfatal"};

std::string Kind(const Json& entry) {
    std::string kind = core::TextMember(entry, "kind", 16);
    for (const char* known : kKinds)
        if (kind == known) return kind;
    throw Failure{400, "kind is not user, key, log or nonfatal"};
}

// Drops the oldest entries, of any device, until what all keep is within `keptBytes`.
void KeepWithin(core::Db& db, std::int64_t keptBytes) {
    while (db.QueryInt("SELECT bytes FROM crash_usage WHERE id = 1", {}).value_or(0) > keptBytes) {
        if (db.Run("DELETE FROM crash_entries WHERE rowid = (SELECT MIN(rowid) FROM crash_entries)") == 0)
            break;
    }
}

}  // namespace

const char* const kTables = R"(
CREATE TABLE crash_entries (
    device_id TEXT NOT NULL,
    kind TEXT NOT NULL,
    name TEXT NOT NULL,
    text TEXT NOT NULL,
    stack TEXT NOT NULL,
    created INTEGER NOT NULL
);
CREATE INDEX crash_entries_by_device ON crash_entries(device_id);
)";

const char* const kUsageTables = R"(
CREATE TABLE crash_usage (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    bytes INTEGER NOT NULL
);
INSERT INTO crash_usage (id, bytes)
    SELECT 1, COALESCE(SUM(length(CAST(device_id AS BLOB)) + length(CAST(name AS BLOB)) +
                           length(CAST(text AS BLOB)) + length(CAST(stack AS BLOB))), 0)
    FROM crash_entries;
CREATE TRIGGER crash_entries_added AFTER INSERT ON crash_entries BEGIN
    UPDATE crash_usage SET bytes = bytes + length(CAST(NEW.device_id AS BLOB)) + length(CAST(NEW.name AS BLOB)) +
                                   length(CAST(NEW.text AS BLOB)) + length(CAST(NEW.stack AS BLOB))
    WHERE id = 1;
END;
CREATE TRIGGER crash_entries_removed AFTER DELETE ON crash_entries BEGIN
    UPDATE crash_usage SET bytes = bytes - length(CAST(OLD.device_id AS BLOB)) - length(CAST(OLD.name AS BLOB)) -
                                   length(CAST(OLD.text AS BLOB)) - length(CAST(OLD.stack AS BLOB))
    WHERE id = 1;
END;
)";

void AddRoutes(core::Router& router, std::int64_t keptBytes) {
    // A batch of entries, all or none: "user" (the user id in text), "key" (name and text), "log"
    // (a line), "nonfatal" (name: the error's type, text: its message, and its stack).
    router.Post(std::string(kRoot) + "/Record", core::Access::Open, [keptBytes](Call& call) {
        const std::string deviceId = core::TextMember(call.body, "deviceId", kMaxDeviceIdLength);
        const Json& entries = core::ArrayMember(call.body, "entries", kMaxEntries);
        for (const Json& entry : entries) {
            if (!entry.is_object()) throw Failure{400, "entries must hold objects"};
            const std::string kind = Kind(entry);
            const std::string name =
                entry.contains("name") ? core::TextMember(entry, "name", kMaxNameLength, true) : "";
            if (kind == "key" && name.empty()) throw Failure{400, "A key needs a name"};
            const std::string text = core::TextMember(entry, "text", kMaxText, true);
            const std::string stack =
                entry.contains("stack") ? core::TextMember(entry, "stack", kMaxStack, true) : "";
            call.db.Run(
                "INSERT INTO crash_entries (device_id, kind, name, text, stack, created) VALUES (?, ?, ?, ?, "
                "?, ?)",
                {deviceId, kind, name, text, stack, call.now});
        }
        call.db.Run(
            "DELETE FROM crash_entries WHERE device_id = ? AND rowid NOT IN (SELECT rowid FROM crash_entries "
            "WHERE device_id = ? ORDER BY rowid DESC LIMIT ?)",
            {deviceId, deviceId, kKeptPerDevice});
        KeepWithin(call.db, keptBytes);
        return core::SuccessRecord();
    });

    // Developer: what a device has reported, oldest first.
    router.Post("/developer/CrashEntries", core::Access::Developer, [](Call& call) {
        const std::string deviceId = core::TextMember(call.body, "deviceId", kMaxDeviceIdLength);
        Json entries = Json::array();
        call.db.Query("SELECT kind, name, text, stack FROM crash_entries WHERE device_id = ? ORDER BY rowid",
                      {deviceId}, [&](const core::Row& row) {
                          entries.push_back({{"kind", row.Text(0)},
                                             {"name", row.Text(1)},
                                             {"text", row.Text(2)},
                                             {"stack", row.Text(3)}});
                      });
        Json answer = core::SuccessRecord();
        answer["entries"] = std::move(entries);
        return answer;
    });
}

}  // namespace local_services::crash
