/*
 * Runs an application frame by frame and keeps the chain of live apps, whose newest member is what
 * App::Get returns. OnFrame files a callback under a slot, and RunFrame advances the scheduler and
 * then runs the slots in a fixed sequence, resuming the scheduler between Tasks and LateUpdate.
 * RunStartup drains the start-up stages separately; neither Run nor RunFrame calls it. Run repeats
 * frames until Quit has set its flag, which is read only between frames.
 */
#include "host/core/app.h"

#include <chrono>
#include <thread>

#include "host/core/date_time.h"
#include "host/core/log.h"

namespace host {
namespace {
App* latest = nullptr;
}  // namespace

// The host's one monotonic clock, replaceable in tests.
double MonotonicSeconds() noexcept {
    return Clock::MonotonicSeconds();
}

struct App::FrameSlots : Counted {
    struct Entry {
        std::function<void()> callback;
        bool live = true;
    };
    using Key = std::pair<int, std::uint64_t>;
    // The key is order first, then id, so map iteration is already the running order: keys (0,3),
    // (0,7) and (-1,9) run as 9, 3, 7.
    std::map<Key, std::shared_ptr<Entry>> slots[kFrameSlotCount];
    std::map<std::uint64_t, std::pair<int, Key>> byId;
    std::uint64_t nextId = 0;

    // Clearing `live` matters as well as erasing: a Run in progress still holds the entry in its
    // snapshot and would otherwise call it. An id that is already gone does nothing.
    static void Disconnect(Counted* counted, std::uint64_t id) {
        auto* self = static_cast<FrameSlots*>(counted);
        auto it = self->byId.find(id);
        if (it == self->byId.end()) return;
        auto& slot = self->slots[it->second.first];
        if (auto entry = slot.find(it->second.second); entry != slot.end()) {
            entry->second->live = false;
            slot.erase(entry);
        }
        self->byId.erase(it);
    }

    void Run(FrameSlot which) {
        auto& slot = slots[static_cast<int>(which)];
        if (slot.empty()) return;
        // Callbacks may connect or disconnect while the slot runs, so the loop walks a copy that
        // shares the entries. One connected to this slot meanwhile first runs the next time the
        // slot does.
        std::vector<std::shared_ptr<Entry>> snapshot;
        snapshot.reserve(slot.size());
        for (auto& [key, entry] : slot)
            snapshot.push_back(entry);
        for (auto& entry : snapshot) {
            if (!entry->live) continue;
            // An exception is logged and the remaining callbacks of the slot still run.
            try {
                entry->callback();
            } catch (...) {
                LogException("FrameLoop", std::current_exception());
            }
        }
    }
};

App::App(AppOptions options)
    : options_(std::move(options)), useScheduler_(scheduler_), below_(latest), slots_(MakeRef<FrameSlots>()) {
    if (below_) below_->above_ = this;
    latest = this;
}

App::~App() {
    // Closed first, while the services are all still in place.
    tasks_.Close();
    // Each service is forgotten before it goes, so that the ones still alive do not find it.
    while (!serviceOrder_.empty()) {
        auto last = std::move(serviceOrder_.back());
        serviceOrder_.pop_back();
        // SetService can replace a service while the older one stays in `serviceOrder_`; comparing
        // pointers keeps the older one's removal from dropping the newer one's entry.
        if (auto it = services_.find(last.first); it != services_.end() && it->second == last.second.get())
            services_.erase(it);
    }
    services_.clear();
    // Unlinks this app from the chain. With A, B and C alive, destroying B joins C to A and leaves
    // `latest` at C; destroying C makes B the latest.
    if (above_)
        above_->below_ = below_;
    else
        latest = below_;
    if (below_) below_->above_ = above_;
}

App& App::Get() {
    if (!latest) throw std::logic_error("no App is running");
    return *latest;
}
bool App::Exists() noexcept {
    return latest != nullptr;
}

Subscription App::OnFrame(FrameSlot slot, std::function<void()> callback, int order) {
    const auto id = ++slots_->nextId;
    FrameSlots::Key key{order, id};
    slots_->slots[static_cast<int>(slot)].emplace(
        key, std::make_shared<FrameSlots::Entry>(FrameSlots::Entry{std::move(callback)}));
    slots_->byId.emplace(id, std::pair{static_cast<int>(slot), key});
    return Subscription(Ref<Counted>(slots_), &FrameSlots::Disconnect, id);
}

void App::OnStartup(StartupStage stage, std::function<void()> callback) {
    if (static_cast<int>(stage) < stagesRun_) {
        callback();
        return;
    }
    startup_[static_cast<int>(stage)].push_back(std::move(callback));
}

void App::RunStartup() {
    while (stagesRun_ < kStartupStageCount) {
        auto callbacks = std::move(startup_[stagesRun_]);
        startup_[stagesRun_].clear();
        // Counted before the callbacks run, so a callback that registers for this same stage is
        // called at once instead of being left in a list already taken.
        ++stagesRun_;
        for (auto& callback : callbacks)
            callback();
    }
}

void App::RunFrame(double realDelta) {
    Scheduler::Use use(scheduler_);
    scheduler_.Advance(options_.virtualClock ? options_.fixedDelta : realDelta);
    Ref<FrameSlots> slots = slots_;
    slots->Run(FrameSlot::Input);
    slots->Run(FrameSlot::EarlyUpdate);
    slots->Run(FrameSlot::Update);
    slots->Run(FrameSlot::Tasks);
    scheduler_.Resume();
    slots->Run(FrameSlot::LateUpdate);
    slots->Run(FrameSlot::Render);
    slots->Run(FrameSlot::EndOfFrame);
}

void App::Run() {
    double last = MonotonicSeconds();
    while (!quitting_) {
        const double start = MonotonicSeconds();
        RunFrame(start - last);
        // Measured from start to start, so the next delta includes this frame's work and its
        // sleep.
        last = start;
        if (!options_.virtualClock && targetFrameRate_ > 0) {
            // At 60 frames a second a frame that took 5 ms sleeps about 11.7 ms. One that overran
            // does not sleep, and the lost time is not made up later.
            const double next = start + 1.0 / targetFrameRate_;
            const double wait = next - MonotonicSeconds();
            if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
        }
    }
}

void App::SetFocus(bool focused) {
    if (focused_ == focused) return;
    // Stored before the signal, so listeners that ask HasFocus see the new value.
    focused_ = focused;
    onFocus.Emit(focused);
}

void App::SetPaused(bool paused) {
    if (paused_ == paused) return;
    paused_ = paused;
    onPause.Emit(paused);
}

void App::Quit() {
    if (quitting_) return;
    quitting_ = true;
    onQuit.Emit();
}

}  // namespace host
