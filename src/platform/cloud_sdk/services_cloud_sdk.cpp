/*
 * Carries out the cloud SDK's work as requests to two service roots, one for start and device
 * registration, the other for pushes. `/Start` decides whether the SDK counts as available and
 * brings the remote config; `/RegisterDevice` turns the device id into a push token, which needs a
 * ready account. The first token starts a polling loop that asks `/Receive` for messages and hands
 * them on through `messageReceived`. `token_` links these parts: while it is empty no pushes are
 * asked for, and taking over another account clears it before registering again.
 */
#include <fmt/format.h>

#include "foundation/config/profile.h"
#include "foundation/diagnostics/debugger.h"
#include "foundation/storage/player_prefs.h"
#include "host/core/app.h"
#include "host/core/scheduler.h"
#include "platform/accounts/orlim_helper.h"
#include "platform/backend/backend_request.h"
#include "platform/cloud_sdk/cloud_sdk.h"
#include "platform/config/backend_config.h"
#include "platform/core/platform.h"

namespace platform {
namespace {

using foundation::Debugger;

struct StartResult : BackendResult {
    std::string status;
    std::map<std::string, std::string> config;
    template <class V>
    void Fields(V& v) {
        // The base's fields go in first, so the `result` that callers test is read from the same
        // record as the derived ones.
        BackendResult::Fields(v);
        v("status", status);
        v("config", config);
    }
};
struct RegisterDeviceParam {
    std::string deviceId;
    template <class V>
    void Fields(V& v) {
        v("deviceId", deviceId);
    }
};
struct RegisterDeviceResult : BackendResult {
    std::string token;
    template <class V>
    void Fields(V& v) {
        BackendResult::Fields(v);
        v("token", token);
    }
};
struct ReceiveParam {
    std::string token;
    template <class V>
    void Fields(V& v) {
        v("token", token);
    }
};
struct PushRecord {
    std::string _id;
    std::string title;
    std::string body;
    std::map<std::string, std::string> data;
    template <class V>
    void Fields(V& v) {
        v("_id", _id);
        v("title", title);
        v("body", body);
        v("data", data);
    }
};
struct ReceiveResult : BackendResult {
    std::vector<PushRecord> messages;
    template <class V>
    void Fields(V& v) {
        BackendResult::Fields(v);
        v("messages", messages);
    }
};

// The clients of the two roots, made once per run.
struct CloudSdkClients {
    // Without a config record both clients are still made, with an empty URL, so callers can
    // dereference the optionals without a check.
    CloudSdkClients() {
        auto& config = ServiceConfig<CloudSdkConfig>::Instance();
        const CloudSdkConfig* record = config.Record();
        const auto timeOut = static_cast<float>(config.TimeOutSec());
        sdk.emplace("CloudSdk", record ? ConfigManager::ResolveUrl(record->url) : "", timeOut);
        push.emplace("Push", record ? ConfigManager::ResolveUrl(record->pushUrl) : "", timeOut);
    }
    std::optional<BackendClient> sdk;
    std::optional<BackendClient> push;
};

// Works on a copy, so the shared client never carries a session key. The key is read anew at each
// call, and a request made after an account change goes out under the new session.
BackendClient Keyed(const BackendClient& client) {
    BackendClient keyed = client;
    keyed.SetHeader("apiKey", orlim::OrlimHelper::Instance().SessionKey());
    return keyed;
}

}  // namespace

std::string_view ToString(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid:
            return "UnavailableInvalid";
        case DependencyStatus::UnavilableMissing:
            return "UnavilableMissing";
        case DependencyStatus::UnavailablePermission:
            return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdaterequired:
            return "UnavailableUpdaterequired";
        case DependencyStatus::UnavailableUpdating:
            return "UnavailableUpdating";
        case DependencyStatus::UnavailableOther:
            return "UnavailableOther";
    }
    // Reached only by a value outside the enumerators, such as one cast from a number.
    return "UnavailableOther";
}

ServicesCloudSdk::ServicesCloudSdk() {
    // Registration at start, once switched on, holds for every later start of the install.
    if (foundation::StoredPreferences().GetInt(kAutoInitKey, 0) == 1) SetTokenRegistrationOnInitEnabled(true);
    // Pushes sent while the app was away are asked for as it comes back.
    resumed_ = Platform::Instance().OnEnterFromApplicationPause.Connect([this] {
        if (!token_.empty()) host::App::Get().Tasks().Start(ReceivePushes());
    });
    // A token belongs to an account: once another account is taken over, the device registers
    // with it, and its pushes come here in place of the first account's.
    accountTaken_ = orlim::OrlimHelper::Instance().OnCompleteResolveDuplicateLogin.Connect(
        [this](bool done, orlim::ResolveDuplicateLoginResult choice) {
            if (done && choice == orlim::ResolveDuplicateLoginResult::SelectServer && !token_.empty())
                host::App::Get().Tasks().Start(RegisterForTheAccountTaken());
        });
}

host::Task<> ServicesCloudSdk::RegisterForTheAccountTaken() {
    // The first account's token is no use under the new session: without a new one nothing is
    // asked for, and the next request for a token registers again.
    token_.clear();
    // The account service is connected again once the sign-in that took the account over ends.
    co_await host::WaitUntil(
        [] { return orlim::OrlimHelper::Instance().CurrentState() != orlim::LoginState::DuplicateLogin; });
    try {
        // An empty token means the account was not ready; a refused registration throws and ends
        // in the warning below. In both cases `token_` stays empty and listeners hear nothing.
        const std::string token = co_await RegisterDevice();
        if (!token.empty()) tokenReceived.Emit(token);
    } catch (const std::exception& error) {
        foundation::Debugger::Warning(std::string("CloudSdk :: no token for the account taken over: ") +
                                      error.what());
    }
}

host::Task<DependencyStatus> ServicesCloudSdk::CheckAndFixDependenciesAsync() {
    const auto answer =
        co_await host::App::Get().Service<CloudSdkClients>().sdk->Post<StartResult>("/Start", "");
    // No answer, a "failure" result and any status other than "Available" all give the same
    // outcome. The remote config is replaced only past this point, so a failed start leaves the
    // earlier values in place.
    if (!answer || answer.record->result == "failure" || answer.record->status != "Available")
        co_return DependencyStatus::UnavailableOther;
    remoteConfig_ = answer.record->config;
    co_return DependencyStatus::Available;
}

// Merges into what is held: a type not named in `consent` keeps its earlier status.
void ServicesCloudSdk::SetConsent(const std::map<ConsentType, ConsentStatus>& consent) {
    for (const auto& [type, status] : consent)
        consent_[type] = status;
}

// The choice is stored before the guard, so it is kept even while a registration is running.
// Switching off affects later starts only: it neither stops a running registration nor clears a
// token already given.
void ServicesCloudSdk::SetTokenRegistrationOnInitEnabled(bool enabled) {
    foundation::StoredPreferences().SetInt(kAutoInitKey, enabled ? 1 : 0);
    if (!enabled || registering_) return;
    registering_ = true;
    host::App::Get().Tasks().Start(RegisterAtStart());
}

host::Task<> ServicesCloudSdk::RegisterAtStart() {
    // A token belongs to the signed-in player's device: it comes once the account is ready.
    if (!co_await orlim::OrlimHelper::Instance().WaitReady()) {
        registering_ = false;
        co_return;
    }
    const std::string token = co_await RegisterDevice();
    registering_ = false;
    if (!token.empty()) tokenReceived.Emit(token);
}

// Has three outcomes: an empty string when the account is not ready, an exception when the service
// gives no token, and otherwise the token, which is also kept in `token_`. Callers have to handle
// the first two.
host::Task<std::string> ServicesCloudSdk::RegisterDevice() {
    auto& helper = orlim::OrlimHelper::Instance();
    if (!helper.IsReady()) co_return std::string();
    const std::string deviceId = foundation::Profile::Instance().VID();
    const auto answer =
        co_await Keyed(*host::App::Get().Service<CloudSdkClients>().sdk)
            .Post<RegisterDeviceResult>("/RegisterDevice", foundation::ToJson(RegisterDeviceParam{deviceId}));
    if (!answer || answer.record->result == "failure" || answer.record->token.empty())
        throw std::runtime_error(fmt::format("the push token was not given: {}", answer.reason));
    token_ = answer.record->token;
    // The loop is started once and has no end, so a second registration must not start another. It
    // needs no restart for a new token, since each round reads `token_` afresh.
    if (!polling_) {
        polling_ = true;
        host::App::Get().Tasks().Start(PollPushes());
    }
    co_return token_;
}

// Answers from `token_` without a request when there is one; otherwise it registers, with that
// method's empty result and exception passed on to the caller.
host::Task<std::string> ServicesCloudSdk::GetTokenAsync() {
    if (!token_.empty()) co_return token_;
    co_return co_await RegisterDevice();
}

host::Task<> ServicesCloudSdk::PollPushes() {
    while (true) {
        co_await ReceivePushes();
        // The wait begins after the request has ended, so a slow answer pushes the next round back
        // instead of overlapping it.
        co_await host::Delay(kPushPollSeconds, host::TimeKind::Unscaled);
    }
}

host::Task<> ServicesCloudSdk::ReceivePushes() {
    // The polling loop and the return from a pause both come here. `receiving_` lets one request
    // run at a time; a call that finds it set leaves without queuing another.
    if (token_.empty() || receiving_ || !orlim::OrlimHelper::Instance().IsReady()) co_return;
    receiving_ = true;
    const auto answer = co_await Keyed(*host::App::Get().Service<CloudSdkClients>().push)
                            .Post<ReceiveResult>("/Receive", foundation::ToJson(ReceiveParam{token_}));
    // Cleared before the answer is judged, so a failed request does not block the next round,
    // which is the only retry.
    receiving_ = false;
    if (!answer || answer.record->result == "failure") co_return;
    for (const auto& push : answer.record->messages) {
        CloudMessage message;
        if (!push.data.empty()) message.data = push.data;
        // Either text is enough for a notification: title "Gift" with an empty body still makes
        // one, while a push with data alone leaves `notification` unset, which lets listeners tell
        // the two apart.
        if (!push.title.empty() || !push.body.empty())
            message.notification = CloudMessage::Notification{push.title, push.body};
        messageReceived.Emit(message);
    }
}

}  // namespace platform
