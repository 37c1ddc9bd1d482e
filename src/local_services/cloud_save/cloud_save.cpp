#include "local_services/cloud_save/cloud_save.h"

#include <fmt/format.h>

#include <map>
#include <memory>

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

// The reasons of a refusal, as the game's client tells them apart.
constexpr const char* kInvalidInput = "Invalid input";
constexpr const char* kUnauthorizedDevice = "Unauthorized device";
constexpr const char* kUpdateDataFailed = "Error occured in update data";
constexpr const char* kServerUpdateFailed = "Error occured in update server data ";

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
        if (!core::IsJsonObjectText(text))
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

// Registers the device and makes it the account's current one.
void RegisterDevice(Call& call, const std::string& deviceId) {
    call.db.Run(
        "INSERT INTO plessary_devices (user_id, device_id, registered) VALUES (?, ?, ?) "
        "ON CONFLICT (user_id, device_id) DO UPDATE SET registered = excluded.registered",
        {call.userId, deviceId, call.now});
    call.db.Run(
        "INSERT INTO plessary_current_devices (user_id, device_id) VALUES (?, ?) "
        "ON CONFLICT (user_id) DO UPDATE SET device_id = excluded.device_id",
        {call.userId, deviceId});
}

// An upload adds to the save only from the account's current device; an account that has
// none yet takes the uploading device as its current one.
void RequireCurrentDevice(Call& call, const std::string& deviceId) {
    const auto current =
        call.db.QueryText("SELECT device_id FROM plessary_current_devices WHERE user_id = ?", {call.userId});
    if (current && *current != deviceId) throw Failure{403, kUnauthorizedDevice};
    if (!current) RegisterDevice(call, deviceId);
}

// Each route's refusals in the texts the game maps: a request it cannot take is "Invalid
// input" (the player's client is too old or broken), a save that cannot grow is "Error occured
// in update data", and a failure of the services is the server's.
std::function<Json(Call&)> WithReasons(Json (*route)(Call&)) {
    return [route](Call& call) {
        try {
            return route(call);
        } catch (const Failure& failure) {
            if (failure.status == 400) throw Failure{400, kInvalidInput};
            throw;
        } catch (const core::StoreError&) {
            throw Failure{500, kServerUpdateFailed};
        }
    };
}

Json WithMark(Json answer, const std::string& mark) {
    answer["lastUpdatedAt"] = mark;
    return answer;
}

Json LoadDataIfNotEqual(Call& call) {
    const std::string deviceId = core::TextMember(call.body, "deviceId", kMaxDeviceIdLength);
    const std::string mark = core::TextMember(call.body, "lastUpdatedAt", kMaxMarkLength);
    const std::int64_t keyCounts = core::IntegerMember(call.body, "keyCounts", 0, kMaxKeyCounts);
    const auto stored = StoredMark(call);
    if (!stored) return Json{{"result", "firstSync"}, {"reason", "The account has no saved data yet"}};
    const Slices slices = StoredSlices(call);
    // The device holds what it last wrote or took: the same mark over as many slices. Only the
    // current device is told so: another one holding the same mark would have its uploads refused
    // at every start and never be asked, so it is sent the save and registers before it writes.
    const auto current =
        call.db.QueryText("SELECT device_id FROM plessary_current_devices WHERE user_id = ?", {call.userId});
    const bool isEqual = mark == *stored && keyCounts == static_cast<std::int64_t>(slices.size()) &&
                         (!current || *current == deviceId);
    Json answer = core::SuccessRecord();
    answer["isEqual"] = isEqual;
    answer["lastUpdatedAt"] = *stored;
    Json serverData = Json::object();
    if (!isEqual)
        for (const auto& [key, text] : slices)
            serverData[key] = text;
    answer["serverData"] = std::move(serverData);
    return answer;
}

Json UpdateDeviceId(Call& call) {
    RegisterDevice(call, core::TextMember(call.body, "deviceId", kMaxDeviceIdLength));
    return core::SuccessRecord();
}

// The device's choice wins over whatever the save held, and the device becomes the current one.
Json ReplaceDataIfNotEqual(Call& call) {
    const std::string deviceId = core::TextMember(call.body, "deviceId", kMaxDeviceIdLength);
    if (call.body.contains("lastUpdatedAt")) core::TextMember(call.body, "lastUpdatedAt", kMaxMarkLength);
    const Slices slices = ReadSlices(call.body, "clientData", true);
    RegisterDevice(call, deviceId);
    const auto stored = StoredMark(call);
    if (stored && StoredSlices(call) == slices)
        return WithMark(Json{{"result", "No Need for Data Sync"}, {"reason", "The saved data is the same"}},
                        *stored);
    call.db.Run("DELETE FROM plessary_slices WHERE user_id = ?", {call.userId});
    WriteSlices(call, slices);
    return WithMark(core::SuccessRecord(), Renew(call));
}

// Adds slices to the save; the save as a whole stays within its bound of slices, or the device
// could never again be told that it holds the same save. A reading route: the slices are read
// and checked beside the other calls, and only the short write waits for its turn.
Json UpdateData(Call& call) {
    const std::string deviceId = core::TextMember(call.body, "deviceId", kMaxDeviceIdLength);
    auto slices = std::make_shared<const Slices>(ReadSlices(call.body, "maps", false));
    call.thenWriteAnswer = [deviceId, slices, userId = call.userId, now = call.now](core::Db& db,
                                                                                    Json& answer) {
        static const Json kNoBody = Json::object();
        Call write{kNoBody, userId, db, now, {}};
        try {
            RequireCurrentDevice(write, deviceId);
            WriteSlices(write, *slices);
            const auto total =
                db.QueryInt("SELECT COUNT(*) FROM plessary_slices WHERE user_id = ?", {userId});
            if (total.value_or(0) > static_cast<std::int64_t>(kMaxSlices))
                throw Failure{409, kUpdateDataFailed};
            RegisterDevice(write, deviceId);
            answer["lastUpdatedAt"] = Renew(write);
        } catch (const core::StoreError&) {
            throw Failure{500, kServerUpdateFailed};
        }
    };
    return core::SuccessRecord();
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

const char* const kCurrentDeviceTables = R"(
CREATE TABLE plessary_current_devices (
    user_id TEXT PRIMARY KEY,
    device_id TEXT NOT NULL
);
)";

void AddRoutes(core::Router& router) {
    const std::string root = kRoot;
    router.Post(root + "/LoadDataIfNotEqual", core::Access::Player, WithReasons(LoadDataIfNotEqual),
                core::Mode::Read);
    router.Post(root + "/UpdateDeviceId", core::Access::Player, WithReasons(UpdateDeviceId));
    router.Post(root + "/ReplaceDataIfNotEqual", core::Access::Player, WithReasons(ReplaceDataIfNotEqual));
    router.Post(root + "/UpdateData", core::Access::Player, WithReasons(UpdateData), core::Mode::Read);
    router.OnAccountDeleted([](core::Db& db, const std::string& userId) {
        db.Run("DELETE FROM plessary_slices WHERE user_id = ?", {userId});
        db.Run("DELETE FROM plessary_saves WHERE user_id = ?", {userId});
        db.Run("DELETE FROM plessary_devices WHERE user_id = ?", {userId});
        db.Run("DELETE FROM plessary_current_devices WHERE user_id = ?", {userId});
    });
}

}  // namespace local_services::cloud_save
