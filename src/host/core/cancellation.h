#pragma once
// Cancellation tokens. A source cancels its token once; a linked source is cancelled with any of
// its parents. An awaited operation that takes a token fails with Cancelled when it fires.

#include <functional>
#include <vector>

#include "host/core/signal.h"
#include "host/core/task.h"

namespace host {

namespace detail {
// A linked source's state hears its parents itself (as a hook of their signals).
struct CancelState : Counted, Signal<>::Hook {
    CancelState() : Signal<>::Hook{&FireLinked} {}
    static void FireLinked(Signal<>::Hook& hook);

    bool cancelled = false;
    Signal<> onCancel;
    // Most linked sources have one parent, heard without a list.
    Subscription parent;
    std::vector<Subscription> moreParents;
};
}  // namespace detail

class CancellationToken {
  public:
    CancellationToken() noexcept = default;  // never cancelled
    static CancellationToken None() noexcept { return {}; }

    bool IsCancellationRequested() const noexcept { return state_ && state_->cancelled; }
    bool CanBeCancelled() const noexcept { return static_cast<bool>(state_); }
    void ThrowIfCancellationRequested() const {
        if (IsCancellationRequested()) throw Cancelled();
    }
    // Calls `callback` when the token fires; at once when it already has.
    Subscription OnCancel(std::function<void()> callback) const {
        if (!state_) return {};
        if (state_->cancelled) {
            callback();
            return {};
        }
        return state_->onCancel.Connect(std::move(callback));
    }
    // The same for a hook, which must outlive the subscription: nothing is allocated.
    Subscription OnCancel(Signal<>::Hook& hook) const {
        if (!state_) return {};
        if (state_->cancelled) {
            hook.call(hook);
            return {};
        }
        return state_->onCancel.Connect(hook);
    }
    bool operator==(const CancellationToken& other) const noexcept { return state_ == other.state_; }

  private:
    friend class CancellationSource;
    explicit CancellationToken(Ref<detail::CancelState> state) noexcept : state_(std::move(state)) {}
    Ref<detail::CancelState> state_;
};

class CancellationSource {
  public:
    CancellationSource() : state_(MakeRef<detail::CancelState>()) {}

    // A source that is also cancelled when any of `parents` is.
    static CancellationSource Linked(const std::vector<CancellationToken>& parents) {
        CancellationSource source;
        for (const auto& parent : parents)
            if (!source.LinkTo(parent)) break;
        return source;
    }
    // The same for one parent, without a list.
    static CancellationSource Linked(const CancellationToken& parent) {
        CancellationSource source;
        source.LinkTo(parent);
        return source;
    }

    CancellationToken Token() const noexcept { return CancellationToken(state_); }
    bool IsCancellationRequested() const noexcept { return state_->cancelled; }
    void Cancel() { Fire(*state_); }

  private:
    friend struct detail::CancelState;
    // False once this source is cancelled (the parent already was).
    bool LinkTo(const CancellationToken& parent) {
        if (!parent.state_) return true;
        if (parent.IsCancellationRequested()) {
            Cancel();
            return false;
        }
        detail::CancelState& child = *state_;
        auto heard = parent.state_->onCancel.Connect(static_cast<Signal<>::Hook&>(child));
        if (child.parent.IsConnected())
            child.moreParents.push_back(std::move(heard));
        else
            child.parent = std::move(heard);
        return true;
    }
    static void Fire(detail::CancelState& state) {
        if (state.cancelled) return;
        Ref<detail::CancelState> keep(&state);
        state.cancelled = true;
        state.parent.Reset();
        state.moreParents.clear();
        state.onCancel.Emit();
        state.onCancel.DisconnectAll();
    }
    Ref<detail::CancelState> state_;
};

inline void detail::CancelState::FireLinked(Signal<>::Hook& hook) {
    CancellationSource::Fire(static_cast<CancelState&>(hook));
}

}  // namespace host
