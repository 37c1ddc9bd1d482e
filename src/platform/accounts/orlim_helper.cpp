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

std::string_view ChoiceName(ResolveDuplicateLoginResult result) {
    switch (result) {
        case ResolveDuplicateLoginResult::SelectClient:
            return "SelectClient";
        case ResolveDuplicateLoginResult::SelectServer:
            return "SelectServer";
        default:
            return "Error";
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

void OrlimHelper::SetDuplicateLoginResolver(host::Ref<IDuplicateLoginResolver> resolver) {
    if (!resolver) {
        Debugger::LogAssert("OrlimHelper.SetDuplicateLoginResolver resolver is null");
        return;
    }
    if (!duplicateLoginResolver_ || resolver->executeOrder() < duplicateLoginResolver_->executeOrder())
        duplicateLoginResolver_ = std::move(resolver);
}

host::Task<bool> OrlimHelper::WaitUntilReadyToResolveDuplicateLogin() {
    Debugger::Verbose("Orlim :: WaitUntilReadyToResolveDuplicateLogin");
    if (!duplicateLoginResolver_) co_return false;
    for (int check = 0; check < 15; ++check) {
        if (duplicateLoginResolver_->IsReadyToResolve()) {
            Debugger::Verbose("Orlim :: WaitUntilReadyToResolveDuplicateLogin : wait complete");
            co_return true;
        }
        Debugger::Verbose("Orlim :: WaitUntilReadyToResolveDuplicateLogin : wait ..");
        co_await host::Delay(1.0);
    }
    Debugger::Verbose("--------------------- Orlim :: WaitUnitlReadyToResolve : timeout !!");
    co_return false;
}

host::Task<bool> OrlimHelper::ResolveDuplicateLogin(LoginBridgeType socialType, std::string socialId,
                                                    LoginInfo server, std::string serverSessionKey) {
    const auto fail = [this] {
        OnCompleteResolveDuplicateLogin.Emit(false, ResolveDuplicateLoginResult::Error);
        return false;
    };
    if (!duplicateLoginResolver_) {
        Debugger::LogAssert("OrlimHelper :: ResolveDuplicateLogin : duplicateLoginResolver is null");
        co_return fail();
    }
    serverInfo_ = server;
    serverSessionKey_ = serverSessionKey;
    SetState(LoginState::DuplicateLogin);
    // Whatever the resolution answers, the device is connected again afterwards.
    struct BackToConnected {
        OrlimHelper* helper;
        ~BackToConnected() {
            if (helper->state_ == LoginState::DuplicateLogin) helper->SetState(LoginState::Connected);
        }
    } backToConnected{this};

    const host::Ref<IDuplicateLoginResolver> resolver = duplicateLoginResolver_;
    if (!co_await WaitUntilReadyToResolveDuplicateLogin()) co_return fail();
    const std::string clientUserId = UserId().value_or("");
    const std::string clientSessionKey = sessionKey_;
    if (clientUserId.empty()) Debugger::LogAssert("OrlimHelper.ResolveDuplicateLogin clientUserId is null");
    if (clientSessionKey.empty())
        Debugger::LogAssert("OrlimHelper.ResolveDuplicateLogin clientSessionKey is null");
    if (server.userId.empty()) Debugger::LogAssert("OrlimHelper.ResolveDuplicateLogin serverUserId is null");
    if (serverSessionKey.empty())
        Debugger::LogAssert("OrlimHelper.ResolveDuplicateLogin serverSessionKey is null");

    const ResolveDuplicateLoginResult choice =
        co_await resolver->Execute(clientUserId, clientSessionKey, server.userId, serverSessionKey);
    if (choice == ResolveDuplicateLoginResult::SelectServer) {
        Debugger::Verbose("OrlimHelper :: ResolveDuplicateLogin : select server");
        const std::optional<LoginInfo> ownInfo = Info();
        SetInfo(server);
        sessionKey_ = serverSessionKey;
        const bool done = co_await resolver->ProcessAfterResolve(choice);
        if (!done && ownInfo) {
            // The other account's data did not reach the device: running as that account with the
            // device's own data would let its uploads overwrite that account's save.
            Debugger::Verbose(
                "OrlimHelper :: ResolveDuplicateLogin : select server not finished. keep own account");
            SetInfo(*ownInfo);
            sessionKey_ = clientSessionKey;
        }
        OnCompleteResolveDuplicateLogin.Emit(done, choice);
        co_return done;
    }
    if (choice == ResolveDuplicateLoginResult::SelectClient) {
        Debugger::Verbose("OrlimHelper :: ResolveDuplicateLogin : select client");
        LinkSocialIdParam param{std::string(TypeName(socialType)), socialId, server.userId};
        Debugger::Verbose(fmt::format("OrlimHelper :: ResolveDuplicateLogin : linkSocialParam : {} / {} / {}",
                                      param.socialType, param.socialId, param.previousId));
        const auto linked = co_await Backend::LinkSocialId(sessionKey_, param);
        if (linked)
            Debugger::Verbose(
                fmt::format("OrlimHelper :: ResolveDuplicateLogin : linkSocialResponse : {} / {}",
                            linked.record->result, linked.record->reason));
        if (!linked || linked.record->result != "success") co_return fail();
        const bool done = co_await resolver->ProcessAfterResolve(choice);
        OnCompleteResolveDuplicateLogin.Emit(done, choice);
        co_return done;
    }
    Debugger::Verbose(
        fmt::format("OrlimHelper :: ResolveDuplicateLogin : fail resolve (select) : {}", ChoiceName(choice)));
    const bool done = co_await resolver->ProcessAfterResolve(choice);
    OnCompleteResolveDuplicateLogin.Emit(done, ResolveDuplicateLoginResult::Error);
    co_return done;
}

}  // namespace platform::orlim
