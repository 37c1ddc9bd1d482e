#pragma once
// The clocks of one frame loop and the waits that resume on it: Delay, NextFrame and WaitUntil.
// The app's loop owns one scheduler; a headless board can own another and step it by hand. Waits
// bind to the scheduler that is current on the thread when they start waiting (Scheduler::Use).
// Either may go first: a scheduler that goes disarms the waits still armed on it, which then stay
// suspended until their frames are dropped or their tokens cancel them.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "host/core/cancellation.h"
#include "host/core/task.h"

namespace host {

enum class TimeKind { Scaled, Unscaled, Real };

struct FrameTime {
    double time = 0;          // scaled game time in seconds
    double unscaledTime = 0;  // game time ignoring the time scale
    double realTime = 0;      // wall time since start, also while paused
    double deltaTime = 0;
    double unscaledDeltaTime = 0;
    double realDeltaTime = 0;
    double timeScale = 1;
    std::uint64_t frameCount = 0;

    double Now(TimeKind kind) const noexcept {
        return kind == TimeKind::Scaled ? time : kind == TimeKind::Unscaled ? unscaledTime : realTime;
    }
};

class Scheduler {
  public:
    Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;
    ~Scheduler();

    // The scheduler of this thread: that of the latest Use alive, else a thread-wide default.
    static Scheduler& Current();

    // Makes a scheduler current on this thread while it lives. Uses may end in any order, and a
    // Use whose scheduler has gone no longer counts.
    class Use {
      public:
        explicit Use(Scheduler& scheduler);
        ~Use();
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;

      private:
        friend class Scheduler;
        Scheduler* scheduler_;  // null once the scheduler has gone
        Use* below_;            // the thread's uses, latest first
        Use* above_ = nullptr;
    };

    const FrameTime& Time() const noexcept { return time_; }
    void SetTimeScale(double scale) noexcept { time_.timeScale = scale < 0 ? 0 : scale; }
    // Caps one frame's game delta so that a stall does not fling animations.
    void SetMaximumDelta(double seconds) noexcept { maximumDelta_ = seconds; }

    // Advances one frame: runs posted work, moves the clocks by `realDelta` seconds, then resumes
    // the frame waits started before this tick, the timers that are due and the conditions that hold.
    void Tick(double realDelta);
    // Tick for a frame that runs nobody's code (nothing posted, no frame wait or condition, no
    // timer due once the clocks have moved): moves the clocks and answers true. Any other frame is
    // left untouched for Tick, and the answer is false.
    bool TickIdle(double realDelta) noexcept;
    // The ticks that Tick did not take as idle: each may have run someone's code. Two reads alike
    // mean that no code has run on this scheduler's ticks between them.
    std::uint64_t BusyTicks() const noexcept { return busyTicks_; }
    // The two halves of Tick, for a frame loop that updates components in between.
    void Advance(double realDelta);
    void Resume();

    // Queues `work` for the next Tick; safe from any thread.
    void Post(std::function<void()> work);

    std::size_t WaiterCount() const noexcept;
    // Whether the next `ticks` ticks of `realDelta` seconds each would run nobody's code: no
    // posted work, frame wait or condition, and no timer due before they are over (each clock
    // moved as those ticks move it). `settlingWakes` false: a settling wait (a NextFrame or Delay
    // made with `Settling`) does not count, since what it runs is only the settling its waiter
    // vouched for.
    bool SleepsThrough(double realDelta, int ticks, bool settlingWakes = true) const noexcept;

    // Waiter registration, used by the awaiters below.
    using Key = std::pair<double, std::uint64_t>;
    struct Waiter {
        std::coroutine_handle<> handle;
        Scheduler* scheduler = nullptr;  // where it is armed; null when not armed
        bool cancelled = false;
        bool settling = false;     // a frame wait whose resumption only settles what it holds
        std::exception_ptr error;  // a failed WaitUntil condition
    };
    Key AddTimer(TimeKind kind, double due, Waiter* waiter);
    void RemoveTimer(TimeKind kind, Key key) noexcept;
    std::uint64_t AddFrameWaiter(Waiter* waiter);
    void RemoveFrameWaiter(std::uint64_t id) noexcept;
    std::uint64_t AddCondition(std::function<bool()> condition, Waiter* waiter);
    void RemoveCondition(std::uint64_t id) noexcept;

  private:
    // Marks the Resume and Advance calls running on this scheduler, so that a scheduler freed by
    // the work it runs stops there instead of walking its freed lists.
    struct Running {
        Scheduler* scheduler;
        Running* outer;
        bool gone = false;
        explicit Running(Scheduler* s) : scheduler(s), outer(s->running_) { s->running_ = this; }
        ~Running() {
            if (!gone) scheduler->running_ = outer;
        }
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;
    };
    // Takes the waiter off its list and resumes it; false when the scheduler went meanwhile.
    bool ResumeWaiter(Waiter* waiter, const Running& running);
    bool NothingWaits() const noexcept;
    // The halves of a tick, under the caller's use and guard. False when the scheduler went.
    bool AdvanceClocks(double realDelta, const Running& running);
    void ResumeWaits(const Running& running);
    // Each kind of wait due at this tick, armed before `barrier`; false when the scheduler went.
    [[gnu::noinline]] bool ResumeFrameWaits(std::uint64_t barrier, const Running& running);
    [[gnu::noinline]] bool ResumeTimers(std::uint64_t barrier, const Running& running);
    [[gnu::noinline]] void ResumeConditions(std::uint64_t barrier, const Running& running);

    struct Condition {
        // Shared, so that a condition that ends its own wait is not freed while it runs.
        std::shared_ptr<std::function<bool()>> condition;
        Waiter* waiter;
    };
    // A frame wait, kept in the order of its id (ids only grow, so a new wait goes last). While
    // Resume walks the list a finished or removed wait only loses its waiter; the walk that ends
    // last takes those places out.
    struct FrameWait {
        std::uint64_t id;
        Waiter* waiter;
    };
    // A timer, kept in the order of its key: by due time, then by id. A clock holds a handful at
    // most, so a sorted list takes them without a node from the heap for each.
    struct Timer {
        Key key;
        Waiter* waiter;
    };
    FrameTime time_;
    double maximumDelta_ = 1.0 / 3.0;
    std::uint64_t nextId_ = 0;
    std::uint64_t barrier_ = 0;
    std::vector<Timer> timers_[3];
    std::size_t timerCount_ = 0;  // of all three clocks, so that a tick asks once whether any waits
    std::vector<FrameWait> frames_;
    int walkingFrames_ = 0;  // the Resume calls walking frames_
    std::map<std::uint64_t, Condition> conditions_;
    std::mutex postedMutex_;
    std::vector<std::function<void()>> posted_;
    std::atomic<bool> anyPosted_{false};  // set with posted_, so that a frame with none takes no lock
    Running* running_ = nullptr;
    std::uint64_t busyTicks_ = 0;
};

// Marks a wait whose routine, once resumed, only settles state that it alone holds and then ends,
// waking nothing else that could act: those who ask whether the next frames sleep through may
// leave it out (SleepsThrough's `settlingWakes`). What the routine reads to settle must be what
// such a sleep leaves as it was; the waiter vouches for both.
struct Settling {};

namespace detail {
// Shared by the waits: resumes the coroutine early with Cancelled when the token fires. The wait
// hears its token itself (a hook of the token's signal), so arming allocates nothing.
struct WaitBase : Scheduler::Waiter, private Signal<>::Hook {
    CancellationToken token;
    Subscription onCancel;

    WaitBase() : Signal<>::Hook{&OnCancelled} {}

    // Takes the wait off its scheduler's list.
    using Unregister = void (*)(WaitBase& wait);

    // `unregister` runs only while the wait is still armed on a live scheduler. A token that can
    // never fire needs nothing armed.
    void ArmCancel(Unregister unregister) {
        if (!token.CanBeCancelled()) return;
        unregister_ = unregister;
        onCancel = token.OnCancel(static_cast<Signal<>::Hook&>(*this));
    }
    void Finish() {
        onCancel.Reset();
        if (cancelled || token.IsCancellationRequested()) throw Cancelled();
    }

  private:
    // The resumed coroutine may free the frame that holds this wait: nothing is touched after.
    static void OnCancelled(Signal<>::Hook& hook) {
        auto& wait = static_cast<WaitBase&>(hook);
        wait.cancelled = true;
        if (wait.scheduler) wait.unregister_(wait);
        wait.scheduler = nullptr;
        wait.handle.resume();
    }

    Unregister unregister_ = nullptr;
};
}  // namespace detail

// Resumes after `seconds` of the given clock, at the first tick that reaches the due time.
class [[nodiscard]] Delay : detail::WaitBase {
  public:
    explicit Delay(double seconds, TimeKind kind = TimeKind::Scaled, CancellationToken token = {})
        : seconds_(seconds), kind_(kind) {
        this->token = std::move(token);
    }
    Delay(Settling, double seconds, TimeKind kind = TimeKind::Scaled, CancellationToken token = {})
        : Delay(seconds, kind, std::move(token)) {
        settling = true;
    }
    template <class Rep, class Period>
    explicit Delay(std::chrono::duration<Rep, Period> duration, TimeKind kind = TimeKind::Scaled,
                   CancellationToken token = {})
        : Delay(std::chrono::duration<double>(duration).count(), kind, std::move(token)) {}
    Delay(const Delay&) = delete;
    ~Delay() {
        if (scheduler) scheduler->RemoveTimer(kind_, key_);
    }

    bool await_ready() const noexcept { return token.IsCancellationRequested(); }
    void await_suspend(std::coroutine_handle<> awaiting);
    void await_resume();

  private:
    double seconds_;
    TimeKind kind_;
    Scheduler::Key key_{};
};

// Resumes at the next tick.
class [[nodiscard]] NextFrame : detail::WaitBase {
  public:
    using Settling = host::Settling;

    explicit NextFrame(CancellationToken token = {}) { this->token = std::move(token); }
    explicit NextFrame(Settling, CancellationToken token = {}) {
        this->token = std::move(token);
        settling = true;
    }
    NextFrame(const NextFrame&) = delete;
    ~NextFrame() {
        if (scheduler) scheduler->RemoveFrameWaiter(id_);
    }
    bool await_ready() const noexcept { return token.IsCancellationRequested(); }
    void await_suspend(std::coroutine_handle<> awaiting);
    void await_resume();

  private:
    std::uint64_t id_ = 0;
};

// Resumes at the first tick at which `condition` holds; never completes inline. An error thrown
// by the condition is rethrown to the waiter.
class [[nodiscard]] WaitUntil : detail::WaitBase {
  public:
    explicit WaitUntil(std::function<bool()> condition, CancellationToken token = {})
        : condition_(std::move(condition)) {
        this->token = std::move(token);
    }
    WaitUntil(const WaitUntil&) = delete;
    ~WaitUntil() {
        if (scheduler) scheduler->RemoveCondition(id_);
    }
    bool await_ready() const noexcept { return token.IsCancellationRequested(); }
    void await_suspend(std::coroutine_handle<> awaiting);
    void await_resume();

  private:
    std::function<bool()> condition_;
    std::uint64_t id_ = 0;
};

// A task that waits; for code that needs a Task rather than an awaiter.
Task<> DelayTask(double seconds, TimeKind kind = TimeKind::Scaled, CancellationToken token = {});
Task<> NextFrameTask(CancellationToken token = {});
Task<> WaitUntilTask(std::function<bool()> condition, CancellationToken token = {});

}  // namespace host
