/*
 * Runs a delivery as a coroutine that counts `currDuration_` down frame by frame; while `pending_`
 * is set, a further signal only shortens that count.
 */
#include "platform/team/throttle_action.h"

#include "host/core/app.h"
#include "host/core/scheduler.h"

namespace platform::band {

void ThrottleActionBase::Signal() {
    if (!pending_) {
        deliveries_.Start(Deliver());
        return;
    }
    if (currDuration_ > 0) currDuration_ *= 0.8f;
}

host::Task<> ThrottleActionBase::Deliver() {
    pending_ = true;
    // Clears the flag even when a listener throws or the coroutine is destroyed mid-wait; left
    // set, it would keep later signals from starting a delivery.
    struct Idle {
        bool& pending;
        ~Idle() { pending = false; }
    } idle{pending_};
    currDuration_ = delayDuration_;
    auto& clock = host::App::Get().GetScheduler();
    double noted = clock.Time().realTime;
    while (currDuration_ > 0) {
        co_await host::NextFrame();
        const double now = clock.Time().realTime;
        currDuration_ -= static_cast<float>(now - noted);
        noted = now;
    }
    // Listeners run on the frame loop, which is the main thread.
    CallEventAction();
}

}  // namespace platform::band
