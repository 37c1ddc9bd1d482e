#pragma once
// The analytics pipeline. Every event and user property of the game goes through the facade
// AnalyticsHelper to the app's AnalyticsManager, which checks consent, makes the name and the
// parameters legal, and hands each registered sender whose type lies inside the call's mask a
// copy built for it. Senders are one per type bit (in-house log, cloud analytics, attribution).
//
// Events may be logged from any thread; those from another thread are built there and queued,
// and the main thread delivers the queue in order at the start of every frame and at quit (a
// desktop has no return from the background to wait for).
//
// Nothing is logged before consent allows it: where targeting ads need the player's agreement,
// only once the terms are agreed. Refused events are not kept for later.

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "foundation/core/app_events.h"
#include "host/core/signal.h"
#include "platform/analytics/event_parameters.h"
#include "platform/core/platform.h"

namespace platform::analytics {

// A bit mask of sender types.
enum class ANALYTICS_TYPE : std::int32_t {
    NONE = 0,
    PEMMICK = 1,    // the in-house log backend
    FACEBOOK = 2,   // no sender of this type exists
    FIREBASE = 4,   // cloud analytics
    APPSFLYER = 8,  // install attribution
    ALL = 15,
};
constexpr ANALYTICS_TYPE operator|(ANALYTICS_TYPE a, ANALYTICS_TYPE b) noexcept {
    return static_cast<ANALYTICS_TYPE>(static_cast<std::int32_t>(a) | static_cast<std::int32_t>(b));
}
constexpr ANALYTICS_TYPE Mask(std::int32_t bits) noexcept {
    return static_cast<ANALYTICS_TYPE>(bits);
}
// True when every bit of `type` lies inside `mask`.
constexpr bool IsInside(ANALYTICS_TYPE type, ANALYTICS_TYPE mask) noexcept {
    return (static_cast<std::int32_t>(type) & ~static_cast<std::int32_t>(mask)) == 0;
}
std::string MaskName(ANALYTICS_TYPE mask);

namespace Constants {
inline constexpr ANALYTICS_TYPE DEFAULT_ANALYTICS_TYPE = Mask(7);
inline constexpr std::string_view SESSION_EVENT = "session";
inline constexpr std::string_view AGREED_AD_TARGETING = "agreed_ad_targeting";
inline constexpr std::string_view AGREED_TOS = "agreed_tos";
inline constexpr std::string_view ACCOUNT_DELETION = "account_deletion";
inline constexpr std::string_view ENTER_LEVEL = "enter_level";
inline constexpr std::string_view CLEARED_LEVEL = "cleared_level";
inline constexpr int MAX_FUNNEL_LEVEL = 5;
inline constexpr std::string_view VID = "vid";
inline constexpr std::string_view IV = "iv";
inline constexpr std::string_view V = "v";
namespace AEO_Events {
inline constexpr std::string_view FIRSTDAY_PLAY_TIME = "AEO_SKAN";
inline constexpr std::string_view PLAY_TIME = "AEO_PTIME";
inline constexpr std::string_view SESSION = "AEO_SESS";
inline constexpr std::string_view CLEAR_LEVEL = "AEO_LEVEL";
inline constexpr std::string_view CONTINUE = "AEO_CONT";
inline constexpr std::string_view INTERSTITIAL = "AEO_INADS";
inline constexpr std::string_view VIDEO = "AEO_RVADS";
inline constexpr std::string_view PURCHASE = "AEO_PURCHASE";
inline constexpr std::string_view GAIN_COIN_PRICE = "AEO_GETC";
inline constexpr std::string_view USE_COIN_PRICE = "AEO_USEC";
}  // namespace AEO_Events
namespace IAP_Events {
inline constexpr std::string_view USE = "Ombrick_Use";
inline constexpr std::string_view BUY = "Ombrick_Buy";
inline constexpr std::string_view EARN = "Ombrick_Earn";
}  // namespace IAP_Events
namespace FirRecommendEvents {
inline constexpr std::string_view EARN_VIRTUAL_CURRENCY = "earn_virtual_currency";
inline constexpr std::string_view SPEND_VIRTUAL_CURRENCY = "spend_virtual_currency";
inline constexpr std::string_view LEVEL_START = "level_start";
inline constexpr std::string_view LEVEL_END = "level_end";
}  // namespace FirRecommendEvents
}  // namespace Constants

class IAnalyticsSender {
  public:
    virtual ~IAnalyticsSender() = default;
    virtual ANALYTICS_TYPE AnalyticsType() const = 0;
    virtual std::string GetUserProperty(const std::string& key) = 0;
    virtual void SetUserProperty(const std::string& key, const std::string& value) = 0;
    virtual EventParameters MakeParamsFromValues(const std::vector<ParamValue>& paramValues) const = 0;
    virtual void SendLog(const std::string& eventName, const EventParameters& eventParameters) = 0;
};

// A sender that batches its requests.
class IAnalyticsRequestableSender {
  public:
    virtual ~IAnalyticsRequestableSender() = default;
    virtual void SetInterval(int milliseconds) = 0;
    virtual void SetRequestCountAtOnce(int count) = 0;
};

// One event waiting for the main thread.
struct AnalyticsInfo {
    IAnalyticsSender* sender = nullptr;
    std::string eventName;
    EventParameters eventParameters;
};

class AnalyticsManager : public foundation::IApplicationEventListener {
  public:
    static constexpr int kNoLevel = 2147483647;

    AnalyticsManager();
    ~AnalyticsManager() override;
    static AnalyticsManager& Instance();

    // Once before the first scene: the quit and frame hooks, the user properties at the
    // backend's start, the consent events, the completion step and the profile's prefix.
    void BindEvents();

    // The set owns its senders; a second sender of a type already held is refused (false).
    bool AddSender(std::shared_ptr<IAnalyticsSender> sender);
    bool RemoveSender(const IAnalyticsSender& sender);
    int SenderCount() const;
    IAnalyticsSender* FindSender(ANALYTICS_TYPE type) const;
    void SetLogInterval(int millisecond);
    void SetLogCountAtOnce(int count);

    std::string GetUserProperty(const std::string& key, ANALYTICS_TYPE analyticsType);
    void SetUserProperty(std::string key, const std::optional<std::string>& value,
                         ANALYTICS_TYPE analyticsType = ANALYTICS_TYPE::ALL);

    bool LogEvent(const std::string& eventName, ANALYTICS_TYPE analyticsType,
                  const std::optional<EventParameters>& eventParameters);

    bool LogItemUse(const std::string& item, int count, int total, const std::string& where, float unitPrice);
    bool LogItemBuy(const std::string& item, int count, int total, const std::string& where, float unitPrice);
    bool LogItemEarn(const std::string& item, int count, int total, const std::string& where,
                     float unitPrice);
    bool StartStageEvent(const std::string& stage, int level);
    bool EndStageEvent(bool state, int starCount, float narrowness, int level);
    bool LogAccountDeleteSucceed(const std::string& detail);
    bool LogAccountDeleteFailed(const std::string& reason);

    // Whether the player counts as consenting: no agreement needed here, or the terms agreed.
    static bool HasConsent();

    // Delivers the events queued from other threads, in order (main thread only).
    void DrainQueue();
    std::size_t QueuedCount() const;

    void InitUserProperty();
    void OnChangeConsentAgreeEvent(Consent kind, bool agreed);
    void OnEndSession();

    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    bool IsStageOpen() const noexcept { return loggingStageEvent_; }

    // Raised with each session end's daily count, for the session counter.
    host::Signal<int> onSessionEnded;

  private:
    bool IsOkToSendLogEvent(const std::string& eventName, ANALYTICS_TYPE analyticsType,
                            const std::optional<EventParameters>& eventParameters);
    bool LogItem(std::string_view firebaseName, std::string_view eventName, bool toFirebase,
                 const std::string& item, int count, int total, const std::string& where, float unitPrice);
    bool LogAccountDeletion(bool success, const std::string& text);
    std::vector<std::shared_ptr<IAnalyticsSender>> SendersSnapshot() const;
    double EngineTime() const;

    mutable std::mutex sendersMutex_;
    std::vector<std::shared_ptr<IAnalyticsSender>> senders_;
    std::atomic<std::thread::id> mainThread_;
    mutable std::mutex queueMutex_;
    std::deque<AnalyticsInfo> analyticsInfos_;

    double startTime_ = 0;
    bool loggingStageEvent_ = false;
    int lastPlayedLevel_ = kNoLevel;
    bool isApplicationPaused_ = false;
    bool bound_ = false;
    bool sessionEnded_ = false;
    host::Subscriptions subscriptions_;
    std::vector<std::function<void()>> unbind_;
};

// The static facade of the pipeline.
class AnalyticsHelper {
  public:
    static bool AddSender(std::shared_ptr<IAnalyticsSender> sender) {
        return AnalyticsManager::Instance().AddSender(std::move(sender));
    }
    static bool RemoveSender(const IAnalyticsSender& sender) {
        return AnalyticsManager::Instance().RemoveSender(sender);
    }
    static int SenderCount() { return AnalyticsManager::Instance().SenderCount(); }
    static void SetLogInterval(int millisecond) { AnalyticsManager::Instance().SetLogInterval(millisecond); }
    static void SetLogCountAtOnce(int count) { AnalyticsManager::Instance().SetLogCountAtOnce(count); }
    static std::string GetUserProperty(const std::string& key, ANALYTICS_TYPE analyticsType) {
        return AnalyticsManager::Instance().GetUserProperty(key, analyticsType);
    }
    static void SetUserProperty(const std::string& key, const std::optional<std::string>& value) {
        AnalyticsManager::Instance().SetUserProperty(key, value);
    }
    static bool LogEvent(const std::string& eventName, std::vector<ParamValue> ps) {
        return LogEvent(eventName, Constants::DEFAULT_ANALYTICS_TYPE, std::move(ps));
    }
    static bool LogEvent(const std::string& eventName, ANALYTICS_TYPE analyticsType,
                         std::vector<ParamValue> ps) {
        EventParameters parameters;
        parameters.SetValues(std::move(ps));
        return LogEvent(eventName, analyticsType, parameters);
    }
    static bool LogEvent(const std::string& eventName, ANALYTICS_TYPE analyticsType, const StringDict& ps) {
        return LogEvent(eventName, analyticsType, EventParameters::CreateFromStringDict(ps));
    }
    static bool LogEvent(const std::string& eventName, ANALYTICS_TYPE analyticsType,
                         const std::optional<EventParameters>& eventParameters) {
        return AnalyticsManager::Instance().LogEvent(eventName, analyticsType, eventParameters);
    }
    static bool LogItemUse(const std::string& item, int count, int total, const std::string& where,
                           float unitPrice) {
        return AnalyticsManager::Instance().LogItemUse(item, count, total, where, unitPrice);
    }
    static bool LogItemBuy(const std::string& item, int count, int total, const std::string& where,
                           float unitPrice) {
        return AnalyticsManager::Instance().LogItemBuy(item, count, total, where, unitPrice);
    }
    static bool LogItemEarn(const std::string& item, int count, int total, const std::string& where,
                            float unitPrice) {
        return AnalyticsManager::Instance().LogItemEarn(item, count, total, where, unitPrice);
    }
    static bool StartStageEvent(const std::string& stage, int level) {
        return AnalyticsManager::Instance().StartStageEvent(stage, level);
    }
    static bool EndStageEvent(bool state, int starCount, float narrowness, int level) {
        return AnalyticsManager::Instance().EndStageEvent(state, starCount, narrowness, level);
    }
    static bool LogAccountDeleteSucceed(const std::string& detail) {
        return AnalyticsManager::Instance().LogAccountDeleteSucceed(detail);
    }
    static bool LogAccountDeleteFailed(const std::string& reason) {
        return AnalyticsManager::Instance().LogAccountDeleteFailed(reason);
    }
    // ⌊length / partLen⌋ + 1 parts of partLen characters, the last one shorter (maybe empty).
    // Characters, not bytes: a part never ends inside a character of UTF-8 text.
    static std::vector<std::string> SplitStrByPartLen(const std::string& str, std::size_t partLen);
    // The first `count` characters of `str`.
    static std::string LeftCharacters(const std::string& str, std::size_t count);
};

// Events that may be lost because the app is being closed are stored and sent at the next start.
// Only a build on a phone whose quit has been asked may be killed before it delivers; on a
// desktop the quit drains the queue first, so nothing is stored, but what an older build stored
// is still read and cleared at every start.
class BackupHandler {
  public:
    static constexpr std::string_view kObjectsKey = "NorvPlatform_BackupLogs_Objects";
    static constexpr std::string_view kArrayKey = "NorvPlatform_BackupLogs_Array";
    static constexpr std::string_view kDictKey = "NorvPlatform_BackupLogs_Dict";

    struct LogEventBackup {
        std::string eventName;
        ANALYTICS_TYPE analyticsType = ANALYTICS_TYPE::NONE;
        std::optional<EventParameters::Data> eventParamData;
        void Setup(const std::string& name, ANALYTICS_TYPE mask, const EventParameters& parameters);
        void Send() const;
    };

    static BackupHandler& Instance();
    bool WantsToQuit();
    // True only on a phone build whose quit has been asked.
    bool CanOccurCrash() const;
    void BackupLogEvent(const std::string& eventName, ANALYTICS_TYPE analyticsType,
                        const EventParameters& eventParameters);
    void BackupAllLogEvent();
    // After the first scene: loads what was stored, clears the keys, sends it again in order.
    void AfterSceneLoad();
    std::optional<std::vector<LogEventBackup>> LoadBackupLogs();
    void Clear();
    // For a phone build's behaviour in tests.
    void SetIsPhoneBuild(bool phone) noexcept { phoneBuild_ = phone; }

  private:
    std::vector<LogEventBackup> backupLogs_;
    std::optional<std::vector<LogEventBackup>> loadedBackupLogs_;
    bool isApplicationQuitting_ = false;
    bool phoneBuild_ = false;
};

// Registers the senders and the start-up bindings of the pipeline with the app's start-up
// stages (the game's start-up calls it once).
void InstallAnalytics(host::App& app);

}  // namespace platform::analytics
