/*
 * Backs up full-screen ads with timers that run a stored callback when the normal close doesn't
 * arrive. AdsKiller passes reservations to a replaceable killer held by the app, and the desktop
 * killer counts real time from the reservation. The closed-callback resolver instead starts
 * counting when the app resumes: SetCallback stores the callback and listens for pause events, a
 * resume starts Resolve, and SetResolved calls it off. Both empty the stored callback before
 * calling it, so it runs at most once. The checker calls only write log lines.
 */
#include "platform/promotion/ad_watchdogs.h"

#include <fmt/format.h>

#include "foundation/core/task_runner.h"
#include "foundation/diagnostics/debugger.h"
#include "host/core/app.h"
#include "host/core/scheduler.h"

namespace platform::promotion {
namespace {

using foundation::Debugger;

// Starts with the desktop killer, so Instance has one to return before SetKiller is called.
struct KillerHolder {
    std::shared_ptr<IAdsKiller> killer = std::make_shared<AdsKillerDesktop>();
};

void ResolverLog(std::string_view text) {
    Debugger::Verbose(fmt::format("{}.{}", AdManagerVideoClosedCallbackSafeResolver::CLASS_NAME, text));
}

}  // namespace

IAdsKiller& AdsKiller::Instance() {
    return *host::App::Get().Service<KillerHolder>().killer;
}

void AdsKiller::SetKiller(std::shared_ptr<IAdsKiller> killer) {
    // Null is ignored because Instance dereferences the pointer without a check.
    if (killer) host::App::Get().Service<KillerHolder>().killer = std::move(killer);
}

void AdsKiller::ReserveKillAds(int waitSeconds, std::function<void()> onCompleteCallback) {
    auto& killer = Instance();
    if (killer.IsAlreadyReserved()) {
        Debugger::Error("AdsKiller::ReserveKillAds - already reserved kill ads");
        // The refused callback is dropped, not queued, so its caller is never called back by this
        // reservation.
        return;
    }
    Debugger::Verbose(fmt::format("----- AdsKiller::ReserveKillAds : {}", waitSeconds));
    killer.ReserveKillAds(waitSeconds, std::move(onCompleteCallback));
}

void AdsKillerDesktop::ReserveKillAds(int waitSeconds, std::function<void()> callback) {
    Debugger::Verbose(fmt::format("AdsKillerDesktop::ReserveKillAds _ waitSeconds : {}", waitSeconds));
    *callback_ = std::move(callback);
    // The task shares ownership of the callback slot. A non-empty slot is also what
    // IsAlreadyReserved reports as a pending reservation.
    tasks_.Start(Wait(callback_, waitSeconds));
}

host::Task<> AdsKillerDesktop::Wait(std::shared_ptr<std::function<void()>> callback, int waitSeconds) {
    co_await host::Delay(static_cast<double>(waitSeconds), host::TimeKind::Real);
    Debugger::Verbose("----- AdsKiller::OnKillAdsCallback");
    // The slot is emptied before the call, so the callback may itself make the next reservation.
    auto fire = std::exchange(*callback, nullptr);
    if (fire) fire();
}

void AdsChecker::Ready() {
    Debugger::Verbose("NorvPlatform.Promotion.AdsCheckerDummy::Ready");
}

void AdsChecker::SetAlertCallback(std::function<void(bool)>) {
    Debugger::Verbose("NorvPlatform.Promotion.AdsCheckerDummy::SetAlertCallback");
}

void AdsChecker::SetDurationLimit(std::int64_t durationMs) {
    Debugger::Verbose(
        fmt::format("NorvPlatform.Promotion.AdsCheckerDummy::SetDurationLimit : {}", durationMs));
}

void AdsChecker::SetDescription(const std::string& desc) {
    Debugger::Verbose("NorvPlatform.Promotion.AdsCheckerDummy::SetDescription: " + desc);
}

AdManagerVideoClosedCallbackSafeResolver& AdManagerVideoClosedCallbackSafeResolver::Instance() {
    return host::App::Get().Service<AdManagerVideoClosedCallbackSafeResolver>();
}

void AdManagerVideoClosedCallbackSafeResolver::SetCallback(std::function<void(Video::Result)> callback,
                                                           Video::Result result, float delay) {
    auto& self = Instance();
    // While registered, the first callback, result and delay stay in place and the new ones are
    // discarded.
    if (self.registered_) {
        ResolverLog("SetCallback already registered");
        return;
    }
    ResolverLog(fmt::format("SetCallback registered, delay:{}f", delay));
    Debugger::Assert(
        !self.cachedCallback_,
        "AdManagerVideoClosedCallbackSafeResolver.SetCallback _cachedCallback already registered");
    self.cachedCallback_ = std::move(callback);
    self.result_ = result;
    self.delay_ = delay;
    self.Register();
}

void AdManagerVideoClosedCallbackSafeResolver::SetResolved() {
    auto& self = Instance();
    ResolverLog("SetResolved");
    // Clearing the callback also ends a Resolve that is already waiting. By then the listener is
    // gone, hence the check before Unregister.
    self.cachedCallback_ = nullptr;
    if (self.registered_) self.Unregister();
}

void AdManagerVideoClosedCallbackSafeResolver::Register() {
    foundation::ApplicationEventHelper::Instance().AddListener(*this);
    registered_ = true;
    ResolverLog("Register");
}

void AdManagerVideoClosedCallbackSafeResolver::Unregister() {
    foundation::ApplicationEventHelper::Instance().RemoveListener(*this);
    registered_ = false;
    ResolverLog("UnRegister");
}

void AdManagerVideoClosedCallbackSafeResolver::OnApplicationPause(bool pause) {
    if (pause) return;
    // Only a resume gets here. Unregistering straight away keeps a second pause and resume from
    // starting another wait for the same callback.
    tasks_.Start(Resolve());
    Unregister();
}

host::Task<> AdManagerVideoClosedCallbackSafeResolver::Resolve() {
    ResolverLog("Resolve wait");
    const float delay = Instance().delay_;
    const double until = host::App::Get().Time().realTime + delay;
    // Ends early once SetResolved clears the callback. With a delay of 2 and a resume at real time
    // 100, it otherwise ends at the first check at or after 102.
    co_await host::WaitUntil(
        [until] { return !Instance().cachedCallback_ || host::App::Get().Time().realTime >= until; });
    ResolverLog("Resolve wait done");
    auto& self = Instance();
    // An empty callback means the close was resolved in time, so nothing is logged or called.
    // Otherwise the caller gets the result given to SetCallback.
    if (auto callback = std::exchange(self.cachedCallback_, nullptr)) {
        Debugger::LogAssert(fmt::format(
            "{}.Resolve _cachedCallback hasn't been called in {} seconds after resume", CLASS_NAME, delay));
        callback(self.result_);
    }
}

}  // namespace platform::promotion
