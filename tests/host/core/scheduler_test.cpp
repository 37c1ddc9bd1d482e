#include "host/core/scheduler.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "host/core/app.h"

// A wait registers with a scheduler and takes itself off again when its frame goes. These tests
// let the scheduler go first in each way the game can: a headless board's clock freed before a
// view still holding the board's tasks, a Use released out of order, an app dropped mid-level.
namespace {

using host::Scheduler;
using host::Task;

struct Lock {
    static inline int held = 0;
    Lock() { ++held; }
    ~Lock() { --held; }
    Lock(const Lock&) = delete;
};

enum class WaitKind { Delay, NextFrame, WaitUntil };

Task<> HoldLockWaiting(WaitKind kind, host::CancellationToken token) {
    Lock lock;
    switch (kind) {
        case WaitKind::Delay:
            co_await host::Delay(10.0, host::TimeKind::Scaled, token);
            break;
        case WaitKind::NextFrame:
            co_await host::NextFrame(token);
            break;
        case WaitKind::WaitUntil:
            co_await host::WaitUntil([] { return false; }, token);
            break;
    }
}

constexpr WaitKind kAllKinds[] = {WaitKind::Delay, WaitKind::NextFrame, WaitKind::WaitUntil};

class SchedulerLifetime : public ::testing::Test {
  protected:
    Scheduler outer;
    Scheduler::Use useOuter{outer};

    // A wait armed on a scheduler of its own, which is then freed; the task is left waiting.
    Task<> ArmedOnAFreedScheduler(WaitKind kind, host::CancellationToken token = {}) {
        auto scheduler = std::make_unique<Scheduler>();
        Task<> task;
        {
            Scheduler::Use use(*scheduler);
            task = HoldLockWaiting(kind, std::move(token));
        }
        EXPECT_EQ(scheduler->WaiterCount(), 1u);
        return task;
    }
};

TEST_F(SchedulerLifetime, AWaitDroppedAfterItsSchedulerReleasesItsFrame) {
    for (const WaitKind kind : kAllKinds) {
        SCOPED_TRACE(static_cast<int>(kind));
        Lock::held = 0;
        auto task = ArmedOnAFreedScheduler(kind);
        EXPECT_EQ(Lock::held, 1);
        task = {};
        EXPECT_EQ(Lock::held, 0);
        EXPECT_EQ(outer.WaiterCount(), 0u);
    }
}

TEST_F(SchedulerLifetime, AWaitCancelledAfterItsSchedulerEndsWithCancelled) {
    for (const WaitKind kind : kAllKinds) {
        SCOPED_TRACE(static_cast<int>(kind));
        Lock::held = 0;
        host::CancellationSource source;
        auto task = ArmedOnAFreedScheduler(kind, source.Token());
        source.Cancel();
        ASSERT_TRUE(task.IsFaulted());
        EXPECT_THROW(task.Result(), host::Cancelled);
        EXPECT_EQ(Lock::held, 0);
    }
}

TEST_F(SchedulerLifetime, UsesReleasedOutOfOrderLeaveTheOuterSchedulerCurrent) {
    auto first = std::make_unique<Scheduler>();
    auto second = std::make_unique<Scheduler>();
    auto useFirst = std::make_unique<Scheduler::Use>(*first);
    auto useSecond = std::make_unique<Scheduler::Use>(*second);
    useFirst.reset();
    EXPECT_EQ(&Scheduler::Current(), second.get());
    useSecond.reset();
    first.reset();
    second.reset();
    EXPECT_EQ(&Scheduler::Current(), &outer);
    auto task = HoldLockWaiting(WaitKind::NextFrame, {});
    EXPECT_EQ(outer.WaiterCount(), 1u);
}

TEST_F(SchedulerLifetime, AUseThatOutlivesItsSchedulerNoLongerNamesIt) {
    auto clock = std::make_unique<Scheduler>();
    std::optional<Scheduler::Use> use(std::in_place, *clock);
    clock.reset();
    EXPECT_EQ(&Scheduler::Current(), &outer);
    auto task = HoldLockWaiting(WaitKind::Delay, {});
    EXPECT_EQ(outer.WaiterCount(), 1u);
}

// Owns a scheduler and lets it go from a task that the scheduler itself resumes.
struct Clock : host::Counted {
    std::unique_ptr<Scheduler> scheduler = std::make_unique<Scheduler>();
    Task<> DropAtNextFrame() {
        co_await host::NextFrame();
        scheduler.reset();
    }
};

TEST_F(SchedulerLifetime, ASchedulerFreedWhileItResumesStopsThere) {
    Lock::held = 0;
    auto clock = host::MakeRef<Clock>();
    Task<> drop;
    Task<> later;
    Task<> timer;
    {
        Scheduler::Use use(*clock->scheduler);
        drop = clock->DropAtNextFrame();
        later = HoldLockWaiting(WaitKind::NextFrame, {});
        timer = HoldLockWaiting(WaitKind::Delay, {});
    }
    clock->scheduler->Tick(20.0);
    EXPECT_TRUE(drop.IsDone());
    EXPECT_FALSE(later.IsDone());
    later = {};
    timer = {};
    EXPECT_EQ(Lock::held, 0);
}

// An app's frame loop and scheduler go with it, in whatever order apps are dropped.
TEST_F(SchedulerLifetime, AppsDroppedOutOfOrderLeaveNoneOfThemRunning) {
    auto first = std::make_unique<host::App>();
    auto second = std::make_unique<host::App>();
    first.reset();
    EXPECT_EQ(&host::App::Get(), second.get());
    EXPECT_EQ(&Scheduler::Current(), &second->GetScheduler());
    Lock::held = 0;
    auto task = HoldLockWaiting(WaitKind::Delay, {});
    second.reset();
    EXPECT_FALSE(host::App::Exists());
    EXPECT_EQ(&Scheduler::Current(), &outer);
    task = {};
    EXPECT_EQ(Lock::held, 0);
}

}  // namespace
