/*
 * Reaches the sign-in service through one client kept for the whole app, and builds the prompted
 * sign-in and the unattended sign-out on its two calls. A cancelled prompt, a failed call and an
 * incomplete answer all reach the caller as the same empty result, and only the log tells more.
 */
#include "platform/accounts/social_sign_in.h"

#include "foundation/diagnostics/debugger.h"
#include "host/core/app.h"
#include "platform/accounts/social_graph.h"
#include "platform/config/backend_config.h"

namespace platform::orlim {
namespace {

using foundation::Debugger;

struct SignInClient {
    SignInClient() {
        auto& config = ServiceConfig<SignInConfig>::Instance();
        const SignInConfig* record = config.Record();
        // Without a config record the client is still made, with an empty address, so
        // SignInServiceClient can dereference the optional unconditionally.
        client.emplace("SignIn", record ? ConfigManager::ResolveUrl(record->url) : "",
                       static_cast<float>(config.TimeOutSec()));
    }
    std::optional<BackendClient> client;
};

// Takes the token by value so that the coroutine owns it for as long as the call runs. The answer
// is dropped.
host::Task<> EndToken(std::string token) {
    co_await SocialSignIn::SignOut({std::move(token)});
}

}  // namespace

const BackendClient& SignInServiceClient() {
    return *host::App::Get().Service<SignInClient>().client;
}

SocialSignInHooks& SocialSignInHooks::Instance() {
    return host::App::Get().Service<SocialSignInHooks>();
}

host::Task<BackendAnswer<SignInResponse>> SocialSignIn::SignIn(SignInParam param) {
    return SignInServiceClient().Post<SignInResponse>("/SignIn", foundation::ToJson(param));
}

host::Task<BackendAnswer<ResultResponse>> SocialSignIn::SignOut(TokenParam param) {
    return SignInServiceClient().Post<ResultResponse>("/SignOut", foundation::ToJson(param));
}

host::Task<std::optional<SignInResponse>> SocialSignIn::SignInWithPrompt(LoginBridgeType provider) {
    auto& hooks = SocialSignInHooks::Instance();
    if (!hooks.askName) {
        Debugger::Verbose("SocialSignIn :: no prompt for the name: the sign-in is cancelled");
        co_return std::nullopt;
    }
    const std::optional<std::string> name = co_await hooks.askName(provider);
    if (!name || name->empty()) co_return std::nullopt;
    const auto answer = co_await SignIn({std::string(TypeName(provider)), *name});
    // The order matters: the record is read only once the answer is known to hold one. A success
    // without an id or a token counts as a failure.
    if (!answer || answer.record->result != "success" || answer.record->socialId.empty() ||
        answer.record->token.empty()) {
        Debugger::Verbose("SocialSignIn :: the sign-in failed : " +
                          (answer ? answer.record->reason : std::string(ToString(answer.failure))));
        co_return std::nullopt;
    }
    co_return answer.record;
}

void SocialSignIn::ForgetToken(std::string token) {
    if (token.empty()) return;
    host::App::Get().Tasks().Start(EndToken(std::move(token)));
}

}  // namespace platform::orlim
