#pragma once
// Running work later or elsewhere from code that is not a scene component: an action after some
// frames or seconds, and a callback from another thread on the main thread. Routines are
// host::Task coroutines; composing them is co_await in sequence or host::WhenAll.

#include <functional>
#include <mutex>

#include "host/core/task.h"

namespace host {
class Scheduler;
}

namespace foundation {

class TaskRunner {
  public:
    TaskRunner();
    ~TaskRunner();
    TaskRunner(const TaskRunner&) = delete;
    TaskRunner& operator=(const TaskRunner&) = delete;
    // The app's runner; first use must be on the main thread.
    static TaskRunner& Instance();

    // On the main thread: runs `action` at once. From another thread: queues it for the next frame,
    // after actions queued earlier. A failing action is logged and the others still run.
    void ExecuteOnMainThread(std::function<void()> action);
    // From any thread, the main one included: runs `action` on the main thread in a later frame,
    // after actions queued earlier, never inside this call. For a completion that must not run
    // in the middle of the code that finished the work.
    void QueueOnMainThread(std::function<void()> action);

    // Calls `action` after `frames` frames; with 0 or fewer, at once.
    void DoNextFrame(std::function<void()> action, int frames = 1);
    // Calls `action` after `seconds` of scaled game time.
    void DoSecondsAfter(std::function<void()> action, double seconds);
    // A routine nobody awaits; it belongs to the app's scope, which logs its failure.
    void StartRoutine(host::Task<> routine);

  private:
    host::Scheduler* scheduler_;
    std::mutex queueMutex_;
    int queued_ = 0;
};

// ExecuteOnMainThread of the app's runner, for callbacks of outside libraries. From another
// thread it reaches a runner made earlier without looking it up among the app's services, which
// the main thread may be changing at that moment.
void ExecuteOnMainThread(std::function<void()> action);

}  // namespace foundation
