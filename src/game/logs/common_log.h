#pragma once
// The game-independent analytics records: offer exposures ("chances"), loading time, frame rate
// and the store transactions that follow every change of the player's currency and items, with
// the stage name every record carries. They reach the analytics facade by one path (Log), with
// the default senders; the loggers that must hear the app go to the background or come back
// register with CommonLogEventSender.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/core/app_events.h"
#include "host/core/cancellation.h"
#include "host/core/counted.h"
#include "host/core/date_time.h"
#include "host/core/task.h"

namespace game::common_log {

namespace Constants {
inline constexpr std::string_view ChanceInfoEventName = "Chanceinfo";
inline constexpr std::string_view ClearInfoEventName = "Clearinfo";
inline constexpr std::string_view ClearInfoNarrownessEventName = "Clearinfo_Narrowness";
inline constexpr std::string_view OmbrickInfoEventName = "Ombrick";
inline constexpr std::string_view PerformanceInfoEventName = "Performanceinfo";
inline constexpr std::string_view LoadingTimeEventName = "Loadingtime";
inline constexpr std::string_view BootTimeEventName = "BootTime";
}  // namespace Constants

// Sends one record of texts with the default senders.
void Log(std::string_view logName, const std::vector<std::string>& parameters);

// A logger that hears the app go to the background (true) and come back (false).
class ICommonLogger {
  public:
    virtual ~ICommonLogger() = default;
    virtual void OnAppPause(bool isPaused) = 0;
};

// The live loggers. Frozen once the app quits: later registrations change nothing.
class CommonLogEventSender : public foundation::IApplicationEventListener {
  public:
    ~CommonLogEventSender() override;
    static CommonLogEventSender& Instance();
    static void Register(ICommonLogger& logger);
    static void Unregister(ICommonLogger& logger);
    void SendOnAppPause(bool isPaused);
    void SendOnAppQuit();
    std::size_t Count() const noexcept { return loggers_.size(); }

    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

  private:
    bool CheckCommonLoggerManager();

    std::vector<ICommonLogger*> loggers_;
    bool listening_ = false;
    bool isQuit_ = false;
};

// The seconds from the app's start to its first page, once a launch whose terms were agreed
// when it started ("BootTime"; also kept under "boottime").
class BootTimeLogger {
  public:
    static void RegisterEvent();
    static void OnDidEnter();
};

// The stage name of every record: the stored name, with "&" and the attempt's id during a level.
struct OmbrickStage {
    static constexpr std::string_view OMBRICK_STAGE_NAME_KEY = "OMBRICK_STAGE_NAME_KEY";
    static std::string StageName();
    static void SetStageName(const std::string& name);
    static const std::optional<std::string>& Session();
    static void SetSession(std::optional<std::string> session);
};

// Two decimals, from a stopwatch that can pause and resume.
class ChanceClock {
  public:
    bool IsTicking() const noexcept { return running_; }
    void ResetAll();
    void WorkOn();
    void Stop();
    double GetSeconds() const;
    std::string CalcTime() const;

  private:
    double elapsed_ = 0;
    double startedAt_ = 0;
    bool running_ = false;
};

enum class Classification : std::int32_t { REWARD = 0, INTERSTITIAL = 1, IAP = 2, CHANCE = 3, USECOIN = 4 };
enum class How : std::int32_t {
    NONE = 0,
    START_EXPOSURE = 1,
    EVENT_EXPOSURE = 2,
    LACK_OF_COIN = 3,
    ICON_TOUCH = 4
};
enum class ChanceTimeStamp : std::int32_t { OPEN = 0, START = 1, END = 2, DONE = 3 };
// The lower-case name ("icon_touch").
std::string ToLowerString(Classification classification);
std::string ToLowerString(How how);

struct ChanceInfo {
    std::string classification, status, how, where, detailLocation, chanceTime, userCondition, holdingTime;
};

// One exposure of a paying or rewarding offer, from showing to its end: one "Chanceinfo" record.
class ChanceInfoLogger : public ICommonLogger {
  public:
    ChanceInfoLogger(std::string where, How how, bool isRepeat);
    ~ChanceInfoLogger() override;
    ChanceInfoLogger(const ChanceInfoLogger&) = delete;
    ChanceInfoLogger& operator=(const ChanceInfoLogger&) = delete;

    void ChanceClassfication(Classification classification, const std::string& detailLocation);
    void EndProcessWith(const std::string& userCondition);
    void OnAppPause(bool isPaused) override;

    Classification CurrentState() const noexcept { return currentState_; }
    ChanceTimeStamp CurrentTimeOn() const noexcept { return currentTimeOn_; }
    bool IsProcessing() const noexcept {
        return currentTimeOn_ == ChanceTimeStamp::OPEN || currentTimeOn_ == ChanceTimeStamp::START;
    }
    std::string customContent;

  private:
    struct Maker {
        Classification type;
        ChanceInfo chanceInfo;
        ChanceClock clock;
        bool started = false;
    };
    Maker& MakerOf(Classification classification);
    ChanceInfo Manufacture();
    void SendLogOf(const ChanceInfo& info);

    std::map<Classification, Maker> makers_;
    std::string where_;
    bool isRepeat_;
    Classification currentState_ = Classification::CHANCE;
    ChanceTimeStamp currentTimeOn_ = ChanceTimeStamp::OPEN;
    bool registered_ = false;
};

// The launch counters and the loading time of a run: one "Loadingtime" record at most, and none
// once the app has been in the background.
class LoadingTimeLogger : public ICommonLogger {
  public:
    static constexpr std::string_view kSendDateKey = "LOADING_TIME_LOGGER_SEND_DATE";
    static constexpr std::string_view kTotalRunKey = "LOADING_TIME_LOGGER_TOTAL_RUN_COUNT";
    static constexpr std::string_view kDailyRunKey = "LOADING_TIME_LOGGER_DAILY_RUN_COUNT";

    LoadingTimeLogger();
    ~LoadingTimeLogger() override;
    void SendLog();
    void OnAppPause(bool isPaused) override;
    int TotalRunCounter() const noexcept { return totalRunCounter_; }
    int DailyRunCounter() const noexcept { return dailyRunCounter_; }

  private:
    int totalRunCounter_ = 0;
    int dailyRunCounter_ = 0;
    bool hasBeenPaused_ = false;
    bool hasBeenSent_ = false;
};

// Frame rate of a place, "Enter" and "Leave" records.
class PerformanceInfoLogger {
  public:
    enum class State { NONE = 0, ENTERED = 1, LEAVED = 2 };
    static void Initialize();
    explicit PerformanceInfoLogger(std::string where);
    void Enter();
    void Leave();

  private:
    void Send(const char* timing, const std::string& elapsed, const std::string& fps);
    ChanceClock clock_;
    std::uint64_t startFrameCount_ = 0;
    State state_ = State::NONE;
    std::string where_;
};

// Frame rate of a level in play, one record every ten seconds of game time.
class PerformanceInfoPlayLogger : public host::Counted {
  public:
    enum class FinishReason : std::int32_t { EXIT = -1, NONE = 0, CLEAR = 1 };
    static constexpr int LOGGING_SECONDS = 10;
    PerformanceInfoPlayLogger();
    ~PerformanceInfoPlayLogger() override;
    void Finish(FinishReason reason);
    void AddMoveCount(int n) { moveCount_ += n; }

  private:
    host::Task<> Sample();
    int order_ = 0;
    int moveCount_ = 0;
    FinishReason finishReason_ = FinishReason::NONE;
    host::CancellationSource tokenSource_;
    host::TaskScope tasks_{"PerformanceInfoPlayLogger"};
};

// The status of a store transaction record.
enum class OmbrickStatus : std::int32_t { USE = 1, EARN = 2, EARN_AD = 3, EARN_IAP = 4, BUY = 5 };
std::string_view ToString(OmbrickStatus status);

namespace OmbrickWhere {
inline constexpr const char* SHOP = "shop";
inline constexpr const char* MAINSCENE = "mainscene";
inline constexpr const char* PLAYSCENE = "playscene";
inline constexpr const char* READY = "ready";
inline constexpr const char* CLEAR = "clear";
inline constexpr const char* FAIL = "fail";
inline constexpr const char* LIFE = "life";
inline constexpr const char* CONTINUE = "continue";
inline constexpr const char* IAP = "iap";
inline constexpr const char* DAILY = "daily";
inline constexpr const char* DAILY_REWARD = "daily_reward";
inline constexpr const char* ETC = "etc";
}  // namespace OmbrickWhere

// The records of one transaction share one id.
class OmbrickTransactionLogger {
  public:
    OmbrickTransactionLogger();
    void SendInventoryLog(OmbrickStatus status, const std::string& where, const std::string& itemId,
                          int count);
    void SendBuyLog(const std::string& where, const std::string& shopItemId,
                    const std::string& shopItemPriceString);
    void SendLog(OmbrickStatus status, const std::string& where, const std::string& itemId, int count,
                 double totalPrice, int totalCount);
    const std::string& TransactionId() const noexcept { return transactionId_; }

  private:
    std::string transactionId_;
};

class OmbrickLogger {
  public:
    static constexpr std::string_view PurchasingCountKey = "OMBRICKLOG.V9";
    static void SetValue(const std::string& id, float value);
    static void SetAlias(const std::string& id, const std::string& alias);
    static double GetTotalPrice(const std::string& itemId, int count);
    static std::string GetAlias(const std::string& itemId);
    static void InventoryLog(OmbrickStatus status, const std::string& where, const std::string& itemId,
                             int count);
    static void ExchangeLog(const std::string& where, const std::string& useItemId, int useCount,
                            const std::string& earnItemId, int earnCount);
    static void ExchangeLogByAd(const std::string& where, const std::string& useItemId, int useCount);
    static void SendIapLog(const std::string& where, const std::string& shopItemId);
};

}  // namespace game::common_log
