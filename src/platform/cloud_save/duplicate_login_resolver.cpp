/*
 * Hands each step of a duplicate login to PlessaryHelper and keeps no state of its own. Execute
 * gets the choice, and ProcessAfterResolve must follow it: for SelectServer the helper still holds
 * the other account's slices, parsed during Execute, and applies them here.
 */
#include "platform/cloud_save/duplicate_login_resolver.h"

#include "foundation/diagnostics/debugger.h"
#include "platform/cloud_save/plessary_helper.h"

namespace platform::cloud_save {

using foundation::Debugger;
using orlim::ResolveDuplicateLoginResult;

bool DuplicateLoginResolver::IsReadyToResolve() {
    return PlessaryHelper::Instance().IsReadyToResolveDuplicateLogin();
}

host::Task<ResolveDuplicateLoginResult> DuplicateLoginResolver::Execute(std::string clientUserId,
                                                                        std::string clientSessionKey,
                                                                        std::string serverUserId,
                                                                        std::string serverSessionKey) {
    return PlessaryHelper::Instance().ResolveDuplicateLogin(
        std::move(clientUserId), std::move(clientSessionKey), std::move(serverUserId),
        std::move(serverSessionKey));
}

host::Task<bool> DuplicateLoginResolver::ProcessAfterResolve(ResolveDuplicateLoginResult result) {
    auto& helper = PlessaryHelper::Instance();
    if (result == ResolveDuplicateLoginResult::SelectServer) {
        // Runs under the other account's session key: this device joins that account's save.
        if (!co_await helper.RegisterDevice()) co_return false;
        try {
            // A converter may throw while its slice is written; the caller then gets false, as for
            // a refused save.
            co_return helper.SaveTempServerDataToClient();
        } catch (const std::exception& error) {
            Debugger::Error(std::string("Plessary :: the other account's save could not be applied : ") +
                            error.what());
            co_return false;
        }
    }
    // Passing true skips the wait for readiness, so the device's slices are sent at once.
    if (result == ResolveDuplicateLoginResult::SelectClient)
        co_return co_await helper.ReplaceDataIfNotEqual(true);
    // None and Error put no save in place.
    co_return false;
}

}  // namespace platform::cloud_save
