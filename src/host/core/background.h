#pragma once
// Work that would block the frame loop (a name lookup, a datagram exchange) runs on a thread of
// its own; its result is taken up on the main thread at a later tick of the current scheduler.
// Cancelling stops the wait at once; the thread finishes on its own and its result is dropped.

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "host/core/cancellation.h"
#include "host/core/scheduler.h"
#include "host/core/task.h"

namespace host {

namespace detail {
template <class T>
struct BackgroundState {
    std::atomic<bool> done{false};
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
    std::exception_ptr error;
};
}  // namespace detail

// `work` must not touch main-thread objects; give it copies.
template <class T>
Task<T> RunInBackground(std::function<T()> work, CancellationToken token = {}) {
    auto state = std::make_shared<detail::BackgroundState<T>>();
    std::thread([state, work = std::move(work)] {
        try {
            if constexpr (std::is_void_v<T>) {
                work();
                state->value.emplace(true);
            } else {
                state->value.emplace(work());
            }
        } catch (...) {
            state->error = std::current_exception();
        }
        state->done.store(true, std::memory_order_release);
    }).detach();
    co_await WaitUntil([state] { return state->done.load(std::memory_order_acquire); }, std::move(token));
    if (state->error) std::rethrow_exception(state->error);
    if constexpr (!std::is_void_v<T>) co_return std::move(*state->value);
}

}  // namespace host
