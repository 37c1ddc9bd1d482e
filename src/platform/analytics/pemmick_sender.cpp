/*
 * Queues analytics events in an SQLite table and sends them to the log endpoint as GET requests.
 * AnalyticsPemmickSender has FastlogDataBuilder turn an event into a record, stores it through
 * FastlogStore, and creates the FastlogDispatcher at the first event that finds the network
 * available. The dispatcher's loop then takes stored records, has the builder correct their date,
 * sends them, and deletes or updates each row by the outcome. The state column ties these steps
 * together, as a row marked SENDING is not picked again. The dispatcher borrows the store and the
 * builder by plain pointer, so it must be disposed before they go.
 */
#include "platform/analytics/pemmick_sender.h"

#include <fmt/format.h>
#include <sqlite3.h>
#include <sys/utsname.h>

#include <array>
#include <filesystem>

#include "foundation/config/profile.h"
#include "foundation/diagnostics/debugger.h"
#include "foundation/network/network_checker.h"
#include "foundation/network/web_request.h"
#include "foundation/time/server_time.h"
#include "host/core/app.h"
#include "host/core/codec.h"
#include "host/core/json.h"
#include "host/core/preferences.h"
#include "host/core/scheduler.h"
#include "platform/config/backend_config.h"
#include "platform/config/configuration_table.h"
#include "platform/core/module.h"
#include "platform/core/platform.h"
#include "platform/native/native_interface.h"

namespace platform::analytics {

using foundation::Debugger;

namespace {

std::string Escape(std::string_view text) {
    return AnalyticsUtils::EscapeDataString(text);
}

// The text is labelled GMT without any conversion, so the time passed in must already be UTC.
std::string LogDate(host::DateTime time) {
    return Escape(time.Format(FastlogDataBuilder::kDateFormat) + " GMT");
}

// The fields are stored as an array of [key, value] pairs, so their order survives the round trip:
// two fields become [["event","x"],["v","1"]]. DecodeLog reads exactly this shape, and rows
// already on disk depend on it.
std::string EncodeLog(const StringDict& log) {
    auto list = host::json::Value::MakeArray();
    for (const auto& [key, value] : log) {
        auto pair = host::json::Value::MakeArray();
        pair.PushBack(key);
        pair.PushBack(value);
        list.PushBack(std::move(pair));
    }
    return host::json::Dump(list);
}

// One pair that is not two strings rejects the whole text, so a record is read back complete or
// not at all.
std::optional<StringDict> DecodeLog(std::string_view text) {
    const auto parsed = host::json::Parse(text);
    if (!parsed || !parsed.value.IsArray()) return std::nullopt;
    StringDict log;
    for (const auto& pair : parsed.value.Items()) {
        if (!pair.IsArray() || pair.Size() != 2 || !pair[0].IsString() || !pair[1].IsString())
            return std::nullopt;
        log.emplace_back(pair[0].AsString(), pair[1].AsString());
    }
    return log;
}

struct Uname {
    std::string system;
    std::string machine;
};

// The lookup runs once, on the first call, and its result is kept for the life of the process. If
// uname fails, the defaults "Linux" and "PC" stay.
const Uname& Device() {
    static const Uname device = [] {
        Uname result{"Linux", "PC"};
        utsname name{};
        if (uname(&name) == 0) {
            result.system = fmt::format("{} {}", name.sysname, name.release);
            result.machine = name.machine;
        }
        return result;
    }();
    return device;
}

const char* TrueFalse(bool value) {
    return value ? "True" : "False";
}

// A statement bound with texts and integers, stepped to its end.
class Statement {
  public:
    // A statement that fails to prepare is held as null. Step then reports an error and finalizing
    // null does nothing, so a caller need only test the object before it binds values.
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    explicit operator bool() const noexcept { return stmt_ != nullptr; }
    // SQLITE_TRANSIENT makes SQLite take its own copy of the text. Insert needs this, because it
    // binds the temporary from EncodeLog, which is gone before the statement is stepped. Bind
    // indexes count from 1, while the column indexes in Query count from 0.
    Statement& Bind(int index, const std::string& text) {
        sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& Bind(int index, std::int64_t value) {
        sqlite3_bind_int64(stmt_, index, value);
        return *this;
    }
    int Step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }
    sqlite3_stmt* Get() const noexcept { return stmt_; }

  private:
    sqlite3_stmt* stmt_ = nullptr;
};

// A NULL column reads as an empty string. The text is fetched before its byte count, so that the
// count belongs to the UTF-8 form just returned.
std::string Column(sqlite3_stmt* stmt, int index) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, index));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, index)))
                : std::string();
}

}  // namespace

// ---- FastlogStore

FastlogStore::FastlogStore(const std::string& path) {
    // The error code overload keeps a failed directory creation from throwing; if the folder is
    // really missing, opening the database fails below and is reported there.
    std::error_code code;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), code);
    // With SQLITE_OPEN_NOMUTEX the connection does no locking of its own, so two threads must not
    // use this store at the same time.
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        Debugger::Error("AnalyticsPemmickSender: the log queue cannot be opened: {}", sqlite3_errmsg(db_));
        // SQLite can hand back a handle even when opening fails, so it is closed here, after its
        // message has been read. With db_ null the store stays usable as an object: writes answer
        // false, counts answer 0 and queries are empty.
        sqlite3_close(db_);
        db_ = nullptr;
        return;
    }
    // A lock held by another connection is waited for up to 1000 ms before a call fails as busy.
    sqlite3_busy_timeout(db_, 1000);
    // A write-ahead log keeps every committed record through a kill of the process.
    const bool made =
        Exec("PRAGMA journal_mode=WAL") && Exec("PRAGMA synchronous=NORMAL") &&
        // The log is cut back after each checkpoint, so a long offline spell leaves no
        // megabytes behind once it is sent.
        Exec("PRAGMA journal_size_limit=262144") &&
        Exec(
            "CREATE TABLE IF NOT EXISTS fastlog (id TEXT PRIMARY KEY, time_stamp INTEGER NOT NULL, "
            "event_name TEXT NOT NULL, log TEXT NOT NULL, state INTEGER NOT NULL, "
            "try_count INTEGER NOT NULL)") &&
        Exec("CREATE INDEX IF NOT EXISTS fastlog_time_stamp ON fastlog (time_stamp)") &&
        Exec("CREATE INDEX IF NOT EXISTS fastlog_state ON fastlog (state)") &&
        Exec("CREATE INDEX IF NOT EXISTS fastlog_try_count ON fastlog (try_count)");
    // The chain above stops at its first failure, so the message read here belongs to the
    // statement that failed. A store without its full schema is closed and counts as not open.
    if (!made) {
        Debugger::Error("AnalyticsPemmickSender: the log queue cannot be made: {}", sqlite3_errmsg(db_));
        sqlite3_close(db_);
        db_ = nullptr;
    }
}

FastlogStore::~FastlogStore() {
    if (db_) sqlite3_close(db_);
}

// Needs an open db_, as it makes no check itself; the constructor calls it only after the open has
// succeeded.
bool FastlogStore::Exec(const char* sql) {
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The id is the primary key, so a second insert of the same record fails and answers false,
// leaving the first row as it was.
bool FastlogStore::Insert(const LogSchema& log) {
    if (!db_) return false;
    Statement stmt(
        db_,
        "INSERT INTO fastlog (id, time_stamp, event_name, log, state, try_count) VALUES (?, ?, ?, ?, ?, ?)");
    if (!stmt) return false;
    stmt.Bind(1, log.LogSchemaId)
        .Bind(2, log.TimeStamp.Ticks())
        .Bind(3, log.EventName)
        .Bind(4, EncodeLog(log.Log))
        .Bind(5, std::int64_t{static_cast<std::int32_t>(log.State)})
        .Bind(6, std::int64_t{log.TryCount});
    return stmt.Step() == SQLITE_DONE;
}

// Writes back only the state and the try count; the fields and the time stamp of a row stay as
// inserted. True means that the statement ran, even if no row had this id.
bool FastlogStore::Update(const LogSchema& log) {
    if (!db_) return false;
    Statement stmt(db_, "UPDATE fastlog SET state = ?, try_count = ? WHERE id = ?");
    if (!stmt) return false;
    stmt.Bind(1, std::int64_t{static_cast<std::int32_t>(log.State)})
        .Bind(2, std::int64_t{log.TryCount})
        .Bind(3, log.LogSchemaId);
    return stmt.Step() == SQLITE_DONE;
}

bool FastlogStore::Delete(const std::string& id) {
    if (!db_) return false;
    Statement stmt(db_, "DELETE FROM fastlog WHERE id = ?");
    if (!stmt) return false;
    stmt.Bind(1, id);
    return stmt.Step() == SQLITE_DONE;
}

// The `where` text is pasted into the SQL unescaped, so it must be a fixed clause such as those
// passed by the methods below, not a value from outside.
std::vector<LogSchema> FastlogStore::Query(const std::string& where, int limit) {
    std::vector<LogSchema> logs;
    // SQLite takes a negative LIMIT as no limit at all, so zero and negative limits are answered
    // here with an empty list.
    if (!db_ || limit <= 0) return logs;
    const std::string sql = "SELECT id, time_stamp, event_name, log, state, try_count FROM fastlog " + where +
                            " ORDER BY time_stamp LIMIT ?";
    Statement stmt(db_, sql.c_str());
    if (!stmt) return logs;
    stmt.Bind(1, std::int64_t{limit});
    while (stmt.Step() == SQLITE_ROW) {
        LogSchema log;
        log.LogSchemaId = Column(stmt.Get(), 0);
        // The column holds the ticks Insert took from a UTC time, so the value is rebuilt as UTC
        // too.
        log.TimeStamp = host::DateTime(sqlite3_column_int64(stmt.Get(), 1), host::DateTimeKind::Utc);
        log.EventName = Column(stmt.Get(), 2);
        // A record whose fields do not read keeps an empty map; sending it fails its try.
        log.Log = DecodeLog(Column(stmt.Get(), 3)).value_or(StringDict{});
        log.State = static_cast<LogState>(sqlite3_column_int(stmt.Get(), 4));
        log.TryCount = sqlite3_column_int(stmt.Get(), 5);
        logs.push_back(std::move(log));
    }
    return logs;
}

// The 1 is LogState::SENDING. Both PENDING (0) and FAILURE (2) rows qualify, so refused records
// come up again beside new ones. The enum's numbers are stored on disk and repeated in this SQL,
// so they must change together, if at all.
std::vector<LogSchema> FastlogStore::QueryNotSending(int limit) {
    return Query("WHERE state <> 1", limit);
}

std::vector<LogSchema> FastlogStore::QuerySending() {
    return Query("WHERE state = 1", INT32_MAX);
}

std::vector<LogSchema> FastlogStore::All() {
    return Query("", INT32_MAX);
}

// The comparison is strict, so a record stamped exactly at `time` stays. sqlite3_changes refers to
// the latest completed write on the connection, so it must be read before another one runs.
int FastlogStore::DeleteOlderThan(host::DateTime time) {
    if (!db_) return 0;
    Statement stmt(db_, "DELETE FROM fastlog WHERE time_stamp < ?");
    if (!stmt) return 0;
    stmt.Bind(1, time.Ticks());
    return stmt.Step() == SQLITE_DONE ? sqlite3_changes(db_) : 0;
}

int FastlogStore::Count() {
    if (!db_) return 0;
    Statement stmt(db_, "SELECT COUNT(*) FROM fastlog");
    return stmt.Step() == SQLITE_ROW ? sqlite3_column_int(stmt.Get(), 0) : 0;
}

// ---- FastlogDataBuilder

FastlogDataBuilder::FastlogDataBuilder(const std::map<std::string, std::string>& userProperties)
    : userProperties_(userProperties) {
    // The current state is read first, since the signal reports later changes only through the
    // handler. The handler captures this, which is why the builder keeps the subscription and
    // Dispose gives it up.
    auto& serverTime = foundation::ServerTime::Instance();
    isValidServerTime_ = serverTime.State() == foundation::ServerTimeState::Valid;
    serverTimeState_ = serverTime.onStateChanged.Connect([this](foundation::ServerTimeState state) {
        isValidServerTime_ = state == foundation::ServerTimeState::Valid;
    });
}

FastlogDataBuilder::~FastlogDataBuilder() {
    Dispose();
}

// Runs twice in the normal teardown, once from the sender and once from the destructor; the second
// run just replaces an empty subscription.
void FastlogDataBuilder::Dispose() {
    serverTimeState_ = {};
}

bool FastlogDataBuilder::HasFinishedInit() const {
    return PlatformContext::Instance() != nullptr;
}

bool FastlogDataBuilder::TryCreatePemmickLogSavingData(const std::string& eventName,
                                                       const StringDict& eventParam,
                                                       std::optional<LogSchema>& logSchema) {
    // One time and one GUID serve both the row and its query fields, so the row's id equals
    // "log_guid" and its time stamp matches "logdate". TryCreatePemmickLogLoadingData relies on
    // the latter when it rebuilds the date.
    const auto now = host::Clock::UtcNow();
    const auto guid = host::Guid::NewGuid().ToString('D');
    auto log = CreatePemmickLogData(eventName, now, guid, eventParam);
    if (!log) {
        Debugger::Error("AnalyticsPemmickSender.CreatePemmickLogData:: Error - logdata is null");
        return false;
    }
    logSchema = LogSchema{guid, now, eventName, std::move(*log), LogState::PENDING, 0};
    return true;
}

// Puts the fixed fields first and then the event's own parameters. The user, revenue and consent
// values are those at the moment of the event; they are stored with it and not refreshed when it
// is sent later.
std::optional<StringDict> FastlogDataBuilder::CreatePemmickLogData(const std::string& eventName,
                                                                   host::DateTime logTime,
                                                                   const std::string& logGuid,
                                                                   const StringDict& ps) {
    if (eventName.empty()) {
        Debugger::Assert(false, "FastlogDataBuilder.CreatePemmickLogData eventName is null or empty");
        return std::nullopt;
    }
    auto& profile = foundation::Profile::Instance();
    auto& platform = Platform::Instance();
    // A property that was not set gives an empty string, so its field is still present in the
    // record.
    const auto property = [this](const char* key) {
        const auto found = userProperties_.find(key);
        return found == userProperties_.end() ? std::string() : found->second;
    };
    const std::string version = NativeInterface::GetBundleVersion();
    StringDict log = {
        {"event", eventName},
        {"logdate", LogDate(logTime)},
        {"a", PlatformContext::AppID()},
        {"b", Escape(NativeInterface::GetBundleIdentifier())},
        {"vid", profile.VID()},
        {"v", Escape(version)},
        {"dv", Escape(version + profile.Prefix())},
        {"o", Escape(Device().system)},
        {"d", Escape(Device().machine)},
        {"it", profile.InstallTimeStr()},
        {"iv", Escape(profile.InstallVersion() + profile.InstallPrefix())},
        {"orlim_id", property(kOrlimIdKey)},
        {"tpc", std::to_string(Platform::TotalPurchaseCount())},
        {"tpa", std::to_string(Platform::TotalPurchaseAmount())},
        {"ltv", ToText(Platform::LTV())},
        {"iaa_revenue", ToText(Platform::IAARevenue())},
        {"iaa_reward_revenue", ToText(Platform::IAARewardRevenue())},
        {"iaa_reward_imp", std::to_string(Platform::IAARewardImp())},
        {"af_id", property("af_id")},
        {"c", Escape(profile.Attribution("Campaign"))},
        {"af_siteid", Escape(profile.Attribution("AFSiteID"))},
        {"media_source", Escape(profile.Attribution("MediaSource"))},
        {"af_keywords", Escape(profile.Attribution("AFKeywords"))},
        {"agreed_ad_targeting", TrueFalse(platform.IsTargetingAdsAgreed())},
        {"agreed_tos", TrueFalse(platform.IsTOSAgreed())},
        {"log_guid", logGuid},
        {"platform", "LinuxPlayer"},
    };
    for (const auto& [key, value] : ps) {
        // A parameter without a name is dropped, and the rest of the event is still logged.
        if (key.empty()) {
            Debugger::Assert(false, "AnalyticsPemmickSender.CreatePemmickLogdata item.Key is null");
            continue;
        }
        // The exception leaves through DispatchLog before anything is saved, so an event with a
        // clashing parameter name is not queued at all.
        if (Find(log, key))
            throw std::invalid_argument("An item with the same key has already been added: " + key);
        log.emplace_back(key, Escape(value));
    }
    return log;
}

// An empty field map answers false; this is how a row that DecodeLog rejected is caught before any
// request is made.
bool FastlogDataBuilder::TryCreatePemmickLogLoadingData(const LogSchema& queriedLog, StringDict& logData) {
    if (queriedLog.Log.empty()) return false;
    auto& serverTime = foundation::ServerTime::Instance();
    // The offset is how far the server's clock is ahead of the device's right now. If the device
    // shows 10:05 while the server has 10:00, it is minus five minutes, and an event stamped 09:00
    // goes out as 08:55. The stored row keeps the device time, so each new try works out the date
    // afresh.
    const auto offset = serverTime.GetServerTime(true) - host::Clock::UtcNow();
    logData = queriedLog.Log;
    if (Find(logData, "logdate")) Set(logData, "logdate", LogDate(queriedLog.TimeStamp + offset));
    return true;
}

// ---- FastlogDispatcher

FastlogDispatcher::FastlogDispatcher(std::string collectionName, std::string url, FastlogStore* database,
                                     FastlogDataBuilder* dataBuilder, int interval, int requestCount)
    : collectionName_(std::move(collectionName)),
      url_(std::move(url)),
      database_(database),
      dataBuilder_(dataBuilder),
      interval_(interval),
      requestCountAtOnce_(requestCount) {
    // The quit handler and the loop both use this object, so they are set up last, once the
    // members they read are in place.
    quit_.Add(host::App::Get().onQuit.Connect([this] { WantsToQuit(); }));
    tasks_.Start(Loop());
}

FastlogDispatcher::~FastlogDispatcher() {
    Dispose();
}

// Cancels the loop and aborts open requests before the borrowed pointers are cleared. Coroutines
// that resume afterwards find null and leave the store alone. The sender calls this and the
// destructor calls it again, hence the test before cancelling.
void FastlogDispatcher::Dispose() {
    quit_.Clear();
    if (!cancelTokenSrc_.IsCancellationRequested()) cancelTokenSrc_.Cancel();
    WantsToQuit();
    database_ = nullptr;
    dataBuilder_ = nullptr;
    tasks_.Close();
}

host::Task<> FastlogDispatcher::Loop() {
    const auto token = cancelTokenSrc_.Token();
    try {
        co_await host::WaitUntil(
            [this] { return dataBuilder_ && dataBuilder_->HasFinishedInit() && database_; }, token);
        Debugger::Verbose(fmt::format("AnalyticsPemmickSender.Condition:: {} {}",
                                      dataBuilder_->HasFinishedInit(), database_->IsOpen()));
        // Expired rows go first, so no work is spent on renewing them. Both steps must come before
        // the first RequestLogs: MakeStateFresh resets every SENDING row, and run later it would
        // release rows whose requests are still open, to be sent twice.
        ClearExpiredData();
        MakeStateFresh();
        while (true) {
            // The interval is in milliseconds: 1000 waits 1.0 second, and anything below 1 means
            // once a frame. It is read anew each round, so a change by SetInterval applies from
            // the next wait on.
            if (interval_ < 1) {
                co_await host::NextFrame(token);
            } else {
                co_await host::Delay(interval_ / 1000.0, host::TimeKind::Scaled, token);
            }
            // Sending needs the server's clock for the corrected "logdate", so records wait in the
            // queue until that clock is valid.
            co_await host::WaitUntil([this] { return dataBuilder_ && dataBuilder_->IsValidServerTime(); },
                                     token);
            if (foundation::DeviceNetwork::Instance().isAvailable()) {
                if (!database_) co_return;
                RequestLogs(requestCountAtOnce_);
            }
        }
    } catch (const host::Cancelled& cancelled) {
        Debugger::Warning(
            std::string("AnalyticsPemmickSender.FastlogDispatcher:: Stopped due to cancellation :") +
            cancelled.what());
        // Rethrown so that the task ends as cancelled and not as finished.
        throw;
    }
}

// Removes the rows stamped more than kExpiryDays before the device's present time, whatever their
// state or try count.
void FastlogDispatcher::ClearExpiredData() {
    if (!database_ || database_->Count() == 0) return;
    const int deleted =
        database_->DeleteOlderThan(host::Clock::UtcNow() - host::TimeSpan::FromDays(kExpiryDays));
    if (deleted > 0)
        Debugger::Verbose(
            fmt::format("AnalyticsPemmickSender.ClearExpiredData:: Deleted Log Count {}", deleted));
}

// A row still marked SENDING at this point was left by an earlier run, and QueryNotSending would
// pass it over for good. It goes back to PENDING with its tries starting again at 0.
void FastlogDispatcher::MakeStateFresh() {
    if (!database_ || database_->Count() == 0) return;
    auto sending = database_->QuerySending();
    for (auto& log : sending) {
        log.State = LogState::PENDING;
        log.TryCount = 0;
        database_->Update(log);
    }
    if (!sending.empty())
        Debugger::Verbose(
            fmt::format("AnalyticsPemmickSender.MakeStateFresh:: {} logs was refreshing", sending.size()));
}

void FastlogDispatcher::RequestLogs(int maxRequestCount) {
    if (!database_) return;
    // Requests still open count against the limit, including those from SendLogImmediately. With a
    // limit of 10 and 7 in flight, at most 3 more rows are taken.
    const int room = maxRequestCount - static_cast<int>(requestSet_.size());
    if (room <= 0) return;
    for (auto& log : database_->QueryNotSending(room))
        tasks_.Start(SendAndDeleteLog(std::move(log), kMaxTryCount));
}

// The record is taken by value, so the coroutine keeps its own copy while it is suspended; a
// reference to the caller's loop variable would be dangling by then.
host::Task<> FastlogDispatcher::SendAndDeleteLog(LogSchema logSchema, int maxTryCount) {
    StringDict map;
    if (!dataBuilder_ || !database_ || !dataBuilder_->TryCreatePemmickLogLoadingData(logSchema, map)) {
        Debugger::Error("AnalyticsPemmickSender.CreatePemmickLogData:: Error - parsing logdata");
        logSchema.State = LogState::FAILURE;
        ++logSchema.TryCount;
        if (database_) database_->Update(logSchema);
        co_return;
    }
    // The state is written before the request starts, so the next round does not pick the same
    // row. If the process dies meanwhile, the mark is what lets MakeStateFresh find the row.
    logSchema.State = LogState::SENDING;
    database_->Update(logSchema);
    const std::optional<bool> answered = co_await SendLogInternal(std::move(map));
    // Dispose may have cleared the pointer while the request was under way, so it is tested again
    // before the row is touched.
    if (!database_) co_return;
    if (!answered) {
        // No answer at all: the endpoint is out of reach, which is not the record's fault.
        logSchema.State = LogState::PENDING;
        database_->Update(logSchema);
    } else if (*answered || logSchema.TryCount >= maxTryCount) {
        // The row goes once it is accepted or its tries are used up. With a maximum of 5, a new
        // record's first five refusals raise the count from 0 to 5, and a sixth deletes it.
        database_->Delete(logSchema.LogSchemaId);
    } else {
        logSchema.State = LogState::FAILURE;
        ++logSchema.TryCount;
        database_->Update(logSchema);
    }
}

// Gives three outcomes that the caller treats differently: true for success, false for a refusal
// that costs a try, and none for a network error that costs nothing.
host::Task<std::optional<bool>> FastlogDispatcher::SendLogInternal(StringDict dictLog) {
    const std::string url = AnalyticsUtils::AddDict2Uri(url_, dictLog);
    Debugger::Verbose("AnalyticsPemmickSender.SendLog::url: " + url);
    auto& web = foundation::WebRequestHelper::Instance();
    try {
        auto request = web.Get(url, static_cast<float>(kRequestTimeoutSeconds));
        // Must directly follow Get, since another request started in between would change the last
        // id.
        const int id = web.LastRequestId();
        requestSet_.insert(id);
        // Takes the id out of requestSet_ on each way out of the block, be it an answer, an error
        // or a cancellation; an id left behind would use up room in RequestLogs. The set is
        // declared before tasks_, so it outlives the coroutines that tasks_ owns.
        struct Leave {
            std::set<int>& set;
            int id;
            ~Leave() { set.erase(id); }
        } leave{requestSet_, id};
        const auto [error, body] = co_await std::move(request);
        (void)body;
        if (error.Ok()) {
            Debugger::Verbose(fmt::format(
                "AnalyticsPemmickSender.SendLog:: Complete url: {}, err:{}, code:{}", url, error.text, 200));
            co_return true;
        }
        Debugger::Verbose(fmt::format(
            "AnalyticsPemmickSender.SendLog:: Complete with error code response: {}, err:{}, code:{}", url,
            error.text, error.isHttpError ? 400 : 0));
        if (error.isNetworkError) co_return std::nullopt;
        co_return false;
    } catch (const host::Cancelled&) {
        // Sends are cancelled when the app quits or the sender stops: the record stays queued.
        Debugger::Verbose("AnalyticsPemmickSender.SendLog:: Exception cancelled");
        throw;
    } catch (const std::exception& failure) {
        Debugger::Error(std::string("AnalyticsPemmickSender.SendLog:: Exception ") + failure.what());
        // An unexpected exception counts as a refusal, so a record that keeps causing one uses up
        // its tries and is deleted in the end.
        co_return false;
    }
}

void FastlogDispatcher::SendLogImmediately(const LogSchema& logSchema) {
    tasks_.Start(SendLogImmediatelyAsync(logSchema));
}

// The outcome is dropped and the row is not marked, so the loop still sends the stored copy in its
// turn. Both requests carry the same "log_guid".
host::Task<> FastlogDispatcher::SendLogImmediatelyAsync(LogSchema logSchema) {
    StringDict map;
    if (!dataBuilder_ || !dataBuilder_->TryCreatePemmickLogLoadingData(logSchema, map)) {
        Debugger::Error("AnalyticsPemmickSender.SendLogImmediatelyAsync:: Error - parsing logdata");
        co_return;
    }
    (void)co_await SendLogInternal(std::move(map));
}

bool FastlogDispatcher::WantsToQuit() {
    if (requestSet_.empty()) return true;
    Debugger::Verbose("-------- AnalyticsPemmickSender :: WantsToQuit");
    // Works on a copy, because a stopped request can resume its coroutine, whose guard erases from
    // requestSet_ and would upset a loop running over the set itself.
    const std::set<int> aborted = requestSet_;
    auto& web = foundation::WebRequestHelper::Instance();
    for (const int id : aborted)
        web.StopRequest(id);
    Debugger::Verbose(fmt::format("AnalyticsPemmickSender Abort count: {}", aborted.size()));
    requestSet_.clear();
    return true;
}

// ---- AnalyticsPemmickSender

AnalyticsPemmickSender::AnalyticsPemmickSender(std::string endpointUrl)
    : path_((host::DataFolder() / kDatabaseFileName).string()),
      endpointUrl_(std::move(endpointUrl)),
      database_(std::make_unique<FastlogStore>(path_)),
      dataBuilder_(std::make_unique<FastlogDataBuilder>(userProperties_)) {}

AnalyticsPemmickSender::~AnalyticsPemmickSender() {
    // The dispatcher goes first: its routines use the store and the builder.
    if (dispatcher_) dispatcher_->Dispose();
    // Dropping this reference need not destroy a counted object, which is why Dispose is called
    // explicitly above: it detaches the dispatcher from the store and the builder even if someone
    // else still holds it.
    dispatcher_ = {};
    dataBuilder_->Dispose();
    database_.reset();
}

std::string AnalyticsPemmickSender::GetUserProperty(const std::string& key) {
    if (key.empty()) {
        Debugger::Assert(
            false, "AnalyticsPemmickSender.GetUserProperty key is null or empty and return empty string");
        return {};
    }
    const auto found = userProperties_.find(key);
    if (found == userProperties_.end()) {
        Debugger::Warning("AnalyticsPemmickSender.GetUserProperty::" + key + " is empty");
        return {};
    }
    Debugger::Verbose("AnalyticsPemmickSender.GetUserProperty::" + key + "-" + found->second);
    return found->second;
}

// The builder reads this same map by reference, so a new value shows in the next event; records
// already queued keep the old one.
void AnalyticsPemmickSender::SetUserProperty(const std::string& key, const std::string& value) {
    if (key.empty()) {
        Debugger::Assert(false, "AnalyticsPemmickSender.SetUserProperty key is null or empty");
        return;
    }
    Debugger::Verbose("AnalyticsPemmickSender.SetUserProperty::" + key + "-" + value);
    userProperties_[key] = value;
}

void AnalyticsPemmickSender::SendLog(const std::string& eventName, const EventParameters& eventParameters) {
    if (eventName.empty()) {
        Debugger::Assert(false, "AnalyticsPemmickSender.SendLog eventName is null or empty");
        return;
    }
    DispatchLog(eventName, eventParameters.ToStringDictionary());
}

// Saves the record before looking at the network, so events raised offline wait in the queue until
// a dispatcher exists. An event that cannot be built is neither saved nor sent.
void AnalyticsPemmickSender::DispatchLog(const std::string& eventName, const StringDict& ps) {
    if (eventName.empty()) {
        Debugger::Assert(false, "AnalyticsPemmickSender.QueueLog eventName is null or empty");
        return;
    }
    std::optional<LogSchema> record;
    if (!dataBuilder_->TryCreatePemmickLogSavingData(eventName, ps, record)) return;
    SaveToDatabase(*record);
    Debugger::Verbose(fmt::format("AnalyticsPemmickSender.QueueLog::LogData -{} [{}] {}| {} params",
                                  eventName, record->TimeStamp.Format(FastlogDataBuilder::kDateFormat),
                                  record->LogSchemaId, record->Log.size()));
    // The dispatcher is made once and then kept, so the endpoint address is settled here and later
    // events reuse it.
    if (!dispatcher_ && foundation::DeviceNetwork::Instance().isAvailable()) {
        Debugger::Verbose("AnalyticsPemmickSender.QueueLog::dispatcher initialized - start to dispatching");
        const std::string url = endpointUrl_.empty() ? ConfigManager::ResolveUrl(kLogPath) : endpointUrl_;
        dispatcher_ = host::MakeRef<FastlogDispatcher>(FastlogStore::kCollectionName, url, database_.get(),
                                                       dataBuilder_.get(), interval_, requestCountAtOnce_);
    }
    if (!dispatcher_) return;
    // A session event is sent at once as well as queued, without waiting for the loop's next
    // round.
    if (eventName == Constants::SESSION_EVENT) DispatchEndSessionLogWithoutSave(*record);
}

bool AnalyticsPemmickSender::SaveToDatabase(const LogSchema& logSchema) {
    return database_->Insert(logSchema);
}

void AnalyticsPemmickSender::DispatchEndSessionLogWithoutSave(const LogSchema& logSchema) {
    if (dispatcher_) dispatcher_->SendLogImmediately(logSchema);
}

// The value is kept here too, because the dispatcher may not exist yet; it is handed over when
// DispatchLog creates it. The same holds for SetRequestCountAtOnce.
void AnalyticsPemmickSender::SetInterval(int milliseconds) {
    interval_ = milliseconds;
    if (dispatcher_) dispatcher_->SetInterval(milliseconds);
}

void AnalyticsPemmickSender::SetRequestCountAtOnce(int count) {
    requestCountAtOnce_ = count;
    if (dispatcher_) dispatcher_->SetRequestCountAtOnce(count);
}

}  // namespace platform::analytics
