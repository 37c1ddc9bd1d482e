#pragma once
// CompletionSource<T>: a task finished from outside (a callback, a click, a clip event), and
// WhenAny over tasks.

#include <optional>
#include <vector>

#include "host/core/task.h"

namespace host {

namespace detail {
template <class T>
struct CompletionState : Counted {
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
    std::exception_ptr error;
    std::vector<std::coroutine_handle<>*> waiters;  // slots of the waiting awaiters
    bool IsDone() const noexcept { return value.has_value() || error != nullptr; }

    // One at a time: a resumed waiter may destroy the others.
    void Wake() {
        Ref<CompletionState> keep(this);
        while (!waiters.empty()) {
            auto* slot = waiters.front();
            waiters.erase(waiters.begin());
            std::exchange(*slot, {}).resume();
        }
    }
};

template <class T>
struct CompletionAwaiter {
    Ref<CompletionState<T>> state;
    std::coroutine_handle<> handle;

    CompletionAwaiter(Ref<CompletionState<T>> s) : state(std::move(s)) {}
    CompletionAwaiter(const CompletionAwaiter&) = delete;
    ~CompletionAwaiter() {
        if (handle) std::erase(state->waiters, &handle);
    }
    bool await_ready() const noexcept { return state->IsDone(); }
    void await_suspend(std::coroutine_handle<> awaiting) {
        handle = awaiting;
        state->waiters.push_back(&handle);
    }
    decltype(auto) await_resume() {
        if (state->error) std::rethrow_exception(state->error);
        if constexpr (!std::is_void_v<T>) return T(*state->value);
    }
};

template <class T>
Task<T> AwaitCompletion(Ref<CompletionState<T>> state) {
    co_return co_await CompletionAwaiter<T>(std::move(state));
}
template <>
inline Task<void> AwaitCompletion(Ref<CompletionState<void>> state) {
    co_await CompletionAwaiter<void>(std::move(state));
}
}  // namespace detail

template <class T = void>
class CompletionSource {
  public:
    CompletionSource() : state_(MakeRef<detail::CompletionState<T>>()) {}

    // A new task that finishes when the source does; any number may wait. Waiters resume inside
    // the call that completes the source.
    Task<T> GetTask() const { return detail::AwaitCompletion<T>(state_); }

    bool IsDone() const noexcept { return state_->IsDone(); }
    // Finished with a result rather than an error.
    bool IsSucceeded() const noexcept { return state_->value.has_value(); }
    // The result once succeeded; null while pending or after an error.
    template <class U = T>
        requires(!std::is_void_v<U>)
    const U* Result() const noexcept {
        return state_->value ? &*state_->value : nullptr;
    }

    template <class U = T>
        requires(!std::is_void_v<U>)
    bool TrySetResult(U value) {
        if (state_->IsDone()) return false;
        state_->value.emplace(std::move(value));
        state_->Wake();
        return true;
    }
    bool TrySetResult()
        requires std::is_void_v<T>
    {
        if (state_->IsDone()) return false;
        state_->value.emplace(true);
        state_->Wake();
        return true;
    }
    bool TrySetError(std::exception_ptr error) {
        if (state_->IsDone()) return false;
        state_->error = error;
        state_->Wake();
        return true;
    }
    bool TrySetCancelled() { return TrySetError(std::make_exception_ptr(Cancelled())); }

  private:
    Ref<detail::CompletionState<T>> state_;
};

namespace detail {
Task<> WatchForAny(Task<> task, Ref<CompletionState<std::size_t>> first, std::size_t index);
}

// Finishes with the index of the first task to finish; the others are then cancelled, since the
// tasks are owned here. An error of the first is rethrown. With no tasks there is no first one:
// it finishes at once with std::invalid_argument, as a wait that could never end.
Task<std::size_t> WhenAny(std::vector<Task<>> tasks);

}  // namespace host
