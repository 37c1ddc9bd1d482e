/*
 * Starts the cloud SDK once the platform signals its initialization, and guards what depends on it
 * until the outcome is known. BeforeSceneLoad connects the platform signals, Init delays a few
 * frames, and DelayInit picks success or failure by store and by the SDK's own check. Both
 * outcomes mark the check as finished and drain the queued actions, which run only after a
 * success. Tokens and pushes from the SDK are re-emitted through signals kept in one shared state,
 * and stored preferences limit token registration, the permission request and the daily token send
 * across starts.
 */
#include "platform/cloud_sdk/firebase_initializer.h"

#include <fmt/format.h>

#include <optional>

#include "foundation/config/profile.h"
#include "foundation/core/task_runner.h"
#include "foundation/diagnostics/debugger.h"
#include "foundation/storage/player_prefs.h"
#include "foundation/utility/text.h"
#include "host/core/app.h"
#include "host/core/date_time.h"
#include "host/core/scheduler.h"
#include "platform/core/platform.h"
#include "platform/core/player_prefs_util.h"
#include "platform/core/store_type.h"
#include "platform/native/native_interface.h"

namespace platform {
namespace {

using foundation::Debugger;

// The two check flags are read together: both false means the check is still pending, only
// finishedCheckFirebase true means it failed, and both true means the SDK may be used. The two
// action lists fill only while the check is pending.
struct FirebaseState {
    host::Ref<ICloudSdk> sdk;
    host::Signal<std::string> tokenReceived;
    host::Signal<FirebaseMessageArgs> messageReceived;
    std::vector<std::function<void()>> setUserPropertyAfterInit;
    std::vector<std::function<void()>> onFinishInitialize;
    bool checkAndFixedFirebase = false;
    bool finishedCheckFirebase = false;
    std::string firebaseDeviceToken;
    FirebaseType type = FirebaseType::Mock;
    bool messagingSubscribed = false;
    bool installed = false;
    host::Subscription initBaas;
    host::Subscription pushPermission;
    host::Subscription sdkToken;
    host::Subscription sdkMessage;
};

FirebaseState& State() {
    return host::App::Get().Service<FirebaseState>();
}

void Verbose(const std::string& message) {
    Debugger::Verbose(message);
}

// Both the automatic registration and the push permission signal lead here, so the flag keeps a
// token or message from being handled twice. The connections belong to the SDK held at that
// moment; one set later through SetSdk would not be listened to.
void SubscribeMessaging() {
    auto& state = State();
    if (state.messagingSubscribed) return;
    state.messagingSubscribed = true;
    auto& sdk = FirebaseInitializer::Sdk();
    state.sdkToken = sdk.tokenReceived.Connect(
        [](const std::string& token) { FirebaseInitializer::OnFIRTokenReceived(token); });
    state.sdkMessage = sdk.messageReceived.Connect(
        [](const CloudMessage& message) { FirebaseInitializer::OnFIRMessageReceived(message); });
}

// Turns on token registration once and remembers it in the stored preferences, so later starts
// return early. Callers subscribe to messaging first, because enabling registration makes the SDK
// deliver a token through its signal.
void RegisterTokenAtStart() {
    auto& prefs = foundation::StoredPreferences();
    if (prefs.HasKey(FirebaseInitializer::REGISTERED_FBM_TOKEN)) return;
    prefs.SetInt(FirebaseInitializer::REGISTERED_FBM_TOKEN, 1);
    FirebaseInitializer::Sdk().SetTokenRegistrationOnInitEnabled(true);
    prefs.Save();
}

}  // namespace

bool FirebaseInitializer::CheckAndFixedFirebase() {
    return State().checkAndFixedFirebase;
}

bool FirebaseInitializer::FinishedCheckFirebase() {
    return State().finishedCheckFirebase;
}

// Filled only by OnFIRTokenReceived. A token fetched by SendDeviceTokenDailyAsync goes to the
// listeners but is not kept here.
const std::string& FirebaseInitializer::FirebaseDeviceToken() {
    return State().firebaseDeviceToken;
}

FirebaseType FirebaseInitializer::Type() {
    return State().type;
}

bool FirebaseInitializer::IsInstalled() {
    return State().installed;
}

// Creates the services-backed SDK on first use unless SetSdk supplied another one before. The
// reference is good only while the state holds that SDK.
ICloudSdk& FirebaseInitializer::Sdk() {
    auto& state = State();
    if (!state.sdk) state.sdk = host::MakeRef<ServicesCloudSdk>();
    return *state.sdk;
}

void FirebaseInitializer::SetSdk(host::Ref<ICloudSdk> sdk) {
    State().sdk = std::move(sdk);
}

host::Signal<std::string>& FirebaseInitializer::OnTokenReceived() {
    return State().tokenReceived;
}

host::Signal<FirebaseMessageArgs>& FirebaseInitializer::OnMessageReceived() {
    return State().messageReceived;
}

// Must run before the platform raises InitBAAS, since that signal is what leads to Init. The
// implementation type is matched without regard to case, and a text that matches neither name
// leaves the type at its Mock default.
void FirebaseInitializer::BeforeSceneLoad() {
    auto& state = State();
    const std::string text = FirebaseHelper::ImplementationType;
    if (foundation::EqualsIgnoringCase(text, "Implemented")) {
        state.type = FirebaseType::Implemented;
    } else if (foundation::EqualsIgnoringCase(text, "Mock")) {
        state.type = FirebaseType::Mock;
    } else {
        Debugger::Assert(false, "FirebaseInitializer. " + text + "를 FirebaseType으로 파싱이 실패했습니다.");
    }
    state.installed = true;
    auto& platform = Platform::Instance();
    state.initBaas = platform.InitBAAS.Connect([] { Init(); });
    // Covers the case where AutoPushPermission is off and start-up registered nothing: messaging
    // is then set up when the platform shows the push permission. Other stores do nothing here.
    state.pushPermission = platform.OnShowPushPermission.Connect([] {
        if (ApplicationUtil::IsAppleStore()) {
            RegisterFirebaseMessagingTokenReceiveIOS();
        } else if (ApplicationUtil::IsGoogleStore()) {
            RegisterFirebaseMessagingTokenReceiveAndroid();
        }
    });
}

void FirebaseInitializer::Init() {
    foundation::TaskRunner::Instance().DoNextFrame([] { host::App::Get().Tasks().Start(DelayInit()); },
                                                   kDelayFrames);
}

// Google and Amazon builds await the SDK's dependency check, Apple builds succeed without one, and
// any other store fails at once. A cancelled check reaches neither outcome, so the finished flag
// stays false and queued actions stay queued.
host::Task<> FirebaseInitializer::DelayInit() {
    if (ApplicationUtil::IsGoogleStore() || ApplicationUtil::IsAmazonStore()) {
        // A check that cannot start, or faults, is a failed check: the splash waits for its end.
        std::optional<host::Task<DependencyStatus>> check;
        try {
            check.emplace(Sdk().CheckAndFixDependenciesAsync());
        } catch (const std::exception& error) {
            Debugger::Error(fmt::format("Firebase Initialize Exception: {}", error.what()));
            OnFailInitialize();
            co_return;
        }
        DependencyStatus status = DependencyStatus::UnavailableOther;
        try {
            status = co_await std::move(*check);
        } catch (const host::Cancelled&) {
            throw;
        } catch (const std::exception& error) {
            Debugger::Error(fmt::format("Firebase Initialize Exception(not invalid): {}", error.what()));
            OnFailInitialize();
            co_return;
        }
        if (status == DependencyStatus::Available) {
            OnSuccessInitialize();
        } else {
            OnFailInitialize();
        }
    } else if (ApplicationUtil::IsAppleStore()) {
        OnSuccessInitialize();
    } else {
        OnFailInitialize();
    }
}

// The default app is ensured before the other SDK calls. Both flags must be set before the queued
// actions are published, because SafeInvoke drops an action while checkAndFixedFirebase is false.
void FirebaseInitializer::OnSuccessInitialize() {
    Verbose("FirebaseInitializer.OnSuccessInitialize::");
    auto& state = State();
    Sdk().EnsureDefaultApp();
    InitAnalyticsCollectionEnabled();
    RegisterFirebaseMessagingTokenReceive();
    state.checkAndFixedFirebase = true;
    state.finishedCheckFirebase = true;
    Sdk().SetUserId(foundation::Profile::Instance().VID());
    PublishOnFinishInitEvents();
    Verbose("norvplatform.firebase :: Init End");
}

// Publishing still matters after a failure: it empties the queues, and SafeInvoke skips each
// action because the check did not succeed. The daily token is asked for even so, with a missing
// one logged as a warning.
void FirebaseInitializer::OnFailInitialize() {
    Verbose("FirebaseInitializer.OnFailInitialize::");
    auto& state = State();
    state.checkAndFixedFirebase = false;
    state.finishedCheckFirebase = true;
    PublishOnFinishInitEvents();
    SendDeviceTokenDaily();
    Verbose("norvplatform.firebase :: Init End");
}

// Where no targeting consent is needed, the SDK's collection setting is left untouched. Otherwise
// it starts from the terms agreement and then follows every consent change, whichever consent it
// was for.
void FirebaseInitializer::InitAnalyticsCollectionEnabled() {
    if (!Platform::IsNeedTargetingAdsAgree()) return;
    auto& platform = Platform::Instance();
    Sdk().SetAnalyticsCollectionEnabled(platform.IsTOSAgreed());
    platform.OnChangeConsentAgree("FirebaseInitializer", [](Consent, bool isAgree) {
        FirebaseInitializer::Sdk().SetAnalyticsCollectionEnabled(isAgree);
    });
}

// Without AutoPushPermission, or on a store other than Google or Apple, neither messaging nor the
// daily send starts here. An Amazon build can therefore pass the check and still get no
// registration.
void FirebaseInitializer::RegisterFirebaseMessagingTokenReceive() {
    const bool autoPush = Platform::Instance().AutoPushPermission;
    if (ApplicationUtil::IsGoogleStore() && autoPush) {
        RegisterFirebaseMessagingTokenReceiveAndroid();
    } else if (ApplicationUtil::IsAppleStore() && autoPush) {
        RegisterFirebaseMessagingTokenReceiveIOS();
    } else {
        return;
    }
    SendDeviceTokenDaily();
}

void FirebaseInitializer::RegisterFirebaseMessagingTokenReceiveAndroid() {
    SubscribeMessaging();
    auto& prefs = foundation::StoredPreferences();
    auto& sdk = Sdk();
    // Notifications need a runtime permission from Android API level 33, so level 32 asks nothing
    // and level 33 asks if it is not yet granted. The stored key limits this to one request, and
    // token registration below goes ahead whatever the player answers.
    if (!sdk.IsPermissionGranted(kPostNotifications) && !prefs.HasKey(kCheckedNotiPermission) &&
        NativeInterface::GetAndroidAPILevel() > 32) {
        sdk.RequestPermission(kPostNotifications);
        prefs.SetInt(kCheckedNotiPermission, 1);
    }
    RegisterTokenAtStart();
}

void FirebaseInitializer::RegisterFirebaseMessagingTokenReceiveIOS() {
    SubscribeMessaging();
    RegisterTokenAtStart();
}

void FirebaseInitializer::SendDeviceTokenDaily() {
    if (Type() != FirebaseType::Implemented || ApplicationUtil::IsAmazonStore()) return;
    host::App::Get().Tasks().Start(SendDeviceTokenDailyAsync());
}

// Fetches the token at most once per calendar day and emits it to the listeners. The date is
// stored only after a token was emitted, so a failed or empty answer leaves the next start free to
// try again.
host::Task<> FirebaseInitializer::SendDeviceTokenDailyAsync() {
    // After a failed check a token is not expected to come (a start without the services): its
    // absence is a warning then, an error only when the SDK was ready.
    const auto failed = [](const std::string& message) {
        if (CheckAndFixedFirebase()) {
            Debugger::Error(message);
        } else {
            Debugger::Warning(message);
        }
    };
    const std::string key = DEVICE_TOKEN_SENDDATE;
    try {
        if (foundation::StoredPreferences().HasKey(key)) {
            const host::DateTime sent = PlayerPrefsUtil::GetDateTime(key);
            Verbose(fmt::format("FirebaseInitializer.SendDeviceTokenDaily: senddate: {}",
                                sent.Format("yyyy-MM-dd HH:mm:ss")));
            // Stored dates are whole days: one saved today gives a difference of 0 and ends here,
            // one saved yesterday gives 1 and goes on.
            if ((host::DateTime::Today() - sent).Days() == 0) co_return;
        }
    } catch (const std::exception& error) {
        failed(fmt::format("FirebaseInitializer.SendDeviceTokenDaily failed {}", error.what()));
        co_return;
    }
    Verbose("FirebaseInitializer.SendDeviceTokenDaily: GetTokenAsync");
    std::string token;
    try {
        token = co_await Sdk().GetTokenAsync();
    } catch (const host::Cancelled&) {
        throw;
    } catch (const std::exception& error) {
        Verbose("FirebaseInitializer.SendDeviceTokenDaily: GetTokenAsync complete");
        Debugger::Error(
            fmt::format("FirebaseInitializer.SendDeviceTokenDaily.GetTokenAsync failed {}", error.what()));
        co_return;
    }
    Verbose("FirebaseInitializer.SendDeviceTokenDaily: GetTokenAsync complete");
    if (token.empty()) {
        failed("FirebaseInitializer.SendDeviceTokenDaily.GetTokenAsync failed result null");
        co_return;
    }
    OnTokenReceived().Emit(token);
    PlayerPrefsUtil::SetDateTime(key, host::DateTime::Today());
}

void FirebaseInitializer::OnFIRTokenReceived(const std::string& token) {
    // The token addresses pushes to this device: it is handed on, never logged.
    Verbose(fmt::format("FirebaseInitializer.OnFIRTokenReceived::devicetoken: {} characters", token.size()));
    State().firebaseDeviceToken = token;
    OnTokenReceived().Emit(token);
    // Counts as today's send, so SendDeviceTokenDailyAsync does not fetch the token again on the
    // same day.
    PlayerPrefsUtil::SetDateTime(DEVICE_TOKEN_SENDDATE, host::DateTime::Today());
}

// A message that arrives while nobody listens is dropped, not kept for later. Whichever of the
// data and the notification is absent leaves its fields in the arguments at their defaults.
void FirebaseInitializer::OnFIRMessageReceived(const CloudMessage& message) {
    Verbose("FirebaseInitializer.OnFIRMessageReceived::");
    auto& signal = OnMessageReceived();
    if (!signal.HasListeners()) return;
    FirebaseMessageArgs args;
    if (message.data) args.Data = *message.data;
    if (message.notification) {
        args.NotificationTitle = message.notification->title;
        args.NotificationBody = message.notification->body;
    }
    signal.Emit(args);
}

// Cuts by bytes, not characters, so a multi-byte character can be split. "abcde" with length 2
// gives 5 / 2 + 1 = 3 parts: "ab", "cd", "e". When the length divides evenly the last part is
// empty: "abcd" gives "ab", "cd" and "". A length of zero or less returns the whole string as one
// part.
std::vector<std::string> FirebaseInitializer::SplitStrByPartLen(const std::string& str, int partLen) {
    std::vector<std::string> parts;
    if (partLen <= 0) return {str};
    const std::size_t length = static_cast<std::size_t>(partLen);
    const std::size_t count = str.size() / length + 1;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t start = i * length;
        parts.push_back(start < str.size() ? str.substr(start, length) : std::string());
    }
    return parts;
}

void FirebaseInitializer::SafeInvoke(const std::function<void()>& action) {
    if (!action || !State().checkAndFixedFirebase) return;
    action();
}

// Each list is moved out before its actions run, so an action runs at most once and the stored
// list is already empty if one of them calls back in. User properties go first, so later actions
// find them set.
void FirebaseInitializer::PublishOnFinishInitEvents() {
    auto& state = State();
    for (const auto& action : std::exchange(state.setUserPropertyAfterInit, {}))
        action();
    for (const auto& action : std::exchange(state.onFinishInitialize, {}))
        action();
}

void FirebaseInitializer::SetUserPropertyWithInitSafety(const std::string& key, const std::string& value) {
    // Key and value are captured by copy because the setting may run long after this call has
    // returned.
    auto setting = [key, value] {
        Verbose("FirebaseInitializer.SetUserPropertyWithInitSafety::key: " + key + ", value: " + value);
        Sdk().SetUserProperty(key, value);
    };
    auto& state = State();
    if (state.finishedCheckFirebase) {
        SafeInvoke(setting);
    } else {
        // SafeInvoke sits inside the queued action so that the check's result is read when the
        // queue is drained, not now while it is still unknown.
        state.setUserPropertyAfterInit.push_back([setting] { SafeInvoke(setting); });
    }
}

// Once the check has finished, the action runs immediately after a success and is dropped after a
// failure. Before that it waits in the queue for PublishOnFinishInitEvents.
void FirebaseInitializer::InvokeWithInitSafety(std::function<void()> action) {
    auto& state = State();
    if (state.finishedCheckFirebase) {
        SafeInvoke(action);
        return;
    }
    try {
        state.onFinishInitialize.push_back([action = std::move(action)] { SafeInvoke(action); });
    } catch (const std::exception& error) {
        Debugger::Error(fmt::format(
            "FirebaseInitializer :: InvokeWithInitSafety OnFinishInitialize callback exception : {}",
            error.what()));
    }
}

void FirebaseInitializer::OnChangeConsent(UmpStatusType result) {
    // Indexed by the numeric value of the status, so the names must keep the order of
    // UmpStatusType and cover each of its values.
    static constexpr const char* kNames[] = {"NoInstance", "BeforeLoad",  "UpdateError", "LoadError",
                                             "ShowError",  "ReadyToShow", "NotRequired", "Obtained",
                                             "Agreed",     "Rejected"};
    Verbose(std::string("---------- Firebase :: OnChangeConsent : ") + kNames[static_cast<int>(result)]);
    switch (result) {
        case UmpStatusType::NotRequired:
        case UmpStatusType::Obtained:
            return;
        case UmpStatusType::Agreed:
            host::App::Get().Tasks().Start(SetConsent(ConsentStatus::Granted));
            return;
        // Everything except an agreement or the two statuses above counts as denied, including the
        // load and show errors and a form that is not yet loaded.
        default:
            host::App::Get().Tasks().Start(SetConsent(ConsentStatus::Denied));
            return;
    }
}

// Waits for the end of the check, successful or not, and then applies the one answer to all four
// consent types. It calls the SDK directly, so consent is also set after a failed check.
host::Task<> FirebaseInitializer::SetConsent(ConsentStatus status) {
    co_await host::WaitUntil([] { return FinishedCheckFirebase(); });
    Verbose(std::string("---------- Firebase :: SetConsent : ") +
            (status == ConsentStatus::Granted ? "Granted" : "Denied"));
    Sdk().SetConsent({{ConsentType::AdStorage, status},
                      {ConsentType::AdUserData, status},
                      {ConsentType::AdPersonalization, status},
                      {ConsentType::AnalyticsStorage, status}});
}

}  // namespace platform
