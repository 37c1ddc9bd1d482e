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
        for (auto& [key, waiter] : timers)
            waiter->scheduler = nullptr;
    for (const FrameWait& wait : frames_)
        if (wait.waiter) wait.waiter->scheduler = nullptr;
    for (auto& [id, condition] : conditions_)
        condition.waiter->scheduler = nullptr;
    for (Running* running = running_; running; running = running->outer)
        running->gone = true;
    // Posted work may own frames that wait here; they go now, while the lists are empty.
    for (auto& timers : timers_)
        timers.clear();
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

Scheduler::Key Scheduler::AddTimer(TimeKind kind, double due, Waiter* waiter) {
    Key key{due, ++nextId_};
    timers_[static_cast<int>(kind)].emplace(key, waiter);
    return key;
}
void Scheduler::RemoveTimer(TimeKind kind, Key key) noexcept {
    timers_[static_cast<int>(kind)].erase(key);
}

std::size_t Scheduler::WaiterCount() const noexcept {
    const auto frames =
        std::count_if(frames_.begin(), frames_.end(), [](const FrameWait& wait) { return wait.waiter; });
    return timers_[0].size() + timers_[1].size() + timers_[2].size() + static_cast<std::size_t>(frames) +
           conditions_.size();
}

bool Scheduler::SleepsThrough(double realDelta, int ticks, bool settlingWakes) const noexcept {
    if (ticks <= 0) return true;
    if (anyPosted_.load(std::memory_order_acquire) || !conditions_.empty() ||
        std::any_of(frames_.begin(), frames_.end(), [settlingWakes](const FrameWait& wait) {
            return wait.waiter && (settlingWakes || !wait.waiter->settling);
        }))
        return false;
    FrameTime time = time_;
    for (int i = 0; i < ticks; ++i)
        MoveClocks(time, maximumDelta_, realDelta);
    for (int kind = 0; kind < 3; ++kind) {
        const double now = time.Now(static_cast<TimeKind>(kind));
        // In order of their due times: the first due that is not left out wakes.
        for (const auto& [key, waiter] : timers_[kind]) {
            if (key.first > now) break;
            if (settlingWakes || !waiter->settling) return false;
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
    return frames_.empty() && conditions_.empty() && timers_[0].empty() && timers_[1].empty() &&
           timers_[2].empty();
}

bool Scheduler::TickIdle(double realDelta) noexcept {
    if (anyPosted_.load(std::memory_order_acquire) || !frames_.empty() || !conditions_.empty()) return false;
    if (!timers_[0].empty() || !timers_[1].empty() || !timers_[2].empty()) {
        FrameTime moved = time_;
        MoveClocks(moved, maximumDelta_, realDelta);
        // The timers in order of their due times: the first of each clock is the one a resume
        // would find due first, whatever its id.
        for (int kind = 0; kind < 3; ++kind) {
            const auto& timers = timers_[kind];
            if (!timers.empty() && timers.begin()->first.first <= moved.Now(static_cast<TimeKind>(kind)))
                return false;
        }
    }
    barrier_ = nextId_;
    MoveClocks(time_, maximumDelta_, realDelta);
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
    // coroutine gets a later id and waits for the next tick.
    const std::uint64_t barrier = barrier_;

    {
        // Indexed, not iterated: a resumed coroutine may start a wait, which grows the list.
        ++walkingFrames_;
        for (std::size_t i = 0; i < frames_.size() && frames_[i].id <= barrier; ++i) {
            Waiter* waiter = std::exchange(frames_[i].waiter, nullptr);
            if (waiter && !ResumeWaiter(waiter, running)) return;
        }
        if (--walkingFrames_ == 0) std::erase_if(frames_, [](const FrameWait& wait) { return !wait.waiter; });
    }
    for (int kind = 0; kind < 3; ++kind) {
        const double now = time_.Now(static_cast<TimeKind>(kind));
        auto& timers = timers_[kind];
        if (timers.empty() || timers.begin()->first.first > now) continue;
        ScratchList<Key> due;
        for (auto it = timers.begin(); it != timers.end() && it->first.first <= now; ++it) {
            if (it->first.second <= barrier) due.push_back(it->first);
        }
        for (const auto& key : due) {
            auto it = timers.find(key);
            if (it == timers.end()) continue;  // cancelled by an earlier resume
            Waiter* waiter = it->second;
            timers.erase(it);
            if (!ResumeWaiter(waiter, running)) return;
        }
    }
    if (conditions_.empty()) return;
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
