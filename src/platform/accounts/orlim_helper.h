#pragma once
// The device's account. The first start makes an account and keeps its login info sealed on the
// device; every later start only logs in with it. The session key lives in memory, and every
// backend client sends it as "apiKey". An answer that refuses the key moves the state to
// `SessionExpired` once (`OnSessionExpired`).
//
// Social accounts: a registered `LoginBridge` per provider signs the player in, and the account
// service links the provider's id (vouched for by the provider's token) to the device's account,
// or, when the id belongs to another account, lets the registered `IDuplicateLoginResolver`
// choose which account the device goes on with. A start with a linked provider checks that the
// link still holds; whatever goes wrong there (no bridge, a bridge that never gets ready, no
// answer, a throw), the link is dropped and the start ends connected on the device's own account.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/diagnostics/debugger.h"
#include "host/core/counted.h"
#include "host/core/signal.h"
#include "host/core/task.h"
#include "platform/accounts/duplicate_login.h"
#include "platform/accounts/login_bridge.h"
#include "platform/accounts/orlim_types.h"

namespace platform::orlim {

class OrlimHelper : public host::Counted {
  public:
    static constexpr const char* kLoginInfoKey = "ORLIM_LOGIN_INFO";
    static constexpr const char* kLoggedInTypeKey = "LH_LOGGEDIN_TYPE";
    static constexpr const char* kAccountDeletedKey = "ACCOUNT_DELETED_BY_ORLIM";
    // The analytics user property that names the account on every in-house record.
    static constexpr const char* kOrlimIdProperty = "OrlimId";
    // How long a bridge may take to get ready before its link is dropped.
    static constexpr double kBridgeReadySeconds = 10;
    // Checks of the resolver's readiness, one second apart.
    static constexpr int kResolverReadyChecks = 15;

    static OrlimHelper& Instance();
    OrlimHelper();
    ~OrlimHelper() override;

    LoginState CurrentState() const noexcept { return state_; }
    const std::string& SessionKey() const noexcept { return sessionKey_; }
    std::optional<std::string> UserId();
    bool IsReady() const;
    bool IsReadyToSocialLogin() const { return IsReady() && LoggedInType() == LoginBridgeType::NONE; }
    bool IsInitFinished() const noexcept { return initFinished_; }
    LoginBridgeType LoggedInType() const;
    void SetLoggedInType(LoginBridgeType type);
    bool IsSocialLoggedIn() const { return LoggedInType() != LoginBridgeType::NONE; }
    // The other account of the last duplicate login, in memory only.
    const std::optional<LoginInfo>& ServerInfo() const noexcept { return serverInfo_; }
    const std::string& ServerSessionKey() const noexcept { return serverSessionKey_; }

    // The stored login info, read once and cached; none while nothing is stored.
    const std::optional<LoginInfo>& Info();
    // Caches and stores (sealed) the login info.
    void SetInfo(LoginInfo info);

    // A second bridge of one type is refused; the first stays.
    void AddLoginBridge(host::Ref<LoginBridge> bridge);
    LoginBridge* GetLoginBridge(LoginBridgeType type) const;
    bool IsCurrentPlatformSupported(LoginBridgeType type) const;
    // Installs the resolver unless one of an equal or lower order is installed.
    void SetDuplicateLoginResolver(host::Ref<IDuplicateLoginResolver> resolver);
    IDuplicateLoginResolver* DuplicateLoginResolver() const { return duplicateLoginResolver_.Get(); }
    // Lets the resolver choose between the device's account and `server`, the account the social
    // id (`socialType`'s `socialId`) is linked to, and applies the choice: the other account's
    // credentials and key, or the link moved to the device's account (with the bridge's token).
    // A choice of the other account that cannot be finished gives the device its own credentials
    // and key back. True when the choice is complete; `OnCompleteResolveDuplicateLogin` tells
    // every ending. The state is `DuplicateLogin` meanwhile and `Connected` after.
    host::Task<bool> ResolveDuplicateLogin(LoginBridgeType socialType, std::string socialId, LoginInfo server,
                                           std::string serverSessionKey);

    // Starts the start-up login in the helper's own scope.
    void Init();
    // The start-up login. Always ends: connected, failed, or (for a deleted account) with the
    // account-deleted alert and a quit.
    host::Task<> InitAsync();
    // Waits for the start-up login; true when it left the account connected.
    host::Task<bool> WaitReady();
    void SetSessionExpire();
    // Tells the cloud analytics and the help desk which account signed in (or that it failed).
    void SetUserPropertyWhenCompleteInit(LoginResult result, LoginBridgeType type);
    // Ends the routines under way; they keep the helper alive while they wait.
    void CloseTasks();

    // Signs in with the provider and links it, or switches to the account it is linked to.
    host::Task<LoginResult> SocialLogin(LoginBridgeType type);
    // Signs out of the linked provider on the device; the link on the services stays.
    host::Task<> SocialLogout();
    // Removes the link on the services, then signs out of the provider.
    host::Task<bool> DisconnectSocialLogin();
    host::Task<std::vector<std::string>> GetFriends();
    // Deletes the account on the services; what follows on the device is the caller's.
    host::Task<foundation::ErrorReason> DeleteUser();

    host::Signal<> OnBeforeInit;
    host::Signal<LoginResult, LoginBridgeType> OnCompleteInit;
    host::Signal<LoginResult, LoginBridgeType> OnCompleteSocialLogin;
    host::Signal<> OnCompleteSocialLogout;
    host::Signal<> OnSessionExpired;
    host::Signal<bool, ResolveDuplicateLoginResult> OnCompleteResolveDuplicateLogin;

  private:
    void SetState(LoginState state);
    void EndConnected(LoginResult result, LoginBridgeType type);
    void EndFailed(const std::string& reason, LoginBridgeType type);
    host::Task<> ShowAccountDeletedAndQuit();
    // The start's check of a linked provider; answers the result to end connected with.
    host::Task<LoginResult> CheckSocialLink(LoginBridgeType type);
    // Signs the bridge out once it is ready (within the bound) and forgets the link.
    host::Task<> DropSocialLink(LoginBridge* bridge);
    host::Task<LoginResult> DroppedLink(LoginBridge* bridge);
    host::Task<bool> WaitBridgeReady(LoginBridge& bridge);
    host::Task<bool> BridgeLogin(LoginBridge& bridge);
    host::Task<LoginResult> SocialLoginSteps(LoginBridgeType type);
    host::Task<bool> WaitUntilReadyToResolveDuplicateLogin();
    host::Task<foundation::ErrorReason> DeleteUserInternal(LoginBridge* bridge);

    LoginState state_ = LoginState::TryConnect;
    std::string sessionKey_;
    bool initFinished_ = false;
    std::optional<LoginInfo> info_;
    std::optional<LoginInfo> serverInfo_;
    std::string serverSessionKey_;
    std::map<LoginBridgeType, host::Ref<LoginBridge>> loginBridges_;
    host::Ref<IDuplicateLoginResolver> duplicateLoginResolver_;
    host::Subscription expiry_;
    host::Subscriptions results_;
    host::TaskScope tasks_{"OrlimHelper"};
};

}  // namespace platform::orlim
