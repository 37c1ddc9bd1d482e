#pragma once
// Notifications that keep only the latest value and call their listeners once per series of
// changes. The first `ThrottleInvoke` of a quiet period starts a wait of `delay` seconds of real
// time (not slowed by the time scale nor stopped by a pause, measured at each frame); each further
// one while the wait runs stores its value and cuts what is left of the wait to 80 %. When the
// wait has run out the listeners run on the main thread, in the order they were added, with the values stored
// last. `InvokeImmediately` stores and calls at once, on the caller's thread, and leaves a
// pending delivery as it was.
//
// A listener that throws ends that delivery (the rest are not called); the next signal starts a
// new one. A listener stays until its subscription is reset.

#include <functional>
#include <tuple>
#include <utility>

#include "host/core/counted.h"
#include "host/core/signal.h"
#include "host/core/task.h"

namespace platform::band {

class ThrottleActionBase : public host::Counted {
  public:
    explicit ThrottleActionBase(float delaySeconds) : delayDuration_(delaySeconds) {}
    ~ThrottleActionBase() override = default;

    float DelayDuration() const noexcept { return delayDuration_; }
    // What is left of the pending wait; not positive once it has run out.
    float RemainingDelay() const noexcept { return currDuration_; }
    bool IsPending() const noexcept { return pending_; }
    // Drops a pending delivery (its wait keeps this alive).
    void Cancel() noexcept { deliveries_.Close(); }

  protected:
    // Starts a delivery, or shortens the pending one.
    void Signal();
    virtual void CallEventAction() = 0;

  private:
    host::Task<> Deliver();

    float delayDuration_;
    float currDuration_ = 0;
    bool pending_ = false;
    host::TaskScope deliveries_{"ThrottleAction"};
};

template <class... Args>
class ThrottleAction final : public ThrottleActionBase {
  public:
    using Listener = std::function<void(const Args&...)>;
    using ThrottleActionBase::ThrottleActionBase;

    host::Subscription AddListener(Listener listener) { return listeners_.Connect(std::move(listener)); }
    std::size_t ListenerCount() const noexcept { return listeners_.ListenerCount(); }

    void ThrottleInvoke(Args... values) {
        data_ = std::tuple<Args...>(std::move(values)...);
        Signal();
    }
    void InvokeImmediately(Args... values) {
        data_ = std::tuple<Args...>(std::move(values)...);
        CallEventAction();
    }
    // The values stored last.
    const std::tuple<Args...>& Data() const noexcept { return data_; }

  protected:
    void CallEventAction() override {
        if (!listeners_.HasListeners()) return;
        // A copy, so that a listener that signals again does not change what the others get.
        const std::tuple<Args...> data = data_;
        std::apply([this](const Args&... values) { listeners_.Emit(values...); }, data);
    }

  private:
    host::Signal<const Args&...> listeners_;
    std::tuple<Args...> data_{};
};

}  // namespace platform::band
