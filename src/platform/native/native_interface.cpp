/*
 * Holds one device implementation per running app and sends the static calls to it, along with the
 * two answers kept between calls. Each call reaches the device through Get(), which builds a
 * DesktopExt when none has been put in place. The implementation and the cached answers live in
 * one State, so replacing the first drops the others too. The argument checks are made here and
 * not in the device classes, so code that calls Impl() directly goes past them.
 */
#include "platform/native/native_interface.h"

#include "foundation/diagnostics/debugger.h"
#include "foundation/time/server_time.h"
#include "host/core/app.h"
#include "host/core/log.h"
#include "platform/core/platform.h"
#include "platform/core/store_type.h"
#include "platform/native/desktop_ext.h"

#ifndef GF_APP_VERSION
#error "GF_APP_VERSION comes from the project version"
#endif

namespace platform {

using foundation::Debugger;

std::string NativeInterfaceBase::GetBundleVersion() {
    return GF_APP_VERSION;
}

std::string NativeInterfaceBase::GetBundleIdentifier() {
    return foundation::ServiceEndpoints::Instance().applicationId;
}

void NativeInterfaceBase::SystemAlert(const std::string& title, const std::string& message,
                                      const std::string& positiveButton, const std::string& negativeButton,
                                      std::function<void(bool)> callback) {
    (void)message, (void)positiveButton, (void)negativeButton, (void)callback;
    host::LogWarning("Native", "SystemAlert {} Fail : Not Impl.", title);
}

// An empty locale and a density of 0 mean "not asked yet", so a device that gives one of these
// answers is asked again at the next call.
struct NativeInterface::State {
    std::unique_ptr<NativeInterfaceBase> impl;
    std::string currentLocaleID;
    float screenDPI = 0;
};

// The device is made on first use, so a Use() that comes earlier keeps DesktopExt from being built
// at all. After Use(nullptr) the next call lands here and builds the desktop's again.
NativeInterface::State& NativeInterface::Get() {
    auto& state = host::App::Get().Service<State>();
    if (!state.impl) state.impl = std::make_unique<DesktopExt>();
    return state;
}

// Takes the service directly, since Get() would build a DesktopExt only to throw it away.
void NativeInterface::Use(std::unique_ptr<NativeInterfaceBase> impl) {
    auto& state = host::App::Get().Service<State>();
    // Must come before the new device is moved in, or it would wipe that too. It destroys the
    // previous device, so references taken from Impl() earlier are dead from here on.
    state = State{};
    state.impl = std::move(impl);
}

NativeInterfaceBase& NativeInterface::Impl() {
    return *Get().impl;
}

// With LANG at "de_DE.UTF-8" the first call stores "DE"; later calls return it without looking at
// the environment again.
std::string NativeInterface::GetCurrentLocaleID() {
    auto& state = Get();
    if (state.currentLocaleID.empty()) state.currentLocaleID = state.impl->GetCurrentLocaleID();
    return state.currentLocaleID;
}

bool NativeInterface::CanOpenURL(const std::string& url) {
    Debugger::Assert(!url.empty(), "NativeInterface.CanOpenURL url instance is null or empty");
    return Impl().CanOpenURL(url);
}

void NativeInterface::OpenURL(const std::string& url) {
    Debugger::Assert(!url.empty(), "NativeInterface.OpenURL url instance is null or empty");
    Platform::SetRecoverPoint("openurl");
    Impl().OpenURL(url);
}

void NativeInterface::OpenReviewPage(const std::string& appid) {
    Platform::SetRecoverPoint("openReviewPage");
    Debugger::Assert(!appid.empty(), "NativeInterface.OpenReviewPage appid instance is null or emtpy");
    Impl().OpenReviewPage(appid);
}

void NativeInterface::OpenStore(const std::string& appid) {
    Debugger::Assert(!appid.empty(), "NativeInterface.OpenStore appid instance is null or empty");
    Impl().OpenStore(appid);
}

// The message may be empty here, unlike in ShowAlert, which in turn does not check the positive
// button. On the desktop both end in DesktopExt::SystemAlert.
void NativeInterface::SystemAlert(const std::string& title, const std::string& message,
                                  const std::string& positiveButton, const std::string& negativeButton,
                                  std::function<void(bool)> callback) {
    Platform::SetRecoverPoint("alert");
    Debugger::Assert(!title.empty(), "NativeInterface.SystemAlert title instance is null or empty");
    Debugger::Assert(!positiveButton.empty(),
                     "NativeInterface.SystemAlert positiveButton instance is null or empty");
    Impl().SystemAlert(title, message, positiveButton, negativeButton, std::move(callback));
}

void NativeInterface::ShowWebPage(const std::string& url) {
    Platform::SetRecoverPoint("webpage");
    Debugger::Assert(!url.empty(), "NativeInterface.ShowWebPage url instance is null or empty");
    // The base class answers this with its own virtual OpenURL, not with NativeInterface::OpenURL,
    // so the recover point stays "webpage".
    Impl().ShowWebPage(url);
}

// Neither the base class nor DesktopExt runs the callback, so a caller must not wait for it in
// order to go on.
void NativeInterface::ShowShare(const std::string& title, const std::string& message,
                                std::function<void(bool)> callback) {
    Platform::SetRecoverPoint("showshare");
    Debugger::Assert(!title.empty(), "NativeInterface.ShowShare title instance is null or empty");
    Debugger::Assert(!message.empty(), "NativeInterface.ShowShare message instance is null or empty");
    Impl().ShowShare(title, message, std::move(callback));
}

void NativeInterface::GrantPermission(const std::string& permission, std::function<void(int)> callback) {
    Debugger::Assert(!permission.empty(),
                     "NativeInterface.GrantPermission permission instance is null or empty");
    // As with ShowShare, the callback is dropped by the base class, and DesktopExt does not
    // override this.
    Impl().GrantPermission(permission, std::move(callback));
}

int NativeInterface::HasPermission(const std::string& permission) {
    Debugger::Assert(!permission.empty(),
                     "NativeInterface.HasPermission permission instance is null or empty");
    return Impl().HasPermission(permission);
}

void NativeInterface::ShowAlert(const std::string& title, const std::string& message,
                                const std::string& positiveButton, const std::string& negativeButton,
                                std::function<void(bool)> callback) {
    Platform::SetRecoverPoint("showalert");
    Debugger::Assert(!title.empty(), "NativeInterface.ShowAlert title instance is null or empty");
    Debugger::Assert(!message.empty(), "NativeInterface.ShowAlert message instance is null or empty");
    Impl().ShowAlert(title, message, positiveButton, negativeButton, std::move(callback));
}

foundation::Profile::Device NativeInterface::ProfileDevice() {
    // Looked up at each call, so that the device of the running app answers.
    return {.vendorIdentifier = [] { return VendorIdentifier(); },
            .usedMemoryMegabytes = [] { return GetUsedMemoryByMegabytes(); }};
}

bool NativeInterface::IsTablet() {
    // Only a phone's display metrics can tell; no host of this build has them.
    return false;
}

// A device that keeps the base answer gives 160 once and is not asked again. GetScreenDPI() skips
// this cache and asks each time.
float NativeInterface::ScreenDPI() {
    auto& state = Get();
    if (state.screenDPI == 0) state.screenDPI = state.impl->GetScreenDPI();
    return state.screenDPI;
}

}  // namespace platform
