/*
 * Both frame calls start one shared coroutine on the owner; the tween waits answer an inactive
 * tween with a finished task and differ in what cancellation does to a running one.
 */
#include "kestrova_view/util/view_tasks.h"

#include "host/core/scheduler.h"

namespace kestrova::view {

namespace {

// Parameters are taken by value because the coroutine outlives the call that starts it.
host::Task<> CallLater(host::Ref<host::Component> owner, double delay, std::function<void()> callback) {
    // Zero and negative delays both take the next-frame branch, so the callback never runs inside
    // the caller.
    if (delay > 0)
        co_await host::Delay(delay);
    else
        co_await host::NextFrame();
    if (callback) callback();
}

}  // namespace

void FrameCall::CallOnNextFrame(host::Component& owner, std::function<void()> callback) {
    owner.StartRoutine(CallLater(host::Ref<host::Component>(&owner), 0, std::move(callback)));
}

void FrameCall::CallOnNext(host::Component& owner, double delay, std::function<void()> callback) {
    // No delay still waits for the next tick, as a frame routine would.
    owner.StartRoutine(CallLater(host::Ref<host::Component>(&owner), delay, std::move(callback)));
}

host::Task<> TweenWait::WaitForCompletion(host::Tween tween) {
    if (!tween.IsActive()) return host::Task<>::Done();
    return tween.Wait();
}

host::Task<> TweenWait::WaitForCompletion(host::Tween tween, host::CancellationToken token) {
    if (!tween.IsActive() || token.IsCancellationRequested()) return host::Task<>::Done();
    if (!token.CanBeCancelled()) return tween.Wait();
    // The lambda copies both handles, since it is tested after this function has returned.
    return host::WaitUntilTask(
        [tween, token] { return !tween.IsActive() || token.IsCancellationRequested(); });
}

host::Task<> TweenWait::AsTask(host::Tween tween, host::CancellationToken token) {
    if (!tween.IsActive()) return host::Task<>::Done();
    // Handles a token cancelled beforehand; the wait below covers cancellation while the tween
    // plays.
    if (token.IsCancellationRequested()) {
        tween.Complete();
        return host::Task<>::Done();
    }
    return tween.Wait(std::move(token), host::CancelBehaviour::Complete);
}

std::string GetFullName(const host::Node& node) {
    // The root ends the recursion without a slash: C under B under A gives "A", "A/B", then
    // "A/B/C".
    if (!node.Parent()) return node.name;
    return GetFullName(*node.Parent()) + "/" + node.name;
}

}  // namespace kestrova::view
