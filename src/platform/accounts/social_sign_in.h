#pragma once
// The providers' sign-in as the desktop offers it: the player gives the name they go by with the
// provider (the game asks through `SocialSignInHooks::askName`, an in-game prompt), the sign-in
// service answers the provider's id of them and a token that vouches for it, and the account
// service takes the id only with that token. Without a prompt, or when the player gives no
// name, the sign-in is cancelled.

#include <functional>
#include <optional>
#include <string>

#include "host/core/task.h"
#include "platform/accounts/orlim_backend.h"
#include "platform/accounts/orlim_types.h"
#include "platform/backend/backend_request.h"

namespace platform::orlim {

struct SignInParam {
    std::string provider;  // "FACEBOOK" or "GOOGLE"
    std::string name;
    template <class V>
    void Fields(V& v) {
        v("provider", provider);
        v("name", name);
    }
};
struct SignInResponse : BackendResult {
    std::string socialId;
    std::string token;
    std::string displayName;
    template <class V>
    void Fields(V& v) {
        BackendResult::Fields(v);
        v("socialId", socialId);
        v("token", token);
        v("displayName", displayName);
    }
};
struct TokenParam {
    std::string token;
    template <class V>
    void Fields(V& v) {
        v("token", token);
    }
};

// An app service; empty members are the prompt switched off.
struct SocialSignInHooks {
    static SocialSignInHooks& Instance();
    // Asks the player for their name with the provider; none when they cancel.
    std::function<host::Task<std::optional<std::string>>(LoginBridgeType provider)> askName;
};

// The client of the sign-in service, made once per run.
const BackendClient& SignInServiceClient();

class SocialSignIn {
  public:
    static host::Task<BackendAnswer<SignInResponse>> SignIn(SignInParam param);
    static host::Task<BackendAnswer<ResultResponse>> SignOut(TokenParam param);
    // Asks for the name and signs in; none when the player cancels or the sign-in fails.
    static host::Task<std::optional<SignInResponse>> SignInWithPrompt(LoginBridgeType provider);
    // Ends a token on the service, in the app's tasks, without waiting for the answer.
    static void ForgetToken(std::string token);
};

}  // namespace platform::orlim
