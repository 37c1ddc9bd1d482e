#pragma once
// The account service's states, results and social provider types.

#include <string>
#include <string_view>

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

// The upper-case name of a provider ("FACEBOOK"), as the services take it; "NONE" for none.
std::string_view TypeName(LoginBridgeType type);

}  // namespace platform::orlim
