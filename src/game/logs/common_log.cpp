/*
 * Provides the shared path to analytics and several loggers built on it: boot and loading time,
 * offers, performance samples and store transactions. A logger turns its values into a list of
 * texts and hands it to Log, or to AnalyticsHelper directly. State that must outlast a logger sits
 * in the app's services or the stored preferences, such as the session, the daily orders and the
 * item tables. CommonLogEventSender passes pause changes to loggers it holds by plain pointer, so
 * they must unregister before they are destroyed. Once the app quits it takes no more
 * registrations.
 */
#include "game/logs/common_log.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>

#include "foundation/core/subjects.h"
#include "foundation/diagnostics/debugger.h"
#include "foundation/storage/player_prefs.h"
#include "game/economy/store/catalog.h"
#include "game/economy/store/ombrick.h"
#include "game/economy/store/wallet.h"
#include "host/core/app.h"
#include "host/core/codec.h"
#include "host/core/scheduler.h"
#include "host/core/text_format.h"
#include "platform/analytics/analytics.h"
#include "platform/core/platform.h"

namespace game::common_log {

using foundation::Debugger;
using platform::analytics::AnalyticsHelper;
using platform::analytics::ParamValue;

namespace {

host::Preferences& Prefs() {
    return foundation::StoredPreferences();
}

std::string Invariant(double value, const char* pattern) {
    return host::FormatComposite(pattern, value);
}

// The session is held in memory only and ends with the app, while the stage name it is joined to
// stays in the preferences.
struct StageState {
    std::optional<std::string> session;
};

// Filled through OmbrickLogger::SetValue and SetAlias. An id may be absent from either map; the
// getters have a fallback.
struct OmbrickTables {
    std::map<std::string, float> inventoryValues;
    std::map<std::string, std::string> inventoryAliases;
};

OmbrickTables& Tables() {
    return host::App::Get().Service<OmbrickTables>();
}

// The day of a stored date ("yyyy-MM-dd HH:mm:ss", local), or the earliest.
host::DateTime StoredDate(std::string_view key) {
    const auto text = Prefs().GetString(key);
    // The time of day is dropped so that dates compare as whole days. Text that does not parse
    // counts as long past, which makes the callers start a new day.
    const auto date = host::DateTime::ParseExact(text, "yyyy-MM-dd HH:mm:ss");
    return date ? date->Date() : host::DateTime::MinValue();
}

void StoreDate(std::string_view key, host::DateTime date) {
    Prefs().SetString(key, date.Format("yyyy-MM-dd HH:mm:ss"));
}

// The stored order of the day: 1 on a new day, else one more.
int CountOfTheDay(std::string_view orderKey, std::string_view dateKey) {
    const auto today = host::DateTime::Now().Date();
    int order = 1;
    // Only an earlier stored date starts a new day, so counting simply goes on if the device date
    // has moved back. The third call on one day gives 3 and the first on the next day gives 1.
    if (StoredDate(dateKey) < today) {
        StoreDate(dateKey, today);
    } else {
        order = Prefs().GetInt(orderKey, 0) + 1;
    }
    Prefs().SetInt(orderKey, order);
    Prefs().Save();
    return order;
}

}  // namespace

void Log(std::string_view logName, const std::vector<std::string>& parameters) {
    // The values carry no names, so the order of the list at each call is the layout of the
    // record.
    std::vector<ParamValue> values(parameters.begin(), parameters.end());
    AnalyticsHelper::LogEvent(std::string(logName), std::move(values));
}

// ---- CommonLogEventSender

CommonLogEventSender::~CommonLogEventSender() {
    // During shutdown the app or the event helper may already be gone, so both are looked up here
    // instead of being asked for through Instance.
    if (!listening_ || !host::App::Exists()) return;
    if (auto* events = host::App::Get().FindService<foundation::ApplicationEventHelper>())
        events->RemoveListener(*this);
}

CommonLogEventSender& CommonLogEventSender::Instance() {
    return host::App::Get().Service<CommonLogEventSender>();
}

bool CommonLogEventSender::CheckCommonLoggerManager() {
    // After the quit the sender must not attach itself to the event helper again; Register and
    // Unregister then do nothing.
    if (isQuit_) return false;
    if (!listening_) {
        // Attached on first use and only once. The flag tells the destructor and SendOnAppQuit
        // whether there is a listener to remove.
        foundation::ApplicationEventHelper::Instance().AddListener(*this);
        listening_ = true;
    }
    return true;
}

void CommonLogEventSender::Register(ICommonLogger& logger) {
    auto& self = Instance();
    // There is no check for duplicates: callers keep a flag or register once in their constructor.
    // A registration refused after the quit gives no sign to the caller.
    if (self.CheckCommonLoggerManager()) self.loggers_.push_back(&logger);
}

void CommonLogEventSender::Unregister(ICommonLogger& logger) {
    if (!host::App::Exists()) return;
    // FindService and not Instance, so that a logger destroyed late does not bring a new sender to
    // life.
    auto* self = host::App::Get().FindService<CommonLogEventSender>();
    if (!self || !self->CheckCommonLoggerManager()) return;
    const auto it = std::find(self->loggers_.begin(), self->loggers_.end(), &logger);
    // A logger that is not listed is ignored, so unregistering twice does no harm.
    if (it != self->loggers_.end()) self->loggers_.erase(it);
}

void CommonLogEventSender::SendOnAppPause(bool isPaused) {
    // A copy: a logger may end itself while it hears the change.
    const auto loggers = loggers_;
    // A logger that left the list earlier in this round is skipped, as its pointer in the copy may
    // lead to a destroyed object. One that joins during the round waits for the next change.
    for (auto* logger : loggers)
        if (std::find(loggers_.begin(), loggers_.end(), logger) != loggers_.end())
            logger->OnAppPause(isPaused);
}

void CommonLogEventSender::SendOnAppQuit() {
    if (isQuit_) return;
    // Loggers still listed are not told about the quit; they just hear no more pause changes.
    isQuit_ = true;
    if (listening_) foundation::ApplicationEventHelper::Instance().RemoveListener(*this);
    listening_ = false;
}

void CommonLogEventSender::OnApplicationPause(bool paused) {
    Debugger::Verbose(fmt::format("CommonLoggerManager.OnApplicationPause: {}", paused));
    SendOnAppPause(paused);
}

void CommonLogEventSender::OnApplicationQuit() {
    SendOnAppQuit();
}

// ---- BootTimeLogger

namespace {
// The subscription is kept in the app's services so that it outlives the call to RegisterEvent.
struct BootTimeState {
    bool hasEnteredFirstScene = false;
    host::Subscription entered;
};
}  // namespace

void BootTimeLogger::RegisterEvent() {
    // While IsTOSAgreed is false nothing is connected, so RegisterEvent has to be called again
    // once it turns true for the boot time to be sent.
    if (!platform::Platform::Instance().IsTOSAgreed()) return;
    Debugger::Verbose("BootTimeLogger.RegisterEvent");
    host::App::Get().Service<BootTimeState>().entered =
        foundation::GameSceneEvent::Instance().onDidEnter.Connect([] { OnDidEnter(); });
}

void BootTimeLogger::OnDidEnter() {
    auto& state = host::App::Get().Service<BootTimeState>();
    // The handler stays connected, but only the first scene tells the boot time; a later one would
    // report time spent in the game.
    if (state.hasEnteredFirstScene) return;
    const auto& time = host::App::Get().Time();
    const auto sinceStart = static_cast<float>(time.realTime);
    const auto analyticsRun = static_cast<float>(time.unscaledTime);
    Debugger::Verbose(fmt::format("BootTimeLogger.OnDidEnter: {}, {}", sinceStart, analyticsRun));
    AnalyticsHelper::LogEvent(std::string(Constants::BootTimeEventName),
                              {ParamValue(host::FormatArg(sinceStart).Format("")),
                               ParamValue(host::FormatArg(analyticsRun).Format(""))});
    // The first of the two times is also kept in the preferences; the second goes to analytics
    // alone.
    Prefs().SetFloat("boottime", sinceStart);
    Prefs().Save();
    state.hasEnteredFirstScene = true;
}

// ---- OmbrickStage

std::string OmbrickStage::StageName() {
    std::string name = Prefs().GetString(OMBRICK_STAGE_NAME_KEY);
    // A stage "12" with session "ab" gives "12&ab". Without a session, or with an empty one, the
    // stored name is returned as it is.
    const auto& session = Session();
    if (session && !session->empty()) name += "&" + *session;
    return name;
}

void OmbrickStage::SetStageName(const std::string& name) {
    Prefs().SetString(OMBRICK_STAGE_NAME_KEY, name);
    Prefs().Save();
}

const std::optional<std::string>& OmbrickStage::Session() {
    return host::App::Get().Service<StageState>().session;
}

void OmbrickStage::SetSession(std::optional<std::string> session) {
    // Passing nullopt ends the session, as ClearInfoLogger does once its record is sent.
    host::App::Get().Service<StageState>().session = std::move(session);
}

// ---- ChanceClock

void ChanceClock::ResetAll() {
    // The running flag is cleared as well, because WorkOn ignores a running clock and would keep
    // the old start.
    elapsed_ = 0;
    running_ = false;
}

void ChanceClock::WorkOn() {
    // A running clock keeps its start; moving startedAt_ here would lose the time since the first
    // call.
    if (running_) return;
    startedAt_ = host::Clock::MonotonicSeconds();
    running_ = true;
}

void ChanceClock::Stop() {
    if (!running_) return;
    // Stretches add up and the gaps between them are left out: 2 seconds, a stop of 5 and then 1.5
    // seconds give 3.5, which CalcTime writes as "3.50".
    elapsed_ += host::Clock::MonotonicSeconds() - startedAt_;
    running_ = false;
}

double ChanceClock::GetSeconds() const {
    // The current stretch is added without being stored, so reading neither stops nor changes the
    // clock.
    return elapsed_ + (running_ ? host::Clock::MonotonicSeconds() - startedAt_ : 0);
}

std::string ChanceClock::CalcTime() const {
    return Invariant(GetSeconds(), "{0:0.00}");
}

// ---- ChanceInfoLogger

std::string ToLowerString(Classification classification) {
    // These texts go into the record as they stand. A value outside the enum gives an empty text.
    switch (classification) {
        case Classification::REWARD:
            return "reward";
        case Classification::INTERSTITIAL:
            return "interstitial";
        case Classification::IAP:
            return "iap";
        case Classification::CHANCE:
            return "chance";
        case Classification::USECOIN:
            return "usecoin";
    }
    return {};
}

std::string ToLowerString(How how) {
    switch (how) {
        case How::NONE:
            return "none";
        case How::START_EXPOSURE:
            return "start_exposure";
        case How::EVENT_EXPOSURE:
            return "event_exposure";
        case How::LACK_OF_COIN:
            return "lack_of_coin";
        case How::ICON_TOUCH:
            return "icon_touch";
    }
    return {};
}

ChanceInfoLogger::ChanceInfoLogger(std::string where, How how, bool isRepeat)
    : where_(std::move(where)), isRepeat_(isRepeat) {
    CommonLogEventSender::Register(*this);
    registered_ = true;
    // A maker is set up for each of these kinds in advance, so that a later lookup finds one with
    // its type filled in.
    for (const auto kind : {Classification::CHANCE, Classification::REWARD, Classification::INTERSTITIAL,
                            Classification::IAP, Classification::USECOIN})
        makers_[kind].type = kind;
    // The chance opens: its clock runs until the first choice.
    auto& chance = MakerOf(Classification::CHANCE);
    chance.clock.WorkOn();
    chance.chanceInfo.classification = ToLowerString(Classification::CHANCE);
    // The result counts as a failure until shown otherwise, so an offer closed without a choice is
    // logged as "fail".
    chance.chanceInfo.status = "fail";
    chance.chanceInfo.how = ToLowerString(how);
    chance.chanceInfo.where = where_;
}

ChanceInfoLogger::~ChanceInfoLogger() {
    if (registered_) CommonLogEventSender::Unregister(*this);
}

ChanceInfoLogger::Maker& ChanceInfoLogger::MakerOf(Classification classification) {
    return makers_[classification];
}

void ChanceInfoLogger::ChanceClassfication(Classification classification, const std::string& detailLocation) {
    // Once EndProcessWith has run, the record is closed and further choices are ignored.
    if (currentTimeOn_ == ChanceTimeStamp::DONE) return;
    currentState_ = classification;
    currentTimeOn_ = ChanceTimeStamp::START;
    auto& chance = MakerOf(Classification::CHANCE);
    // The offer's time runs to the first choice. At a later choice the clock is stopped and
    // chanceTime is filled, so the first value stands.
    if (chance.clock.IsTicking() || chance.chanceInfo.chanceTime.empty()) {
        chance.clock.Stop();
        chance.chanceInfo.chanceTime = chance.clock.CalcTime();
    }
    // Choosing CHANCE just closes the offer's time. The other kinds start a clock of their own,
    // which becomes holdingTime in EndProcessWith.
    if (classification == Classification::CHANCE) return;
    auto& maker = MakerOf(classification);
    maker.clock.WorkOn();
    maker.started = true;
    maker.chanceInfo.classification = ToLowerString(classification);
    maker.chanceInfo.status = "fail";
    maker.chanceInfo.detailLocation = detailLocation;
    // Manufacture takes the place from the offer except for an interstitial, so clearing it here
    // leaves the interstitial record without one.
    if (classification != Classification::IAP) maker.chanceInfo.where.clear();
    if (classification == Classification::INTERSTITIAL) {
        maker.chanceInfo.chanceTime.clear();
        maker.chanceInfo.detailLocation.clear();
    }
}

void ChanceInfoLogger::EndProcessWith(const std::string& userCondition) {
    if (currentTimeOn_ == ChanceTimeStamp::DONE) return;
    // Only the kind chosen last is closed and reported; the makers of earlier choices are left as
    // they are.
    auto& maker = MakerOf(currentState_);
    maker.clock.Stop();
    if (currentState_ == Classification::CHANCE) {
        maker.chanceInfo.chanceTime = maker.clock.CalcTime();
    } else {
        maker.chanceInfo.holdingTime = maker.clock.CalcTime();
        maker.chanceInfo.userCondition = userCondition;
        // The match is exact: "success" counts, while "Success" or an empty text gives "fail".
        maker.chanceInfo.status = userCondition == "success" ? "success" : "fail";
    }
    // A repeated offer that ends without a choice is not sent; one that led to a choice is.
    if (IsProcessing() && (currentState_ != Classification::CHANCE || !isRepeat_)) SendLogOf(Manufacture());
    currentTimeOn_ = ChanceTimeStamp::DONE;
    if (registered_) CommonLogEventSender::Unregister(*this);
    registered_ = false;
}

ChanceInfo ChanceInfoLogger::Manufacture() {
    ChanceInfo info;
    const auto& chance = makers_[Classification::CHANCE].chanceInfo;
    // An interstitial is reported on its own: the offer's time and the detail location are not
    // carried over.
    if (currentState_ == Classification::INTERSTITIAL) {
        const auto& own = makers_[Classification::INTERSTITIAL].chanceInfo;
        info.classification = own.classification;
        info.how = own.how;
        info.status = own.status;
        info.where = own.where;
        info.userCondition = own.userCondition;
        info.holdingTime = own.holdingTime;
        return info;
    }
    // The other kinds start from the offer's values and keep its how, where and chanceTime. The
    // chosen kind then overrides classification and status, so a reward record tells both how long
    // the offer was open and how long the reward ran.
    info.classification = chance.classification;
    info.status = chance.status;
    info.how = chance.how;
    info.where = chance.where;
    info.chanceTime = chance.chanceTime;
    if (currentState_ == Classification::CHANCE) return info;
    const auto& own = makers_[currentState_].chanceInfo;
    info.classification = own.classification;
    info.status = own.status;
    info.detailLocation = own.detailLocation;
    info.holdingTime = own.holdingTime;
    // For the remaining kinds the result shows in the status alone.
    if (currentState_ == Classification::IAP) info.userCondition = own.userCondition;
    return info;
}

void ChanceInfoLogger::SendLogOf(const ChanceInfo& info) {
    // customContent and the stage name are read at sending, so both must be in place before
    // EndProcessWith is called.
    Log(Constants::ChanceInfoEventName,
        {info.classification, info.status, info.how, info.where, info.detailLocation, info.chanceTime,
         info.userCondition, info.holdingTime, OmbrickStage::StageName(), customContent});
}

void ChanceInfoLogger::OnAppPause(bool isPaused) {
    // Only the offer's own clock leaves out the background: a video or a purchase takes the app
    // there on purpose.
    if (currentState_ != Classification::CHANCE) return;
    auto& chance = MakerOf(Classification::CHANCE);
    // The clock resumes only while the offer is OPEN; after a choice its time is settled and must
    // not grow again.
    if (isPaused) {
        chance.clock.Stop();
    } else if (currentTimeOn_ == ChanceTimeStamp::OPEN) {
        chance.clock.WorkOn();
    }
}

// ---- LoadingTimeLogger

LoadingTimeLogger::LoadingTimeLogger() {
    const auto today = host::DateTime::Now().Date();
    // A new day zeroes the daily count before both counts are raised. With a stored total of 7,
    // the first run of a day gets 8 and 1, the next one 9 and 2.
    if (StoredDate(kSendDateKey) < today) {
        StoreDate(kSendDateKey, today);
        Prefs().SetInt(kDailyRunKey, 0);
    }
    totalRunCounter_ = Prefs().GetInt(kTotalRunKey, 0) + 1;
    dailyRunCounter_ = Prefs().GetInt(kDailyRunKey, 0) + 1;
    Prefs().SetInt(kTotalRunKey, totalRunCounter_);
    Prefs().SetInt(kDailyRunKey, dailyRunCounter_);
    Prefs().Save();
    CommonLogEventSender::Register(*this);
}

LoadingTimeLogger::~LoadingTimeLogger() {
    CommonLogEventSender::Unregister(*this);
}

void LoadingTimeLogger::OnAppPause(bool isPaused) {
    // One trip to the background is enough to hold back the record, even if SendLog comes long
    // after the return, since nothing here sets the flag back.
    if (isPaused) hasBeenPaused_ = true;
}

void LoadingTimeLogger::SendLog() {
    Debugger::Verbose(
        fmt::format("NorvModule.CommonLog.LoadingTimeLogger.SendLog:: hasBeenPaused : {}, hasBeenSent : {}",
                    hasBeenPaused_, hasBeenSent_));
    if (hasBeenPaused_ || hasBeenSent_) return;
    const double since = host::App::Get().Time().realTime;
    AnalyticsHelper::LogEvent(
        std::string(Constants::LoadingTimeEventName),
        {ParamValue(std::to_string(totalRunCounter_)), ParamValue(std::to_string(dailyRunCounter_)),
         ParamValue(host::FormatArg(static_cast<float>(since)).Format(""))});
    hasBeenSent_ = true;
}

// ---- PerformanceInfoLogger

namespace {

// Shared by the PerformanceInfoLogger objects. connectionOrder stays 0 until Initialize has run,
// so that call belongs before the first logger. movementOrder grows by one per Enter and starts
// over with the app.
struct PerformanceState {
    int connectionOrder = 0;
    int movementOrder = 0;
};

PerformanceState& Performance() {
    return host::App::Get().Service<PerformanceState>();
}

}  // namespace

void PerformanceInfoLogger::Initialize() {
    Performance().connectionOrder = CountOfTheDay("PERFORMANCE_INFO_LOGGER_CONNECTION_ORDER",
                                                  "PERFORMANCE_INFO_LOGGER_CONNECTION_ORDER_DATE");
}

PerformanceInfoLogger::PerformanceInfoLogger(std::string where) : where_(std::move(where)) {
    Enter();
}

void PerformanceInfoLogger::Enter() {
    // A second Enter without a Leave is ignored, so a movement is not counted twice.
    if (state_ == State::ENTERED) return;
    ++Performance().movementOrder;
    Send("Enter", "", "");
    // Leave does not stop the clock, so it has to be reset here; otherwise WorkOn would keep the
    // start of the former visit.
    clock_.ResetAll();
    clock_.WorkOn();
    startFrameCount_ = host::App::Get().Time().frameCount;
    state_ = State::ENTERED;
}

void PerformanceInfoLogger::Leave() {
    if (state_ == State::LEAVED) return;
    const double seconds = clock_.GetSeconds();
    // 300 frames in 5 seconds are sent as "60.00". If no time has passed the rate is "0.00", which
    // avoids a division by zero.
    const auto frames = static_cast<double>(host::App::Get().Time().frameCount - startFrameCount_);
    Send("Leave", clock_.CalcTime(), Invariant(seconds > 0 ? frames / seconds : 0, "{0:0.00}"));
    state_ = State::LEAVED;
}

void PerformanceInfoLogger::Send(const char* timing, const std::string& elapsed, const std::string& fps) {
    Log(Constants::PerformanceInfoEventName,
        {"movement", std::to_string(Performance().connectionOrder),
         std::to_string(Performance().movementOrder), timing, where_, elapsed, fps});
}

PerformanceInfoPlayLogger::PerformanceInfoPlayLogger() {
    // The order is set before the task starts because Sample writes it into its records.
    order_ = CountOfTheDay("PERFORMANCE_INFO_PLAY_LOGGER_ORDER", "PERFORMANCE_INFO_PLAY_LOGGER_ORDER_DATE");
    tasks_.Start(Sample());
}

PerformanceInfoPlayLogger::~PerformanceInfoPlayLogger() {
    // Sample works on members of this object, so it has to be ended before they are destroyed.
    if (!tokenSource_.IsCancellationRequested()) tokenSource_.Cancel();
    tasks_.Close();
}

void PerformanceInfoPlayLogger::Finish(FinishReason reason) {
    // The reason is stored before the cancel, so that a Sample woken by it already reads the new
    // reason.
    finishReason_ = reason;
    tokenSource_.Cancel();
}

host::Task<> PerformanceInfoPlayLogger::Sample() {
    const auto token = tokenSource_.Token();
    for (int index = 1; !token.IsCancellationRequested(); ++index) {
        const auto frames = host::App::Get().Time().frameCount;
        const double started = host::Clock::MonotonicSeconds();
        // The wait counts scaled time, so a slowed game stretches the interval. The frame rate is
        // divided by monotonic seconds instead and therefore stays in frames per real second.
        co_await host::Delay(LOGGING_SECONDS, host::TimeKind::Scaled, token);
        const double seconds = host::Clock::MonotonicSeconds() - started;
        const auto counted = static_cast<double>(host::App::Get().Time().frameCount - frames);
        // The time column is nominal and not measured: the third round reports 3 *
        // LOGGING_SECONDS. Stage, move count and reason are read after the wait, so they describe
        // the end of the interval.
        Log(Constants::PerformanceInfoEventName,
            {"performance", std::to_string(order_), std::to_string(index * LOGGING_SECONDS),
             OmbrickStage::StageName(), std::to_string(moveCount_),
             Invariant(seconds > 0 ? counted / seconds : 0, "{0:0.00}"),
             std::to_string(static_cast<int>(finishReason_))});
    }
}

// ---- store transactions

std::string_view ToString(OmbrickStatus status) {
    // The texts are written to the record as they stand; a value outside the enum gives an empty
    // one.
    switch (status) {
        case OmbrickStatus::USE:
            return "Use";
        case OmbrickStatus::EARN:
            return "Earn";
        case OmbrickStatus::EARN_AD:
            return "Earn_ad";
        case OmbrickStatus::EARN_IAP:
            return "Earn_iap";
        case OmbrickStatus::BUY:
            return "Buy";
    }
    return {};
}

// One id per object: lines sent through the same logger share it and can be grouped as one
// transaction.
OmbrickTransactionLogger::OmbrickTransactionLogger() : transactionId_(host::Guid::NewGuid().ToString('D')) {}

void OmbrickTransactionLogger::SendInventoryLog(OmbrickStatus status, const std::string& where,
                                                const std::string& itemId, int count) {
    // The wallet is read at the moment of the call, so whether the record shows the balance before
    // or after the change depends on when the caller changes the wallet.
    SendLog(status, where, itemId, count, OmbrickLogger::GetTotalPrice(itemId, count),
            Wallet::GetItemCount(itemId));
}

void OmbrickTransactionLogger::SendBuyLog(const std::string& where, const std::string& shopItemId,
                                          const std::string& shopItemPriceString) {
    double price = 0;
    const char* begin = shopItemPriceString.data();
    const char* end = begin + shopItemPriceString.size();
    // std::from_chars does not accept a leading plus sign, so one is skipped by hand.
    if (begin != end && *begin == '+') ++begin;
    const auto [rest, error] = std::from_chars(begin, end, price);
    // The whole text has to be a number with a decimal point: "4.99" passes, while "$4.99" and
    // "4,99" are reported as errors and no BUY line is sent.
    if (begin == end || error != std::errc() || rest != end) {
        Debugger::Error("Cannot Parse shopItemPriceString: " + where + ", " + shopItemId + ", " +
                        shopItemPriceString);
        return;
    }
    // A shop item has no wallet count. The lowest int marks that, and SendLog raises it to 0.
    SendLog(OmbrickStatus::BUY, where, shopItemId, 1, price, INT32_MIN);
}

void OmbrickTransactionLogger::SendLog(OmbrickStatus status, const std::string& where,
                                       const std::string& itemId, int count, double totalPrice,
                                       int totalCount) {
    std::string lowerWhere = where;
    // std::tolower needs a value in the range of unsigned char, and a plain char can be negative
    // for bytes above 127.
    for (auto& c : lowerWhere)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Only the two purchase kinds carry the stored purchase count; the other lines say "0".
    const bool purchase = status == OmbrickStatus::EARN_IAP || status == OmbrickStatus::BUY;
    Log(Constants::OmbrickInfoEventName,
        {transactionId_, std::string(ToString(status)), lowerWhere, OmbrickStage::StageName(),
         OmbrickLogger::GetAlias(itemId), std::to_string(count), host::FormatNumber(totalPrice, "F2"),
         std::to_string(std::max(totalCount, 0)),
         purchase ? std::to_string(Prefs().GetInt(OmbrickLogger::PurchasingCountKey, 0)) : std::string("0")});
}

void OmbrickLogger::SetValue(const std::string& id, float value) {
    Tables().inventoryValues[id] = value;
}

void OmbrickLogger::SetAlias(const std::string& id, const std::string& alias) {
    Tables().inventoryAliases[id] = alias;
}

double OmbrickLogger::GetTotalPrice(const std::string& itemId, int count) {
    const auto& values = Tables().inventoryValues;
    const auto found = values.find(itemId);
    // The value is widened to double before it is multiplied: 0.5 times 3 gives 1.5. An id without
    // a value costs 0.
    return found == values.end() ? 0.0 : static_cast<double>(found->second) * count;
}

std::string OmbrickLogger::GetAlias(const std::string& itemId) {
    const auto& aliases = Tables().inventoryAliases;
    const auto found = aliases.find(itemId);
    // An id without an alias is reported under its own name.
    return found == aliases.end() ? itemId : found->second;
}

void OmbrickLogger::InventoryLog(OmbrickStatus status, const std::string& where, const std::string& itemId,
                                 int count) {
    // The temporary logger gives each call a transaction id of its own. Use one
    // OmbrickTransactionLogger for several lines that belong together.
    OmbrickTransactionLogger().SendInventoryLog(status, where, itemId, count);
}

void OmbrickLogger::ExchangeLog(const std::string& where, const std::string& useItemId, int useCount,
                                const std::string& earnItemId, int earnCount) {
    // Both lines go through one logger so that the item given and the item gained share a
    // transaction id.
    OmbrickTransactionLogger logger;
    logger.SendInventoryLog(OmbrickStatus::USE, where, useItemId, useCount);
    logger.SendInventoryLog(OmbrickStatus::EARN, where, earnItemId, earnCount);
}

void OmbrickLogger::ExchangeLogByAd(const std::string& where, const std::string& useItemId, int useCount) {
    OmbrickTransactionLogger logger;
    // The item is earned through the ad and used up at once, so the two lines carry the same id
    // and count and cancel out.
    logger.SendInventoryLog(OmbrickStatus::EARN_AD, where, useItemId, useCount);
    logger.SendInventoryLog(OmbrickStatus::USE, where, useItemId, useCount);
}

void OmbrickLogger::SendIapLog(const std::string& where, const std::string& shopItemId) {
    auto* store = OmbrickInstance::Instance();
    const ShopItem* item = store ? store->GetShopItemByID(shopItemId) : nullptr;
    // With no store or an unknown item nothing is sent and the purchase count stays as it was.
    if (!item) return;
    // Raised before the lines are sent, because SendLog reads it back: a stored 2 becomes 3, and
    // the lines of this purchase say 3.
    Prefs().SetInt(PurchasingCountKey, Prefs().GetInt(PurchasingCountKey, 0) + 1);
    Prefs().Save();
    OmbrickTransactionLogger logger;
    // A price that cannot be parsed drops the BUY line alone; the reward lines below still follow
    // under the same transaction id.
    logger.SendBuyLog(where, shopItemId, item->GetPrice());
    for (const auto& package : item->rewards)
        logger.SendInventoryLog(OmbrickStatus::EARN_IAP, where, package.itemId, package.count);
}

}  // namespace game::common_log
