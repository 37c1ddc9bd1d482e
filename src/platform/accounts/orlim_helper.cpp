#include "platform/accounts/orlim_helper.h"

#include <fmt/format.h>

#include "foundation/diagnostics/debugger.h"
#include "foundation/storage/player_prefs.h"
#include "host/core/app.h"
#include "host/core/completion.h"
#include "host/core/scheduler.h"
#include "platform/accounts/orlim_backend.h"
#include "platform/accounts/protected_store.h"
#include "platform/backend/backend_request.h"
#include "platform/native/native_interface.h"
#include "platform/startup/delayed_quit.h"

namespace platform::orlim {
namespace {

using foundation::Debugger;

struct HelperHolder {
    host::Ref<OrlimHelper> helper = host::MakeRef<OrlimHelper>();
    // A waiting routine keeps the helper alive, so the app's end closes them for the helper to go.
    ~HelperHolder() { helper->CloseTasks(); }
};

std::string_view TypeName(LoginBridgeType type) {
    switch (type) {
        case LoginBridgeType::FACEBOOK:
            return "FACEBOOK";
        case LoginBridgeType::APPLE:
            return "APPLE";
        case LoginBridgeType::GOOGLE:
            return "GOOGLE";
        default:
            return "NONE";
    }
}

}  // namespace

OrlimHelper& OrlimHelper::Instance() {
    return *host::App::Get().Service<HelperHolder>().helper;
}

OrlimHelper::OrlimHelper() {
    // Every backend client tells of a refused key here.
    expiry_ = BackendSession::Instance().onExpired.Connect([this] { SetSessionExpire(); });
}

OrlimHelper::~OrlimHelper() {
    tasks_.Close();
}

std::optional<std::string> OrlimHelper::UserId() {
    const auto& info = Info();
    return info ? std::optional(info->userId) : std::nullopt;
}

bool OrlimHelper::IsReady() const {
    if (state_ != LoginState::Connected) {
        Debugger::Verbose(fmt::format("OrlimHelper :: IsReady is false : because CurrentState : {}",
                                      static_cast<int>(state_)));
        return false;
    }
    if (sessionKey_.empty()) {
        Debugger::Verbose("OrlimHelper :: IsReady is false : because SessionKey is nullor empty");
        return false;
    }
    return true;
}

LoginBridgeType OrlimHelper::LoggedInType() const {
    const int stored = foundation::StoredPreferences().GetInt(kLoggedInTypeKey, 0);
    return stored >= 0 && stored <= 3 ? static_cast<LoginBridgeType>(stored) : LoginBridgeType::NONE;
}

void OrlimHelper::SetLoggedInType(LoginBridgeType type) {
    Debugger::Verbose(
        fmt::format("------------------- OrlimHelper :: set LoggedInType : {}", TypeName(type)));
    auto& prefs = foundation::StoredPreferences();
    prefs.SetInt(kLoggedInTypeKey, static_cast<int>(type));
    prefs.Save();
}

const std::optional<LoginInfo>& OrlimHelper::Info() {
    if (!info_) {
        if (const auto stored = ProtectedStore::Instance().Get(kLoginInfoKey)) {
            try {
                info_ = foundation::FromJson<LoginInfo>(*stored);
            } catch (const std::exception&) {
                Debugger::Error("OrlimHelper :: the stored login info cannot be read");
            }
        }
    }
    return info_;
}

void OrlimHelper::SetInfo(LoginInfo info) {
    info_ = std::move(info);
    if (!ProtectedStore::Instance().Set(kLoginInfoKey, foundation::ToJson(*info_)))
        Debugger::Error("OrlimHelper :: the login info could not be stored");
}

void OrlimHelper::SetState(LoginState state) {
    if (state == LoginState::SessionExpired && state_ != LoginState::SessionExpired) OnSessionExpired.Emit();
    state_ = state;
}

void OrlimHelper::SetSessionExpire() {
    Debugger::Verbose("--------------------------------- call SetSessionExpire !!");
    SetState(LoginState::SessionExpired);
}

void OrlimHelper::EndConnected(LoginResult result, LoginBridgeType type) {
    SetState(LoginState::Connected);
    initFinished_ = true;
    OnCompleteInit.Emit(result, type);
}

void OrlimHelper::EndFailed(const std::string& reason, LoginBridgeType type) {
    Debugger::Verbose(fmt::format("Orlim Init Fail. type : {} / reason : {}", TypeName(type), reason));
    // A refusal of the key has set the state already; it stays expired.
    if (state_ != LoginState::SessionExpired) SetState(LoginState::Disconnected);
    initFinished_ = true;
    OnCompleteInit.Emit(LoginResult::NorvLoginFail, type);
}

void OrlimHelper::Init() {
    tasks_.Start(InitAsync());
}

host::Task<> OrlimHelper::InitAsync() {
    OnBeforeInit.Emit();
    const LoginBridgeType type = LoggedInType();
    SetState(LoginState::TryConnect);
    try {
        if (const auto info = Info()) {
            Debugger::Verbose("try Login by local userId : " + info->userId);
            const auto login = co_await Backend::Login({info->userId, info->password});
            if (!login) {
                EndFailed("Login fail. Backend.Login response is null", type);
                co_return;
            }
            if (login.record->result == "deleted") {
                auto& prefs = foundation::StoredPreferences();
                prefs.SetInt(kAccountDeletedKey, 1);
                prefs.Save();
                co_await ShowAccountDeletedAndQuit();
                co_return;
            }
            if (login.record->result != "success") {
                EndFailed("Login fail. " + login.record->reason, type);
                co_return;
            }
            if (login.record->session.empty()) {
                Debugger::Verbose("Login fail. empty SessionKey");
                SetState(LoginState::Disconnected);
                initFinished_ = true;
                OnCompleteInit.Emit(LoginResult::NorvLoginFail, type);
                co_return;
            }
            sessionKey_ = login.record->session;
            if (type != LoginBridgeType::NONE) {
                // No social bridge is registered in this game: the link cannot be checked, so it
                // is dropped and the device keeps its own account.
                Debugger::Verbose("OrlimHelper :: InitAsync :: FinishInitWithSocialLogout");
                SetLoggedInType(LoginBridgeType::NONE);
                EndConnected(LoginResult::Success, LoginBridgeType::NONE);
                co_return;
            }
            Debugger::Verbose("Login Success !!");
            EndConnected(LoginResult::Success, type);
            co_return;
        }

        Debugger::Verbose("First Login. try CreateId");
        const auto made = co_await Backend::CreateId();
        if (!made) {
            EndFailed("CreateId fail. Backend.CreateId response is null", type);
            co_return;
        }
        if (made.record->result != "success") {
            EndFailed("CreateId fail. " + made.record->reason, type);
            co_return;
        }
        SetInfo({made.record->userId, made.record->password});
        sessionKey_ = made.record->session;
        Debugger::Verbose("Success CreateId : " + made.record->userId);
        if (type != LoginBridgeType::NONE) {
            Debugger::Verbose("you are old login-base user. will logout");
            SetLoggedInType(LoginBridgeType::NONE);
        }
        EndConnected(LoginResult::Success, type);
    } catch (const host::Cancelled&) {
        // A start-up login always ends, also when its request is stopped.
        EndFailed("the login was cancelled", type);
    }
}

host::Task<> OrlimHelper::ShowAccountDeletedAndQuit() {
    host::CompletionSource<bool> tapped;
    NativeInterface::SystemAlert(
        "Account Deleted",
        "Your account has been deleted.\nThis game will be automatically closed after "
        "tapping the 'Quit Game' button.\n\nWhen you open the app again, it will be "
        "started from to the tutorial.",
        "Quit Game", "", [tapped](bool) mutable { tapped.TrySetResult(true); });
    co_await tapped.GetTask();
    DelayedQuitHelper::QuitApplication();
}

host::Task<bool> OrlimHelper::WaitReady() {
    co_await host::WaitUntil([this] { return initFinished_; });
    if (state_ == LoginState::DuplicateLogin) {
        Debugger::Verbose("OrlimHelper :: more wait WaitReady because DuplicateLogin");
        co_await host::WaitUntil([this] { return state_ == LoginState::Connected; });
    }
    if (state_ == LoginState::Connected) {
        Debugger::Verbose("OrlimHelper :: success end WaitReady : CurrentState == Connected");
        co_return true;
    }
    Debugger::Verbose(
        fmt::format("OrlimHelper :: fail end WaitReady : CurrentState == {}", static_cast<int>(state_)));
    co_return false;
}

}  // namespace platform::orlim
