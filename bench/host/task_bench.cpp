// Cost of the task machinery: a ready task, a coroutine that finishes inline, a frame wait, and a
// frame with nothing waiting.
#include <benchmark/benchmark.h>

#include "host/core/scheduler.h"
#include "host/core/task.h"

namespace {

// Makes the task straight from a value, with no coroutine behind it, so ReadyTask gives the floor
// that the coroutine benchmarks are compared with.
host::Task<int> Ready(int value) {
    return host::Task<int>::FromResult(value);
}
host::Task<int> Inline(int value) {
    co_return value + 1;
}
// Two coroutines for one result: Nested(1) awaits Inline(1) and returns 2. Neither waits for a
// frame, so the benchmark reads Result() at once and needs no scheduler.
host::Task<int> Nested(int value) {
    co_return co_await Inline(value);
}

struct Owner : host::Counted {
    host::Task<int> Member(int value) { co_return value; }
};

void ReadyTask(benchmark::State& state) {
    int sum = 0;
    for (auto _ : state)
        sum += Ready(1).Result();
    // Using the sum keeps the compiler from dropping the loop that built it.
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(ReadyTask);

void InlineCoroutine(benchmark::State& state) {
    int sum = 0;
    for (auto _ : state)
        sum += Inline(1).Result();
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(InlineCoroutine);

void NestedCoroutine(benchmark::State& state) {
    int sum = 0;
    for (auto _ : state)
        sum += Nested(1).Result();
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(NestedCoroutine);

void MemberCoroutineRetainingItsObject(benchmark::State& state) {
    auto owner = host::MakeRef<Owner>();
    int sum = 0;
    for (auto _ : state)
        sum += owner->Member(1).Result();
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(MemberCoroutineRetainingItsObject);

host::Task<> WaitOneFrame() {
    co_await host::NextFrame();
}

void FrameWaitAndTick(benchmark::State& state) {
    host::Scheduler scheduler;
    // Declared after the scheduler, so it is destroyed first, while the scheduler it refers to
    // still exists.
    host::Scheduler::Use use(scheduler);
    for (auto _ : state) {
        // The task has to be started before Tick, so that this tick is the one its frame wait
        // meets.
        auto task = WaitOneFrame();
        scheduler.Tick(1.0 / 60);
        benchmark::DoNotOptimize(task.IsDone());
    }
}
BENCHMARK(FrameWaitAndTick);

// What every frame of a board pays when nothing waits on its clock.
void IdleTick(benchmark::State& state) {
    host::Scheduler scheduler;
    host::Scheduler::Use use(scheduler);
    for (auto _ : state)
        scheduler.Tick(1.0 / 60);
    benchmark::DoNotOptimize(scheduler.Time().frameCount);
}
BENCHMARK(IdleTick);

}  // namespace
