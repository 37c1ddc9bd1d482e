/*
 * Takes analytics records over open HTTP routes, checks their shape and appends the accepted ones
 * to files, one per sink. A record with an id passes the field checks first, then Remember, which
 * looks the id up in the database and stores it, and it reaches the shared Journal only if the id
 * was new. Records without an id, the user properties and the attribution starts, go straight from
 * the checks to the journal. The handlers share one Journal, whose mutex makes appending to a file
 * and cutting it a single step. One number, keptBytes, sets both the size of a file and how many
 * ids are remembered.
 */
#include "local_services/analytics/analytics.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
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
// The checks in this file compare it with std::string::size, so it counts bytes: 1000 characters
// of three bytes each make 3000 and are refused.
constexpr std::size_t kMaxValueLength = 2048;
constexpr std::size_t kMaxNameLength = 64;
constexpr std::size_t kMaxIdLength = 64;
constexpr std::int64_t kRememberSeconds = 7 * 24 * 3600;
// Ids remembered: one for each this many bytes a sink keeps.
constexpr std::int64_t kBytesPerRememberedId = 512;

// The ranges are spelled out because std::isalnum follows the locale and is undefined for negative
// char values, which the bytes of UTF-8 text can be. An empty key is refused, and so is one with a
// dot, a dash or a space.
bool IsLegalKey(const std::string& key) {
    if (key.empty() || key.size() > kMaxKeyLength) return false;
    for (const char c : key)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

// An id with capitals is refused rather than converted, so one id cannot be remembered under two
// spellings. The expression is compiled once, at the first call.
bool IsGuid(const std::string& text) {
    static const std::regex kGuid("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$");
    return std::regex_match(text, kGuid);
}

// The files of the sinks, one writer at a time. A file past `keptBytes` keeps only its newest
// lines, within half of that, so that it grows again for a while before the next cut.
class Journal {
  public:
    Journal(std::string dataDir, std::int64_t keptBytes)
        : dataDir_(std::move(dataDir)), keptBytes_(keptBytes) {}

    // The sink's name becomes the file's name, so callers pass fixed names and nothing a client
    // sent.
    void Append(const std::string& sink, std::int64_t now, Json record) {
        if (dataDir_.empty()) return;
        const Json line = {{"sink", sink}, {"received", now}, {"record", std::move(record)}};
        std::lock_guard lock(mutex_);
        const auto folder = std::filesystem::path(dataDir_) / "analytics";
        std::error_code code;
        // The code is not looked at here: without the folder the file cannot be opened, and the
        // check after the write reports that.
        std::filesystem::create_directories(folder, code);
        const auto path = folder / (sink + ".jsonl");
        {
            std::ofstream file(path, std::ios::app);
            // A text that is not UTF-8 is kept with its bad bytes replaced rather than refused.
            file << line.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
            // Pushes the buffered line out before the check; otherwise a full disk could show up
            // first in the destructor, which reports nothing.
            file.flush();
            if (!file) throw Failure{500, "The record could not be kept"};
        }
        // The block above has closed the file, so its size is final and it can be replaced. With
        // keptBytes 1000, a file of 1001 bytes is cut to 500 or fewer. If the size cannot be read,
        // the cut is left to a later append.
        const std::uintmax_t size = std::filesystem::file_size(path, code);
        if (!code && size > static_cast<std::uintmax_t>(keptBytes_))
            KeepNewest(path, static_cast<std::uintmax_t>(keptBytes_ / 2));
    }

  private:
    // Rewrites the file with its newest whole lines that fit in `bytes`. The file is replaced in
    // one rename, so a cut that fails leaves it as it was.
    static void KeepNewest(const std::filesystem::path& path, std::uintmax_t bytes) {
        std::string text;
        {
            std::ifstream file(path, std::ios::binary);
            text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
            if (file.bad()) return;
        }
        // With 100 bytes of text and room for 40, from is 60. If byte 59 is a line end, a line
        // starts right there and is kept whole; otherwise the broken line is skipped up to the
        // next line end. With no line end left, nothing is kept.
        std::size_t from = text.size() > bytes ? text.size() - bytes : 0;
        if (from > 0 && text[from - 1] != '\n') {
            const std::size_t next = text.find('\n', from);
            from = next == std::string::npos ? text.size() : next + 1;
        }
        // Written beside the original so that the rename stays within one folder.
        auto kept = path;
        kept += ".cut";
        {
            std::ofstream file(kept, std::ios::binary | std::ios::trunc);
            file.write(text.data() + from, static_cast<std::streamsize>(text.size() - from));
            file.flush();
            if (!file) return;
        }
        std::error_code code;
        std::filesystem::rename(kept, path, code);
        if (code) std::filesystem::remove(kept, code);
    }

    std::string dataDir_;
    std::int64_t keptBytes_;
    std::mutex mutex_;
};

// True when the record is new: remembers its id (and forgets those older than a week, and the
// oldest past the `kept` newest).
bool Remember(core::Db& db, const std::string& sink, const std::string& id, std::int64_t now,
              std::int64_t kept) {
    // Goes before the lookup so that an id past the week counts as new. One received exactly
    // 604800 seconds ago is still remembered.
    db.Run("DELETE FROM analytics_received WHERE received < ?", {now - kRememberSeconds});
    // The sink is part of the key, so the same id sent to two sinks makes two records.
    if (db.QueryInt("SELECT 1 FROM analytics_received WHERE sink = ? AND record_id = ?", {sink, id}))
        return false;
    db.Run("INSERT INTO analytics_received (sink, record_id, received) VALUES (?, ?, ?)", {sink, id, now});
    // With kept 3 and a highest rowid of 10, rows up to 7 go and 8 to 10 stay. The sinks share
    // this allowance.
    db.Run("DELETE FROM analytics_received WHERE rowid <= (SELECT MAX(rowid) FROM analytics_received) - ?",
           {kept});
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

// The primary key serves the lookup in Remember, and the index on the time serves its weekly
// clearing.
const char* const kTables = R"(
CREATE TABLE analytics_received (
    sink TEXT NOT NULL,
    record_id TEXT NOT NULL,
    received INTEGER NOT NULL,
    PRIMARY KEY (sink, record_id)
);
CREATE INDEX analytics_received_by_time ON analytics_received(received);
)";

void AddRoutes(core::Router& router, std::string dataDir, std::int64_t keptBytes) {
    // Each handler's closure holds a share of the journal, so it lives as long as any of them
    // does.
    auto journal = std::make_shared<Journal>(std::move(dataDir), keptBytes);
    // A bound of 1048576 bytes gives 2048 ids. The floor of 1 keeps the newest id remembered even
    // when the bound is under 512 bytes.
    const std::int64_t keptIds = std::max<std::int64_t>(1, keptBytes / kBytesPerRememberedId);
    const auto remember = [keptIds](Call& call, const char* sink, const std::string& id) {
        return Remember(call.db, sink, id, call.now, keptIds);
    };

    // The in-house log: GET /fastlog/?event=...&log_guid=...&k=v...; the answer has no body.
    const auto fastlog = [journal, remember](Call& call) {
        if (call.body.size() > kMaxFields) throw Failure{400, "too many fields"};
        for (const auto& [key, value] : call.body.items()) {
            if (!IsLegalKey(key)) throw Failure{400, "fields must have names of letters, digits and _"};
            if (value.get_ref<const std::string&>().size() > kMaxValueLength)
                throw Failure{400, "a field is too long"};
        }
        // A missing field reads as empty text, which the checks below refuse.
        const std::string event = call.body.value("event", "");
        const std::string guid = call.body.value("log_guid", "");
        if (event.empty() || event.size() > kMaxNameLength || !IsLegalKey(event))
            throw Failure{400, "event must be a name of letters, digits and _"};
        if (!IsGuid(guid)) throw Failure{400, "log_guid must be a record id"};
        if (remember(call, "fastlog", guid)) journal->Append("fastlog", call.now, call.body);
        // A repeated record gets this same answer, so the sender cannot tell it from a new one.
        return core::Reply{.body = {}, .contentType = {}, .status = 204};
    };
    router.Get("/fastlog/", core::Access::Open, fastlog);
    router.Get("/fastlog", core::Access::Open, fastlog);

    // Cloud analytics: {"id", "appInstanceId", "name", "values": {name: text or number}}.
    router.Post("/analytics/cloud/log", core::Access::Open, [journal, remember](Call& call) {
        const std::string id = core::TextMember(call.body, "id", kMaxIdLength);
        const std::string instance = core::TextMember(call.body, "appInstanceId", kMaxIdLength);
        const std::string name = core::TextMember(call.body, "name", kMaxNameLength);
        if (!IsLegalKey(name)) throw Failure{400, "name must be of letters, digits and _"};
        // Checked before the id is remembered, so a record refused for its values has not used up
        // its id and can be sent again corrected.
        Json values = PostedValues(call.body, true);
        if (remember(call, "cloud", id))
            journal->Append("cloud", call.now,
                            {{"appInstanceId", instance}, {"name", name}, {"values", std::move(values)}});
        return core::SuccessRecord();
    });
    router.Post("/analytics/cloud/property", core::Access::Open, [journal](Call& call) {
        const std::string instance = core::TextMember(call.body, "appInstanceId", kMaxIdLength);
        const std::string key = core::TextMember(call.body, "key", kMaxKeyLength);
        if (!IsLegalKey(key)) throw Failure{400, "key must be of letters, digits and _"};
        const std::string value = core::TextMember(call.body, "value", kMaxValueLength, true);
        // A property carries no id, so setting the same one twice writes two lines; the later line
        // holds the newer value.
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
    router.Post("/analytics/attribution/event", core::Access::Open, [journal, remember](Call& call) {
        const std::string id = core::TextMember(call.body, "id", kMaxIdLength);
        const std::string app = core::TextMember(call.body, "appId", kMaxIdLength);
        const std::string device = core::TextMember(call.body, "deviceId", kMaxIdLength);
        const std::string name = core::TextMember(call.body, "name", kMaxNameLength);
        if (!IsLegalKey(name)) throw Failure{400, "name must be of letters, digits and _"};
        // Unlike the cloud events, numbers are refused here and must be sent as texts.
        Json values = PostedValues(call.body, false);
        if (remember(call, "attribution", id))
            journal->Append(
                "attribution", call.now,
                {{"appId", app}, {"deviceId", device}, {"name", name}, {"values", std::move(values)}});
        return core::SuccessRecord();
    });
}

}  // namespace local_services::analytics
