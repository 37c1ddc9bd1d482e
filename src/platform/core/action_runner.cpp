/*
 * Awaits numbered actions one by one inside a single coroutine, with one stopwatch for the action,
 * one for the time since the last frame break and one for the logged total. The budget is tested
 * between actions only, so a long action is not cut short.
 */
#include "platform/core/action_runner.h"

#include "foundation/diagnostics/debugger.h"
#include "host/core/date_time.h"
#include "host/core/scheduler.h"

namespace platform {

namespace {
// "00:00:00.1234567": hours, minutes and seconds with the fraction.
std::string Duration(const host::Stopwatch& watch) {
    return watch.Elapsed().Format("hh\\:mm\\:ss\\.fffffff");
}
}  // namespace

host::Task<> AsyncUtility::RunActions(std::string logName, int count, Action callback, double longTaskTime) {
    using foundation::Debugger;
    // The total leaves out the frames given up; the frame watch runs from the last break.
    auto total = host::Stopwatch::StartNew();
    auto frame = host::Stopwatch::StartNew();
    auto action = host::Stopwatch::StartNew();
    for (int i = 0; i < count; ++i) {
        // With a budget of 0.01 s and actions of 0.004 s, index 2 still starts at 0.008 s, while
        // index 3 finds 0.012 s and waits for the next frame.
        if (frame.ElapsedSeconds() > longTaskTime) {
            Debugger::Verbose(fmt::format("RunActions: {}: {}: overtime: {}", logName, i, Duration(frame)));
            total.Stop();
            co_await host::NextFrame();
            total.Start();
            frame.Restart();
        }
        Debugger::Verbose(fmt::format("RunActions: {}: START {}", logName, i));
        action.Restart();
        co_await callback(i);
        Debugger::Verbose(fmt::format("RunActions: {}: END {}: Elapsed: {}, Total: {}", logName, i,
                                      Duration(action), Duration(total)));
    }
    Debugger::Verbose(fmt::format("RunActions: {}: END ALL : {}", logName, Duration(total)));
}

}  // namespace platform
