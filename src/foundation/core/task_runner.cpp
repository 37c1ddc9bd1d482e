/*
 * Carries callbacks to the main thread through the host's scheduler and runs delayed actions as
 * coroutines in the app's task scope. The constructor publishes the runner in an atomic pointer,
 * which the free ExecuteOnMainThread reads from other threads, and the destructor withdraws it.
 * The main thread therefore has to make the runner before another thread relies on it.
 */
#include "foundation/core/task_runner.h"

#include <atomic>
#include <exception>

#include "foundation/diagnostics/debugger.h"
#include "host/core/app.h"
#include "host/core/scheduler.h"

namespace foundation {
namespace {

// The action is taken by value so that it lives in the coroutine frame across the waits, after the
// caller has returned.
host::Task<> RunAfterFrames(int frames, std::function<void()> action) {
    for (int i = 0; i < frames; ++i)
        co_await host::NextFrame();
    action();
}

host::Task<> RunAfterSeconds(double seconds, std::function<void()> action) {
    co_await host::Delay(seconds);
    action();
}

// The runner of the running app, for calls from other threads.
std::atomic<TaskRunner*> liveRunner = nullptr;

}  // namespace

TaskRunner::TaskRunner() : scheduler_(&host::App::Get().GetScheduler()) {
    liveRunner = this;
}

TaskRunner::~TaskRunner() {
    TaskRunner* self = this;
    // Clears the pointer only while it still names this runner, so one published later is left
    // alone.
    liveRunner.compare_exchange_strong(self, nullptr);
}

TaskRunner& TaskRunner::Instance() {
    return host::App::Get().Service<TaskRunner>();
}

void TaskRunner::ExecuteOnMainThread(std::function<void()> action) {
    if (Debugger::IsMainThread()) {
        action();
        return;
    }
    QueueOnMainThread(std::move(action));
}

void TaskRunner::QueueOnMainThread(std::function<void()> action) {
    int length = 0;
    {
        std::lock_guard lock(queueMutex_);
        length = ++queued_;
    }
    Debugger::Verbose(fmt::format("TaskComponent.ExecuteOnMainThread Registered: {}", length));
    scheduler_->Post([this, action = std::move(action)] {
        int waiting = 0;
        {
            // The lock is released before the action runs, so an action may queue another without
            // deadlocking on this mutex.
            std::lock_guard lock(queueMutex_);
            // The logged number includes this action: three queued together log 3, 2 and 1.
            waiting = queued_--;
        }
        Debugger::Verbose(fmt::format("TaskComponent.Update Trying Action: {}", waiting));
        try {
            action();
        } catch (const std::exception& e) {
            Debugger::Error(fmt::format("TaskComponent.Update Exception: {}", e.what()));
        } catch (...) {
            Debugger::Error("TaskComponent.Update Exception: unknown error");
        }
    });
}

void TaskRunner::DoNextFrame(std::function<void()> action, int frames) {
    if (frames <= 0) {
        action();
        return;
    }
    StartRoutine(RunAfterFrames(frames, std::move(action)));
}

void TaskRunner::DoSecondsAfter(std::function<void()> action, double seconds) {
    StartRoutine(RunAfterSeconds(seconds, std::move(action)));
}

void TaskRunner::StartRoutine(host::Task<> routine) {
    host::App::Get().Tasks().Start(std::move(routine));
}

void ExecuteOnMainThread(std::function<void()> action) {
    TaskRunner* runner = Debugger::IsMainThread() ? nullptr : liveRunner.load();
    (runner ? *runner : TaskRunner::Instance()).ExecuteOnMainThread(std::move(action));
}

}  // namespace foundation
