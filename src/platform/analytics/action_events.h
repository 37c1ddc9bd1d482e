#pragma once
// Action events: counters of player actions (levels cleared, continues, ads, sessions, the money
// value of coins gained and spent, play time) kept across runs in the stored preferences. A
// counter sends the event "<key>_<threshold>" once per threshold it passes, to the in-house,
// cloud and attribution senders, and its new value on every change to the first two. The
// conversion-value variants watch one counter each and send one event when it reaches a boundary
// within the first day after install; remote configuration may move their boundaries.

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/core/app_events.h"
#include "host/core/counted.h"
#include "host/core/date_time.h"
#include "host/core/signal.h"
#include "host/core/task.h"
#include "platform/analytics/analytics.h"

namespace platform::analytics {

enum class ActionEventType : std::int32_t { INST = 0, DAILY = 1, D7 = 2, D10 = 3, LT = 4 };
// Who feeds a counter; informative only.
enum class CallResponsibility : std::int32_t { PLATFORM = 0, STUDIO = 1 };

struct ActionEventConfig {
    std::string key;
    int cv30BoundaryValue = 0;
    template <class V>
    void Fields(V& v) {
        v("key", key);
        v("cv30BoundaryValue", cv30BoundaryValue);
    }
};

class ActionEventBase {
  public:
    virtual ~ActionEventBase() = default;

    virtual ActionEventType Type() const = 0;
    virtual CallResponsibility Responsibility() const = 0;
    virtual std::string Description() const { return {}; }
    virtual std::string Key() const = 0;
    const std::optional<ActionEventConfig>& Config() const noexcept { return config_; }
    void SetConfig(ActionEventConfig config) { config_ = std::move(config); }
    virtual int FirstPostfixValue() const;
    virtual bool IsSendable() const;
    virtual bool UseSendWithOnChangeValue() const = 0;
    virtual host::TimeSpan TimeLimit() const { return host::TimeSpan::FromDays(1); }
    virtual bool UseInterpolation() const = 0;
    virtual bool UseFitToAllowedPostfix() const = 0;
    virtual bool UsePostfix() const = 0;
    virtual const std::vector<int>& AllowedPostfixes() const = 0;
    virtual ANALYTICS_TYPE AnalyticsType() const { return Mask(13); }
    virtual ANALYTICS_TYPE AnalyticsTypeWithOnChange() const { return Mask(5); }
    virtual void Start() {}
    // The value back to 0 (not saved at once); thresholds sent stay sent.
    virtual void Reset();

    int Value() const;
    int SentIndex() const;
    int SendValue() const;
    bool IsTimeout() const;
    std::string CurrentEventName() const;
    // Only a rise changes anything.
    void SetValue(int value);
    void CheckAndSend();
    void SendWithAllowedPostfix(int index);

    host::Signal<const std::string&, int> OnChangeValue;
    host::Signal<const std::string&, int> OnResetValue;
    host::Signal<const std::string&, int> OnSendEvent;

  private:
    std::optional<ActionEventConfig> config_;
};

// A lifetime counter: never times out, every threshold passed is sent, its value on each change.
class LifetimeActionEvent : public ActionEventBase {
  public:
    LifetimeActionEvent(std::string key, CallResponsibility responsibility, bool fit,
                        std::vector<int> thresholds, std::string description = {})
        : key_(std::move(key)),
          responsibility_(responsibility),
          fit_(fit),
          thresholds_(std::move(thresholds)),
          description_(std::move(description)) {}
    ActionEventType Type() const override { return ActionEventType::LT; }
    CallResponsibility Responsibility() const override { return responsibility_; }
    std::string Description() const override { return description_; }
    std::string Key() const override { return key_; }
    bool UseSendWithOnChangeValue() const override { return true; }
    bool UseInterpolation() const override { return true; }
    bool UseFitToAllowedPostfix() const override { return fit_; }
    bool UsePostfix() const override { return true; }
    const std::vector<int>& AllowedPostfixes() const override { return thresholds_; }

  private:
    std::string key_;
    CallResponsibility responsibility_;
    bool fit_;
    std::vector<int> thresholds_;
    std::string description_;
};

// A counter of a money value: the total in hundredths of the money unit.
class PriceActionEvent : public LifetimeActionEvent {
  public:
    PriceActionEvent(std::string key, int threshold, bool assertPositive)
        : LifetimeActionEvent(std::move(key), CallResponsibility::PLATFORM, true, {threshold}),
          assertPositive_(assertPositive) {}
    void AddPrice(float price);
    float TotalPrice() const;

  private:
    bool assertPositive_;
};

// A conversion-value variant: one event when the watched counter reaches its boundary within a
// day of install.
class ActionEventCV30Base : public ActionEventBase {
  public:
    ActionEventCV30Base(std::string key, std::string relatedEventKey)
        : key_(std::move(key)), relatedEventKey_(std::move(relatedEventKey)) {}
    ActionEventType Type() const override { return ActionEventType::INST; }
    CallResponsibility Responsibility() const override { return CallResponsibility::PLATFORM; }
    std::string Key() const override { return key_; }
    bool UseSendWithOnChangeValue() const override { return false; }
    bool UseInterpolation() const override { return false; }
    bool UseFitToAllowedPostfix() const override { return false; }
    bool UsePostfix() const override { return false; }
    const std::vector<int>& AllowedPostfixes() const override { return none_; }
    const std::string& RelatedEventKey() const noexcept { return relatedEventKey_; }
    void Start() override;
    int BoundaryForSend() const;

  private:
    void OnChangeRelatedEvent(int value);
    std::string key_;
    std::string relatedEventKey_;
    std::vector<int> none_;
    ActionEventBase* relatedEvent_ = nullptr;
    host::Subscription watching_;
};

// Play time in minutes, rounded down to tens.
class PlayTimeEvent : public LifetimeActionEvent, public foundation::IApplicationEventListener {
  public:
    static constexpr std::string_view kAccumulatedKey = "AEO_PTIME_Accumultated";
    PlayTimeEvent();
    ~PlayTimeEvent() override;
    void Start() override;
    void UpdateValue();
    void OnApplicationPause(bool paused) override;

  private:
    double startedAt_ = 0;
    bool running_ = false;
    bool listening_ = false;
    host::Subscription poll_;
};

// The conversion value of first-day play (the minutes up to 12, then a step for every tenth more),
// sent value by value as the minutes pass, for the first 24 hours after install.
class FirstDayPlayTimeEvent : public ActionEventBase, public foundation::IApplicationEventListener {
  public:
    static constexpr std::string_view kSessionTimeKey = "24SessionTime";
    static constexpr int kMaxValue = 63;
    FirstDayPlayTimeEvent();
    ~FirstDayPlayTimeEvent() override;

    ActionEventType Type() const override { return ActionEventType::INST; }
    CallResponsibility Responsibility() const override { return CallResponsibility::PLATFORM; }
    std::string Key() const override { return std::string(Constants::AEO_Events::FIRSTDAY_PLAY_TIME); }
    bool UseSendWithOnChangeValue() const override { return false; }
    bool UseInterpolation() const override { return true; }
    bool UseFitToAllowedPostfix() const override { return false; }
    bool UsePostfix() const override { return true; }
    const std::vector<int>& AllowedPostfixes() const override { return thresholds_; }
    void Start() override;
    // True while there is more to send in this run.
    bool CheckPlayTime();
    double TotalPlaySeconds() const;
    void OnApplicationPause(bool paused) override;

    // The conversion value of `seconds` of play.
    static int ConversionValue(double seconds);

  private:
    std::vector<int> thresholds_;
    double startedAt_ = 0;
    bool running_ = false;
    bool listening_ = false;
    host::Subscription poll_;
};

// The same conversion value, sent by a counter of its own; nothing in this game starts it.
class Skan : public foundation::IApplicationEventListener {
  public:
    static constexpr std::string_view kConversionValueKey = "ConversionValue";
    static void Begin();
    Skan();
    ~Skan() override;
    static void SendConversionValue(int value);
    bool CheckPlayTime();
    void OnApplicationPause(bool paused) override;

  private:
    double TotalPlaySeconds() const;
    double startedAt_ = 0;
    bool running_ = false;
    host::Subscription poll_;
};

// The source of remote configuration for the conversion-value boundaries.
class ActionEventConfigHelper {
  public:
    virtual ~ActionEventConfigHelper() = default;
    virtual const std::vector<ActionEventConfig>& Configs() const = 0;
    // Raised once the fetch has ended, later than Init.
    host::Signal<ActionEventConfigHelper&> OnFetchComplete;
    virtual void Init() = 0;
};

// Runs each period's callbacks once the period has passed since its stored start.
class PeriodicTimer {
  public:
    struct PeriodicCondition {
        std::string key;
        host::TimeSpan Period;
        std::vector<std::function<void()>> OnTimeCallback;
    };
    static void Add(host::TimeSpan period, std::function<void()> callback);
    static void Start();
    static void CheckConditions();
    static std::map<std::string, PeriodicCondition>& Conditions();
};

class ActionEventManager {
  public:
    static std::string CoinInventoryId();
    static void SetCoinInventoryId(std::string id);
    // A key registered twice throws std::invalid_argument.
    static void SetActionEvent(std::shared_ptr<ActionEventBase> actionEvent);
    static void SetActionEventConfigHelper(std::shared_ptr<ActionEventConfigHelper> helper);
    static void AddValue(const std::string& key, int value);
    static void SetValue(const std::string& key, int value);
    static ActionEventBase* GetActionEvent(const std::string& key);
    // The money value of coins gained ("AEO_GETC") or spent ("AEO_USEC").
    static void AddPrice(std::string_view key, float price);
    static void OnReadyActionEventConfig(ActionEventConfigHelper& helper);
    // The daily counters' resets, then every counter's Start, then the periodic timer.
    static void BeforeSceneLoad();
    // The catalogue of this game, in its registration order.
    static void RegisterGameEvents();
};

}  // namespace platform::analytics
