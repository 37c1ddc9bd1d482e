#include "host/core/scheduler.h"

#include <algorithm>
#include <vector>

namespace host {
namespace {
thread_local Scheduler::Use* latestUse = nullptr;

void MoveClocks(FrameTime& time, double maximumDelta, double realDelta) noexcept {
    realDelta = std::max(0.0, realDelta);
    const double unscaled = std::min(realDelta, maximumDelta);
    time.realDeltaTime = realDelta;
    time.unscaledDeltaTime = unscaled;
    time.deltaTime = unscaled * time.timeScale;
    time.realTime += realDelta;
    time.unscaledTime += unscaled;
    time.time += time.deltaTime;
    ++time.frameCount;
}

// A short list that a walk of the waits fills and drops within one call, taking the room that the
// thread's last such list left behind: a nested walk (a resumed coroutine that resumes again)
// finds none kept and makes its own.
template <class T>
class ScratchList : public std::vector<T> {
  public:
    ScratchList() { this->swap(Kept()); }
    ~ScratchList() {
        this->clear();
        if (this->capacity() > Kept().capacity()) this->swap(Kept());
    }
    ScratchList(const ScratchList&) = delete;
    ScratchList& operator=(const ScratchList&) = delete;

  private:
    static std::vector<T>& Kept() {
        thread_local std::vector<T> kept;
        return kept;
    }
};
}  // namespace

// A board's scheduler sees a few dozen frame waits at once (a match's pieces redraw a frame after
// their hits): room for them from the start, rather than a list that grows through every size.
Scheduler::Scheduler() {
    frames_.reserve(64);
}

Scheduler::~Scheduler() {
    // Whatever still refers to this scheduler lets go of it: the uses, the waits armed on it (their
    // frames may be freed long after, by a view, a test or the app's teardown) and a Resume or
    // Advance that is running the work that frees it.
    for (Use* use = latestUse; use; use = use->below_)
        if (use->scheduler_ == this) use->scheduler_ = nullptr;
    for (auto& timers : timers_)
        for (const Timer& timer : timers)
            timer.waiter->scheduler = nullptr;
    for (const FrameWait& wait : frames_)
        if (wait.waiter) wait.waiter->scheduler = nullptr;
    for (auto& [id, condition] : conditions_)
        condition.waiter->scheduler = nullptr;
    for (Running* running = running_; running; running = running->outer)
        running->gone = true;
    // Posted work may own frames that wait here; they go now, while the lists are empty.
    for (auto& timers : timers_)
        timers.clear();
    timerCount_ = 0;
    frames_.clear();
    conditions_.clear();
    std::vector<std::function<void()>> posted;
    {
        std::lock_guard lock(postedMutex_);
        posted.swap(posted_);
    }
}

Scheduler& Scheduler::Current() {
    for (Use* use = latestUse; use; use = use->below_)
        if (use->scheduler_) return *use->scheduler_;
    thread_local Scheduler fallback;
    return fallback;
}

Scheduler::Use::Use(Scheduler& scheduler) : scheduler_(&scheduler), below_(latestUse) {
    if (below_) below_->above_ = this;
    latestUse = this;
}
Scheduler::Use::~Use() {
    if (above_)
        above_->below_ = below_;
    else
        latestUse = below_;
    if (below_) below_->above_ = above_;
}

void Scheduler::Post(std::function<void()> work) {
    std::lock_guard lock(postedMutex_);
    posted_.push_back(std::move(work));
    anyPosted_.store(true, std::memory_order_release);
}

namespace {
template <class Timers>
auto FindTimer(Timers& timers, const Scheduler::Key& key) noexcept {
    return std::lower_bound(timers.begin(), timers.end(), key,
                            [](const auto& timer, const Scheduler::Key& at) { return timer.key < at; });
}
}  // namespace

Scheduler::Key Scheduler::AddTimer(TimeKind kind, double due, Waiter* waiter) {
    auto& timers = timers_[static_cast<int>(kind)];
    const Key key{due, ++nextId_};
    // Its id is the newest: of the timers due at the same time it goes last, and after every
    // timer when none is due later (most often, as the waits of one clock are alike).
    if (timers.empty() || timers.back().key < key)
        timers.push_back(Timer{key, waiter});
    else
        timers.insert(FindTimer(timers, key), Timer{key, waiter});
    ++timerCount_;
    return key;
}
void Scheduler::RemoveTimer(TimeKind kind, Key key) noexcept {
    auto& timers = timers_[static_cast<int>(kind)];
    if (const auto it = FindTimer(timers, key); it != timers.end() && it->key == key) {
        timers.erase(it);
        --timerCount_;
    }
}

std::size_t Scheduler::WaiterCount() const noexcept {
    const auto frames =
        std::count_if(frames_.begin(), frames_.end(), [](const FrameWait& wait) { return wait.waiter; });
    return timerCount_ + static_cast<std::size_t>(frames) + conditions_.size();
}

bool Scheduler::SleepsThrough(double realDelta, int ticks, bool settlingWakes) const noexcept {
    if (ticks <= 0) return true;
    if (anyPosted_.load(std::memory_order_acquire) || !conditions_.empty() ||
        std::any_of(frames_.begin(), frames_.end(), [settlingWakes](const FrameWait& wait) {
            return wait.waiter && (settlingWakes || !wait.waiter->settling);
        }))
        return false;
    // Without a timer nothing can come due: the clocks need not be moved to tell.
    if (timerCount_ == 0) return true;
    FrameTime time = time_;
    for (int i = 0; i < ticks; ++i)
        MoveClocks(time, maximumDelta_, realDelta);
    for (int kind = 0; kind < 3; ++kind) {
        const double now = time.Now(static_cast<TimeKind>(kind));
        // In order of their due times: the first due that is not left out wakes.
        for (const Timer& timer : timers_[kind]) {
            if (timer.key.first > now) break;
            if (settlingWakes || !timer.waiter->settling) return false;
        }
    }
    return true;
}

std::uint64_t Scheduler::AddFrameWaiter(Waiter* waiter) {
    const auto id = ++nextId_;
    frames_.push_back({id, waiter});
    return id;
}
void Scheduler::RemoveFrameWaiter(std::uint64_t id) noexcept {
    const auto it = std::lower_bound(frames_.begin(), frames_.end(), id,
                                     [](const FrameWait& wait, std::uint64_t key) { return wait.id < key; });
    if (it == frames_.end() || it->id != id) return;
    if (walkingFrames_ > 0)
        it->waiter = nullptr;
    else
        frames_.erase(it);
}

std::uint64_t Scheduler::AddCondition(std::function<bool()> condition, Waiter* waiter) {
    const auto id = ++nextId_;
    conditions_.emplace(id, Condition{std::make_shared<std::function<bool()>>(std::move(condition)), waiter});
    return id;
}
void Scheduler::RemoveCondition(std::uint64_t id) noexcept {
    conditions_.erase(id);
}

bool Scheduler::ResumeWaiter(Waiter* waiter, const Running& running) {
    waiter->scheduler = nullptr;
    waiter->handle.resume();
    return !running.gone;
}

bool Scheduler::NothingWaits() const noexcept {
    return frames_.empty() && conditions_.empty() && timerCount_ == 0;
}

bool Scheduler::TickIdle(double realDelta) noexcept {
    if (anyPosted_.load(std::memory_order_acquire) || !frames_.empty() || !conditions_.empty()) return false;
    if (timerCount_ == 0) {
        MoveClocks(time_, maximumDelta_, realDelta);
    } else {
        // The clocks as the tick moves them, kept where no timer falls due by then.
        FrameTime moved = time_;
        MoveClocks(moved, maximumDelta_, realDelta);
        // The timers in order of their due times: the first of each clock is the one a resume
        // would find due first, whatever its id.
        for (int kind = 0; kind < 3; ++kind) {
            const auto& timers = timers_[kind];
            if (!timers.empty() && timers.front().key.first <= moved.Now(static_cast<TimeKind>(kind)))
                return false;
        }
        time_ = moved;
    }
    barrier_ = nextId_;
    return true;
}

void Scheduler::Tick(double realDelta) {
    // This runs every frame of every board. A frame with no posted work, no frame wait or
    // condition and no timer due runs nobody's code, so it only moves the clocks; any other takes
    // one use and one guard for both halves.
    if (TickIdle(realDelta)) return;
    ++busyTicks_;
    Use use(*this);
    const Running running(this);
    if (AdvanceClocks(realDelta, running) && !NothingWaits()) ResumeWaits(running);
}

void Scheduler::Advance(double realDelta) {
    Use use(*this);
    const Running running(this);
    AdvanceClocks(realDelta, running);
}

void Scheduler::Resume() {
    if (NothingWaits()) return;
    Use use(*this);
    const Running running(this);
    ResumeWaits(running);
}

bool Scheduler::AdvanceClocks(double realDelta, const Running& running) {
    barrier_ = nextId_;  // waits started from here on, posted work included, belong to later ticks
    if (anyPosted_.load(std::memory_order_acquire)) {
        std::vector<std::function<void()>> posted;
        {
            std::lock_guard lock(postedMutex_);
            posted.swap(posted_);
            anyPosted_.store(false, std::memory_order_relaxed);
        }
        for (auto& work : posted) {
            work();
            if (running.gone) return false;
        }
    }

    MoveClocks(time_, maximumDelta_, realDelta);
    return true;
}

void Scheduler::ResumeWaits(const Running& running) {
    // Only waits registered before this point resume in this tick; a wait started by a resumed
    // coroutine gets a later id and waits for the next tick. A busy tick most often finds one kind
    // of wait: each kind is walked out of line, and only where there are any.
    const std::uint64_t barrier = barrier_;
    if (!frames_.empty() && !ResumeFrameWaits(barrier, running)) return;
    if (timerCount_ != 0 && !ResumeTimers(barrier, running)) return;
    if (!conditions_.empty()) ResumeConditions(barrier, running);
}

bool Scheduler::ResumeFrameWaits(std::uint64_t barrier, const Running& running) {
    // Indexed, not iterated: a resumed coroutine may start a wait, which grows the list.
    ++walkingFrames_;
    for (std::size_t i = 0; i < frames_.size() && frames_[i].id <= barrier; ++i) {
        Waiter* waiter = std::exchange(frames_[i].waiter, nullptr);
        if (waiter && !ResumeWaiter(waiter, running)) return false;
    }
    if (--walkingFrames_ == 0) std::erase_if(frames_, [](const FrameWait& wait) { return !wait.waiter; });
    return true;
}

bool Scheduler::ResumeTimers(std::uint64_t barrier, const Running& running) {
    for (int kind = 0; kind < 3; ++kind) {
        const double now = time_.Now(static_cast<TimeKind>(kind));
        auto& timers = timers_[kind];
        // The due timers in the order of their keys. A resumed coroutine may arm timers (their ids
        // are past the barrier) and cancel others (they leave the list): the walk goes on from
        // where the resumed timer stood.
        std::size_t at = 0;
        while (at < timers.size() && timers[at].key.first <= now) {
            if (timers[at].key.second > barrier) {
                ++at;
                continue;
            }
            const Key key = timers[at].key;
            Waiter* waiter = timers[at].waiter;
            timers.erase(timers.begin() + static_cast<std::ptrdiff_t>(at));
            --timerCount_;
            if (!ResumeWaiter(waiter, running)) return false;
            at = static_cast<std::size_t>(FindTimer(timers, key) - timers.begin());
        }
    }
    return true;
}

void Scheduler::ResumeConditions(std::uint64_t barrier, const Running& running) {
    ScratchList<std::uint64_t> ids;
    ids.reserve(conditions_.size());
    for (const auto& [id, condition] : conditions_) {
        if (id <= barrier) ids.push_back(id);
    }
    for (const auto id : ids) {
        auto it = conditions_.find(id);
        if (it == conditions_.end()) continue;
        const auto condition = it->second.condition;
        bool ready = false;
        std::exception_ptr error;
        try {
            ready = (*condition)();
        } catch (...) {
            error = std::current_exception();
            ready = true;
        }
        if (running.gone) return;  // the condition itself let the scheduler go
        if (!ready) continue;
        it = conditions_.find(id);  // the condition may have ended its own wait
        if (it == conditions_.end()) continue;
        Waiter* waiter = it->second.waiter;
        waiter->error = error;
        conditions_.erase(it);
        if (!ResumeWaiter(waiter, running)) return;
    }
}

void Delay::await_suspend(std::coroutine_handle<> awaiting) {
    handle = awaiting;
    Scheduler& on = Scheduler::Current();
    key_ = on.AddTimer(kind_, on.Time().Now(kind_) + std::max(0.0, seconds_), this);
    scheduler = &on;
    ArmCancel([](WaitBase& wait) {
        auto& self = static_cast<Delay&>(wait);
        self.scheduler->RemoveTimer(self.kind_, self.key_);
    });
}
void Delay::await_resume() {
    scheduler = nullptr;
    Finish();
}

void NextFrame::await_suspend(std::coroutine_handle<> awaiting) {
    handle = awaiting;
    Scheduler& on = Scheduler::Current();
    id_ = on.AddFrameWaiter(this);
    scheduler = &on;
    ArmCancel([](WaitBase& wait) {
        auto& self = static_cast<NextFrame&>(wait);
        self.scheduler->RemoveFrameWaiter(self.id_);
    });
}
void NextFrame::await_resume() {
    scheduler = nullptr;
    Finish();
}

void WaitUntil::await_suspend(std::coroutine_handle<> awaiting) {
    handle = awaiting;
    Scheduler& on = Scheduler::Current();
    id_ = on.AddCondition(condition_, this);
    scheduler = &on;
    ArmCancel([](WaitBase& wait) {
        auto& self = static_cast<WaitUntil&>(wait);
        self.scheduler->RemoveCondition(self.id_);
    });
}
void WaitUntil::await_resume() {
    scheduler = nullptr;
    Finish();
    if (error) std::rethrow_exception(error);
}

Task<> DelayTask(double seconds, TimeKind kind, CancellationToken token) {
    co_await Delay(seconds, kind, std::move(token));
}
Task<> NextFrameTask(CancellationToken token) {
    co_await NextFrame(std::move(token));
}
Task<> WaitUntilTask(std::function<bool()> condition, CancellationToken token) {
    co_await WaitUntil(std::move(condition), std::move(token));
}

}  // namespace host
