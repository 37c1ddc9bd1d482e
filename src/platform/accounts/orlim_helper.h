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

    host::Signal<> OnBeforeInit;
    host::Signal<LoginResult, LoginBridgeType> OnCompleteInit;
    host::Signal<> OnSessionExpired;

  private:
    void SetState(LoginState state);
    void EndConnected(LoginResult result, LoginBridgeType type);
    void EndFailed(const std::string& reason, LoginBridgeType type);
    host::Task<> ShowAccountDeletedAndQuit();

    LoginState state_ = LoginState::TryConnect;
    std::string sessionKey_;
    bool initFinished_ = false;
    std::optional<LoginInfo> info_;
    host::Subscription expiry_;
    host::TaskScope tasks_{"OrlimHelper"};
};

}  // namespace platform::orlim
