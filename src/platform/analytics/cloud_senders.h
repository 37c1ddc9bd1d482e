#pragma once
// The senders to the outside analytics services, which on a desktop are routes of the game's own
// services: cloud analytics (typed event parameters, text cut to 100 characters; user
// properties), the remote configuration of the conversion-value boundaries, and install
// attribution (a client started once consent allows it, stopped when it is withdrawn; in-app
// events held in memory until the client runs; day-N retention events). Requests go out in the
// background and a failed one is not retried.

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/core/counted.h"
#include "host/core/task.h"
#include "platform/analytics/action_events.h"
#include "platform/analytics/analytics.h"
#include "platform/core/module.h"

namespace platform::analytics {

// Posts records to the services' routes, in the background; what the answer carries (a map of
// texts under `member`, for the callers that read one) goes to `done`, none when it failed.
class AnalyticsPoster : public host::Counted {
  public:
    using Done = std::function<void(std::optional<std::map<std::string, std::string>>)>;
    AnalyticsPoster(std::string name, std::string root) : name_(std::move(name)), root_(std::move(root)) {}
    ~AnalyticsPoster() override { tasks_.Close(); }
    void Post(std::string path, std::string body, std::string member = {}, Done done = {});
    void Close() { tasks_.Close(); }

    std::size_t Waiting() const noexcept { return queue_.size(); }

  private:
    struct Request {
        std::string path, body, member;
        Done done;
    };
    // One request at a time, in the order posted: the services take records as they were made.
    host::Task<> Drain();
    std::string name_;
    std::string root_;
    std::deque<Request> queue_;
    bool draining_ = false;
    host::TaskScope tasks_{"AnalyticsPoster"};
};

class AnalyticsFirebaseSender : public IAnalyticsSender {
  public:
    static constexpr std::size_t kMaxTextLength = 100;
    AnalyticsFirebaseSender();
    ~AnalyticsFirebaseSender() override;

    ANALYTICS_TYPE AnalyticsType() const override { return ANALYTICS_TYPE::FIREBASE; }
    // The service does not answer properties back.
    std::string GetUserProperty(const std::string& key) override;
    void SetUserProperty(const std::string& key, const std::string& value) override;
    EventParameters MakeParamsFromValues(const std::vector<ParamValue>& paramValues) const override {
        return EventParameters::CreateDictFromValues(paramValues);
    }
    void SendLog(const std::string& eventName, const EventParameters& eventParameters) override;

    // A number stays a number only as a double; texts are cut, anything else goes as its text.
    static ParamValue ConvertEntryToParameter(const std::string& key, const ParamValue& value,
                                              const std::string& eventName);

  private:
    host::Ref<AnalyticsPoster> poster_;
};

// The remote configuration of the conversion-value boundaries: fetched once a start, the last
// good copy kept for a start without it.
class FirebaseActionEventConfigHelper : public ActionEventConfigHelper {
  public:
    static constexpr std::string_view CONFIG_DATASET_KEY = "ActionEventConfigDataSet";
    FirebaseActionEventConfigHelper();
    ~FirebaseActionEventConfigHelper() override;
    const std::vector<ActionEventConfig>& Configs() const override { return configs_; }
    void Init() override;
    // An array of records, or an empty one (with an error line) for anything else.
    static std::vector<ActionEventConfig> SafeDeserialize(const std::string& jsonStr);

  private:
    void FetchComplete(const std::optional<std::string>& answer);
    std::vector<ActionEventConfig> configs_;
    host::Ref<AnalyticsPoster> poster_;
};

// The attribution client on this device: its id, its running state and the routes it posts to.
class AttributionClient {
  public:
    static constexpr std::string_view kDeviceIdKey = "AttributionDeviceId";
    void Init(std::string devKey, std::string appId);
    void Start();
    void Stop();
    bool IsRunning() const noexcept { return running_; }
    std::string GetAppsFlyerId();
    void SendEvent(const std::string& eventName, const StringDict& data);
    void UpdateServerUninstallToken(const std::string& token) { uninstallToken_ = token; }
    const std::string& AppId() const noexcept { return appId_; }
    // The conversion data the service answered at the start, as text by key.
    std::function<void(const std::map<std::string, std::string>&)> onConversionData;

  private:
    std::string devKey_;  // kept for the service; never logged
    std::string appId_;
    std::string uninstallToken_;
    bool running_ = false;
    host::Ref<AnalyticsPoster> poster_;
};

class AppsFlyerManager : public IModuleContext, public std::enable_shared_from_this<AppsFlyerManager> {
  public:
    AppsFlyerManager();
    ~AppsFlyerManager() override;
    static AppsFlyerManager* Instance();
    void Initialize() override;
    bool IsInitialized() const noexcept { return isInitialized_; }
    void TrackingONOFF(bool turnOff);
    static std::string GetAppId();
    static void LogAFRetentionEvent();
    static AttributionClient& Client();
    // Run once right after the client is initialised.
    static std::vector<std::function<void()>>& OnAfterInitialize();
    // The attribution fields of conversion data into the player profile.
    static void StoreConversionData(const std::map<std::string, std::string>& data);

    // The start one frame after Initialize, when consent allows it.
    void StartWhenAllowed();

  private:
    void InitializeInternal();
    bool isInitialized_ = false;
    ListenerList<Platform::OnChangeConsentAgreeEvent>::Id consent_ = 0;
    host::Subscription token_;
    host::TaskScope tasks_{"AppsFlyerManager"};
};

class AnalyticsAppsflyerSender : public IAnalyticsSender {
  public:
    ANALYTICS_TYPE AnalyticsType() const override { return ANALYTICS_TYPE::APPSFLYER; }
    std::string GetUserProperty(const std::string& key) override;
    void SetUserProperty(const std::string& key, const std::string& value) override {
        userProperty_[key] = value;
    }
    EventParameters MakeParamsFromValues(const std::vector<ParamValue>& paramValues) const override {
        return EventParameters::CreateDictFromValues(paramValues);
    }
    void SendLog(const std::string& eventName, const EventParameters& eventParameters) override;
    void SendLogInternal(const std::string& eventName, const StringDict& data);
    std::size_t Waiting() const noexcept { return beforeSendLog_.size(); }

  private:
    std::map<std::string, std::string> userProperty_;
    std::vector<std::function<void()>> beforeSendLog_;
};

}  // namespace platform::analytics
