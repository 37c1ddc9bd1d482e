/*
 * Runs several tasks and answers with the index of the first to finish. WhenAny hands them to
 * FirstOf, which wraps each in a WatchForAny; the watchers share one state, and the earliest
 * result or error wakes the waiting FirstOf.
 */
#include "host/core/completion.h"

#include <stdexcept>

namespace host {

Task<> detail::WatchForAny(Task<> task, Ref<CompletionState<std::size_t>> first, std::size_t index) {
    try {
        co_await task;
    } catch (...) {
        if (!first->IsDone()) {
            first->error = std::current_exception();
            first->Wake();
        }
        co_return;
    }
    if (!first->IsDone()) {
        first->value.emplace(index);
        first->Wake();
    }
}

namespace {

Task<std::size_t> FirstOf(std::vector<Task<>> tasks) {
    auto first = MakeRef<detail::CompletionState<std::size_t>>();
    std::vector<Task<>> watchers;
    watchers.reserve(tasks.size());
    // If a watched task has already finished, the loop stops and the rest are never watched. The
    // vector owns the watchers, so it must outlive the await.
    for (std::size_t i = 0; i < tasks.size() && !first->IsDone(); ++i) {
        watchers.push_back(detail::WatchForAny(std::move(tasks[i]), first, i));
    }
    tasks.clear();  // those never watched lost before they began; the frame would keep them running
    co_return co_await detail::CompletionAwaiter<std::size_t>(first);
}

}  // namespace

Task<std::size_t> WhenAny(std::vector<Task<>> tasks) {
    if (tasks.empty())
        return Task<std::size_t>::FromError(
            std::make_exception_ptr(std::invalid_argument("WhenAny of no tasks")));
    return FirstOf(std::move(tasks));
}

}  // namespace host
