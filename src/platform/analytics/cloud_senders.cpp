/*
 * Carries events and user properties to the cloud analytics and attribution services, and fetches
 * the action event configs. Each service posts through an AnalyticsPoster of its own, which sends
 * one request at a time in the order of posting. Cloud events and properties first wait for the
 * cloud SDK check, attribution events for AppsFlyerManager to start the client. The manager, its
 * client and the attribution sender meet in AttributionState, a service of the app, so the client
 * does not go away with a manager. Installation ids and the last fetched configs are kept in the
 * stored preferences.
 */
#include "platform/analytics/cloud_senders.h"

#include <fmt/format.h>

#include "foundation/config/profile.h"
#include "foundation/data/json_record.h"
#include "foundation/diagnostics/debugger.h"
#include "foundation/storage/player_prefs.h"
#include "host/core/app.h"
#include "host/core/codec.h"
#include "host/core/json.h"
#include "host/core/scheduler.h"
#include "platform/backend/backend_request.h"
#include "platform/cloud_sdk/firebase_initializer.h"
#include "platform/config/backend_config.h"
#include "platform/config/configuration_table.h"
#include "platform/core/module.h"

namespace platform::analytics {

using foundation::Debugger;

namespace {

host::Preferences& Prefs() {
    return foundation::StoredPreferences();
}

constexpr float kTimeOutSec = 10;

// What the routes answer: their result and whichever map the caller reads.
struct MapAnswer : BackendResult {
    std::map<std::string, std::string> config;
    std::map<std::string, std::string> conversionData;
    // The base fields must be visited too: Drain reads `result` from them to tell success from
    // failure.
    template <class V>
    void Fields(V& v) {
        BackendResult::Fields(v);
        v("config", config);
        v("conversionData", conversionData);
    }
};

// Numbers stay JSON numbers; every other kind of value is written as text.
host::json::Value ToTypedValue(const ParamValue& value) {
    if (const auto* number = std::get_if<double>(&value)) return host::json::Value(*number);
    return host::json::Value(ToText(value));
}

// The id of this installation for the cloud service, made once: a random one, as the service's
// own client makes.
std::string AppInstanceId() {
    constexpr std::string_view kKey = "CloudAnalyticsInstanceId";
    auto& prefs = Prefs();
    if (!prefs.HasKey(kKey)) {
        prefs.SetString(kKey, host::Guid::NewGuid().ToString('N'));
        prefs.Save();
    }
    return prefs.GetString(kKey);
}

// Runs `action` once the cloud SDK's start-up check has passed (queued until then), or at once
// where the app has no cloud SDK.
void WhenCloudSdkReady(std::function<void()> action) {
    // The action may run long after the caller has returned, so it must own what it captures; the
    // senders pass a counted poster and finished text.
    if (FirebaseInitializer::IsInstalled()) {
        FirebaseInitializer::InvokeWithInitSafety(std::move(action));
    } else {
        action();
    }
}

}  // namespace

// ---- AnalyticsPoster

void AnalyticsPoster::Post(std::string path, std::string body, std::string member, Done done) {
    // Starts a drain only when none is running. The flag is set before the task starts, so a Post
    // made from a `done` callback only appends and the running loop picks it up. Neither the queue
    // nor the flag has a lock, so all calls must come from one thread.
    queue_.push_back({std::move(path), std::move(body), std::move(member), std::move(done)});
    if (draining_) return;
    draining_ = true;
    tasks_.Start(Drain());
}

host::Task<> AnalyticsPoster::Drain() {
    // Clears draining_ however the coroutine ends, by an exception or by being destroyed while it
    // waits as well as normally. Left set, the flag would make every later Post queue without
    // sending.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{draining_};
    while (!queue_.empty()) {
        // Taken out of the queue before the wait, during which Post may append more. A request is
        // sent once: a failed one is reported to its callback and not put back.
        Request request = std::move(queue_.front());
        queue_.pop_front();
        const BackendClient client(name_, ConfigManager::ResolveUrl(root_), kTimeOutSec);
        const auto answer = co_await client.Post<MapAnswer>(request.path, std::move(request.body));
        if (!request.done) continue;
        // A missing answer and one whose result is not "success" look the same to the callback:
        // nullopt. An empty map therefore means that the request succeeded but carried no entries.
        if (!answer || answer.record->result != "success") {
            request.done(std::nullopt);
        } else {
            // Any member name other than "config" selects conversionData.
            request.done(request.member == "config" ? answer.record->config : answer.record->conversionData);
        }
    }
}

// ---- AnalyticsFirebaseSender

AnalyticsFirebaseSender::AnalyticsFirebaseSender()
    : poster_(host::MakeRef<AnalyticsPoster>("CloudAnalytics", "/analytics")) {}

// Lambdas waiting for the cloud SDK hold references to the poster too, so dropping poster_ need
// not destroy it; hence the explicit Close.
AnalyticsFirebaseSender::~AnalyticsFirebaseSender() {
    poster_->Close();
}

std::string AnalyticsFirebaseSender::GetUserProperty(const std::string&) {
    Debugger::Verbose(
        "AnalyticsFirebaseSender.GetUserProperty::Firebase Analytics does not support GetUserProperty");
    return {};
}

// The property is not kept here but sent as a request of its own. It shares the poster with
// SendLog, so properties and events leave in the order they were posted.
void AnalyticsFirebaseSender::SetUserProperty(const std::string& key, const std::string& value) {
    Debugger::Verbose("AnalyticsFirebaseSender.SetUserProperty::key: " + key + ", value: " + value);
    auto body = host::json::Value::MakeObject();
    body.Insert("appInstanceId", AppInstanceId());
    body.Insert("key", key);
    body.Insert("value", value);
    WhenCloudSdkReady(
        [poster = poster_, text = host::json::Dump(body)] { poster->Post("/cloud/property", text); });
}

// Leaves only text and numbers for ToTypedValue. Length is counted in characters, not bytes, so a
// text of multi-byte characters is not cut early. Text of exactly kMaxTextLength passes unchanged.
ParamValue AnalyticsFirebaseSender::ConvertEntryToParameter(const std::string& key, const ParamValue& value,
                                                            const std::string& eventName) {
    if (const auto* text = std::get_if<std::string>(&value)) {
        if (AnalyticsUtils::CharacterCount(*text) > kMaxTextLength) {
            Debugger::Assert(
                false, fmt::format("String parameter values can be up to {} characters long.: ({}, {}, {})",
                                   kMaxTextLength, eventName, key, AnalyticsUtils::CutCharacters(*text, 10)));
            return AnalyticsUtils::TruncateText(*text, kMaxTextLength, "___");
        }
        return *text;
    }
    // Must come before the conversion below, or numbers would reach the service as text.
    if (std::holds_alternative<double>(value)) return value;
    return ToText(value);
}

void AnalyticsFirebaseSender::SendLog(const std::string& eventName, const EventParameters& eventParameters) {
    auto values = host::json::Value::MakeObject();
    for (const auto& [key, value] : eventParameters.GetDict())
        values.Insert(key, ToTypedValue(ConvertEntryToParameter(key, value, eventName)));
    Debugger::Verbose("AnalyticsFirebaseSender.SendLog::eventName: " + eventName +
                      ", data: " + eventParameters.ToJson());
    auto body = host::json::Value::MakeObject();
    // The id and the whole body are fixed now, not when the request goes out, so an event that
    // waits for the SDK keeps the identity and values it was logged with.
    body.Insert("id", host::Guid::NewGuid().ToString('D'));
    body.Insert("appInstanceId", AppInstanceId());
    body.Insert("name", eventName);
    body.Insert("values", std::move(values));
    WhenCloudSdkReady(
        [poster = poster_, text = host::json::Dump(body)] { poster->Post("/cloud/log", text); });
}

// ---- FirebaseActionEventConfigHelper

FirebaseActionEventConfigHelper::FirebaseActionEventConfigHelper()
    : poster_(host::MakeRef<AnalyticsPoster>("RemoteConfig", "/cloudsdk")) {}

// The callback given to the poster in Init holds a plain `this`, so it must not run once the
// helper is gone.
FirebaseActionEventConfigHelper::~FirebaseActionEventConfigHelper() {
    poster_->Close();
}

void FirebaseActionEventConfigHelper::Init() {
    Debugger::Verbose("FirebaseActionEventConfigHelper Init!");
    Debugger::Verbose("Fetching data...");
    // The answer comes on a later frame, after the manager has subscribed.
    poster_->Post("/Start", "{}", "config", [this](std::optional<std::map<std::string, std::string>> config) {
        if (!config) {
            FetchComplete(std::nullopt);
            return;
        }
        // A successful answer without the dataset key counts as an empty list, not as a failure.
        // "[]" then replaces the stored copy, so a dataset removed on the server does not come
        // back from the preferences.
        const auto found = config->find(std::string(CONFIG_DATASET_KEY));
        FetchComplete(found == config->end() ? std::string("[]") : found->second);
    });
}

// Takes the fetched text, or nullopt after a failed request. On failure the copy of the last
// successful fetch is used; if there is none, configs_ stays as it was.
void FirebaseActionEventConfigHelper::FetchComplete(const std::optional<std::string>& answer) {
    auto& prefs = Prefs();
    if (answer) {
        Debugger::Verbose("Fetch completed successfully!");
        Debugger::Verbose("Remote data loaded : " + *answer);
        configs_ = SafeDeserialize(*answer);
        // The raw text is stored rather than the parsed list, so the fallback below reads it
        // through the same SafeDeserialize.
        prefs.SetString(CONFIG_DATASET_KEY, *answer);
        prefs.Save();
    } else {
        Debugger::Verbose("Fetch encountered an error.");
        if (prefs.HasKey(CONFIG_DATASET_KEY)) {
            const auto stored = prefs.GetString(CONFIG_DATASET_KEY);
            Debugger::Verbose("Stored data loaded : " + stored);
            configs_ = SafeDeserialize(stored);
        }
        Debugger::Verbose("Fetch failed for unknown reason");
    }
    // Raised after failure as well as success, so a listener is never left waiting for the fetch.
    // It comes after configs_ is settled.
    OnFetchComplete.Emit(*this);
}

// Turns a parsing exception into a logged error and an empty list, so a malformed dataset cannot
// keep FetchComplete from raising its signal.
std::vector<ActionEventConfig> FirebaseActionEventConfigHelper::SafeDeserialize(const std::string& jsonStr) {
    try {
        return foundation::FromJson<std::vector<ActionEventConfig>>(jsonStr);
    } catch (const std::exception& error) {
        Debugger::Error(std::string("fail deserialize config : ") + error.what());
        return {};
    }
}

// ---- AttributionClient

void AttributionClient::Init(std::string devKey, std::string appId) {
    devKey_ = std::move(devKey);
    appId_ = std::move(appId);
    // A repeated Init replaces the ids but keeps the poster, and with it any requests still
    // queued.
    if (!poster_) poster_ = host::MakeRef<AnalyticsPoster>("Attribution", "/analytics");
}

// Needs no Init, as it touches only the preferences. The first call makes the id and saves it;
// later calls and later runs return the same one.
std::string AttributionClient::GetAppsFlyerId() {
    auto& prefs = Prefs();
    if (!prefs.HasKey(kDeviceIdKey)) {
        prefs.SetString(kDeviceIdKey, host::Guid::NewGuid().ToString('N'));
        prefs.Save();
    }
    return prefs.GetString(kDeviceIdKey);
}

void AttributionClient::Start() {
    if (!poster_) return;
    // Set before the start request is answered, so events sent right after Start are accepted.
    // They queue behind that request in the same poster and cannot overtake it.
    running_ = true;
    auto body = host::json::Value::MakeObject();
    body.Insert("appId", appId_);
    body.Insert("deviceId", GetAppsFlyerId());
    poster_->Post("/attribution/start", host::json::Dump(body), "conversionData",
                  [this](std::optional<std::map<std::string, std::string>> data) {
                      // After a failed start request nothing is reported, and attribution data
                      // stored earlier stays as it is.
                      if (data && onConversionData) onConversionData(*data);
                  });
}

// Only makes SendEvent drop further events; requests already handed to the poster are not
// withdrawn.
void AttributionClient::Stop() {
    running_ = false;
}

void AttributionClient::SendEvent(const std::string& eventName, const StringDict& data) {
    if (!running_ || !poster_) return;
    auto values = host::json::Value::MakeObject();
    for (const auto& [key, value] : data)
        values.Insert(key, value);
    auto body = host::json::Value::MakeObject();
    body.Insert("id", host::Guid::NewGuid().ToString('D'));
    body.Insert("appId", appId_);
    body.Insert("deviceId", GetAppsFlyerId());
    body.Insert("name", eventName);
    body.Insert("values", std::move(values));
    poster_->Post("/attribution/event", host::json::Dump(body));
}

// ---- AppsFlyerManager

namespace {

struct AttributionState {
    // Not owned. InitializeInternal sets it and the manager's destructor clears it, so it is null
    // until a manager has begun to start the client.
    AppsFlyerManager* instance = nullptr;
    AttributionClient client;
    std::vector<std::function<void()>> onAfterInitialize;
};

AttributionState& Attribution() {
    return host::App::Get().Service<AttributionState>();
}

}  // namespace

AppsFlyerManager::AppsFlyerManager() {
    OnAfterInitialize().push_back(&AppsFlyerManager::LogAFRetentionEvent);
    consent_ = Platform::Instance().OnChangeConsentAgree("AppsFlyerManager.OnChangeConsentAgree",
                                                         [](Consent, bool agreed) {
                                                             if (auto* manager = Instance())
                                                                 manager->TrackingONOFF(!agreed);
                                                         });
    // Every messaging token goes to the client for uninstall measurement, and to no log.
    token_ = FirebaseInitializer::OnTokenReceived().Connect(
        [](std::string token) { Client().UpdateServerUninstallToken(token); });
}

AppsFlyerManager::~AppsFlyerManager() {
    tasks_.Close();
    // Once the app is gone its services cannot be reached, so there is nothing left to unregister
    // from.
    if (!host::App::Exists()) return;
    Platform::Instance().onChangeConsentAgreeEvents.Remove(consent_);
    // Cleared only if it still points here; a manager that has since taken the place stays
    // registered.
    if (auto* state = host::App::Get().FindService<AttributionState>(); state && state->instance == this)
        state->instance = nullptr;
}

AppsFlyerManager* AppsFlyerManager::Instance() {
    if (!host::App::Exists()) return nullptr;
    auto* state = host::App::Get().FindService<AttributionState>();
    return state ? state->instance : nullptr;
}

AttributionClient& AppsFlyerManager::Client() {
    return Attribution().client;
}

std::vector<std::function<void()>>& AppsFlyerManager::OnAfterInitialize() {
    return Attribution().onAfterInitialize;
}

// The store key is used for the Apple and Windows stores only. Any other store, or one of these
// two without a key in the table, falls back to the bundle name, and to empty text if that is
// missing too.
std::string AppsFlyerManager::GetAppId() {
    const auto& table = PlatformContext::ConfigurationTable();
    const auto store = PlatformContext::storeType();
    if ((store == StoreType::AppleStore || store == StoreType::WindowsStore) && table.storekey)
        return *table.storekey;
    return table.bundle.value_or("");
}

namespace {

// The weak pointer lets the manager be destroyed during the frame's wait; the start is then
// skipped. The lock keeps it alive while StartWhenAllowed runs.
host::Task<> StartNextFrame(std::weak_ptr<AppsFlyerManager> manager) {
    co_await host::NextFrame();
    if (const auto alive = manager.lock()) alive->StartWhenAllowed();
}

}  // namespace

// Defers the start by a frame and checks consent only then. The manager must be owned by a
// shared_ptr: otherwise weak_from_this is empty and nothing starts.
void AppsFlyerManager::Initialize() {
    tasks_.Start(StartNextFrame(weak_from_this()));
}

void AppsFlyerManager::StartWhenAllowed() {
    Debugger::Verbose("norvplatform.appsflyer :: AppsFlyerManager Start Start");
    // Two Initialize calls in one frame both arrive here, but the flag lets only the first start
    // the client.
    if (AnalyticsManager::HasConsent() && !isInitialized_) {
        InitializeInternal();
        const std::string id = Client().GetAppsFlyerId();
        AnalyticsHelper::SetUserProperty("af_id", id);
        Debugger::Verbose("AppsFlyerId : " + id);
    }
    Debugger::Verbose("norvplatform.appsflyer :: AppsFlyerManager Start End");
}

void AppsFlyerManager::InitializeInternal() {
    Debugger::Verbose("AppsFlyer::Initialize()");
    // Set before the callbacks run, because the events they log find the manager through
    // Instance(); without it those events would be held back.
    Attribution().instance = this;
    auto& client = Client();
    const auto& table = PlatformContext::ConfigurationTable();
    const std::string appId = GetAppId();
    client.Init(table.appsflyer_appid.value_or(""), appId);
    // The key stays out of the log: log lines reach crash reports.
    Debugger::Verbose("AppsFlyer::initSDK : " + appId);
    // In place before Start, whose answer is passed to this hook.
    client.onConversionData = &AppsFlyerManager::StoreConversionData;
    // The client runs before the callbacks: an event they send (the day of return) goes out
    // after the start instead of waiting in memory for some later event.
    isInitialized_ = true;
    client.Start();
    for (const auto& callback : OnAfterInitialize())
        if (callback) callback();
}

// Turning tracking on does not restart a client that was started and then stopped: once
// isInitialized_ is set, that path only logs.
void AppsFlyerManager::TrackingONOFF(bool turnOff) {
    if (turnOff) {
        Debugger::Verbose("AppsFlyer off");
        Client().Stop();
        return;
    }
    if (!isInitialized_) Initialize();
    Debugger::Verbose("AppsFlyer on");
}

void AppsFlyerManager::LogAFRetentionEvent() {
    const auto installed = foundation::Profile::Instance().InstallTime().ToLocalTime();
    // Counts full 24-hour periods, not calendar dates, because the cast drops the fraction.
    // Installed 47 hours ago gives 1 and sends af_d1 and d1; 23 hours gives 0 and sends nothing.
    const int days = static_cast<int>((host::DateTime::Now() - installed).TotalDays());
    Debugger::Verbose(fmt::format("AnalyticsHelper dx sent{}", days));
    for (const int day : {1, 2, 3, 7, 14, 28}) {
        if (day != days) continue;
        const std::string name = fmt::format("af_d{}", days);
        EventParameters parameters;
        parameters.Add(name, "1");
        AnalyticsHelper::LogEvent(name, ANALYTICS_TYPE::APPSFLYER, parameters);
        // Goes out under the default mask 7, which leaves out APPSFLYER (8). On day 7, attribution
        // therefore gets af_d7 alone, and the other senders get d7.
        AnalyticsHelper::LogEvent(fmt::format("d{}", days), {ParamValue("1")});
    }
}

void AppsFlyerManager::StoreConversionData(const std::map<std::string, std::string>& data) {
    // Left is the key in the answer, right the name the profile stores it under. Keys absent from
    // the answer are skipped, so their earlier values remain.
    static const std::pair<const char*, const char*> kFields[] = {{"campaign", "Campaign"},
                                                                  {"af_siteid", "AFSiteID"},
                                                                  {"media_source", "MediaSource"},
                                                                  {"af_keywords", "AFKeywords"}};
    auto& profile = foundation::Profile::Instance();
    for (const auto& [from, to] : kFields)
        if (const auto found = data.find(from); found != data.end())
            profile.SetAttribution(to, found->second);
}

// ---- AnalyticsAppsflyerSender

std::string AnalyticsAppsflyerSender::GetUserProperty(const std::string& key) {
    // An unknown key gives empty text, which a caller cannot tell from a property set to empty.
    const auto found = userProperty_.find(key);
    return found == userProperty_.end() ? std::string() : found->second;
}

void AnalyticsAppsflyerSender::SendLog(const std::string& eventName, const EventParameters& eventParameters) {
    // The properties are merged into a copy at the time of logging, so an event held for the start
    // keeps the values of that moment.
    EventParameters withProperties = eventParameters;
    withProperties.AddUserProperties(userProperty_);
    SendLogInternal(eventName, withProperties.ToStringDictionary());
}

void AnalyticsAppsflyerSender::SendLogInternal(const std::string& eventName, const StringDict& data) {
    // Captures copies, since it may be stored and run after both arguments are gone.
    const auto send = [eventName, data] {
        AppsFlyerManager::Client().SendEvent(eventName, data);
        Debugger::Verbose("AnalyticsAppsflyerSender.SendLogInternal::eventName:" + eventName);
    };
    auto* manager = AppsFlyerManager::Instance();
    if (!manager || !manager->IsInitialized()) {
        beforeSendLog_.push_back(send);
        return;
    }
    // Stopped by a refusal, the client stays stopped for the run: an event held for it would
    // only be held until the process ends.
    if (!AppsFlyerManager::Client().IsRunning()) return;
    // Events held before the start leave with the first event logged after it, oldest first: with
    // A and B waiting, logging C sends A, B, C. The list is emptied before they are sent, so none
    // goes out twice.
    const auto waiting = std::move(beforeSendLog_);
    beforeSendLog_.clear();
    for (const auto& earlier : waiting)
        earlier();
    send();
}

}  // namespace platform::analytics
