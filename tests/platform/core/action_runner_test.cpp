/*
 * Drives RunActions with counted lambdas and checks the returned task, the order of the calls and
 * the log lines. A test that depends on time moves a DeviceClock by hand inside the action, so the
 * 0.1 s budget is spent in exact amounts. When an action waits, the test pumps frames through
 * PlatformApp until the task is done. LogCapture then shows what was reported as START, END or
 * overtime.
 */
#include "platform/core/action_runner.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "foundation/support/device_clock.h"
#include "host/core/scheduler.h"
#include "platform/support/platform_app.h"
#include "support/log_capture.h"

namespace {

using platform::AsyncUtility;

// Adds one per matching line, even if the text occurs twice in that line.
int CountLines(const test::LogCapture& log, const std::string& text) {
    int count = 0;
    for (const auto& line : log.Lines())
        count += line.message.find(text) != std::string::npos;
    return count;
}

TEST(RunActions, NoActionLogsOnlyTheEndAndCompletesAtOnce) {
    test::PlatformApp run;
    test::LogCapture log;
    // The action throws when called, so a stray call would show up as a faulted task.
    const auto task =
        AsyncUtility::RunActions("Empty", 0, [](int) -> host::Task<> { throw std::logic_error("ran"); }, 0.1);
    ASSERT_TRUE(task.IsDone());
    EXPECT_FALSE(task.IsFaulted());
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].message.rfind("RunActions: Empty: END ALL : 00:00:00", 0), 0u);
}

TEST(RunActions, QuickActionsRunInTheCallersFrameInOrder) {
    test::PlatformApp run;
    test::DeviceClock clock;
    test::LogCapture log;
    std::vector<int> ran;
    const auto task = AsyncUtility::RunActions(
        "Quick", 6,
        [&](int i) {
            ran.push_back(i);
            // Six actions of 0.001 s use 0.006 s of the 0.1 s budget, so no frame break is due.
            clock.Pass(0.001);
            return host::Task<>::Done();
        },
        0.1);
    EXPECT_TRUE(task.IsDone());
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(CountLines(log, "overtime"), 0);
    EXPECT_EQ(CountLines(log, "RunActions: Quick: START"), 6);
    EXPECT_EQ(CountLines(log, "RunActions: Quick: END 5: Elapsed: 00:00:00.001"), 1);
}

TEST(RunActions, ALongActionIsFollowedByOneFrameBreakThenTheBudgetStartsAgain) {
    test::PlatformApp run;
    test::DeviceClock clock;
    test::LogCapture log;
    std::vector<std::uint64_t> startedAt;
    const auto task = AsyncUtility::RunActions(
        "Long", 3,
        [&](int i) {
            startedAt.push_back(run.App().Time().frameCount);
            if (i == 0) {
                clock.Pass(0.25);  // a quarter second spent, then a frame awaited
                return host::NextFrameTask();
            }
            clock.Pass(0.04);
            return host::Task<>::Done();
        },
        0.1);
    EXPECT_FALSE(task.IsDone());
    EXPECT_EQ(run.RunUntilDone(task), 2);  // the awaited frame, then the break
    ASSERT_EQ(startedAt.size(), 3u);
    EXPECT_EQ(startedAt[1], startedAt[0] + 2);
    // Had the 0.25 s been carried over the break, action 2 would have begun a frame later.
    EXPECT_EQ(startedAt[2], startedAt[1]);  // 0.04 s after the break is within budget
    EXPECT_EQ(CountLines(log, "RunActions: Long: 1: overtime: 00:00:00.25"), 1);
    EXPECT_EQ(CountLines(log, "overtime"), 1);
}

TEST(RunActions, AFailureStopsTheRunAndFailsItsTask) {
    test::PlatformApp run;
    test::LogCapture log;
    // An action can fail by throwing before it has a task to return, or by returning a faulted
    // task; both must end in the same faulted run.
    for (const bool throwsBeforeTask : {false, true}) {
        std::vector<int> ran;
        const auto task = AsyncUtility::RunActions(
            "Fail", 4,
            [&](int i) {
                ran.push_back(i);
                if (i == 1) {
                    if (throwsBeforeTask) throw std::runtime_error("step two");
                    return host::Task<>::FromError(std::make_exception_ptr(std::runtime_error("step two")));
                }
                return host::Task<>::Done();
            },
            0.1);
        ASSERT_TRUE(task.IsFaulted());
        EXPECT_EQ(ran, (std::vector<int>{0, 1}));
        try {
            std::rethrow_exception(task.Error());
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "step two");
        }
    }
    // The log is shared by both passes, so these zero counts cover both kinds of failure.
    EXPECT_EQ(CountLines(log, "RunActions: Fail: END 1"), 0);
    EXPECT_EQ(CountLines(log, "END ALL"), 0);
}

}  // namespace
