/*
 * Sends the account calls to two service roots, one for accounts and one for social links. The
 * roots and the time limit come from the service configuration, read when `Clients` first builds
 * its pair of clients. `CreateId` and `Login` go out on the shared login client as it is, because
 * no session exists before them. The other calls pass through `Keyed`, which works on a copy of
 * the client, so the session key from one of those two answers has to be at hand first.
 */
#include "platform/accounts/orlim_backend.h"

#include <fmt/format.h>

#include "foundation/diagnostics/debugger.h"
#include "host/core/app.h"
#include "platform/config/backend_config.h"

namespace platform::orlim {
namespace {

using foundation::Debugger;

// The login and social roots of the first use, for the rest of the run.
struct OrlimClients {
    OrlimClients() {
        auto& config = ServiceConfig<OrlimConfig>::Instance();
        const OrlimConfig* record = config.Record();
        const auto timeout = static_cast<float>(config.TimeOutSec());
        login.emplace("Orlim", record ? ConfigManager::ResolveUrl(record->loginUrl) : "", timeout);
        social.emplace("Orlim", record ? ConfigManager::ResolveUrl(record->socialUrl) : "", timeout);
    }
    // Optional because the clients can be built only in the constructor's body, after the
    // configuration has been read.
    std::optional<BackendClient> login;
    std::optional<BackendClient> social;
};

OrlimClients& Clients() {
    return host::App::Get().Service<OrlimClients>();
}

// A keyed call: the session key goes in "apiKey" of this call alone, so that no earlier key
// rides on a later unkeyed call.
BackendClient Keyed(const BackendClient& client, const std::string& apiKey,
                    std::string_view emptyKeyAssertion) {
    if (apiKey.empty()) Debugger::LogAssert(emptyKeyAssertion);
    // The copy takes over root and time limit; the header set below stays off the shared client.
    BackendClient keyed = client;
    keyed.SetHeader("apiKey", apiKey);
    return keyed;
}

}  // namespace

host::Task<BackendAnswer<CreateIdResponse>> Backend::CreateId() {
    return Clients().login->Post<CreateIdResponse>("/CreateId", "");
}

host::Task<BackendAnswer<LoginResponse>> Backend::Login(LoginParam param) {
    return Clients().login->Post<LoginResponse>("/Login", foundation::ToJson(param));
}

host::Task<BackendAnswer<DeleteIdResponse>> Backend::DeleteId(std::string apiKey) {
    // Deleting goes to the login root like `CreateId`, but it needs the key, which tells the
    // service whose account is meant.
    return Keyed(*Clients().login, apiKey, "Backend.DeleteId apiKey instance null or empty")
        .Post<DeleteIdResponse>("/DeleteId", "");
}

host::Task<BackendAnswer<GetSocialIdResponse>> Backend::GetSocialId(std::string apiKey,
                                                                    GetSocialIdParam param) {
    return Keyed(*Clients().social, apiKey, "Backend.GetSocialId apiKey instance is null or empty")
        .Post<GetSocialIdResponse>("/GetSocialId", foundation::ToJson(param));
}

host::Task<BackendAnswer<LinkSocialIdResponse>> Backend::LinkSocialId(std::string apiKey,
                                                                      LinkSocialIdParam param) {
    return Keyed(*Clients().social, apiKey, "Backend.LinkSocialId apiKey instance is null or empty")
        .Post<LinkSocialIdResponse>("/LinkSocialId", foundation::ToJson(param));
}

host::Task<BackendAnswer<UnlinkSocialIdResponse>> Backend::UnlinkSocialId(std::string apiKey,
                                                                          UnlinkSocialIdParam param) {
    return Keyed(*Clients().social, apiKey, "Backend.UnlinkSocialId apiKey instance is null or empty")
        .Post<UnlinkSocialIdResponse>("/UnlinkSocialId", foundation::ToJson(param));
}

}  // namespace platform::orlim
