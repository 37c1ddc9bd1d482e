#include "host/core/task.h"

#include <gtest/gtest.h>

#include <functional>

#include "host/core/app.h"
#include "host/core/completion.h"
#include "host/core/scheduler.h"
#include "support/log_capture.h"

namespace {

using host::Delay;
using host::NextFrame;
using host::Ref;
using host::Task;
using host::TaskScope;

// Counts live instances so that tests can see frames and objects being freed.
struct Tracked : host::Counted {
    static inline int alive = 0;
    Tracked() { ++alive; }
    ~Tracked() override { --alive; }

    int steps = 0;
    Task<> WaitFrames(int frames) {
        for (int i = 0; i < frames; ++i) {
            co_await NextFrame();
            ++steps;
        }
    }
};

struct Lock {
    static inline int held = 0;
    Lock() { ++held; }
    ~Lock() { --held; }
    Lock(const Lock&) = delete;
};

Task<int> Immediate(int value) {
    co_return value;
}
Task<int> AfterFrame(int value) {
    co_await NextFrame();
    co_return value;
}
Task<> Throws() {
    co_await NextFrame();
    throw std::runtime_error("boom");
}
Task<> HoldLockForever() {
    Lock lock;
    co_await Delay(1e9);
}

class TaskTest : public ::testing::Test {
  protected:
    host::Scheduler scheduler;
    host::Scheduler::Use use{scheduler};
    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            scheduler.Tick(1.0 / 60);
    }
};

TEST_F(TaskTest, FinishesInlineWithNothingToWait) {
    auto task = Immediate(7);
    ASSERT_TRUE(task.IsDone());
    EXPECT_EQ(task.Result(), 7);
    auto ready = Task<int>::FromResult(3);
    EXPECT_TRUE(ready.IsDone());
    EXPECT_EQ(ready.Result(), 3);
}

TEST_F(TaskTest, AwaitsAcrossFramesAndPropagatesErrors) {
    auto task = AfterFrame(5);
    EXPECT_FALSE(task.IsDone());
    Frames(1);
    ASSERT_TRUE(task.IsDone());
    EXPECT_EQ(task.Result(), 5);

    auto failing = Throws();
    Frames(1);
    EXPECT_TRUE(failing.IsFaulted());
    EXPECT_THROW(failing.Result(), std::runtime_error);
}

TEST_F(TaskTest, RetainsItsObjectWhileRunning) {
    Tracked::alive = 0;
    Task<> task;
    {
        auto object = host::MakeRef<Tracked>();
        task = object->WaitFrames(2);
    }
    EXPECT_EQ(Tracked::alive, 1);
    Frames(2);
    EXPECT_TRUE(task.IsDone());
    EXPECT_EQ(Tracked::alive, 0);
}

Task<int> StepsOfMany(Tracked& a, Tracked& b, Tracked* c, Tracked* none, Tracked& d, Tracked& e) {
    co_await NextFrame();
    co_return a.steps + b.steps + c->steps + d.steps + e.steps + (none ? 1 : 0);
}

TEST_F(TaskTest, RetainsMoreLinksThanItKeepsInPlace) {
    Tracked::alive = 0;
    Task<int> task;
    {
        std::vector<Ref<Tracked>> objects;
        for (int i = 0; i < 5; ++i) {
            objects.push_back(host::MakeRef<Tracked>());
            objects.back()->steps = i + 1;
        }
        task = StepsOfMany(*objects[0], *objects[1], objects[2].Get(), nullptr, *objects[3], *objects[4]);
    }
    EXPECT_EQ(Tracked::alive, 5);
    Frames(1);
    ASSERT_TRUE(task.IsDone());
    EXPECT_EQ(task.Result(), 15);
    EXPECT_EQ(Tracked::alive, 0);

    // Dropped while it waits, it lets go of every link, those beyond the first four too.
    {
        std::vector<Ref<Tracked>> objects;
        for (int i = 0; i < 6; ++i)
            objects.push_back(host::MakeRef<Tracked>());
        task = StepsOfMany(*objects[0], *objects[1], objects[2].Get(), objects[3].Get(), *objects[4],
                           *objects[5]);
    }
    EXPECT_EQ(Tracked::alive, 6);
    task = Task<int>();
    EXPECT_EQ(Tracked::alive, 0);
}

Task<int> StepsOfCopy(Tracked copy) {
    co_await NextFrame();
    co_return copy.steps;
}

TEST_F(TaskTest, ACountedArgumentTakenByValueIsTheFramesOwnCopy) {
    auto task = [] {
        Tracked original;
        original.steps = 5;
        return StepsOfCopy(original);
    }();
    Frames(1);  // finishing must not release the copy as if the task had retained it
    ASSERT_TRUE(task.IsDone());
    EXPECT_EQ(task.Result(), 5);
}

TEST_F(TaskTest, DroppingATaskCancelsItAndReleasesLocks) {
    Lock::held = 0;
    {
        auto task = HoldLockForever();
        EXPECT_EQ(Lock::held, 1);
    }
    EXPECT_EQ(Lock::held, 0);
    EXPECT_EQ(scheduler.WaiterCount(), 0u);
}

TEST_F(TaskTest, ClosingAScopeDestroysWaitingTasks) {
    Lock::held = 0;
    TaskScope scope("test");
    scope.Start(HoldLockForever());
    scope.Start(HoldLockForever());
    EXPECT_EQ(scope.Count(), 2u);
    EXPECT_EQ(Lock::held, 2);
    scope.Close();
    EXPECT_EQ(scope.Count(), 0u);
    EXPECT_EQ(Lock::held, 0);
    EXPECT_EQ(scheduler.WaiterCount(), 0u);
}

struct SelfClosing : host::Counted {
    TaskScope scope{"self"};
    bool reachedAfterClose = false;
    bool resumedAfterWait = false;
    Task<> Run() {
        Lock lock;
        co_await NextFrame();
        scope.Close();  // closes the scope that owns this very task
        reachedAfterClose = true;
        co_await NextFrame();
        resumedAfterWait = true;
    }
};

TEST_F(TaskTest, ATaskThatClosesItsOwnScopeStopsAtItsNextWait) {
    Lock::held = 0;
    auto owner = host::MakeRef<SelfClosing>();
    owner->scope.Start(owner->Run());
    Frames(3);
    EXPECT_TRUE(owner->reachedAfterClose);
    EXPECT_FALSE(owner->resumedAfterWait);
    EXPECT_EQ(Lock::held, 0);
    EXPECT_EQ(scheduler.WaiterCount(), 0u);
}

TEST_F(TaskTest, ScopeLogsFailures) {
    test::LogCapture log;
    TaskScope scope("board");
    scope.Start(Throws());
    Frames(1);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(log.Errors()[0].category, "board");
    EXPECT_TRUE(log.Contains("boom"));
}

TEST_F(TaskTest, UnobservedErrorOfADroppedTaskIsLogged) {
    test::LogCapture log;
    {
        auto task = Throws();
        Frames(1);
    }
    EXPECT_TRUE(log.Contains("unobserved"));
}

Task<int> SumOfFinished(int count) {
    int sum = 0;
    for (int i = 0; i < count; ++i)
        sum += co_await Immediate(1);
    co_return sum;
}

TEST_F(TaskTest, AMillionAwaitsOfFinishedTasksDoNotGrowTheStack) {
    auto task = SumOfFinished(1'000'000);
    ASSERT_TRUE(task.IsDone());
    EXPECT_EQ(task.Result(), 1'000'000);
}

TEST_F(TaskTest, DelaysFollowTheirClock) {
    scheduler.SetTimeScale(0.5);
    Task<> scaled = host::DelayTask(1.0);
    Task<> unscaled = host::DelayTask(1.0, host::TimeKind::Unscaled);
    Frames(61);
    EXPECT_FALSE(scaled.IsDone());
    EXPECT_TRUE(unscaled.IsDone());
    Frames(60);
    EXPECT_TRUE(scaled.IsDone());
}

// SleepsThrough foretells whether ticks would resume anything: each wait's answer for every count
// of ticks is what those ticks then do to it.
TEST_F(TaskTest, SleepsThroughAnswersWhetherTheTicksWouldResumeAWait) {
    struct Case {
        const char* what;
        std::function<Task<>()> wait;
        double timeScale;
    };
    const Case cases[] = {
        {"nothing waits", [] { return Task<>::Done(); }, 1.0},
        {"a delay of a tenth of a second", [] { return host::DelayTask(0.1); }, 1.0},
        {"a scaled delay at half speed", [] { return host::DelayTask(0.1); }, 0.5},
        {"an unscaled delay at half speed", [] { return host::DelayTask(0.1, host::TimeKind::Unscaled); },
         0.5},
        {"a delay of real time", [] { return host::DelayTask(0.05, host::TimeKind::Real); }, 1.0},
        {"the next frame", [] { return host::NextFrameTask(); }, 1.0},
        {"a condition", [] { return host::WaitUntilTask([] { return true; }); }, 1.0},
    };
    for (const Case& c : cases) {
        for (int ticks = 1; ticks <= 14; ++ticks) {
            host::Scheduler clock;
            host::Scheduler::Use useClock(clock);
            clock.SetTimeScale(c.timeScale);
            clock.Tick(1.0 / 60);  // the clocks stand off zero, as a board's do in play
            Task<> task = c.wait();
            const bool waits = !task.IsDone();
            const bool asleep = clock.SleepsThrough(1.0 / 60, ticks);
            for (int i = 0; i < ticks; ++i)
                clock.Tick(1.0 / 60);
            EXPECT_EQ(asleep, !(waits && task.IsDone())) << c.what << ", " << ticks << " ticks";
        }
    }
    host::Scheduler clock;
    clock.Post([] {});
    EXPECT_FALSE(clock.SleepsThrough(1.0 / 60, 1)) << "posted work runs at the next tick";
    EXPECT_TRUE(clock.SleepsThrough(1.0 / 60, 0));
}

Task<> SettlingFrame() {
    co_await host::NextFrame(host::NextFrame::Settling{});
}

// A settling frame wait resumes at the next tick as any frame wait does, and only a question that
// leaves settling out sleeps past it; a plain frame wait beside it still wakes.
TEST_F(TaskTest, ASettlingFrameWaitIsLeftOutOnlyWhereAsked) {
    host::Scheduler clock;
    host::Scheduler::Use useClock(clock);
    Task<> settling = SettlingFrame();
    EXPECT_FALSE(clock.SleepsThrough(1.0 / 60, 1));
    EXPECT_TRUE(clock.SleepsThrough(1.0 / 60, 1, false));
    Task<> plain = host::NextFrameTask();
    EXPECT_FALSE(clock.SleepsThrough(1.0 / 60, 1, false));
    clock.Tick(1.0 / 60);
    EXPECT_TRUE(settling.IsDone());
    EXPECT_TRUE(plain.IsDone());
}

Task<> SettlingDelay(double seconds) {
    co_await host::Delay(host::Settling{}, seconds);
}

// A settling delay resumes at its due tick as any delay does; a question that leaves settling out
// sleeps past it, but not past a plain delay due in the same ticks.
TEST_F(TaskTest, ASettlingDelayIsLeftOutOnlyWhereAsked) {
    host::Scheduler clock;
    host::Scheduler::Use useClock(clock);
    Task<> settling = SettlingDelay(0.05);
    EXPECT_TRUE(clock.SleepsThrough(1.0 / 60, 2));
    EXPECT_FALSE(clock.SleepsThrough(1.0 / 60, 4));
    EXPECT_TRUE(clock.SleepsThrough(1.0 / 60, 4, false));
    Task<> plain = host::DelayTask(0.1);
    EXPECT_TRUE(clock.SleepsThrough(1.0 / 60, 4, false)) << "the plain delay is due later";
    EXPECT_FALSE(clock.SleepsThrough(1.0 / 60, 8, false));
    for (int i = 0; i < 4; ++i)
        clock.Tick(1.0 / 60);
    EXPECT_TRUE(settling.IsDone());
    EXPECT_FALSE(plain.IsDone());
}

// A tick that would run nobody's code only moves the clocks; a later timer sleeps through it. The
// tick that makes the timer due, a frame wait or posted work is left to Tick, clocks unmoved.
TEST_F(TaskTest, AnIdleTickMovesOnlyTheClocksAndLeavesAnythingThatWakesToTick) {
    host::Scheduler clock;
    host::Scheduler::Use useClock(clock);
    constexpr double kFrame = 1.0 / 60;
    EXPECT_TRUE(clock.TickIdle(kFrame));
    Task<> delay = host::DelayTask(0.04);  // due at the third tick from here
    EXPECT_TRUE(clock.TickIdle(kFrame));
    EXPECT_TRUE(clock.TickIdle(kFrame));
    EXPECT_EQ(clock.Time().frameCount, 3u);
    EXPECT_FALSE(clock.TickIdle(kFrame));
    EXPECT_EQ(clock.Time().frameCount, 3u);
    EXPECT_FALSE(delay.IsDone());
    clock.Tick(kFrame);
    EXPECT_TRUE(delay.IsDone());

    Task<> frame = host::NextFrameTask();
    EXPECT_FALSE(clock.TickIdle(kFrame));
    clock.Tick(kFrame);
    EXPECT_TRUE(frame.IsDone());
    bool ran = false;
    clock.Post([&ran] { ran = true; });
    EXPECT_FALSE(clock.TickIdle(kFrame));
    EXPECT_FALSE(ran);
    EXPECT_EQ(clock.Time().frameCount, 5u);
}

TEST_F(TaskTest, WaitUntilNeverCompletesInline) {
    Task<> task = host::WaitUntilTask([] { return true; });
    EXPECT_FALSE(task.IsDone());
    Frames(1);
    EXPECT_TRUE(task.IsDone());
}

TEST_F(TaskTest, CancellationFailsTheAwaitAndLinkedTokensFollowTheirParents) {
    host::CancellationSource parent;
    auto linked = host::CancellationSource::Linked({parent.Token()});
    Task<> task = host::DelayTask(10, host::TimeKind::Scaled, linked.Token());
    parent.Cancel();
    ASSERT_TRUE(task.IsDone());
    EXPECT_THROW(task.Result(), host::Cancelled);
    EXPECT_EQ(scheduler.WaiterCount(), 0u);

    // Linked to several, the source follows whichever fires, and one already fired cancels it.
    host::CancellationSource first, second;
    auto both = host::CancellationSource::Linked({first.Token(), host::CancellationToken(), second.Token()});
    second.Cancel();
    EXPECT_TRUE(both.IsCancellationRequested());
    EXPECT_FALSE(first.IsCancellationRequested());
    EXPECT_TRUE(host::CancellationSource::Linked(second.Token()).IsCancellationRequested());
}

// Drops another waiting task once its own wait is cancelled.
struct Dropper : host::Counted {
    Task<> victim;
    Task<> WaitThenDrop(host::CancellationToken token) {
        try {
            co_await NextFrame(token);
        } catch (const host::Cancelled&) {
            victim = Task<>();
            throw;
        }
    }
};

TEST_F(TaskTest, ATokenWakesEveryWaitOnItWhileAWokenTaskFreesAnother) {
    host::CancellationSource source;
    auto dropper = host::MakeRef<Dropper>();
    Task<> first = dropper->WaitThenDrop(source.Token());
    dropper->victim = host::DelayTask(10, host::TimeKind::Scaled, source.Token());
    Task<> last = host::NextFrameTask(source.Token());
    EXPECT_EQ(scheduler.WaiterCount(), 3u);

    source.Cancel();
    ASSERT_TRUE(first.IsDone());
    EXPECT_THROW(first.Result(), host::Cancelled);
    ASSERT_TRUE(last.IsDone());
    EXPECT_THROW(last.Result(), host::Cancelled);
    EXPECT_EQ(scheduler.WaiterCount(), 0u);
    Frames(2);  // nothing of the freed wait is left on the scheduler or the token
}

TEST_F(TaskTest, CompletionSourceWakesEveryWaiter) {
    host::CompletionSource<int> source;
    auto a = source.GetTask();
    auto b = source.GetTask();
    EXPECT_FALSE(a.IsDone());
    EXPECT_TRUE(source.TrySetResult(4));
    EXPECT_FALSE(source.TrySetResult(5));
    EXPECT_EQ(a.Result(), 4);
    EXPECT_EQ(b.Result(), 4);
}

TEST_F(TaskTest, WhenAllAndWhenAny) {
    std::vector<Task<>> all;
    all.push_back(host::DelayTask(0.1));
    all.push_back(host::DelayTask(0.2));
    auto both = host::WhenAll(std::move(all));
    Frames(7);
    EXPECT_FALSE(both.IsDone());
    Frames(7);
    EXPECT_TRUE(both.IsDone());

    Lock::held = 0;
    std::vector<Task<>> any;
    any.push_back(HoldLockForever());
    any.push_back(host::DelayTask(0.05));
    auto first = host::WhenAny(std::move(any));
    Frames(4);
    ASSERT_TRUE(first.IsDone());
    EXPECT_EQ(first.Result(), 1u);
    EXPECT_EQ(Lock::held, 0);  // the loser was cancelled

    // Of nothing: all of none have finished; the first of none never will, which is an error.
    auto none = host::WhenAll({});
    ASSERT_TRUE(none.IsDone());
    EXPECT_NO_THROW(none.Result());
    auto noFirst = host::WhenAny({});
    ASSERT_TRUE(noFirst.IsDone());
    EXPECT_THROW(noFirst.Result(), std::invalid_argument);
}

Task<> SuspendedForever() {
    co_await std::suspend_always();
}

TEST_F(TaskTest, AThreadKeepsFreedFramesOnlyOnceItHasMadeOne) {
    // Only a thread that made a frame frees its lists as it ends; one that only frees frames made
    // elsewhere would otherwise leave them in lists that nothing frees.
    std::vector<Task<>> madeHere;
    for (int i = 0; i < 8; ++i)
        madeHere.push_back(SuspendedForever());
    std::size_t keptByFreer = 1;
    std::thread([&] {
        madeHere.clear();
        keptByFreer = host::detail::KeptFrames();
    }).join();
    EXPECT_EQ(keptByFreer, 0u);

    std::size_t keptByMaker = 0;
    std::thread([&] {
        {
            auto task = SuspendedForever();
        }
        keptByMaker = host::detail::KeptFrames();
    }).join();
#ifdef GF_SANITIZE
    EXPECT_EQ(keptByMaker, 0u);  // every frame is plain new, for the sanitizers to see
#else
    EXPECT_EQ(keptByMaker, 1u);
#endif
}

TEST_F(TaskTest, PostFromAnotherThreadRunsAtTheNextTick) {
    int value = 0;
    std::thread worker([&] { scheduler.Post([&] { value = 1; }); });
    worker.join();
    EXPECT_EQ(value, 0);
    Frames(1);
    EXPECT_EQ(value, 1);
}

}  // namespace

namespace {

// A task held by one object and awaited by a task of another.
struct Awaited : host::Counted {
    Task<> inner;
    Task<> AwaitInner() { co_await inner; }
};

TEST_F(TaskTest, ATaskDestroyedWhileAwaitingAnotherIsNotResumedByIt) {
    auto holder = host::MakeRef<Awaited>();
    holder->inner = host::DelayTask(0.05);
    auto outer = holder->AwaitInner();
    outer = {};  // the waiting frame is freed while the inner task still runs
    Frames(4);   // the inner task finishes and must not resume the freed frame
    EXPECT_TRUE(holder->inner.IsDone());

    // The other way round: the awaited task goes first, then its waiter.
    holder->inner = host::DelayTask(1);
    outer = holder->AwaitInner();
    holder->inner = {};
    outer = {};
    EXPECT_EQ(scheduler.WaiterCount(), 0u);
}

// A task that drops itself while it runs, and then waits once more or returns.
struct SelfDropping : host::Counted {
    Task<> inner;
    bool waitAfterDrop = false;
    Task<> DropItself() {
        co_await NextFrame();
        inner = {};
        if (waitAfterDrop) co_await NextFrame();
    }
    Task<> AwaitInner() { co_await inner; }
};

TEST_F(TaskTest, ATaskAwaitingOneThatIsCancelledWakesWithCancelled) {
    Lock::held = 0;
    auto holder = host::MakeRef<Awaited>();
    holder->inner = HoldLockForever();
    auto outer = holder->AwaitInner();
    holder->inner = {};
    ASSERT_TRUE(outer.IsDone());
    EXPECT_THROW(outer.Result(), host::Cancelled);
    EXPECT_EQ(Lock::held, 0);

    // Dropped while it runs, the awaited task stops at its next wait or at its end; its awaiter
    // wakes then.
    for (const bool waitAfterDrop : {true, false}) {
        auto dropping = host::MakeRef<SelfDropping>();
        dropping->waitAfterDrop = waitAfterDrop;
        dropping->inner = dropping->DropItself();
        auto waiting = dropping->AwaitInner();
        Frames(1);
        ASSERT_TRUE(waiting.IsDone()) << "wait after drop " << waitAfterDrop;
        EXPECT_THROW(waiting.Result(), host::Cancelled);
    }
    EXPECT_EQ(scheduler.WaiterCount(), 0u);
}

TEST_F(TaskTest, WhenAnyCancelsTheLosersWhenItFinishes) {
    Lock::held = 0;
    std::vector<Task<>> any;
    any.push_back(host::DelayTask(0.05));
    any.push_back(HoldLockForever());
    auto first = host::WhenAny(std::move(any));
    Frames(4);
    ASSERT_TRUE(first.IsDone());
    EXPECT_EQ(Lock::held, 0);
    EXPECT_EQ(scheduler.WaiterCount(), 0u);

    // A first task that has already failed: its error is the result and the rest do not run on.
    std::vector<Task<>> failing;
    failing.push_back(Task<>::FromError(std::make_exception_ptr(std::runtime_error("first"))));
    failing.push_back(HoldLockForever());
    auto failed = host::WhenAny(std::move(failing));
    ASSERT_TRUE(failed.IsDone());
    EXPECT_THROW(failed.Result(), std::runtime_error);
    EXPECT_EQ(Lock::held, 0);
}

}  // namespace

namespace {

// A condition that ends its own wait: it cancels the token the wait is bound to and drops the
// task, then reads its own capture, and returns or throws.
struct SelfEnding : host::Counted {
    host::CancellationSource source;
    Task<> task;
    std::size_t seen = 0;
    bool throwAfter = false;

    Task<> Wait() {
        co_await host::WaitUntil(
            [this, label = std::string("read after the wait has gone")] {
                source.Cancel();
                task = {};
                seen = label.size();
                if (throwAfter) throw std::runtime_error(label);
                return true;
            },
            source.Token());
    }
};

TEST_F(TaskTest, AConditionMayEndItsOwnWait) {
    for (const bool throwAfter : {false, true}) {
        auto owner = host::MakeRef<SelfEnding>();
        owner->throwAfter = throwAfter;
        owner->task = owner->Wait();
        Frames(1);
        EXPECT_GT(owner->seen, 0u);
        EXPECT_EQ(scheduler.WaiterCount(), 0u);
    }
}

}  // namespace

namespace {

// Kept alive only by its own task, as an object is while it runs a member task of its own.
struct OwnTask : host::Counted {
    Task<> task;
    Task<> Run() { co_await NextFrame(); }
};

TEST_F(TaskTest, ReplacingATaskThatHoldsTheLastReferenceToItsOwner) {
    auto holder = host::MakeRef<OwnTask>();
    OwnTask* owner = holder.Get();
    owner->task = owner->Run();
    holder.Reset();
    owner->task = {};  // frees the frame, then the owner, which holds this very task
    EXPECT_EQ(scheduler.WaiterCount(), 0u);
}

}  // namespace

namespace {

TEST_F(TaskTest, AWaitStartedByPostedWorkResumesAtALaterTick) {
    Task<> wait;
    scheduler.Post([&] { wait = host::NextFrameTask(); });
    Frames(1);
    EXPECT_FALSE(wait.IsDone());
    Frames(1);
    EXPECT_TRUE(wait.IsDone());
}

}  // namespace

namespace {

// Frame waits that act on each other as they wake.
struct FrameWaits : host::Counted {
    std::vector<int> woke;
    Task<> third, fourth;
    host::CancellationSource source;

    Task<> Wait(int id, host::CancellationToken token) {
        co_await NextFrame(std::move(token));
        woke.push_back(id);
        if (id != 1) co_return;
        third = Task<>();  // dropped while it waits later in this tick
        source.Cancel();
        fourth = Wait(4, {});
    }
};

TEST_F(TaskTest, FrameWaitsWakeInOrderOnceEachAndOnlyThoseStartedBeforeTheTick) {
    auto waits = host::MakeRef<FrameWaits>();
    Task<> first = waits->Wait(1, {});
    Task<> second = waits->Wait(2, {});
    waits->third = waits->Wait(3, {});
    Task<> cancelled = waits->Wait(5, waits->source.Token());
    Frames(1);
    // The first dropped the third and cancelled the fifth (which woke at once, with Cancelled);
    // the fourth began during the tick.
    EXPECT_EQ(waits->woke, (std::vector<int>{1, 2}));
    ASSERT_TRUE(cancelled.IsDone());
    EXPECT_THROW(cancelled.Result(), host::Cancelled);
    EXPECT_FALSE(waits->fourth.IsDone());
    Frames(1);
    EXPECT_EQ(waits->woke, (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(scheduler.WaiterCount(), 0u);
}

}  // namespace

namespace {

// Timers that act on each other as they wake.
struct Timers : host::Counted {
    std::vector<int> woke;
    Task<> dropped, armedLate;
    host::CancellationSource source;

    Task<> Wait(int id, double seconds, host::CancellationToken token) {
        co_await Delay(seconds, host::TimeKind::Scaled, std::move(token));
        woke.push_back(id);
        if (id != 1) co_return;
        dropped = Task<>();  // due later in this tick
        source.Cancel();
        armedLate = Wait(6, 0, {});  // due at once, yet armed during the tick
    }
};

TEST_F(TaskTest, TimersWakeByDueTimeThenInTheOrderArmedOnceEach) {
    auto timers = host::MakeRef<Timers>();
    Task<> third = timers->Wait(3, 0.016, {});
    Task<> second = timers->Wait(2, 0.01, {});
    timers->dropped = timers->Wait(4, 0.01, {});
    Task<> cancelled = timers->Wait(5, 0.015, timers->source.Token());
    Task<> first = timers->Wait(1, 0.005, {});
    Task<> tied = timers->Wait(7, 0.01, {});
    Task<> later = timers->Wait(8, 1.0, {});
    Frames(1);
    EXPECT_EQ(timers->woke, (std::vector<int>{1, 2, 7, 3}));
    ASSERT_TRUE(cancelled.IsDone());
    EXPECT_THROW(cancelled.Result(), host::Cancelled);
    EXPECT_FALSE(timers->armedLate.IsDone());
    EXPECT_EQ(scheduler.WaiterCount(), 2u);
    Frames(1);
    EXPECT_EQ(timers->woke, (std::vector<int>{1, 2, 7, 3, 6}));
    later = Task<>();
    EXPECT_EQ(scheduler.WaiterCount(), 0u);
}

}  // namespace
