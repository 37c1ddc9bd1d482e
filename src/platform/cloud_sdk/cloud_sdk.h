#pragma once
// The cloud SDK as the platform uses it: a start-up check that says whether its services may be
// used, analytics settings (collection, user id, user properties, consent), and messaging (a
// push token per device and the push messages that arrive for the player). `ICloudSdk` is what
// the start-up (FirebaseInitializer) drives; `ServicesCloudSdk` answers from the game's own
// services: the check and remote configuration from "/cloudsdk/Start", the token from
// "/cloudsdk/RegisterDevice" once the account is signed in, and pushes from "/push/Receive", asked
// every 15 s and on each return to the app.

#include <map>
#include <optional>
#include <string>

#include "host/core/counted.h"
#include "host/core/signal.h"
#include "host/core/task.h"

namespace platform {

// What the start-up check answers; only Available lets the SDK be used.
enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavilableMissing,
    UnavailablePermission,
    UnavailableUpdaterequired,
    UnavailableUpdating,
    UnavailableOther,
};
std::string_view ToString(DependencyStatus status);

enum class ConsentType { AdStorage, AdUserData, AdPersonalization, AnalyticsStorage };
enum class ConsentStatus { Granted, Denied };

// A push as the messaging client delivers it: a data map, a notification, or both.
struct CloudMessage {
    std::optional<std::map<std::string, std::string>> data;
    struct Notification {
        std::string title;
        std::string body;
    };
    std::optional<Notification> notification;
};

class ICloudSdk : public host::Counted {
  public:
    // The dependency check and repair; it may also fail or throw.
    virtual host::Task<DependencyStatus> CheckAndFixDependenciesAsync() = 0;
    virtual void EnsureDefaultApp() {}

    virtual void SetAnalyticsCollectionEnabled(bool enabled) = 0;
    virtual void SetUserId(const std::string& userId) = 0;
    virtual void SetUserProperty(const std::string& key, const std::string& value) = 0;
    virtual void SetConsent(const std::map<ConsentType, ConsentStatus>& consent) = 0;

    // The messaging client: registering at start makes it deliver a token through `tokenReceived`.
    virtual void SetTokenRegistrationOnInitEnabled(bool enabled) = 0;
    // The current token; empty when there is none yet. Fails when it cannot be asked.
    virtual host::Task<std::string> GetTokenAsync() = 0;
    host::Signal<std::string> tokenReceived;
    host::Signal<CloudMessage> messageReceived;

    // The permission interface of the device.
    virtual bool IsPermissionGranted(const std::string& permission) = 0;
    virtual void RequestPermission(const std::string& permission) = 0;
};

class ServicesCloudSdk : public ICloudSdk {
  public:
    static constexpr double kPushPollSeconds = 15;
    static constexpr const char* kAutoInitKey = "CloudSdk_TokenRegistrationOnInit";

    ServicesCloudSdk();

    host::Task<DependencyStatus> CheckAndFixDependenciesAsync() override;
    void SetAnalyticsCollectionEnabled(bool enabled) override { collectionEnabled_ = enabled; }
    void SetUserId(const std::string& userId) override { userId_ = userId; }
    void SetUserProperty(const std::string& key, const std::string& value) override {
        userProperties_[key] = value;
    }
    void SetConsent(const std::map<ConsentType, ConsentStatus>& consent) override;
    void SetTokenRegistrationOnInitEnabled(bool enabled) override;
    host::Task<std::string> GetTokenAsync() override;
    // A desktop asks no permission: notifications are the desktop's own.
    bool IsPermissionGranted(const std::string&) override { return true; }
    void RequestPermission(const std::string&) override {}

    // What the analytics settings hold now (no analytics backend reads them on a desktop).
    std::optional<bool> CollectionEnabled() const { return collectionEnabled_; }
    const std::string& UserId() const { return userId_; }
    const std::map<std::string, std::string>& UserProperties() const { return userProperties_; }
    const std::map<ConsentType, ConsentStatus>& Consent() const { return consent_; }
    // The remote configuration of the last successful check.
    const std::map<std::string, std::string>& RemoteConfig() const { return remoteConfig_; }
    const std::string& Token() const { return token_; }

    // Asks the services for the pushes waiting now (also done on a timer once there is a token).
    host::Task<> ReceivePushes();

  private:
    host::Task<std::string> RegisterDevice();
    host::Task<> RegisterAtStart();
    // The account taken over on this device gets the device's token of its own.
    host::Task<> RegisterForTheAccountTaken();
    host::Task<> PollPushes();

    std::optional<bool> collectionEnabled_;
    std::string userId_;
    std::map<std::string, std::string> userProperties_;
    std::map<ConsentType, ConsentStatus> consent_;
    std::map<std::string, std::string> remoteConfig_;
    std::string token_;
    bool registering_ = false;
    bool polling_ = false;
    bool receiving_ = false;
    host::Subscription resumed_;
    host::Subscription accountTaken_;
};

}  // namespace platform
