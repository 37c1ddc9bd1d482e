#pragma once
// Runs numbered asynchronous actions one after another on the frame loop. Once the actions
// started since the last frame break have used more than a budget, the rest of the frame is given
// up before the next one starts, so a long start-up keeps the frames coming. Every action's
// start, end and duration are logged at verbose level.

#include <functional>
#include <string>

#include "host/core/task.h"

namespace platform {

// A fraction between 0 and 1 reported by a step; an empty sink hears nothing.
using ProgressSink = std::function<void(float)>;

// Reports `fraction` into `sink` when there is one.
inline void Report(const ProgressSink& sink, float fraction) {
    if (sink) sink(fraction);
}

class AsyncUtility {
  public:
    using Action = std::function<host::Task<>(int index)>;

    // Runs actions 0 .. count - 1 in order. Completes when the last has completed; fails with the
    // first error, thrown by `callback` or by an awaited task, and starts nothing after it. The
    // budget check comes before each action, so the run never ends with a frame break.
    static host::Task<> RunActions(std::string logName, int count, Action callback, double longTaskTime);
};

}  // namespace platform
