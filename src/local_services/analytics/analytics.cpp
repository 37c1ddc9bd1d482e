#include "local_services/analytics/analytics.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <regex>

namespace local_services::analytics {
namespace {

using core::Call;
using core::Failure;
using core::Json;

constexpr std::size_t kMaxFields = 128;
constexpr std::size_t kMaxKeyLength = 64;
constexpr std::size_t kMaxValueLength = 2048;
constexpr std::size_t kMaxNameLength = 64;
constexpr std::size_t kMaxIdLength = 64;
constexpr std::int64_t kRememberSeconds = 7 * 24 * 3600;

bool IsLegalKey(const std::string& key) {
    if (key.empty() || key.size() > kMaxKeyLength) return false;
    for (const char c : key)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

bool IsGuid(const std::string& text) {
    static const std::regex kGuid("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$");
    return std::regex_match(text, kGuid);
}

// The files of the sinks, one writer at a time.
class Journal {
  public:
    explicit Journal(std::string dataDir) : dataDir_(std::move(dataDir)) {}

    void Append(const std::string& sink, std::int64_t now, Json record) {
        if (dataDir_.empty()) return;
        const Json line = {{"sink", sink}, {"received", now}, {"record", std::move(record)}};
        std::lock_guard lock(mutex_);
        const auto folder = std::filesystem::path(dataDir_) / "analytics";
        std::error_code code;
        std::filesystem::create_directories(folder, code);
        std::ofstream file(folder / (sink + ".jsonl"), std::ios::app);
        // A text that is not UTF-8 is kept with its bad bytes replaced rather than refused.
        file << line.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
        file.flush();
        if (!file) throw Failure{500, "The record could not be kept"};
    }

  private:
    std::string dataDir_;
    std::mutex mutex_;
};

// True when the record is new: remembers its id (and forgets those older than a week).
bool Remember(core::Db& db, const std::string& sink, const std::string& id, std::int64_t now) {
    db.Run("DELETE FROM analytics_received WHERE received < ?", {now - kRememberSeconds});
    if (db.QueryInt("SELECT 1 FROM analytics_received WHERE sink = ? AND record_id = ?", {sink, id}))
        return false;
    db.Run("INSERT INTO analytics_received (sink, record_id, received) VALUES (?, ?, ?)", {sink, id, now});
    return true;
}

// A posted record: its id, name and an object of named values within the bounds.
Json PostedValues(const Json& body, bool numbersAllowed) {
    const Json& values = core::ObjectMember(body, "values", kMaxFields, false);
    for (const auto& [key, value] : values.items()) {
        if (!IsLegalKey(key)) throw Failure{400, "values must have names of letters, digits and _"};
        if (value.is_string()) {
            if (value.get_ref<const std::string&>().size() > kMaxValueLength)
                throw Failure{400, "a value is too long"};
        } else if (!(numbersAllowed && value.is_number())) {
            throw Failure{400, numbersAllowed ? "values must be texts or numbers" : "values must be texts"};
        }
    }
    return values;
}

}  // namespace

const char* const kTables = R"(
CREATE TABLE analytics_received (
    sink TEXT NOT NULL,
    record_id TEXT NOT NULL,
    received INTEGER NOT NULL,
    PRIMARY KEY (sink, record_id)
);
CREATE INDEX analytics_received_by_time ON analytics_received(received);
)";

void AddRoutes(core::Router& router, std::string dataDir) {
    auto journal = std::make_shared<Journal>(std::move(dataDir));

    // The in-house log: GET /fastlog/?event=...&log_guid=...&k=v...; the answer has no body.
    const auto fastlog = [journal](Call& call) {
        if (call.body.size() > kMaxFields) throw Failure{400, "too many fields"};
        for (const auto& [key, value] : call.body.items()) {
            if (!IsLegalKey(key)) throw Failure{400, "fields must have names of letters, digits and _"};
            if (value.get_ref<const std::string&>().size() > kMaxValueLength)
                throw Failure{400, "a field is too long"};
        }
        const std::string event = call.body.value("event", "");
        const std::string guid = call.body.value("log_guid", "");
        if (event.empty() || event.size() > kMaxNameLength || !IsLegalKey(event))
            throw Failure{400, "event must be a name of letters, digits and _"};
        if (!IsGuid(guid)) throw Failure{400, "log_guid must be a record id"};
        if (Remember(call.db, "fastlog", guid, call.now)) journal->Append("fastlog", call.now, call.body);
        return core::Reply{.body = {}, .contentType = {}, .status = 204};
    };
    router.Get("/fastlog/", core::Access::Open, fastlog);
    router.Get("/fastlog", core::Access::Open, fastlog);

    // Cloud analytics: {"id", "appInstanceId", "name", "values": {name: text or number}}.
    router.Post("/analytics/cloud/log", core::Access::Open, [journal](Call& call) {
        const std::string id = core::TextMember(call.body, "id", kMaxIdLength);
        const std::string instance = core::TextMember(call.body, "appInstanceId", kMaxIdLength);
        const std::string name = core::TextMember(call.body, "name", kMaxNameLength);
        if (!IsLegalKey(name)) throw Failure{400, "name must be of letters, digits and _"};
        Json values = PostedValues(call.body, true);
        if (Remember(call.db, "cloud", id, call.now))
            journal->Append("cloud", call.now,
                            {{"appInstanceId", instance}, {"name", name}, {"values", std::move(values)}});
        return core::SuccessRecord();
    });
    router.Post("/analytics/cloud/property", core::Access::Open, [journal](Call& call) {
        const std::string instance = core::TextMember(call.body, "appInstanceId", kMaxIdLength);
        const std::string key = core::TextMember(call.body, "key", kMaxKeyLength);
        if (!IsLegalKey(key)) throw Failure{400, "key must be of letters, digits and _"};
        const std::string value = core::TextMember(call.body, "value", kMaxValueLength, true);
        journal->Append("cloud_property", call.now,
                        {{"appInstanceId", instance}, {"key", key}, {"value", value}});
        return core::SuccessRecord();
    });
    // Attribution: a client's start {"appId", "deviceId"} and its in-app events {"id", "appId",
    // "deviceId", "name", "values": {name: text}}.
    router.Post("/analytics/attribution/start", core::Access::Open, [journal](Call& call) {
        const std::string app = core::TextMember(call.body, "appId", kMaxIdLength);
        const std::string device = core::TextMember(call.body, "deviceId", kMaxIdLength);
        journal->Append("attribution_start", call.now, {{"appId", app}, {"deviceId", device}});
        return core::SuccessRecord();
    });
    router.Post("/analytics/attribution/event", core::Access::Open, [journal](Call& call) {
        const std::string id = core::TextMember(call.body, "id", kMaxIdLength);
        const std::string app = core::TextMember(call.body, "appId", kMaxIdLength);
        const std::string device = core::TextMember(call.body, "deviceId", kMaxIdLength);
        const std::string name = core::TextMember(call.body, "name", kMaxNameLength);
        if (!IsLegalKey(name)) throw Failure{400, "name must be of letters, digits and _"};
        Json values = PostedValues(call.body, false);
        if (Remember(call.db, "attribution", id, call.now))
            journal->Append(
                "attribution", call.now,
                {{"appId", app}, {"deviceId", device}, {"name", name}, {"values", std::move(values)}});
        return core::SuccessRecord();
    });
}

}  // namespace local_services::analytics
