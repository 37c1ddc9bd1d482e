#include "host/core/scheduler.h"

#include <algorithm>

namespace host {
namespace {
thread_local Scheduler* current = nullptr;
}  // namespace

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

Scheduler& Scheduler::Current() {
    if (current) return *current;
    thread_local Scheduler fallback;
    return fallback;
}

Scheduler::Use::Use(Scheduler& scheduler) : previous_(current) {
    current = &scheduler;
}
Scheduler::Use::~Use() {
    current = previous_;
}

void Scheduler::Post(std::function<void()> work) {
    std::lock_guard lock(postedMutex_);
    posted_.push_back(std::move(work));
}

Scheduler::Key Scheduler::AddTimer(TimeKind kind, double due, Waiter* waiter) {
    Key key{due, ++nextId_};
    timers_[static_cast<int>(kind)].emplace(key, waiter);
    return key;
}
void Scheduler::RemoveTimer(TimeKind kind, Key key) noexcept {
    timers_[static_cast<int>(kind)].erase(key);
}

std::uint64_t Scheduler::AddFrameWaiter(Waiter* waiter) {
    const auto id = ++nextId_;
    frames_.emplace(id, waiter);
    return id;
}
void Scheduler::RemoveFrameWaiter(std::uint64_t id) noexcept {
    frames_.erase(id);
}

std::uint64_t Scheduler::AddCondition(std::function<bool()> condition, Waiter* waiter) {
    const auto id = ++nextId_;
    conditions_.emplace(id, Condition{std::make_shared<std::function<bool()>>(std::move(condition)), waiter});
    return id;
}
void Scheduler::RemoveCondition(std::uint64_t id) noexcept {
    conditions_.erase(id);
}

void Scheduler::Advance(double realDelta) {
    Use use(*this);
    barrier_ = nextId_;  // waits started from here on, posted work included, belong to later ticks
    std::vector<std::function<void()>> posted;
    {
        std::lock_guard lock(postedMutex_);
        posted.swap(posted_);
    }
    for (auto& work : posted)
        work();

    realDelta = std::max(0.0, realDelta);
    const double unscaled = std::min(realDelta, maximumDelta_);
    time_.realDeltaTime = realDelta;
    time_.unscaledDeltaTime = unscaled;
    time_.deltaTime = unscaled * time_.timeScale;
    time_.realTime += realDelta;
    time_.unscaledTime += unscaled;
    time_.time += time_.deltaTime;
    ++time_.frameCount;
}

void Scheduler::Resume() {
    Use use(*this);
    // Only waits registered before this point resume in this tick; a wait started by a resumed
    // coroutine gets a later id and waits for the next tick.
    const std::uint64_t barrier = barrier_;

    while (!frames_.empty() && frames_.begin()->first <= barrier) {
        auto it = frames_.begin();
        Waiter* waiter = it->second;
        frames_.erase(it);
        waiter->handle.resume();
    }
    for (int kind = 0; kind < 3; ++kind) {
        const double now = time_.Now(static_cast<TimeKind>(kind));
        auto& timers = timers_[kind];
        std::vector<Key> due;
        for (auto it = timers.begin(); it != timers.end() && it->first.first <= now; ++it) {
            if (it->first.second <= barrier) due.push_back(it->first);
        }
        for (const auto& key : due) {
            auto it = timers.find(key);
            if (it == timers.end()) continue;  // cancelled by an earlier resume
            Waiter* waiter = it->second;
            timers.erase(it);
            waiter->handle.resume();
        }
    }
    std::vector<std::uint64_t> ids;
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
        if (!ready) continue;
        it = conditions_.find(id);  // the condition may have ended its own wait
        if (it == conditions_.end()) continue;
        Waiter* waiter = it->second.waiter;
        waiter->error = error;
        conditions_.erase(it);
        waiter->handle.resume();
    }
}

void Delay::await_suspend(std::coroutine_handle<> awaiting) {
    handle = awaiting;
    key_ = scheduler->AddTimer(kind_, scheduler->Time().Now(kind_) + std::max(0.0, seconds_), this);
    armed_ = true;
    ArmCancel([this] {
        scheduler->RemoveTimer(kind_, key_);
        armed_ = false;
    });
}
void Delay::await_resume() {
    armed_ = false;
    Finish();
}

void NextFrame::await_suspend(std::coroutine_handle<> awaiting) {
    handle = awaiting;
    id_ = scheduler->AddFrameWaiter(this);
    armed_ = true;
    ArmCancel([this] {
        scheduler->RemoveFrameWaiter(id_);
        armed_ = false;
    });
}
void NextFrame::await_resume() {
    armed_ = false;
    Finish();
}

void WaitUntil::await_suspend(std::coroutine_handle<> awaiting) {
    handle = awaiting;
    id_ = scheduler->AddCondition(condition_, this);
    armed_ = true;
    ArmCancel([this] {
        scheduler->RemoveCondition(id_);
        armed_ = false;
    });
}
void WaitUntil::await_resume() {
    armed_ = false;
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
