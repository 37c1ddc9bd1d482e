/*
 * Keeps the device's permanent account logged in and ties it to at most one social provider at a
 * time. `InitAsync` logs in with the stored account or makes a new one, then has a stored link
 * checked; `SocialLogin` adds a link later. Both paths meet in `ResolveDuplicateLogin` when the
 * provider's id belongs to another account. The routines share `state_`, `sessionKey_`, the stored
 * `LoginInfo` and the stored provider type, and the keyed service calls need a login to have set
 * the key first. Results reach the game through events as well as return values.
 */
#include "platform/accounts/orlim_helper.h"

#include <fmt/format.h>

#include "foundation/diagnostics/debugger.h"
#include "foundation/storage/player_prefs.h"
#include "host/core/app.h"
#include "host/core/completion.h"
#include "host/core/scheduler.h"
#include "platform/accounts/orlim_backend.h"
#include "platform/accounts/protected_store.h"
#include "platform/accounts/social_sign_in.h"
#include "platform/analytics/analytics.h"
#include "platform/backend/backend_request.h"
#include "platform/cloud_sdk/firebase_initializer.h"
#include "platform/help/help.h"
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

// These names are sent to the service as `socialType`, so they are part of the exchange and not
// just log text.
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

OrlimHelper& OrlimHelper::Instance() {
    return *host::App::Get().Service<HelperHolder>().helper;
}

OrlimHelper::OrlimHelper() {
    // Every backend client tells of a refused key here.
    expiry_ = BackendSession::Instance().onExpired.Connect([this] { SetSessionExpire(); });
    // Start-up and a later social login report the same pair of values, so one handler serves both
    // events.
    for (auto* results : {&OnCompleteInit, &OnCompleteSocialLogin})
        results_ += results->Connect([this](LoginResult result, LoginBridgeType type) {
            SetUserPropertyWhenCompleteInit(result, type);
        });
}

OrlimHelper::~OrlimHelper() {
    // The routines use the members below, so they are closed here, before the members are
    // destroyed.
    tasks_.Close();
}

std::optional<std::string> OrlimHelper::UserId() {
    const auto& info = Info();
    return info ? std::optional(info->userId) : std::nullopt;
}

// Needs both the Connected state and a session key. While a duplicate login is being resolved the
// state is DuplicateLogin, so this answers false although a key is held.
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

// The type is read from the preferences on each call, so it survives a restart. A number outside 0
// to 3, say 7, reads as NONE, and a missing one reads as 0.
LoginBridgeType OrlimHelper::LoggedInType() const {
    const int stored = foundation::StoredPreferences().GetInt(kLoggedInTypeKey, 0);
    return stored >= 0 && stored <= 3 ? static_cast<LoginBridgeType>(stored) : LoginBridgeType::NONE;
}

void OrlimHelper::SetLoggedInType(LoginBridgeType type) {
    Debugger::Verbose(
        fmt::format("------------------- OrlimHelper :: set LoggedInType : {}", TypeName(type)));
    auto& prefs = foundation::StoredPreferences();
    prefs.SetInt(kLoggedInTypeKey, static_cast<int>(type));
    // Saved at once, since the next start decides by this value whether a link has to be checked.
    prefs.Save();
}

// Reads the protected store until a record is found and answers from memory after that. The
// reference is to the member itself, so a later `SetInfo` changes what it shows; callers that need
// the old account take a copy.
const std::optional<LoginInfo>& OrlimHelper::Info() {
    if (!info_) info_ = ProtectedStore::Instance().GetRecord<LoginInfo>(kLoginInfoKey);
    return info_;
}

// Memory and store change together, so the account in use is also the one the next start logs in
// with.
void OrlimHelper::SetInfo(LoginInfo info) {
    info_ = std::move(info);
    ProtectedStore::Instance().SetRecord(kLoginInfoKey, *info_);
}

void OrlimHelper::SetState(LoginState state) {
    // Emitted on entering the state only: if three requests in a row are refused, listeners hear
    // of it once. At that moment `state_` still holds the previous state.
    if (state == LoginState::SessionExpired && state_ != LoginState::SessionExpired) OnSessionExpired.Emit();
    state_ = state;
}

// Tags analytics and help data with the account after a login attempt. A failed attempt writes
// under a different key, so that a support request from a failed start can be told from one by a
// connected player.
void OrlimHelper::SetUserPropertyWhenCompleteInit(LoginResult result, LoginBridgeType type) {
    const auto userId = UserId();
    if (result == LoginResult::Success || result == LoginResult::SuccessWithResolveDuplicateLogin) {
        if (!userId) {
            Debugger::Verbose("OrlimHelper :: could not set userId to user property. because userId is null");
            return;
        }
        FirebaseInitializer::SetUserPropertyWithInitSafety("orlim_user_id", *userId);
        Help::SetCustomMetaData("orlim_user_id", *userId);
        return;
    }
    Debugger::Verbose(fmt::format(
        "OrlimHelper :: could not set userId to user property. because login result : {} / bridge : {}",
        static_cast<int>(result), TypeName(type)));
    if (userId) {
        Debugger::Verbose("$OrlimHelper :: but have a UserId");
        Help::SetCustomMetaData("orlim_fail_user_id", *userId);
    }
}

// Reached through the `onExpired` subscription made in the constructor. The session key is left in
// place; `IsReady` turns false through the state alone.
void OrlimHelper::SetSessionExpire() {
    Debugger::Verbose("--------------------------------- call SetSessionExpire !!");
    SetState(LoginState::SessionExpired);
}

// State and flag are set before the event, so a listener that asks `IsReady` or starts `WaitReady`
// from its handler already sees the finished login.
void OrlimHelper::EndConnected(LoginResult result, LoginBridgeType type) {
    SetState(LoginState::Connected);
    initFinished_ = true;
    OnCompleteInit.Emit(result, type);
}

void OrlimHelper::EndFailed(const std::string& reason, LoginBridgeType type) {
    Debugger::Verbose(fmt::format("Orlim Init Fail. type : {} / reason : {}", TypeName(type), reason));
    // A refusal of the key has set the state already; it stays expired.
    if (state_ != LoginState::SessionExpired) SetState(LoginState::Disconnected);
    // A failure also finishes the start-up; without the flag `WaitReady` would go on waiting
    // instead of answering false.
    initFinished_ = true;
    OnCompleteInit.Emit(LoginResult::NorvLoginFail, type);
}

// The routine runs in `tasks_`, so `CloseTasks` and the destructor end it. The outcome arrives
// through `OnCompleteInit`.
void OrlimHelper::Init() {
    tasks_.Start(InitAsync());
}

// Runs the start-up login. With a stored account it logs in and, if a provider type is stored, has
// the link checked; without one it makes a new account. Failures end in `EndFailed` or the same
// steps written out, and exceptions, cancellation included, are turned into that failure too.
host::Task<> OrlimHelper::InitAsync() {
    OnBeforeInit.Emit();
    // Read before the requests, so that failures can name the linked provider. The check may clear
    // the stored type later without changing this copy.
    const LoginBridgeType type = LoggedInType();
    SetState(LoginState::TryConnect);
    try {
        // A copy, not the reference `Info` returns, because it is used on both sides of a wait.
        if (const auto info = Info()) {
            Debugger::Verbose("try Login by local userId : " + info->userId);
            analytics::AnalyticsHelper::SetUserProperty(kOrlimIdProperty, info->userId);
            const auto login = co_await Backend::Login({info->userId, info->password});
            if (!login) {
                EndFailed("Login fail. Backend.Login response is null", type);
                co_return;
            }
            // The account no longer exists on the server. The flag is saved before the alert, so
            // it is kept even if the app is closed while the alert is still open. No completion is
            // reported on this path; it ends with the app quitting.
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
            // A login that succeeds without a key counts as failed: the keyed calls could not be
            // made and `IsReady` would stay false.
            if (login.record->session.empty()) {
                Debugger::Verbose("Login fail. empty SessionKey");
                SetState(LoginState::Disconnected);
                initFinished_ = true;
                OnCompleteInit.Emit(LoginResult::NorvLoginFail, type);
                co_return;
            }
            // Set before the link is checked, because `CheckSocialLink` sends this key with its
            // own request.
            sessionKey_ = login.record->session;
            if (type == LoginBridgeType::NONE) {
                Debugger::Verbose("Login Success !!");
                EndConnected(LoginResult::Success, type);
                co_return;
            }
            const LoginResult checked = co_await CheckSocialLink(type);
            // Success is the answer both for a link that was kept and for one that was dropped.
            // `IsSocialLoggedIn` tells them apart: if GOOGLE was stored and its bridge did not get
            // ready, listeners are given Success with NONE.
            EndConnected(checked, checked == LoginResult::Success && !IsSocialLoggedIn()
                                      ? LoginBridgeType::NONE
                                      : type);
            co_return;
        }

        // Reached only when no account is stored on the device.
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
        // Stored right after the service has made it. Without this record the next start would
        // find no account and create another one.
        SetInfo({made.record->userId, made.record->password});
        sessionKey_ = made.record->session;
        Debugger::Verbose("Success CreateId : " + made.record->userId);
        analytics::AnalyticsHelper::SetUserProperty(kOrlimIdProperty, made.record->userId);
        // A provider type without a stored account is a leftover: the new account has no link yet,
        // so the provider is signed out and the stored type cleared.
        if (type != LoginBridgeType::NONE) {
            Debugger::Verbose("you are old login-base user. will logout");
            co_await SocialLogout();
        }
        EndConnected(LoginResult::Success, type);
    } catch (const host::Cancelled&) {
        // A start-up login always ends, also when its request is stopped.
        EndFailed("the login was cancelled", type);
    } catch (const std::exception& error) {
        // `EndFailed` does not wait for anything, which is what allows it in a handler; C++
        // forbids `co_await` inside a catch block.
        EndFailed(std::string("the login failed : ") + error.what(), type);
    }
}

host::Task<> OrlimHelper::ShowAccountDeletedAndQuit() {
    // Turns the alert's callback into something the routine can wait for. The callback takes its
    // own copy of the source, and the button's value is ignored because any answer leads to
    // quitting.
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

// Waits for the start-up login to finish, however it ends, then answers whether the account is
// connected. It does not start the login itself, so `Init` has to be called by someone.
host::Task<bool> OrlimHelper::WaitReady() {
    co_await host::WaitUntil([this] { return initFinished_; });
    // The start-up can be long finished and a social login from the player still be deciding
    // between two accounts. The account in use may change then, so callers are held until that is
    // settled.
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

// ---- bridges and the resolver

void OrlimHelper::AddLoginBridge(host::Ref<LoginBridge> bridge) {
    if (!bridge) {
        Debugger::LogAssert("OrlimHelper.AddLoginBridge loginBridge is null");
        return;
    }
    const LoginBridgeType type = bridge->Type();
    // The first bridge of a type stays. Replacing it could destroy a bridge that a waiting routine
    // still refers to.
    if (loginBridges_.contains(type)) {
        Debugger::Error(
            fmt::format("OrlimHelper.AddLoginBridge : a bridge of {} is there already", TypeName(type)));
        return;
    }
    // The type was read into a local beforehand, because the bridge is moved away here.
    loginBridges_.emplace(type, std::move(bridge));
}

// The pointer is borrowed: the map keeps the bridge, and callers must not hold on to it beyond the
// helper's life. Null means NONE was asked for or no such bridge is registered.
LoginBridge* OrlimHelper::GetLoginBridge(LoginBridgeType type) const {
    if (type == LoginBridgeType::NONE) return nullptr;
    const auto found = loginBridges_.find(type);
    return found == loginBridges_.end() ? nullptr : found->second.Get();
}

// A missing bridge and one that throws both count as not supported, so a caller can use the answer
// directly to show or hide a button.
bool OrlimHelper::IsCurrentPlatformSupported(LoginBridgeType type) const {
    LoginBridge* bridge = GetLoginBridge(type);
    if (!bridge) return false;
    try {
        return bridge->IsCurrentPlatformSupported();
    } catch (const std::exception& error) {
        Debugger::Verbose(std::string("LoginHelper::") + error.what());
        return false;
    }
}

void OrlimHelper::SetDuplicateLoginResolver(host::Ref<IDuplicateLoginResolver> resolver) {
    if (!resolver) {
        Debugger::LogAssert("OrlimHelper.SetDuplicateLoginResolver resolver is null");
        return;
    }
    // The lowest order wins and a tie keeps the earlier resolver. After one of order 5, one of
    // order 3 takes over; a second of order 3 is then ignored.
    if (!duplicateLoginResolver_ || resolver->executeOrder() < duplicateLoginResolver_->executeOrder())
        duplicateLoginResolver_ = std::move(resolver);
}

// Ends the helper's own routines first, since these may be waiting on a bridge, and then those of
// the bridges.
void OrlimHelper::CloseTasks() {
    tasks_.Close();
    for (auto& [type, bridge] : loginBridges_)
        bridge->CloseTasks();
}

// Waits up to `kBridgeReadySeconds` for the provider's client. The bridge is held by reference
// across the wait, so it must outlive the routine, which the helper's map provides for.
host::Task<bool> OrlimHelper::WaitBridgeReady(LoginBridge& bridge) {
    // Unscaled time, so the limit also runs out while the game's time is slowed or paused.
    const auto now = [] { return host::App::Get().Time().unscaledTime; };
    const double until = now() + kBridgeReadySeconds;
    // The captured locals live in the routine's own frame, so the references stay valid while it
    // waits.
    if (!bridge.IsReady()) co_await host::WaitUntil([&] { return bridge.IsReady() || now() >= until; });
    if (!bridge.IsReady())
        Debugger::Verbose(
            fmt::format("OrlimHelper :: the {} bridge did not get ready", TypeName(bridge.Type())));
    // The bridge is asked once more instead of reporting whether time ran out, so one that gets
    // ready on the very last check still counts.
    co_return bridge.IsReady();
}

// Makes the bridge's callback awaitable. There is no time limit here, as the player may take a
// while over the prompt; the routine relies on the bridge calling back once, also on failure.
host::Task<bool> OrlimHelper::BridgeLogin(LoginBridge& bridge) {
    host::CompletionSource<bool> done;
    bridge.Login([done](bool succeeded) mutable { done.TrySetResult(succeeded); });
    co_return co_await done.GetTask();
}

// Signs out of the provider if its bridge can be used, and clears the stored type in either case.
// This happens on the device alone: no unlink request is sent, so the service's own record of the
// link is not touched here.
host::Task<> OrlimHelper::DropSocialLink(LoginBridge* bridge) {
    Debugger::Verbose("OrlimHelper :: InitAsync :: FinishInitWithSocialLogout");
    if (!bridge) {
        Debugger::Verbose("OrlimHelper :: no bridge for the linked type: the link is dropped");
    } else if (co_await WaitBridgeReady(*bridge)) {
        bridge->Logout();
    }
    SetLoggedInType(LoginBridgeType::NONE);
}

// Every way out of the check that does not keep the link drops it and keeps the device's own
// account.
host::Task<LoginResult> OrlimHelper::DroppedLink(LoginBridge* bridge) {
    // The device's own account is already logged in at this point, so the loss of the link still
    // counts as Success.
    co_await DropSocialLink(bridge);
    co_return LoginResult::Success;
}

// Compares the account linked to the provider's id with the one on the device. Equal accounts keep
// the link, different ones go to `ResolveDuplicateLogin`, and a failure along the way drops the
// link. `sessionKey_` must already be set.
host::Task<LoginResult> OrlimHelper::CheckSocialLink(LoginBridgeType type) {
    Debugger::Verbose(
        fmt::format("already social login ({}). but need check conflict. try GetSocialId", TypeName(type)));
    LoginBridge* bridge = GetLoginBridge(type);
    if (!bridge) co_return co_await DroppedLink(bridge);
    try {
        // Clears the type directly instead of through `DroppedLink`, which would wait for the same
        // bridge a second time before giving up.
        if (!co_await WaitBridgeReady(*bridge)) {
            SetLoggedInType(LoginBridgeType::NONE);
            co_return LoginResult::Success;
        }
        const std::string socialId = bridge->UniqueId().value_or("");
        Debugger::Verbose(
            fmt::format("------------ Orlim :: type : {} / social id : {}", TypeName(type), socialId));
        const auto found = co_await Backend::GetSocialId(
            sessionKey_, {std::string(TypeName(type)), socialId, bridge->SocialToken().value_or("")});
        // A failed exchange and a service that knows no such link are treated alike: either way
        // there is no confirmed link to keep.
        if (!found || found.record->result != "success") co_return co_await DroppedLink(bridge);
        Debugger::Verbose(fmt::format("------------ Orlim :: result : {} / reason {}", found.record->result,
                                      found.record->reason));
        // `UserId` is optional, and an absent value is unequal to any string, so a missing local
        // account cannot pass as a match.
        if (found.record->userId == UserId()) co_return LoginResult::Success;

        Debugger::Verbose("Conflict !! (Duplicate Login)");
        Debugger::Verbose("local userId : " + UserId().value_or(""));
        Debugger::Verbose("server userId : " + found.record->userId);
        Debugger::Verbose("try Login by server userId");
        Debugger::Verbose("OrlimHelper :: InitAsync :: try login by social linked info : " +
                          found.record->userId);
        // Obtains a session for the other account without switching to it. `sessionKey_` and the
        // stored account stay the device's own until a choice has been made.
        const auto login = co_await Backend::Login({found.record->userId, found.record->password});
        if (login)
            Debugger::Verbose(fmt::format("OrlimHelper :: InitAsync :: login response : {} / {}",
                                          login.record->result, login.record->reason));
        // Without a working session the other account cannot be offered as a choice, so the
        // resolver is not asked at all.
        if (!login || login.record->result != "success" || login.record->session.empty())
            co_return co_await DroppedLink(bridge);
        Debugger::Verbose("get server userId's info. try resolve conflict");
        const bool resolved = co_await ResolveDuplicateLogin(
            type, socialId, LoginInfo{found.record->userId, found.record->password}, login.record->session);
        if (!resolved) co_return co_await DroppedLink(bridge);
        co_return LoginResult::SuccessWithResolveDuplicateLogin;
    } catch (const host::Cancelled&) {
        // Passed on so that a stopped request is not taken for a failed check, which would drop
        // the link. `InitAsync` ends the start-up as failed and the link stays stored for the next
        // one.
        throw;
    } catch (const std::exception& error) {
        Debugger::Verbose(std::string("OrlimHelper :: the social check failed : ") + error.what());
    }
    // The failure is handled down here because `co_await` is not allowed inside the catch block
    // above.
    co_return co_await DroppedLink(bridge);
}

// Looks at once and then about every second, by unscaled time. With a limit of 3 checks it would
// look at 0, 1 and 2 seconds and give up at 3.
host::Task<bool> OrlimHelper::WaitUntilReadyToResolveDuplicateLogin() {
    Debugger::Verbose("Orlim :: WaitUntilReadyToResolveDuplicateLogin");
    if (!duplicateLoginResolver_) co_return false;
    for (int check = 0; check < kResolverReadyChecks; ++check) {
        if (duplicateLoginResolver_->IsReadyToResolve()) {
            Debugger::Verbose("Orlim :: WaitUntilReadyToResolveDuplicateLogin : wait complete");
            co_return true;
        }
        Debugger::Verbose("Orlim :: WaitUntilReadyToResolveDuplicateLogin : wait ..");
        co_await host::Delay(1.0, host::TimeKind::Unscaled);
    }
    Debugger::Verbose("--------------------- Orlim :: WaitUnitlReadyToResolve : timeout !!");
    co_return false;
}

// Lets the resolver choose between the device's account and the one linked to the provider, and
// carries the choice out. True means it was carried through; on false the callers do not keep the
// new link. The arguments are taken by value because they are used after waits, when a caller's
// temporaries could be gone.
host::Task<bool> OrlimHelper::ResolveDuplicateLogin(LoginBridgeType socialType, std::string socialId,
                                                    LoginInfo server, std::string serverSessionKey) {
    // Tells the listeners and gives the return value in one step, so an early exit cannot forget
    // the event.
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
    // From here `IsReady` answers false and `WaitReady` holds its callers back, so that work does
    // not start under an account that may be about to change.
    SetState(LoginState::DuplicateLogin);
    // Whatever the resolution answers, the device is connected again afterwards.
    struct BackToConnected {
        OrlimHelper* helper;
        ~BackToConnected() {
            // Runs on each way out, exceptions included. The state is tested first so that a
            // session that expired during the resolution stays expired. The completion events are
            // sent before this runs, so their listeners still see DuplicateLogin.
            if (helper->state_ == LoginState::DuplicateLogin) helper->SetState(LoginState::Connected);
        }
    } backToConnected{this};

    // Held for the whole resolution: a resolver replaced meanwhile finishes what it began.
    const host::Ref<IDuplicateLoginResolver> resolver = duplicateLoginResolver_;
    if (!co_await WaitUntilReadyToResolveDuplicateLogin()) co_return fail();
    const std::string clientUserId = UserId().value_or("");
    // Kept as a copy because `sessionKey_` is overwritten if the server's account is chosen, and
    // this key is needed to go back.
    const std::string clientSessionKey = sessionKey_;
    if (clientUserId.empty()) Debugger::LogAssert("OrlimHelper.ResolveDuplicateLogin clientUserId is null");
    if (clientSessionKey.empty())
        Debugger::LogAssert("OrlimHelper.ResolveDuplicateLogin clientSessionKey is null");
    if (server.userId.empty()) Debugger::LogAssert("OrlimHelper.ResolveDuplicateLogin serverUserId is null");
    if (serverSessionKey.empty())
        Debugger::LogAssert("OrlimHelper.ResolveDuplicateLogin serverSessionKey is null");

    // The resolver gets the id and session key of both accounts, so it can ask the service about
    // either one before choosing.
    const ResolveDuplicateLoginResult choice =
        co_await resolver->Execute(clientUserId, clientSessionKey, server.userId, serverSessionKey);
    if (choice == ResolveDuplicateLoginResult::SelectServer) {
        Debugger::Verbose("OrlimHelper :: ResolveDuplicateLogin : select server");
        // Has to be a copy made before `SetInfo`, which overwrites the record that `Info` refers
        // to.
        const std::optional<LoginInfo> ownInfo = Info();
        // Account and key are switched together and before the follow-up, so that whatever it asks
        // the helper for is already the chosen account's.
        SetInfo(server);
        sessionKey_ = serverSessionKey;
        const bool done = co_await resolver->ProcessAfterResolve(choice);
        if (!done && ownInfo) {
            // The other account's data did not reach the device: running as that account with the
            // device's own data would let its uploads overwrite that account's save.
            Debugger::Verbose(
                "OrlimHelper :: ResolveDuplicateLogin : select server not finished. keep own account");
            // Puts back the stored record as well as the key; with the record left switched, the
            // next start would log in as the other account.
            SetInfo(*ownInfo);
            sessionKey_ = clientSessionKey;
        }
        // Tells the listeners after a possible return to the own account, so `UserId` already
        // shows the account that remains.
        OnCompleteResolveDuplicateLogin.Emit(done, choice);
        co_return done;
    }
    if (choice == ResolveDuplicateLoginResult::SelectClient) {
        Debugger::Verbose("OrlimHelper :: ResolveDuplicateLogin : select client");
        LoginBridge* bridge = GetLoginBridge(socialType);
        // The last field names the account the id is linked to now. If the device runs as 100 and
        // the id belongs to 200, the request carries 100's session key and 200 as the previous id,
        // asking for the link to move to 100.
        LinkSocialIdParam param{std::string(TypeName(socialType)), socialId,
                                bridge ? bridge->SocialToken().value_or("") : "", server.userId};
        Debugger::Verbose(fmt::format("OrlimHelper :: ResolveDuplicateLogin : linkSocialParam : {} / {} / {}",
                                      param.socialType, param.socialId, param.previousId));
        // `sessionKey_` has not been switched on this path, so the request is made as the device's
        // own account.
        const auto linked = co_await Backend::LinkSocialId(sessionKey_, param);
        if (linked)
            Debugger::Verbose(
                fmt::format("OrlimHelper :: ResolveDuplicateLogin : linkSocialResponse : {} / {}",
                            linked.record->result, linked.record->reason));
        // The follow-up is skipped if the link did not move: the service would still have the
        // provider's id on the other account.
        if (!linked || linked.record->result != "success") co_return fail();
        const bool done = co_await resolver->ProcessAfterResolve(choice);
        OnCompleteResolveDuplicateLogin.Emit(done, choice);
        co_return done;
    }
    Debugger::Verbose(
        fmt::format("OrlimHelper :: ResolveDuplicateLogin : fail resolve (select) : {}", ChoiceName(choice)));
    // The resolver is told of a failed choice too, so that it can finish what it showed or began.
    // Listeners are given Error whatever it answers.
    const bool done = co_await resolver->ProcessAfterResolve(choice);
    OnCompleteResolveDuplicateLogin.Emit(done, ResolveDuplicateLoginResult::Error);
    co_return done;
}

// ---- what the player starts

host::Task<LoginResult> OrlimHelper::SocialLogin(LoginBridgeType type) {
    // Preset to failure, so an exception in the steps leaves a valid answer to report.
    LoginResult answer = LoginResult::NorvLoginFail;
    try {
        answer = co_await SocialLoginSteps(type);
    } catch (const host::Cancelled&) {
        // A cancelled login sends no completion event; the caller learns of it through the
        // exception.
        throw;
    } catch (const std::exception& error) {
        Debugger::Verbose(std::string("OrlimHelper :: SocialLogin : ") + error.what());
        if (state_ == LoginState::DuplicateLogin) SetState(LoginState::Connected);
    }
    // The one place that reports the outcome, which is why `SocialLoginSteps` can return early at
    // many points without an event of its own.
    OnCompleteSocialLogin.Emit(answer, type);
    co_return answer;
}

// Signs in with the provider, looks up which account its id belongs to, and then links it,
// confirms it or resolves the conflict. The stored provider type is set only on the three
// successful ways out, so a failure leaves an earlier link as it was.
host::Task<LoginResult> OrlimHelper::SocialLoginSteps(LoginBridgeType type) {
    LoginBridge* bridge = GetLoginBridge(type);
    if (!bridge) co_return LoginResult::NotSupportedSocial;
    // The lookup and the link request both need the key, so this is checked before the player is
    // bothered with a sign-in prompt.
    if (sessionKey_.empty()) {
        Debugger::Verbose("OrlimHelper :: SocialLogin : SessionKey is null");
        co_return LoginResult::NorvLoginFail;
    }
    if (!co_await BridgeLogin(*bridge)) {
        Debugger::Verbose("OrlimHelper :: SocialLogin : fail bridge login");
        co_return LoginResult::NativeLoginFail;
    }
    const std::string socialType(TypeName(type));
    // Id and token are read after the sign-in, as a bridge has none to give before it.
    const std::string socialId = bridge->UniqueId().value_or("");
    const std::string token = bridge->SocialToken().value_or("");
    Debugger::Verbose("OrlimBase :: SocialLogin :: getSocialParam : " + socialType + " / " + socialId);
    const auto found = co_await Backend::GetSocialId(sessionKey_, {socialType, socialId, token});
    Debugger::Verbose("OrlimBase :: SocialLogin :: socialId : " + socialId);
    if (!found) co_return LoginResult::NorvLoginFail;
    Debugger::Verbose(fmt::format("OrlimBase :: SocialLogin :: getSocialIdResponse result : {} / reason : {}",
                                  found.record->result, found.record->reason));
    Debugger::Verbose("OrlimBase :: SocialLogin :: getSocialIdResponse userId : " + found.record->userId);
    if (found.record->result == "failure") co_return LoginResult::NorvLoginFail;
    // The id belongs to no account yet, so it is linked to the device's own. There is no conflict
    // to resolve on this path.
    if (found.record->result == "not found") {
        Debugger::Verbose("OrlimHelper :: SocialLogin : result is not found");
        Debugger::Verbose("OrlimHelper :: SocialLogin : LinkSocialId param : socialType : " + socialType +
                          " / socialId : " + socialId + " / previousId : ");
        const auto linked = co_await Backend::LinkSocialId(sessionKey_, {socialType, socialId, token, ""});
        if (!linked) co_return LoginResult::NorvLoginFail;
        Debugger::Verbose(fmt::format("OrlimHelper :: SocialLogin : LinkSocialId Response : {} / {}",
                                      linked.record->result, linked.record->reason));
        if (linked.record->result != "success") co_return LoginResult::NorvLoginFail;
        // Stored only after the service has accepted the link; otherwise the next start would
        // check a link that does not exist.
        SetLoggedInType(type);
        co_return LoginResult::Success;
    }
    // The id is linked, but without both user id and password the other account could be neither
    // compared nor logged in to.
    if (found.record->userId.empty()) {
        Debugger::Verbose("linkedUserId is null");
        co_return LoginResult::NorvLoginFail;
    }
    if (found.record->password.empty()) {
        Debugger::Verbose("linkedPassword is null");
        co_return LoginResult::NorvLoginFail;
    }
    // The service already has this id on the device's own account, so only the device's note of it
    // was missing.
    if (found.record->userId == UserId()) {
        SetLoggedInType(type);
        co_return LoginResult::Success;
    }
    Debugger::Verbose("OrlimHelper :: social linked userId : " + found.record->userId +
                      " / local saved userId : " + UserId().value_or(""));
    Debugger::Verbose("OrlimHelper :: login with social linked id and pw. id : " + found.record->userId);
    const auto login = co_await Backend::Login({found.record->userId, found.record->password});
    if (login)
        Debugger::Verbose(fmt::format("OrlimHelper :: SocialLogin : Login Response : {} / {}",
                                      login.record->result, login.record->reason));
    if (!login || login.record->result != "success" || login.record->session.empty())
        co_return LoginResult::NorvLoginFail;
    // The same resolution as at start-up, with the session just obtained for the other account.
    const bool resolved = co_await ResolveDuplicateLogin(
        type, socialId, LoginInfo{found.record->userId, found.record->password}, login.record->session);
    if (!resolved) co_return LoginResult::NorvLoginFail;
    // Right for both choices. With the device on 100 and the link on 200, choosing the server
    // makes the device 200, and choosing the client moves the link to 100; either way account and
    // link agree now.
    SetLoggedInType(type);
    co_return LoginResult::SuccessWithResolveDuplicateLogin;
}

// Signs out of the linked provider on the device and clears the stored type. Unlike
// `DisconnectSocialLogin` it sends the service no unlink request. The event is sent even if
// nothing was linked.
host::Task<> OrlimHelper::SocialLogout() {
    Debugger::Verbose("OrlimHelper :: SocialLogout");
    if (LoginBridge* bridge = GetLoginBridge(LoggedInType())) {
        // A bridge that does not get ready within the bound is not asked; the link goes anyway.
        try {
            if (co_await WaitBridgeReady(*bridge)) bridge->Logout();
            Debugger::Verbose("OrlimHelper :: success SocialLogout .. ?");
        } catch (const host::Cancelled&) {
            // On cancellation the stored type is left alone, so the link is still known at the
            // next start.
            throw;
        } catch (const std::exception& error) {
            Debugger::Verbose(std::string("OrlimHelper :: SocialLogout : ") + error.what());
        }
    }
    SetLoggedInType(LoginBridgeType::NONE);
    OnCompleteSocialLogout.Emit();
}

// Removes the link from the service first and from the device afterwards. True is answered only
// when both are done.
host::Task<bool> OrlimHelper::DisconnectSocialLogin() {
    Debugger::Verbose("OrlimHelper :: DisconnectSocialLogin");
    if (!IsReady()) {
        Debugger::Verbose("OrlimHelper :: fail DisconnectSocialLogin : IsReady is false");
        co_return false;
    }
    const LoginBridgeType type = LoggedInType();
    LoginBridge* bridge = GetLoginBridge(type);
    // Nothing linked, or no bridge of the linked type: nothing to remove.
    if (!bridge) {
        Debugger::Verbose("OrlimHelper :: fail DisconnectSocialLogin : no social account is linked");
        co_return false;
    }
    // Must come before `Logout`: the request needs the provider's id, which the bridge may no
    // longer have after signing out.
    const auto unlinked = co_await Backend::UnlinkSocialId(
        sessionKey_, {std::string(TypeName(type)), bridge->UniqueId().value_or("")});
    if (!unlinked) {
        Debugger::Verbose(
            "OrlimHelper::DisconnectSocialLogin fail. reason : UnlinkSocialId response is null");
        co_return false;
    }
    // On a refusal the device keeps its link too, so that both sides still agree and the player
    // can try again.
    if (unlinked.record->result != "success") {
        Debugger::Verbose("OrlimHelper::DisconnectSocialLogin fail. reason : " + unlinked.record->reason);
        Debugger::Verbose("OrlimHelper :: UnlinkSocial response : result : " + unlinked.record->result +
                          " / reason : " + unlinked.record->reason);
        co_return false;
    }
    Debugger::Verbose(fmt::format("OrlimHelper::Logout {}", TypeName(type)));
    bridge->Logout();
    SetLoggedInType(LoginBridgeType::NONE);
    co_return true;
}

// Answers an empty list when nothing is linked, when the bridge is missing or when it throws on
// being asked, so callers need not tell these cases from having no friends.
host::Task<std::vector<std::string>> OrlimHelper::GetFriends() {
    if (!IsSocialLoggedIn()) co_return std::vector<std::string>{};
    LoginBridge* bridge = GetLoginBridge(LoggedInType());
    if (!bridge) {
        Debugger::Verbose("LoginHelper::no bridge of the linked type");
        co_return std::vector<std::string>{};
    }
    host::CompletionSource<std::vector<std::string>> done;
    try {
        bridge->GetFriends(
            [done](std::vector<std::string> ids) mutable { done.TrySetResult(std::move(ids)); });
    } catch (const std::exception& error) {
        Debugger::Verbose(std::string("LoginHelper::") + error.what());
        co_return std::vector<std::string>{};
    }
    // Relies on the bridge calling back once; the source then hands its list over here.
    co_return co_await done.GetTask();
}

// Checks that the account is ready, leaves the work to `DeleteUserInternal` and logs a failure in
// one place, whichever step it came from. A cancellation passes through without being logged.
host::Task<foundation::ErrorReason> OrlimHelper::DeleteUser() {
    Debugger::Verbose(fmt::format("OrlimHelper.DeleteUser type:{}", TypeName(LoggedInType())));
    const foundation::ErrorReason answer = IsReady()
                                               ? co_await DeleteUserInternal(GetLoginBridge(LoggedInType()))
                                               : foundation::ErrorReason::Fail("Not Logined");
    if (!answer.isOk) analytics::AnalyticsHelper::LogAccountDeleteFailed(answer.reason);
    co_return answer;
}

// Has the player sign in with the linked provider again and then asks the service to delete the
// account. An account without a bridge skips the sign-in. Success means that the service accepted
// the deletion; the stored account and the session key are not cleared here.
host::Task<foundation::ErrorReason> OrlimHelper::DeleteUserInternal(LoginBridge* bridge) {
    Debugger::Verbose("OrlimHelper.DeleteUserInternal");
    if (!IsReady()) co_return foundation::ErrorReason::Fail("Not Logined");
    try {
        Debugger::Verbose("OrlimHelper.DeleteUserInternal. Relogin");
        if (bridge) {
            // The player proves once more that the linked provider is theirs.
            if (LoggedInType() == LoginBridgeType::APPLE) bridge->Reset();
            const bool signedIn = co_await BridgeLogin(*bridge);
            Debugger::Verbose("OrlimHelper.DeleteUser. Relogin Done");
            // Leaves before the request is sent, so a sign-in that was cancelled or refused
            // deletes nothing.
            if (!signedIn) co_return foundation::ErrorReason::Fail("Login Failed");
        }
        const auto deleted = co_await Backend::DeleteId(sessionKey_);
        if (!deleted) co_return foundation::ErrorReason::Fail("DeleteId response is null");
        // The service's own reason is handed on, and `DeleteUser` logs it.
        if (deleted.record->result != "success")
            co_return foundation::ErrorReason::Fail(deleted.record->reason);
        Debugger::Verbose("OrlimHelper.DeleteUserAsync. userid: " + UserId().value_or(""));
        Debugger::Verbose("OrlimHelper.DeleteUserAsync success. userid: " + UserId().value_or(""));
        co_return foundation::ErrorReason::Ok();
    } catch (const host::Cancelled&) {
        throw;
    } catch (const std::exception& error) {
        // An ordinary exception becomes a failure with its text, so callers have one kind of
        // answer to deal with besides cancellation.
        co_return foundation::ErrorReason::Fail(error.what());
    }
}

}  // namespace platform::orlim
