#pragma once
// The cloud SDK's start-up, once per run at the platform's backend step: 5 frames after it, the
// SDK's check runs (on the Google and Amazon stores; the Apple store succeeds at once, any other
// store fails at once) and ends in one of two outcomes. Success sets both flags, turns on push
// registration and runs what was queued; failure sets only `FinishedCheckFirebase` and drops what
// was queued. A check that throws or faults ends in the failure outcome, so the splash, which
// waits for `FinishedCheckFirebase`, always goes on.
//
//   platform::FirebaseInitializer::InvokeWithInitSafety([] { ...an SDK call... });
//   platform::FirebaseInitializer::SetUserPropertyWithInitSafety("level", "12");
//
// The push token reaches `OnTokenReceived` (never the logs) and push messages `OnMessageReceived`.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/core/counted.h"
#include "host/core/signal.h"
#include "host/core/task.h"
#include "platform/cloud_sdk/cloud_sdk.h"

namespace platform {

enum class FirebaseType { Mock = 0, Implemented = 1 };

struct FirebaseHelper {
    // Which implementation the build carries.
    static constexpr const char* ImplementationType = "Implemented";
};

struct FirebaseMessageArgs {
    std::string NotificationTitle;
    std::string NotificationBody;
    std::map<std::string, std::string> Data;
};

// The consent form's outcome.
enum class UmpStatusType {
    NoInstance,
    BeforeLoad,
    UpdateError,
    LoadError,
    ShowError,
    ReadyToShow,
    NotRequired,
    Obtained,
    Agreed,
    Rejected,
};

class FirebaseInitializer {
  public:
    static constexpr const char* REGISTERED_FBM_TOKEN = "registered_fbm_token";
    static constexpr const char* DEVICE_TOKEN_SENDDATE = "firebase_devicetoken_senddate";
    static constexpr const char* DEVICE_TOKEN = "firebase_devicetoken";
    static constexpr const char* kCheckedNotiPermission = "checked_noti_permission";
    static constexpr const char* kPostNotifications = "android.permission.POST_NOTIFICATIONS";
    static constexpr int kDelayFrames = 5;

    static bool CheckAndFixedFirebase();
    static bool FinishedCheckFirebase();
    static const std::string& FirebaseDeviceToken();
    static FirebaseType Type();
    // BeforeSceneLoad has run: the start-up will end its check.
    static bool IsInstalled();

    // The SDK the start-up drives: the services' own unless a test puts another in place first.
    static ICloudSdk& Sdk();
    static void SetSdk(host::Ref<ICloudSdk> sdk);

    static host::Signal<std::string>& OnTokenReceived();
    static host::Signal<FirebaseMessageArgs>& OnMessageReceived();

    static void SetUserPropertyWithInitSafety(const std::string& key, const std::string& value);
    static void InvokeWithInitSafety(std::function<void()> action);

    // Load stage 4: the type, the backend-step handler and the push-permission listener.
    static void BeforeSceneLoad();

    // The consent form's outcome, mapped to the analytics consents (the consent form, once the
    // game has it, calls this from load stage 2 on).
    static void OnChangeConsent(UmpStatusType result);
    // The messaging client's events.
    static void OnFIRTokenReceived(const std::string& token);
    static void OnFIRMessageReceived(const CloudMessage& message);

    // Cuts `str` into whole parts of `partLen` characters and what is left (possibly empty).
    static std::vector<std::string> SplitStrByPartLen(const std::string& str, int partLen = 64);

  private:
    static void Init();
    static host::Task<> DelayInit();
    static void OnSuccessInitialize();
    static void OnFailInitialize();
    static void InitAnalyticsCollectionEnabled();
    static void RegisterFirebaseMessagingTokenReceive();
    static void RegisterFirebaseMessagingTokenReceiveAndroid();
    static void RegisterFirebaseMessagingTokenReceiveIOS();
    static void SendDeviceTokenDaily();
    static host::Task<> SendDeviceTokenDailyAsync();
    static void SafeInvoke(const std::function<void()>& action);
    static void PublishOnFinishInitEvents();
    static host::Task<> SetConsent(ConsentStatus status);
};

}  // namespace platform
