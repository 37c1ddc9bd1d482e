#pragma once
// The device's account. The first start makes an account and keeps its login info sealed on the
// device; every later start only logs in with it. The session key lives in memory, and every
// backend client sends it as "apiKey". An answer that refuses the key moves the state to
// `SessionExpired` once (`OnSessionExpired`). The social sign-in bridges are not part of the game
// yet: a social type stored by an older version is dropped at start-up.

#include <optional>
#include <string>

#include "host/core/counted.h"
#include "host/core/signal.h"
#include "host/core/task.h"
#include "platform/accounts/duplicate_login.h"

namespace platform::orlim {

enum class LoginState {
    Connected = 0,
    DuplicateLogin = 1,
    Disconnected = 2,
    TryConnect = 3,
    SessionExpired = 4
};
enum class LoginResult {
    Success = 0,
    SuccessWithResolveDuplicateLogin = 1,
    NotSupportedSocial = 2,
    NativeLoginFail = 3,
    NorvLoginFail = 4,
};
// The social providers, as `LoginBridge.TYPE`.
enum class LoginBridgeType { NONE = 0, FACEBOOK = 1, APPLE = 2, GOOGLE = 3 };

struct LoginInfo {
    std::string userId;
    std::string password;
    template <class V>
    void Fields(V& v) {
        v("userId", userId);
        v("password", password);
    }
};

class OrlimHelper : public host::Counted {
  public:
    static constexpr const char* kLoginInfoKey = "ORLIM_LOGIN_INFO";
    static constexpr const char* kLoggedInTypeKey = "LH_LOGGEDIN_TYPE";
    static constexpr const char* kAccountDeletedKey = "ACCOUNT_DELETED_BY_ORLIM";

    static OrlimHelper& Instance();
    OrlimHelper();
    ~OrlimHelper() override;

    LoginState CurrentState() const noexcept { return state_; }
    const std::string& SessionKey() const noexcept { return sessionKey_; }
    std::optional<std::string> UserId();
    bool IsReady() const;
    bool IsInitFinished() const noexcept { return initFinished_; }
    LoginBridgeType LoggedInType() const;
    void SetLoggedInType(LoginBridgeType type);
    bool IsSocialLoggedIn() const { return LoggedInType() != LoginBridgeType::NONE; }

    // The stored login info, read once and cached; none while nothing is stored.
    const std::optional<LoginInfo>& Info();
    // Caches and stores (sealed) the login info.
    void SetInfo(LoginInfo info);

    // Starts the start-up login in the helper's own scope.
    void Init();
    // The start-up login. Always ends: connected, failed, or (for a deleted account) with the
    // account-deleted alert and a quit.
    host::Task<> InitAsync();
    // Waits for the start-up login; true when it left the account connected.
    host::Task<bool> WaitReady();
    void SetSessionExpire();
    // Ends the routines under way; they keep the helper alive while they wait.
    void CloseTasks() { tasks_.Close(); }

    // Installs the resolver of duplicate logins; one already installed stays unless the new one's
    // order is lower.
    void SetDuplicateLoginResolver(host::Ref<IDuplicateLoginResolver> resolver);
    IDuplicateLoginResolver* DuplicateLoginResolver() const { return duplicateLoginResolver_.Get(); }
    const std::string& ServerSessionKey() const noexcept { return serverSessionKey_; }
    // Lets the resolver choose between the device's account and `server`, the account the social
    // id (`socialType`'s `socialId`) is linked to, and applies the choice: the other account's
    // credentials and key, or the link moved to the device's account. A choice of the other
    // account that cannot be finished gives the device its own credentials and key back. True
    // when the choice is complete; `OnCompleteResolveDuplicateLogin` tells every ending.
    host::Task<bool> ResolveDuplicateLogin(LoginBridgeType socialType, std::string socialId, LoginInfo server,
                                           std::string serverSessionKey);

    host::Signal<> OnBeforeInit;
    host::Signal<LoginResult, LoginBridgeType> OnCompleteInit;
    host::Signal<> OnSessionExpired;
    host::Signal<bool, ResolveDuplicateLoginResult> OnCompleteResolveDuplicateLogin;

  private:
    void SetState(LoginState state);
    void EndConnected(LoginResult result, LoginBridgeType type);
    void EndFailed(const std::string& reason, LoginBridgeType type);
    host::Task<> ShowAccountDeletedAndQuit();
    host::Task<bool> WaitUntilReadyToResolveDuplicateLogin();

    LoginState state_ = LoginState::TryConnect;
    std::string sessionKey_;
    bool initFinished_ = false;
    std::optional<LoginInfo> info_;
    host::Ref<IDuplicateLoginResolver> duplicateLoginResolver_;
    std::optional<LoginInfo> serverInfo_;
    std::string serverSessionKey_;
    host::Subscription expiry_;
    host::TaskScope tasks_{"OrlimHelper"};
};

}  // namespace platform::orlim
