/*
 * Registers a Facebook and a Google bridge with the shared `OrlimHelper`, each only where
 * `GetLoginBridge` finds none of its type, so a bridge added earlier stays in use.
 */
#include "platform/accounts/login_bridges.h"

#include "platform/accounts/facebook_login_bridge.h"
#include "platform/accounts/google_login_bridge.h"
#include "platform/accounts/orlim_helper.h"

namespace platform::orlim {

void InstallLoginBridges() {
    auto& helper = OrlimHelper::Instance();
    if (!helper.GetLoginBridge(LoginBridgeType::FACEBOOK))
        helper.AddLoginBridge(host::MakeRef<FacebookLoginBridge>());
    if (!helper.GetLoginBridge(LoginBridgeType::GOOGLE))
        helper.AddLoginBridge(host::MakeRef<GoogleLoginBridge>());
}

}  // namespace platform::orlim
