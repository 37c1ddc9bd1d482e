#include "local_services/cloud_save/cloud_save.h"

#include <fmt/format.h>

#include <map>

#include "local_services/core/secrets.h"

namespace local_services::cloud_save {
namespace {

using core::Call;
using core::Failure;
using core::Json;

constexpr std::size_t kMaxDeviceIdLength = 128;
constexpr std::size_t kMaxMarkLength = 128;
constexpr std::size_t kMaxKeyLength = 128;
constexpr std::size_t kMaxSlices = 100;
constexpr std::size_t kMaxSliceBytes = 256 * 1024;
constexpr std::int64_t kMaxKeyCounts = 1000;

using Slices = std::map<std::string, std::string>;

// A data key is a converter's key, with "@" and an index for a converter of several slices.
bool IsDataKey(const std::string& key) {
    if (key.empty() || key.size() > kMaxKeyLength) return false;
    for (const char c : key) {
        const bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          c == '_' || c == '@' || c == '-';
        if (!word) return false;
    }
    return true;
}

// The slices of a request's map: each a JSON object's text under a data key.
Slices ReadSlices(const Json& body, const char* name, bool mayBeEmpty) {
    const Json& map = core::ObjectMember(body, name, kMaxSlices, true);
    if (map.empty() && !mayBeEmpty) throw Failure{400, std::string(name) + " is empty"};
    Slices slices;
    for (const auto& [key, value] : map.items()) {
        if (!IsDataKey(key)) throw Failure{400, std::string(name) + " holds a key that is not a data key"};
        if (!value.is_string()) throw Failure{400, std::string(name) + " must map data keys to text: " + key};
        const auto& text = value.get_ref<const std::string&>();
        if (text.size() > kMaxSliceBytes)
            throw Failure{400, std::string(name) + " holds a slice past its bound: " + key};
        const Json parsed = Json::parse(text, nullptr, false);
        if (parsed.is_discarded() || !parsed.is_object())
            throw Failure{400, std::string(name) + " holds a slice that is not a JSON object: " + key};
        slices.emplace(key, text);
    }
    return slices;
}

std::optional<std::string> StoredMark(Call& call) {
    return call.db.QueryText("SELECT last_updated_at FROM plessary_saves WHERE user_id = ?", {call.userId});
}

Slices StoredSlices(Call& call) {
    Slices slices;
    call.db.Query("SELECT key, json FROM plessary_slices WHERE user_id = ? ORDER BY key", {call.userId},
                  [&](const core::Row& row) { slices.emplace(row.Text(0), row.Text(1)); });
    return slices;
}

// A new mark for the save: unique to this write, opaque to the devices.
std::string Renew(Call& call) {
    const std::int64_t revision =
        call.db.QueryInt("SELECT revision FROM plessary_saves WHERE user_id = ?", {call.userId}).value_or(0) +
        1;
    const std::string mark = fmt::format("{}-{}-{}", call.now, revision, core::RandomToken(6));
    call.db.Run(
        "INSERT INTO plessary_saves (user_id, last_updated_at, revision, updated) VALUES (?, ?, ?, ?) "
        "ON CONFLICT (user_id) DO UPDATE SET last_updated_at = excluded.last_updated_at, "
        "revision = excluded.revision, updated = excluded.updated",
        {call.userId, mark, revision, call.now});
    return mark;
}

void WriteSlices(Call& call, const Slices& slices) {
    for (const auto& [key, text] : slices) {
        call.db.Run(
            "INSERT INTO plessary_slices (user_id, key, json) VALUES (?, ?, ?) "
            "ON CONFLICT (user_id, key) DO UPDATE SET json = excluded.json",
            {call.userId, key, text});
    }
}

void RegisterDevice(Call& call, const std::string& deviceId) {
    call.db.Run(
        "INSERT INTO plessary_devices (user_id, device_id, registered) VALUES (?, ?, ?) "
        "ON CONFLICT (user_id, device_id) DO UPDATE SET registered = excluded.registered",
        {call.userId, deviceId, call.now});
}

Json WithMark(Json answer, const std::string& mark) {
    answer["lastUpdatedAt"] = mark;
    return answer;
}

}  // namespace

const char* const kTables = R"(
CREATE TABLE plessary_saves (
    user_id TEXT PRIMARY KEY,
    last_updated_at TEXT NOT NULL,
    revision INTEGER NOT NULL,
    updated INTEGER NOT NULL
);
CREATE TABLE plessary_slices (
    user_id TEXT NOT NULL,
    key TEXT NOT NULL,
    json TEXT NOT NULL,
    PRIMARY KEY (user_id, key)
);
CREATE TABLE plessary_devices (
    user_id TEXT NOT NULL,
    device_id TEXT NOT NULL,
    registered INTEGER NOT NULL,
    PRIMARY KEY (user_id, device_id)
);
)";

void AddRoutes(core::Router& router) {
    const std::string root = kRoot;
    router.Post(root + "/LoadDataIfNotEqual", core::Access::Player, [](Call& call) {
        core::TextMember(call.body, "deviceId", kMaxDeviceIdLength);
        const std::string mark = core::TextMember(call.body, "lastUpdatedAt", kMaxMarkLength);
        const std::int64_t keyCounts = core::IntegerMember(call.body, "keyCounts", 0, kMaxKeyCounts);
        const auto stored = StoredMark(call);
        if (!stored) return Json{{"result", "firstSync"}, {"reason", "The account has no saved data yet"}};
        const Slices slices = StoredSlices(call);
        // The device holds what it last wrote or took: the same mark over as many slices.
        const bool isEqual = mark == *stored && keyCounts == static_cast<std::int64_t>(slices.size());
        Json answer = core::SuccessRecord();
        answer["isEqual"] = isEqual;
        answer["lastUpdatedAt"] = *stored;
        Json serverData = Json::object();
        if (!isEqual)
            for (const auto& [key, text] : slices)
                serverData[key] = text;
        answer["serverData"] = std::move(serverData);
        return answer;
    });
    router.Post(root + "/UpdateDeviceId", core::Access::Player, [](Call& call) {
        RegisterDevice(call, core::TextMember(call.body, "deviceId", kMaxDeviceIdLength));
        return core::SuccessRecord();
    });
    router.Post(root + "/ReplaceDataIfNotEqual", core::Access::Player, [](Call& call) {
        const std::string deviceId = core::TextMember(call.body, "deviceId", kMaxDeviceIdLength);
        if (call.body.contains("lastUpdatedAt")) core::TextMember(call.body, "lastUpdatedAt", kMaxMarkLength);
        const Slices slices = ReadSlices(call.body, "clientData", true);
        RegisterDevice(call, deviceId);
        const auto stored = StoredMark(call);
        if (stored && StoredSlices(call) == slices)
            return WithMark(
                Json{{"result", "No Need for Data Sync"}, {"reason", "The saved data is the same"}}, *stored);
        call.db.Run("DELETE FROM plessary_slices WHERE user_id = ?", {call.userId});
        WriteSlices(call, slices);
        return WithMark(core::SuccessRecord(), Renew(call));
    });
    router.Post(root + "/UpdateData", core::Access::Player, [](Call& call) {
        const std::string deviceId = core::TextMember(call.body, "deviceId", kMaxDeviceIdLength);
        const Slices slices = ReadSlices(call.body, "maps", false);
        RegisterDevice(call, deviceId);
        WriteSlices(call, slices);
        return WithMark(core::SuccessRecord(), Renew(call));
    });
    router.OnAccountDeleted([](core::Db& db, const std::string& userId) {
        db.Run("DELETE FROM plessary_slices WHERE user_id = ?", {userId});
        db.Run("DELETE FROM plessary_saves WHERE user_id = ?", {userId});
        db.Run("DELETE FROM plessary_devices WHERE user_id = ?", {userId});
    });
}

}  // namespace local_services::cloud_save
