#pragma once
// The in-house log sender. Every event is first written as a record into a local queue (an
// SQLite table in the app's data folder) and a dispatcher sends the stored records, one HTTP GET
// per record with the event's fields in the query, deletes each once the log endpoint has taken
// it, and tries a refused one again a bounded number of times. Each record carries the device,
// install, revenue, attribution and consent fields next to the event's own, so that every line
// on the backend describes itself.
//
// Records outlive the process: one left in flight by a kill is sent again after the next start,
// and records older than three days are dropped when the dispatcher starts. A request that got
// no answer at all (the endpoint unreachable) does not count as a try: the record waits for the
// endpoint to come back, however long the game plays offline.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/core/cancellation.h"
#include "host/core/counted.h"
#include "host/core/date_time.h"
#include "host/core/signal.h"
#include "host/core/task.h"
#include "platform/analytics/analytics.h"

struct sqlite3;

namespace platform::analytics {

enum class LogState : std::int32_t { PENDING = 0, SENDING = 1, FAILURE = 2 };

// One stored event.
struct LogSchema {
    std::string LogSchemaId;   // a random GUID, also sent as "log_guid"
    host::DateTime TimeStamp;  // device clock, UTC, when the event was accepted
    std::string EventName;
    StringDict Log;  // the request's query fields, values already escaped
    LogState State = LogState::PENDING;
    std::int32_t TryCount = 0;
};

// The queue on disk: the table "fastlog" with indexes on its time stamp, state and try count.
class FastlogStore {
  public:
    static constexpr const char* kCollectionName = "fastlog";

    // Opens (or makes) the database at `path`; IsOpen() tells whether that worked.
    explicit FastlogStore(const std::string& path);
    ~FastlogStore();
    FastlogStore(const FastlogStore&) = delete;
    FastlogStore& operator=(const FastlogStore&) = delete;

    bool IsOpen() const noexcept { return db_ != nullptr; }
    bool Insert(const LogSchema& log);
    bool Update(const LogSchema& log);
    bool Delete(const std::string& id);
    // Records not in flight, at most `limit`, oldest first.
    std::vector<LogSchema> QueryNotSending(int limit);
    std::vector<LogSchema> QuerySending();
    // Deletes the records stamped before `time`; answers how many went.
    int DeleteOlderThan(host::DateTime time);
    int Count();
    std::vector<LogSchema> All();

  private:
    std::vector<LogSchema> Query(const std::string& where, int limit);
    bool Exec(const char* sql);

    sqlite3* db_ = nullptr;
};

// Builds the query fields of a record and prepares a stored one for sending.
class FastlogDataBuilder {
  public:
    static constexpr const char* kDateFormat = "yyyy-MM-dd HH:mm:ss";
    static constexpr const char* kOrlimIdKey = "OrlimId";

    explicit FastlogDataBuilder(const std::map<std::string, std::string>& userProperties);
    ~FastlogDataBuilder();

    bool IsValidServerTime() const noexcept { return isValidServerTime_; }
    void SetIsValidServerTime(bool valid) noexcept { isValidServerTime_ = valid; }
    bool HasFinishedInit() const;

    bool TryCreatePemmickLogSavingData(const std::string& eventName, const StringDict& eventParam,
                                       std::optional<LogSchema>& logSchema);
    // The query fields in their order; none for a missing name. A parameter named like one of the
    // fixed fields throws.
    std::optional<StringDict> CreatePemmickLogData(const std::string& eventName, host::DateTime logTime,
                                                   const std::string& logGuid, const StringDict& ps);
    // The stored fields with "logdate" moved onto the server's clock.
    bool TryCreatePemmickLogLoadingData(const LogSchema& queriedLog, StringDict& logData);
    void Dispose();

  private:
    const std::map<std::string, std::string>& userProperties_;
    bool isValidServerTime_ = false;
    host::Subscription serverTimeState_;
};

class FastlogDispatcher : public host::Counted {
  public:
    static constexpr int kMaxTryCount = 5;
    static constexpr double kRequestTimeoutSeconds = 3;
    static constexpr double kExpiryDays = 3.0;

    FastlogDispatcher(std::string collectionName, std::string url, FastlogStore* database,
                      FastlogDataBuilder* dataBuilder, int interval, int requestCount);
    ~FastlogDispatcher() override;

    int Interval() const noexcept { return interval_; }
    void SetInterval(int interval) noexcept { interval_ = interval; }
    int RequestCountAtOnce() const noexcept { return requestCountAtOnce_; }
    void SetRequestCountAtOnce(int count) noexcept { requestCountAtOnce_ = count; }
    const std::string& PemmickLogUrl() const noexcept { return url_; }
    std::size_t InFlight() const noexcept { return requestSet_.size(); }

    void ClearExpiredData();
    void MakeStateFresh();
    void RequestLogs(int maxRequestCount);
    // Sends the record without touching the stored copy and without waiting.
    void SendLogImmediately(const LogSchema& logSchema);
    // Aborts every request in flight; the quit is never held back.
    bool WantsToQuit();
    void Dispose();

  private:
    host::Task<> Loop();
    host::Task<> SendAndDeleteLog(LogSchema logSchema, int maxTryCount);
    host::Task<> SendLogImmediatelyAsync(LogSchema logSchema);
    // True on an answer below 400; none when no answer came at all.
    host::Task<std::optional<bool>> SendLogInternal(StringDict dictLog);

    std::string collectionName_;
    std::string url_;
    FastlogStore* database_;
    FastlogDataBuilder* dataBuilder_;
    int interval_;
    int requestCountAtOnce_;
    host::CancellationSource cancelTokenSrc_;
    std::set<int> requestSet_;
    host::TaskScope tasks_{"FastlogDispatcher"};
    host::Subscriptions quit_;
};

class AnalyticsPemmickSender : public IAnalyticsSender, public IAnalyticsRequestableSender {
  public:
    static constexpr const char* kDatabaseFileName = "analyticspemmicksender.db";
    static constexpr const char* kLogPath = "/fastlog/";

    // The queue in the app's data folder; the endpoint on the services' address unless given.
    explicit AnalyticsPemmickSender(std::string endpointUrl = {});
    ~AnalyticsPemmickSender() override;

    const std::string& LogDatabasePath() const noexcept { return path_; }

    ANALYTICS_TYPE AnalyticsType() const override { return ANALYTICS_TYPE::PEMMICK; }
    std::string GetUserProperty(const std::string& key) override;
    void SetUserProperty(const std::string& key, const std::string& value) override;
    EventParameters MakeParamsFromValues(const std::vector<ParamValue>& paramValues) const override {
        return EventParameters::CreateDictFromValues(paramValues);
    }
    void SendLog(const std::string& eventName, const EventParameters& eventParameters) override;
    void DispatchLog(const std::string& eventName, const StringDict& ps);
    bool SaveToDatabase(const LogSchema& logSchema);
    void DispatchEndSessionLogWithoutSave(const LogSchema& logSchema);

    void SetInterval(int milliseconds) override;
    void SetRequestCountAtOnce(int count) override;

    FastlogStore& Database() { return *database_; }
    FastlogDispatcher* Dispatcher() const { return dispatcher_.Get(); }

  private:
    std::string path_;
    std::string endpointUrl_;
    std::map<std::string, std::string> userProperties_;
    std::unique_ptr<FastlogStore> database_;
    std::unique_ptr<FastlogDataBuilder> dataBuilder_;
    host::Ref<FastlogDispatcher> dispatcher_;
    int interval_ = 1000;
    int requestCountAtOnce_ = 10;
};

}  // namespace platform::analytics
