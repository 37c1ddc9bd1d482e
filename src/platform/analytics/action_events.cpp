/*
 * Counts what the player does in stored preferences and reports to analytics when a count reaches
 * one of its thresholds. The events live in a registry held as an app service; game code reaches
 * them by key through ActionEventManager, and a change runs through SetValue, which stores it,
 * tells listeners and then decides what to send. CV30 events listen to another event's changes,
 * play time events poll the clock, and a periodic timer resets the daily counts. All events must
 * be registered before BeforeSceneLoad starts them, because starting one may look up another by
 * key.
 */
#include "platform/analytics/action_events.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "foundation/config/profile.h"
#include "foundation/diagnostics/debugger.h"
#include "foundation/storage/player_prefs.h"
#include "host/core/app.h"

namespace platform::analytics {

using foundation::Debugger;

namespace {

host::Preferences& Prefs() {
    return foundation::StoredPreferences();
}

// The subscriptions are held here beside the events, so timer, config and session callbacks stay
// connected for as long as the registry keeps them. Assigning a new one replaces the old.
struct Registry {
    std::string coinInventoryId = "coin";
    std::vector<std::shared_ptr<ActionEventBase>> events;  // in registration order
    std::shared_ptr<ActionEventConfigHelper> configHelper;
    host::Subscription configFetched;
    std::map<std::string, PeriodicTimer::PeriodicCondition> conditions;
    host::Subscription timerLoop;
    host::Subscription sessionEnded;
    double nextTimerCheck = 0;
};

Registry& State() {
    return host::App::Get().Service<Registry>();
}

double GameTime() {
    return host::App::Get().Time().time;
}

// Play time is measured with this monotonic clock, so a change of the device's date does not alter
// it. GameTime only paces the polling.
double RealSeconds() {
    return host::Clock::MonotonicSeconds();
}

host::DateTime InstallMoment() {
    return foundation::Profile::Instance().InstallTime();
}

// Polls `check` once a second of game time while it answers true.
host::Subscription PollEverySecond(std::function<bool()> check) {
    // The frame callback cannot change its captured values, so the due time and the stop flag sit
    // behind shared pointers. The first check is due on the next Update frame.
    auto next = std::make_shared<double>(GameTime());
    auto done = std::make_shared<bool>(false);
    return host::App::Get().OnFrame(host::FrameSlot::Update, [check = std::move(check), next, done] {
        if (*done || GameTime() < *next) return;
        *next = GameTime() + 1.0;
        // The subscription itself stays connected after the last check; the flag turns every later
        // frame into an immediate return.
        if (!check()) *done = true;
    });
}

}  // namespace

// ---- ActionEventBase

int ActionEventBase::FirstPostfixValue() const {
    const auto& thresholds = AllowedPostfixes();
    return thresholds.empty() ? 0 : thresholds.front();
}

int ActionEventBase::Value() const {
    return Prefs().GetInt(Key() + "_Value", 0);
}

// The default of -1 means nothing was sent yet, so the search for the next threshold, SentIndex()
// + 1, begins at index 0.
int ActionEventBase::SentIndex() const {
    return Prefs().GetInt(Key() + "_SentIndex", -1);
}

int ActionEventBase::SendValue() const {
    return Prefs().GetInt(Key() + "_SendValue", 0);
}

// Tells whether the event's window since the install has closed. DAILY and LT events never expire.
// D7 and D10 count from local midnight of the install day: after an install at 18:00 on the 1st, a
// D7 event ends at 00:00 on the 8th. INST events count from the exact install moment, in UTC, up
// to TimeLimit().
bool ActionEventBase::IsTimeout() const {
    const auto now = host::DateTime::Now();
    switch (Type()) {
        case ActionEventType::DAILY:
        case ActionEventType::LT:
            return false;
        case ActionEventType::D7:
            return now - InstallMoment().ToLocalTime().Date() >= host::TimeSpan::FromDays(7);
        case ActionEventType::D10:
            return now - InstallMoment().ToLocalTime().Date() >= host::TimeSpan::FromDays(10);
        case ActionEventType::INST:
            break;
    }
    return host::DateTime::UtcNow() - InstallMoment().ToUniversalTime() >= TimeLimit();
}

bool ActionEventBase::IsSendable() const {
    if (IsTimeout()) return false;
    // An INST event without a postfix is sent for its first count only. CheckAndSend runs after
    // the new value is stored, so the first count is seen here as 1 and passes, while 2 and above
    // are held back.
    return !(Type() == ActionEventType::INST && !UsePostfix() && Value() > 1);
}

// With a postfix the name is built from the stored _SendValue, so that must be written before this
// is called.
std::string ActionEventBase::CurrentEventName() const {
    return UsePostfix() ? fmt::format("{}_{}", Key(), SendValue()) : Key();
}

// A count can only rise here: an equal or lower value is ignored, with no signal and no event. The
// value is stored before OnChangeValue fires, so a listener that reads Value() sees the new one.
// Listeners also run before this event's own sending.
void ActionEventBase::SetValue(int value) {
    if (value <= Value()) return;
    Prefs().SetInt(Key() + "_Value", value);
    Prefs().Save();
    OnChangeValue.Emit(Key(), value);
    if (UseSendWithOnChangeValue()) {
        AnalyticsHelper::LogEvent(Key(), AnalyticsTypeWithOnChange(), {ParamValue(std::int64_t{value})});
        Debugger::Verbose(fmt::format("OnChange SendEvent : {}, value: {}", Key(), value));
    }
    CheckAndSend();
}

// Chooses what to send for the current value. Take thresholds 10, 20, 30 with 10 already sent and
// a value of 35: interpolation sends _20 and then _30, fitting sends only _30, and the plain mode
// sends nothing because 35 equals no threshold.
void ActionEventBase::CheckAndSend() {
    if (!IsSendable()) return;
    const auto& thresholds = AllowedPostfixes();
    const int count = static_cast<int>(thresholds.size());
    if (!UsePostfix()) {
        const std::string name = CurrentEventName();
        AnalyticsHelper::LogEvent(name, AnalyticsType(), {ParamValue(std::int64_t{1})});
        Debugger::Verbose("not use postfix and Send :: " + name);
        OnSendEvent.Emit(Key(), Value());
        return;
    }
    const int value = Value();
    if (UseInterpolation()) {
        // Each send stores its index, so a later call resumes after the last threshold reported
        // and does not repeat it.
        for (int index = SentIndex() + 1; index < count && value >= thresholds[index]; ++index)
            SendWithAllowedPostfix(index);
    } else if (UseFitToAllowedPostfix()) {
        // Searches from the top so that the highest threshold reached wins. Lower ones that were
        // jumped over are not sent later, because the stored index has moved past them.
        for (int index = count - 1; index >= SentIndex() + 1; --index) {
            if (thresholds[index] <= value) {
                SendWithAllowedPostfix(index);
                break;
            }
        }
    } else {
        // Needs an exact hit and does not consult SentIndex, so a count that jumps over a
        // threshold leaves it unreported.
        const auto found = std::find(thresholds.begin(), thresholds.end(), value);
        if (found != thresholds.end()) SendWithAllowedPostfix(static_cast<int>(found - thresholds.begin()));
    }
}

// The index must be valid for AllowedPostfixes(); it is not checked here. Both keys are written
// before the name is built, since CurrentEventName reads _SendValue back.
void ActionEventBase::SendWithAllowedPostfix(int index) {
    Prefs().SetInt(Key() + "_SendValue", AllowedPostfixes()[index]);
    Prefs().SetInt(Key() + "_SentIndex", index);
    Prefs().Save();
    const std::string name = CurrentEventName();
    AnalyticsHelper::LogEvent(name, AnalyticsType(), {ParamValue(std::int64_t{1})});
    Debugger::Verbose("SendWithAllowedPostfix :: " + name);
    OnSendEvent.Emit(Key(), Value());
}

// Writes the key directly because SetValue refuses lower values. The sent index stays, so
// interpolating and fitting events do not report old thresholds again. The save is left to
// PeriodicTimer::CheckConditions, which does it after its callbacks.
void ActionEventBase::Reset() {
    Prefs().SetInt(Key() + "_Value", 0);
    OnResetValue.Emit(Key(), 0);
}

// ---- PriceActionEvent

float PriceActionEvent::TotalPrice() const {
    return Prefs().GetFloat(Key() + "_TotalPrice", 0);
}

void PriceActionEvent::AddPrice(float price) {
    if (assertPositive_) Debugger::Assert(price > 0, "must price > 0f, check coin's unit price");
    const float total = TotalPrice() + price;
    Prefs().SetFloat(Key() + "_TotalPrice", total);
    Prefs().Save();
    // The count is the running total in hundredths, cut to a whole number: a total of 1.50 plus a
    // price of 0.75 gives 2.25, stored as the value 225. Thresholds for price events are therefore
    // in hundredths too.
    SetValue(static_cast<int>(total * 100));
}

// ---- ActionEventCV30Base

void ActionEventCV30Base::Start() {
    if (IsTimeout()) return;
    relatedEvent_ = ActionEventManager::GetActionEvent(relatedEventKey_);
    if (!relatedEvent_) return;
    watching_ = relatedEvent_->OnChangeValue.Connect(
        [this](const std::string&, int value) { OnChangeRelatedEvent(value); });
}

// The fetched config decides the boundary; until it arrives, the watched event's first threshold
// stands in. For CLEAR_LEVEL, whose thresholds start at 10, that is 10.
int ActionEventCV30Base::BoundaryForSend() const {
    if (Config()) return Config()->cv30BoundaryValue;
    Debugger::Verbose("ActionEventCV30Base::BoundaryForSend _ config is null");
    return relatedEvent_ ? relatedEvent_->FirstPostfixValue() : 0;
}

void ActionEventCV30Base::OnChangeRelatedEvent(int value) {
    // Further changes above the boundary call SetValue(1) again, which ignores them because the
    // value is already 1.
    if (!IsTimeout() && value >= BoundaryForSend()) SetValue(1);
}

// ---- PlayTimeEvent

PlayTimeEvent::PlayTimeEvent()
    : LifetimeActionEvent(std::string(Constants::AEO_Events::PLAY_TIME), CallResponsibility::PLATFORM, false,
                          {10, 20, 30, 40, 50, 60, 70, 80, 90, 100}) {}

// Start may never have run, and the app or the listener service may already be gone at shutdown,
// so each is checked before the listener is removed.
PlayTimeEvent::~PlayTimeEvent() {
    if (listening_ && host::App::Exists())
        if (auto* events = host::App::Get().FindService<foundation::ApplicationEventHelper>())
            events->RemoveListener(*this);
}

void PlayTimeEvent::Start() {
    foundation::ApplicationEventHelper::Instance().AddListener(*this);
    listening_ = true;
    startedAt_ = RealSeconds();
    running_ = true;
    poll_ = PollEverySecond([this] {
        UpdateValue();
        return true;
    });
}

// The stored seconds cover the spans ended by a pause, and the running span is added on top. The
// result is in minutes, in steps of ten to match the thresholds: 1500 seconds give floor(2.5) * 10
// = 20.
void PlayTimeEvent::UpdateValue() {
    const double seconds = Prefs().GetFloat(kAccumulatedKey, 0) + (running_ ? RealSeconds() - startedAt_ : 0);
    SetValue(static_cast<int>(std::floor(seconds / 600)) * 10);
}

void PlayTimeEvent::OnApplicationPause(bool paused) {
    // Clearing running_ keeps a second pause in a row from adding the same span again, and stops
    // UpdateValue from counting time spent in the background.
    if (paused && running_) {
        Prefs().SetFloat(kAccumulatedKey, static_cast<float>(Prefs().GetFloat(kAccumulatedKey, 0) +
                                                             RealSeconds() - startedAt_));
        Prefs().Save();
        running_ = false;
    } else if (!paused) {
        startedAt_ = RealSeconds();
        running_ = true;
    }
}

// ---- FirstDayPlayTimeEvent

FirstDayPlayTimeEvent::FirstDayPlayTimeEvent() {
    for (int value = 1; value <= kMaxValue; ++value)
        thresholds_.push_back(value);
}

FirstDayPlayTimeEvent::~FirstDayPlayTimeEvent() {
    if (listening_ && host::App::Exists())
        if (auto* events = host::App::Get().FindService<foundation::ApplicationEventHelper>())
            events->RemoveListener(*this);
}

// Maps play time to a value that grows minute by minute at first and then ever more slowly. Below
// 11 minutes it is the whole minutes. From there it is the logarithm to base 1.1, less 14, rounded
// down: 11 minutes give 25.16 - 14, so 11, which continues the linear part, and 60 minutes give
// 42.96 - 14, so 28.
int FirstDayPlayTimeEvent::ConversionValue(double seconds) {
    const float minutes = std::floor(static_cast<float>(seconds) / 60.0f);
    if (minutes < 11) return static_cast<int>(minutes);
    const double base = static_cast<double>(1.1f);
    const float logarithm = static_cast<float>(std::log(static_cast<double>(minutes)) / std::log(base));
    return static_cast<int>(std::floor(logarithm - 14));
}

double FirstDayPlayTimeEvent::TotalPlaySeconds() const {
    return Prefs().GetFloat(kSessionTimeKey, 0) + (running_ ? RealSeconds() - startedAt_ : 0);
}

void FirstDayPlayTimeEvent::Start() {
    foundation::ApplicationEventHelper::Instance().AddListener(*this);
    listening_ = true;
    startedAt_ = RealSeconds();
    running_ = true;
    // The first check runs at once, and polling begins only if there is still something to wait
    // for.
    if (CheckPlayTime()) poll_ = PollEverySecond([this] { return CheckPlayTime(); });
}

// Answers whether polling should go on. It ends for good once 24 hours have passed since the
// install or the highest value has been reached.
bool FirstDayPlayTimeEvent::CheckPlayTime() {
    const double hours = (host::DateTime::UtcNow() - InstallMoment().ToUniversalTime()).TotalHours();
    if (hours > 24) {
        Debugger::Verbose(fmt::format("ConversionValue: {} : {}", hours, 24));
        return false;
    }
    const int next = Value() + 1;
    if (next > kMaxValue) return false;
    const double seconds = TotalPlaySeconds();
    const int target = ConversionValue(seconds);
    if (next > target) return true;
    // Steps through every value up to the target so that none is skipped: with 2 stored and a
    // target of 5 it sets 3, 4 and 5.
    for (int value = next; value <= std::min(target, kMaxValue); ++value) {
        Debugger::Verbose(fmt::format("SendConversionValue: {}, {}, {}", value, target, seconds));
        SetValue(value);
    }
    return true;
}

void FirstDayPlayTimeEvent::OnApplicationPause(bool paused) {
    if (paused && running_) {
        // The total must be taken while running_ is still true, or the span just ended would be
        // left out.
        Prefs().SetFloat(kSessionTimeKey, static_cast<float>(TotalPlaySeconds()));
        Prefs().Save();
        running_ = false;
    } else if (!paused) {
        startedAt_ = RealSeconds();
        running_ = true;
    }
}

// ---- Skan

namespace {
struct SkanHolder {
    std::unique_ptr<Skan> skan;
};
}  // namespace

// The holder is an app service, so the object and its polling live on after this call.
void Skan::Begin() {
    host::App::Get().Service<SkanHolder>().skan = std::make_unique<Skan>();
}

Skan::Skan() {
    Debugger::Verbose("ConversionValue: Begin");
    if (!Prefs().HasKey(kConversionValueKey)) SendConversionValue(0);
    foundation::ApplicationEventHelper::Instance().AddListener(*this);
    startedAt_ = RealSeconds();
    running_ = true;
    if (CheckPlayTime()) poll_ = PollEverySecond([this] { return CheckPlayTime(); });
}

Skan::~Skan() {
    if (host::App::Exists())
        if (auto* events = host::App::Get().FindService<foundation::ApplicationEventHelper>())
            events->RemoveListener(*this);
}

void Skan::SendConversionValue(int value) {
    const std::string name = fmt::format("{}_{}", Constants::AEO_Events::FIRSTDAY_PLAY_TIME, value);
    Debugger::Verbose("ConversionValue: " + name);
    AnalyticsHelper::LogEvent(name, Mask(13), {ParamValue(std::int64_t{1})});
}

double Skan::TotalPlaySeconds() const {
    return Prefs().GetFloat(FirstDayPlayTimeEvent::kSessionTimeKey, 0) +
           (running_ ? RealSeconds() - startedAt_ : 0);
}

bool Skan::CheckPlayTime() {
    const double hours = (host::DateTime::UtcNow() - InstallMoment().ToUniversalTime()).TotalHours();
    if (hours > 24) {
        Debugger::Verbose(fmt::format("ConversionValue: {} : {}", hours, 24));
        return false;
    }
    // The key holds the next value to send, not the last one sent: after 5 has gone out it holds
    // 6. A missing key means 1, since the constructor has sent 0 by then.
    const int next = Prefs().GetInt(kConversionValueKey, 1);
    if (next > FirstDayPlayTimeEvent::kMaxValue) return false;
    const double seconds = TotalPlaySeconds();
    const int target = FirstDayPlayTimeEvent::ConversionValue(seconds);
    if (next > target) return true;
    for (int value = next; value <= std::min(target, FirstDayPlayTimeEvent::kMaxValue); ++value) {
        Debugger::Verbose(fmt::format("SendConversionValue: {}, {}, {}", value, target, seconds));
        SendConversionValue(value);
        Prefs().SetInt(kConversionValueKey, value + 1);
    }
    return true;
}

void Skan::OnApplicationPause(bool paused) {
    if (paused && running_) {
        Prefs().SetFloat(FirstDayPlayTimeEvent::kSessionTimeKey, static_cast<float>(TotalPlaySeconds()));
        Prefs().Save();
        running_ = false;
    } else if (!paused) {
        startedAt_ = RealSeconds();
        running_ = true;
    }
}

// ---- PeriodicTimer

std::map<std::string, PeriodicTimer::PeriodicCondition>& PeriodicTimer::Conditions() {
    return State().conditions;
}

// Callbacks with the same period share one condition and one stored start; a period of one day has
// the key PC_1_0_0. Seconds are not part of the key, so periods must differ by at least a minute
// to be kept apart.
void PeriodicTimer::Add(host::TimeSpan period, std::function<void()> callback) {
    const std::string key = fmt::format("PC_{}_{}_{}", period.Days(), period.Hours(), period.Minutes());
    auto& condition = Conditions()[key];
    condition.key = key;
    condition.Period = period;
    condition.OnTimeCallback.push_back(std::move(callback));
}

void PeriodicTimer::CheckConditions() {
    const auto now = host::DateTime::Now();
    for (auto& [key, condition] : Conditions()) {
        const auto stored =
            host::DateTime::ParseExact(Prefs().GetString(key + "_From"), "yyyy-MM-dd HH:mm:ss");
        // Before the first run the period counts from local midnight of the install day, so a
        // daily condition is not due on that day itself.
        const auto from = stored ? *stored : InstallMoment().ToLocalTime().Date();
        if (now - from <= condition.Period) continue;
        for (const auto& callback : condition.OnTimeCallback)
            if (callback) callback();
        // Stores the day's midnight and not the moment, so the due time does not drift. A daily
        // run at 15:00 on the 3rd makes the next one due just after 00:00 on the 4th. After an
        // absence of several days the callbacks run once, not once per day missed.
        Prefs().SetString(key + "_From", now.Date().Format("yyyy-MM-dd HH:mm:ss"));
        Prefs().Save();
    }
}

void PeriodicTimer::Start() {
    auto& state = State();
    // Makes the first check due on the next Update frame; later ones follow every ten seconds of
    // game time.
    state.nextTimerCheck = GameTime();
    state.timerLoop = host::App::Get().OnFrame(host::FrameSlot::Update, [] {
        auto& loop = State();
        if (GameTime() < loop.nextTimerCheck) return;
        loop.nextTimerCheck = GameTime() + 10.0;
        CheckConditions();
    });
}

// ---- ActionEventManager

std::string ActionEventManager::CoinInventoryId() {
    return State().coinInventoryId;
}

void ActionEventManager::SetCoinInventoryId(std::string id) {
    State().coinInventoryId = std::move(id);
}

void ActionEventManager::SetActionEvent(std::shared_ptr<ActionEventBase> actionEvent) {
    Debugger::Verbose(fmt::format("call SetActionEvent !! :: add ActionEvent to allActionEvent (dict) : {}",
                                  host::App::Get().Time().realTime));
    // Keys must be unique, because the key also names the stored values and two events with one
    // key would share their counts.
    if (GetActionEvent(actionEvent->Key()))
        throw std::invalid_argument("An action event is registered already: " + actionEvent->Key());
    State().events.push_back(std::move(actionEvent));
}

void ActionEventManager::SetActionEventConfigHelper(std::shared_ptr<ActionEventConfigHelper> helper) {
    Debugger::Verbose("call SetActionEventConfigHelper !! :: will ActionEventConfigHelper.Init()");
    auto& state = State();
    state.configHelper = std::move(helper);
    state.configHelper->Init();
    state.configFetched = state.configHelper->OnFetchComplete.Connect(
        [](ActionEventConfigHelper& source) { OnReadyActionEventConfig(source); });
}

// Returns a pointer that the registry owns, or null when there is no app or no such key.
ActionEventBase* ActionEventManager::GetActionEvent(const std::string& key) {
    if (!host::App::Exists()) return nullptr;
    for (const auto& event : State().events)
        if (event->Key() == key) return event.get();
    return nullptr;
}

namespace {
ActionEventBase* Registered(const std::string& key) {
    auto* event = ActionEventManager::GetActionEvent(key);
    // An app without the catalogue (a tool, a test of one screen) has the counters switched off.
    if (!event && !State().events.empty()) Debugger::Error("not contains ActionEvent Key : " + key);
    return event;
}
}  // namespace

void ActionEventManager::AddValue(const std::string& key, int value) {
    // The sum goes through the event's SetValue, so adding zero or a negative amount changes
    // nothing.
    if (auto* event = Registered(key)) event->SetValue(event->Value() + value);
}

void ActionEventManager::SetValue(const std::string& key, int value) {
    if (auto* event = Registered(key)) event->SetValue(value);
}

void ActionEventManager::AddPrice(std::string_view key, float price) {
    // Before the catalogue is registered (a tool, a test of the wallet alone) nothing counts.
    auto* event = GetActionEvent(std::string(key));
    // The cast gives null both for a missing event and for one that does not count prices, and
    // either is silently ignored.
    if (auto* priced = dynamic_cast<PriceActionEvent*>(event)) priced->AddPrice(price);
}

void ActionEventManager::OnReadyActionEventConfig(ActionEventConfigHelper& helper) {
    Debugger::Verbose("OnReadyActionEventConfig !!");
    for (const auto& config : helper.Configs()) {
        Debugger::Verbose(fmt::format("{} : cv30BoundaryValue : {}", config.key, config.cv30BoundaryValue));
        if (auto* event = Registered(config.key)) event->SetConfig(config);
    }
}

void ActionEventManager::BeforeSceneLoad() {
    Debugger::Verbose("ActionEventManager::BeforeSceneLoad");
    // Works on a copy of the list, so the loops stay valid even if an event's Start registers
    // another.
    auto events = State().events;
    for (const auto& event : events) {
        if (event->Type() == ActionEventType::DAILY) {
            ActionEventBase* daily = event.get();
            // The raw pointer stays valid because the registry keeps the event.
            PeriodicTimer::Add(host::TimeSpan::FromDays(1), [daily] { daily->Reset(); });
        }
    }
    for (const auto& event : events)
        event->Start();
    PeriodicTimer::Start();
    // The session counter holds the highest daily session count so far.
    State().sessionEnded = AnalyticsManager::Instance().onSessionEnded.Connect(
        [](int dailyCount) { SetValue(std::string(Constants::AEO_Events::SESSION), dailyCount); });
}

void ActionEventManager::RegisterGameEvents() {
    namespace AEO = Constants::AEO_Events;
    const auto lifetime = [](std::string_view key, CallResponsibility who, bool fit,
                             std::vector<int> thresholds, std::string description = {}) {
        return std::make_shared<LifetimeActionEvent>(std::string(key), who, fit, std::move(thresholds),
                                                     std::move(description));
    };
    // Builds ten evenly spaced thresholds: steps(10, 10) gives 10, 20 and so on to 100, and
    // steps(1, 1) gives 1 to 10.
    const auto steps = [](int first, int step) {
        std::vector<int> thresholds;
        for (int i = 0; i < 10; ++i)
            thresholds.push_back(first + i * step);
        return thresholds;
    };
    const std::string_view watched[] = {AEO::CLEAR_LEVEL,  AEO::CONTINUE,       AEO::GAIN_COIN_PRICE,
                                        AEO::INTERSTITIAL, AEO::PLAY_TIME,      AEO::PURCHASE,
                                        AEO::SESSION,      AEO::USE_COIN_PRICE, AEO::VIDEO};
    // The watchers are registered ahead of the events they watch. Events start in registration
    // order, so each watcher is connected before its watched event starts and can change.
    for (const auto key : watched)
        SetActionEvent(std::make_shared<ActionEventCV30Base>(std::string(key) + "_CV30", std::string(key)));
    SetActionEvent(std::make_shared<FirstDayPlayTimeEvent>());
    SetActionEvent(lifetime(AEO::CLEAR_LEVEL, CallResponsibility::STUDIO, false, steps(10, 10),
                            "- AEO_Events.CLEAR_LEVEL: Level clear 횟수"));
    SetActionEvent(lifetime(AEO::CONTINUE, CallResponsibility::STUDIO, false, steps(1, 1),
                            "- AEO_Events.CONTINUE : total continue 횟수"));
    SetActionEvent(std::make_shared<PriceActionEvent>(std::string(AEO::GAIN_COIN_PRICE), 500, true));
    SetActionEvent(lifetime(AEO::INTERSTITIAL, CallResponsibility::PLATFORM, false, steps(1, 1)));
    SetActionEvent(std::make_shared<PlayTimeEvent>());
    SetActionEvent(std::make_shared<PriceActionEvent>(std::string(AEO::PURCHASE), 99, false));
    SetActionEvent(lifetime(AEO::SESSION, CallResponsibility::PLATFORM, false, steps(1, 1)));
    SetActionEvent(std::make_shared<PriceActionEvent>(std::string(AEO::USE_COIN_PRICE), 250, true));
    SetActionEvent(lifetime(AEO::VIDEO, CallResponsibility::PLATFORM, false, steps(1, 1)));
}

}  // namespace platform::analytics
