/*
 * Starts a separate task for each completed login, because the signal's handler cannot wait
 * itself. The task gives up at once without a network; otherwise it runs the cloud-save sync and
 * the gifts popup strictly in turn.
 */
#include "platform/startup/login_listeners.h"

#include <fmt/format.h>

#include "foundation/diagnostics/debugger.h"
#include "foundation/scene/screen_lock.h"
#include "host/core/app.h"
#include "host/core/scheduler.h"
#include "platform/accounts/orlim_helper.h"
#include "platform/cloud_save/plessary_helper.h"
#include "platform/core/platform.h"
#include "platform/startup/director.h"
#include "platform/wendrow/wendrow.h"

namespace platform {
namespace {

using foundation::Debugger;

// Kept as an app service so that the subscription outlives the function that makes it.
struct LoginListeners {
    host::Subscription initialized;
};

host::Task<> AfterLogin(orlim::LoginResult result, orlim::LoginBridgeType type) {
    if (!Director::IsNetworkOK()) {
        Debugger::Verbose("SplashHandler :: OnCompleteInitOrlim : the network is not reachable");
        co_return;
    }
    // A login can complete while the director is still starting the platform, so the sync holds
    // until that is done.
    co_await host::WaitUntil([] { return Platform::Instance().IsInitialized(); });
    {
        // Released on every way out of the sync.
        struct Held {
            Held() { foundation::ScreenLock::Lock(); }
            ~Held() { foundation::ScreenLock::Unlock(); }
        } lock;
        co_await cloud_save::PlessaryHelper::Instance().SyncWithInitLoginResult(result, type);
    }
    // The block above has closed by now, so its screen lock does not cover the popup, which needs
    // the player's taps.
    const auto gifts = co_await wendrow::WendrowHelper::ShowDefaultReceiveItemsPopup();
    Debugger::Verbose(
        fmt::format("SplashHandler :: ShowDefaultReceiveItemsPopup : {}", static_cast<int>(gifts)));
}

}  // namespace

void InstallLoginListeners() {
    auto& listeners = host::App::Get().Service<LoginListeners>();
    listeners.initialized = orlim::OrlimHelper::Instance().OnCompleteInit.Connect(
        [](orlim::LoginResult result, orlim::LoginBridgeType type) {
            host::App::Get().Tasks().Start(AfterLogin(result, type));
        });
}

}  // namespace platform
