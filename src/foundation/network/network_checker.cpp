/*
 * Runs one coroutine loop per routine that waits out an interval, awaits the routine's own kind of
 * probe and passes changes of state to a callback. The subclasses differ just in the probe: the
 * device flag, a HEAD request or a ping. The global checker feeds its callback into a signal and
 * stores the last state, while the keyed checker gives callers a key for later removal. A routine
 * has to be stopped before its owner lets go of it, since the callback may point back into that
 * owner.
 */
#include "foundation/network/network_checker.h"

#include <algorithm>
#include <limits>

#include "foundation/network/web_request.h"
#include "host/core/app.h"
#include "host/core/scheduler.h"

namespace foundation {

DeviceNetwork& DeviceNetwork::Instance() {
    return host::App::Get().Service<DeviceNetwork>();
}

CheckRoutine::CheckRoutine(std::uint8_t maxTryCount, float tryInterval, float reachableInterval, int key,
                           Callback callback)
    : maxTryCount_(maxTryCount),
      tryInterval_(tryInterval),
      reachableInterval_(reachableInterval),
      callback_(std::move(callback)),
      key_(key) {}

void CheckRoutine::Start() {
    loop_.Start(Loop());
}

void CheckRoutine::StopUpdateLoop() {
    // The flag is not cleared again, so a stopped routine stays stopped and a new one has to take
    // its place.
    stopped_ = true;
    loop_.Close();  // drops a probe in flight with the loop
}

void CheckRoutine::Report(NetworkStatus status) {
    // Stored before the call, so a callback that asks for Status() already sees the new state.
    status_ = status;
    if (callback_) callback_(status == NetworkStatus::Reachable);
}

host::Task<> CheckRoutine::Loop() {
    for (;;) {
        co_await host::NextFrame();
        if (stopped_) co_return;
        if (!DeviceNetwork::Instance().isAvailable()) {
            if (status_ != NetworkStatus::NotReachable) {
                // With the wait cleared, the first frame that has the flag back probes at once. A
                // routine that was already unreachable skips this and keeps what was left of its
                // wait.
                intervalAcc_ = 0;
                Report(NetworkStatus::NotReachable);
            }
            continue;
        }
        // Counts down in real time from the interval set after the last probe: an interval of 2
        // with frames of 0.5 probes on the fourth frame. It starts at 0, so the first look probes
        // without waiting.
        intervalAcc_ -= static_cast<float>(host::App::Get().Time().realDeltaTime);
        if (intervalAcc_ > 0) continue;
        intervalAcc_ = std::numeric_limits<float>::max();  // no second probe while this one runs
        const bool reachable = co_await Check();
        // The routine may have been stopped while the probe was awaited, and its late answer must
        // not reach the callback.
        if (stopped_) co_return;
        if (reachable) {
            currTryCount_ = 0;
            intervalAcc_ = reachableInterval_;
            if (status_ != NetworkStatus::Reachable) Report(NetworkStatus::Reachable);
        } else {
            // The cap keeps the 8-bit count from wrapping to 0 and falling below the limit again.
            if (currTryCount_ < 255) ++currTryCount_;
            intervalAcc_ = tryInterval_;
            // With a limit of 5, failures one to four stay silent and the fifth reports. A success
            // in between sets the count back to 0.
            if (currTryCount_ >= maxTryCount_ && status_ != NetworkStatus::NotReachable)
                Report(NetworkStatus::NotReachable);
        }
    }
}

host::Task<bool> EngineDefaultCheckRoutine::Check() {
    return host::Task<bool>::FromResult(DeviceNetwork::Instance().isAvailable());
}

host::Task<bool> HeadCheckRoutine::Check() {
    auto [error, headers] = co_await WebRequestHelper::Instance().Head(url_, 15);
    co_return !error.isNetworkError;
}

host::Task<bool> PingCheckRoutine::Check() {
    // The answer is -1 too when the name gives no usable IPv4 address, so a failed lookup counts
    // as a failed probe.
    const int roundTrip = co_await WebRequestHelper::Instance().CheckPing(hostName_, 15);
    co_return roundTrip != -1;
}

GlobalNetworkChecker& GlobalNetworkChecker::Instance() {
    return host::App::Get().Service<GlobalNetworkChecker>();
}

GlobalNetworkChecker::~GlobalNetworkChecker() {
    if (routine_) routine_->StopUpdateLoop();
}

void GlobalNetworkChecker::Replace(host::Ref<CheckRoutine> routine) {
    // The old loop stops first, so that two routines do not feed the same signal. The new one
    // starts without a status, so its first result is emitted even if it equals the last.
    if (routine_) routine_->StopUpdateLoop();
    routine_ = std::move(routine);
    routine_->Start();
}

void GlobalNetworkChecker::SetCheckerWithHttpHead(std::string targetUrl, std::uint8_t maxTryCount,
                                                  float tryInterval, float reachableInterval) {
    Replace(host::MakeRef<HeadCheckRoutine>(std::move(targetUrl), maxTryCount, tryInterval, reachableInterval,
                                            -1, [this](bool reachable) { NetworkStateChanged(reachable); }));
}

void GlobalNetworkChecker::SetCheckerWithEngineDefault(std::uint8_t maxTryCount, float tryInterval,
                                                       float reachableInterval) {
    Replace(
        host::MakeRef<EngineDefaultCheckRoutine>(maxTryCount, tryInterval, reachableInterval, -1,
                                                 [this](bool reachable) { NetworkStateChanged(reachable); }));
}

host::Subscription GlobalNetworkChecker::OnNetworkStateChanged(std::function<void(bool)> listener) {
    // The replay comes before Connect because the listener is moved away there.
    if (isReceived_) listener(isReachable_);
    return changed_.Connect(std::move(listener));
}

void GlobalNetworkChecker::NetworkStateChanged(bool reachable) {
    // Both fields are set before the signal goes out, so a listener that reads the state or
    // subscribes another one gets the new value.
    isReachable_ = reachable;
    isReceived_ = true;
    changed_.Emit(reachable);
}

NetworkChecker& NetworkChecker::Instance() {
    return host::App::Get().Service<NetworkChecker>();
}

NetworkChecker::~NetworkChecker() {
    for (auto& routine : routines_)
        routine->StopUpdateLoop();
}

int NetworkChecker::Add(host::Ref<CheckRoutine> routine) {
    routines_.push_back(routine);
    routine->Start();
    return routine->Key();
}

int NetworkChecker::AddCheckerWithPing(std::string targetDomain, std::uint8_t maxTryCount, float tryInterval,
                                       float reachableInterval, CheckRoutine::Callback callback) {
    // The three kinds share one counter, so keys differ across kinds and the first is 1.
    return Add(host::MakeRef<PingCheckRoutine>(std::move(targetDomain), maxTryCount, tryInterval,
                                               reachableInterval, ++nextKey_, std::move(callback)));
}

int NetworkChecker::AddCheckerWithHttpHead(std::string targetUrl, std::uint8_t maxTryCount, float tryInterval,
                                           float reachableInterval, CheckRoutine::Callback callback) {
    return Add(host::MakeRef<HeadCheckRoutine>(std::move(targetUrl), maxTryCount, tryInterval,
                                               reachableInterval, ++nextKey_, std::move(callback)));
}

int NetworkChecker::AddCheckerWithEngineDefault(std::uint8_t maxTryCount, float tryInterval,
                                                float reachableInterval, CheckRoutine::Callback callback) {
    return Add(host::MakeRef<EngineDefaultCheckRoutine>(maxTryCount, tryInterval, reachableInterval,
                                                        ++nextKey_, std::move(callback)));
}

void NetworkChecker::RemoveChecker(int key) {
    const auto it =
        std::ranges::find(routines_, key, [](const host::Ref<CheckRoutine>& r) { return r->Key(); });
    // An unknown key, or one already removed, changes nothing.
    if (it == routines_.end()) return;
    (*it)->StopUpdateLoop();
    routines_.erase(it);
}

}  // namespace foundation
