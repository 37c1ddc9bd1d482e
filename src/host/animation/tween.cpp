/*
 * Runs tweens over time and lets sequences play other tweens as parts. TweenManager::Update calls
 * Advance on each active tween that stands alone; Advance uses up the delay and calls Goto, which
 * works out the loop and fraction and calls Apply. Finish or Kill ends a tween and completes
 * `done`, which wakes its waiters. A part is marked `nested`, drops out of the manager's list and
 * is advanced by its sequence's Apply instead. Callbacks may kill or add tweens while all this
 * runs, so the code holds references and asks IsActive again where it goes on after them.
 */
#include "host/animation/tween.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "host/animation/sequence_core.h"
#include "host/core/app.h"
#include "host/core/log.h"

namespace host {

namespace detail {

namespace {

// Exceptions stop here, so a throwing callback cannot cut short the walk over the other tweens or
// keep `done` from being set.
void Run(const std::function<void()>& callback, const char* what) {
    if (!callback) return;
    try {
        callback();
    } catch (const std::exception& e) {
        LogError("Tween", "{} callback failed: {}", what, e.what());
    } catch (...) {
        LogError("Tween", "{} callback failed", what);
    }
}

}  // namespace

double TweenCore::FullDuration() const noexcept {
    // An endless tween has infinite length, except in a sequence, where it counts as one pass so
    // that the timeline stays finite.
    if (loops < 0) return nested ? duration : std::numeric_limits<double>::infinity();
    return duration * std::max(loops, 1);
}

double TweenCore::Eased(double fraction) const {
    if (curve) return curve->Evaluate(static_cast<float>(fraction));
    return EaseValue(ease, static_cast<float>(fraction), overshoot, period);
}

void TweenCore::Advance(double seconds) {
    if (!IsActive() || !playing) return;
    // Callbacks may drop the last outside reference; this one keeps the object alive until the
    // method returns.
    Ref<TweenCore> keep(this);
    if (TargetLost()) {
        Kill(false);
        return;
    }
    if (delayLeft > 0) {
        delayLeft -= seconds;
        if (delayLeft > 0) return;
        // What is left of the step after the delay moves the tween: with 0.1 s of delay left, a
        // step of 0.25 s starts it 0.15 s in.
        seconds = -delayLeft;
        delayLeft = 0;
    }
    const double full = FullDuration();
    const double next = std::min(position + seconds, full);
    Goto(next);
    if (IsActive() && next >= full) Finish();
}

// Shows the tween at an absolute time, delay excluded. The first call also runs Startup and
// onStart. Time may go backwards, as when a sequence rewinds a part.
void TweenCore::Goto(double seconds) {
    Ref<TweenCore> keep(this);
    if (!started) {
        started = true;
        Startup();
        Run(onStart, "start");
        // A part goes on even when it has ended, since its sequence may show it again.
        if (!IsActive() && !nested) return;
    }
    const double full = FullDuration();
    seconds = std::clamp(seconds, 0.0, full);
    int index = 0;
    double fraction = 1;
    if (duration > 0) {
        index = static_cast<int>(std::floor(seconds / duration));
        const int last = loops < 0 ? std::numeric_limits<int>::max() : std::max(loops, 1) - 1;
        // At the very end the division counts one loop too many: 2 loops of 2 s at 4 s give index
        // 2, which is held to 1, and the fraction becomes (4 - 2) / 2 = 1.
        if (index > last) index = last;
        fraction = std::clamp((seconds - index * duration) / duration, 0.0, 1.0);
    } else if (loops > 0) {
        index = loops - 1;
    }
    // The end of one loop shows as the end, not as the start of the next.
    if (index > 0 && fraction == 0 && seconds > 0 && seconds == index * duration) {
        // With 5 loops of 2 s, 4 s gives index 2 and fraction 0, which become index 1 and fraction
        // 1.
        --index;
        fraction = 1;
    }
    // Odd loops run backwards, so a yoyo of 2 loops ends where it began.
    if (loopType == LoopType::Yoyo && index % 2 == 1) fraction = 1 - fraction;
    position = seconds;
    // Reports each loop left behind, even when one long step skips several; the final loop is left
    // to Finish. `loop` is never lowered here, so rewinding reports nothing twice. It must be
    // current before Apply, where a sequence compares it with the loop it last showed.
    while (loop < index) {
        ++loop;
        Run(onStepComplete, "loop");
    }
    Apply(Eased(fraction), fraction, loopType == LoopType::Incremental ? index : 0);
    Run(onUpdate, "update");
}

void TweenCore::Finish() {
    if (!IsActive()) return;
    Ref<TweenCore> keep(this);
    // Set before the callbacks, so that a Kill from inside one of them does nothing. `killed`
    // stays false, which lets a sequence keep moving a finished part.
    completed = true;
    Run(onStepComplete, "loop");
    Run(onComplete, "completion");
    Run(onKill, "kill");
    Ended();
    // Comes last, so that waiters resume after the callbacks and after a sequence's parts have
    // ended.
    done.TrySetResult();
}

void TweenCore::Kill(bool complete) {
    if (!IsActive()) return;
    Ref<TweenCore> keep(this);
    // With its target lost there is nothing to move to the end, so the tween ends without its
    // completion callback.
    if (complete && !TargetLost()) {
        const double full = FullDuration();
        // An endless tween completes at the end of its current loop: with loops of 2 s and `loop`
        // at 3, it goes to 8 s.
        Goto(std::isfinite(full) ? full : duration * (loop + 1));
        if (!IsActive()) return;
        completed = true;
        Run(onComplete, "completion");
    }
    killed = true;
    Run(onKill, "kill");
    Ended();
    done.TrySetResult();
}

int TweenCore::KillMatching(const std::function<bool(const TweenCore&)>& match, bool complete) {
    if (!IsActive() || !match(*this)) return 0;
    Kill(complete);
    return 1;
}

// ---- sequences

SequenceCore::SequenceCore() {
    // Apply multiplies the eased fraction by the duration, so any other ease would change the pace
    // of all the parts.
    ease = Ease::Linear;
}

void SequenceCore::Add(double at, Ref<TweenCore> tween, std::function<void()> callback) {
    Item item{at, std::move(tween), std::move(callback)};
    double end = at;
    if (item.tween) {
        TweenCore& child = *item.tween;
        // Must precede FullDuration below, which is infinite for an endless tween that is not
        // nested.
        child.nested = true;
        if (child.loops < 0) {
            LogWarning("Tween", "a tween that loops for ever plays one loop inside a sequence");
        }
        item.at += child.delay;  // a part's delay moves it along the timeline
        // The sequence moves parts with Goto, which knows no delay. A part added at 1 with a delay
        // of 0.5 and a length of 2 starts at 1.5 and ends at 3.5.
        child.delay = child.delayLeft = 0;
        end = item.at + child.FullDuration();
    }
    duration = std::max(duration, end);
    auto position = std::upper_bound(items.begin(), items.end(), item.at,
                                     [](double time, const Item& other) { return time < other.at; });
    items.insert(position, std::move(item));
}

void SequenceCore::Apply(double eased, double fraction, int loopIndex) {
    const double time = eased * duration;
    Ref<SequenceCore> keep(this);
    // A new loop of a restarting sequence first passes the rest of the last one.
    const int passes = (loopType == LoopType::Restart && loop != appliedLoop && lastTime >= 0) ? 2 : 1;
    // On a 1 s timeline going from 0.9 to 0.1 of the next loop, the first pass runs 0.9 to 1 and
    // the second starts afresh up to 0.1, so callbacks at 0.95 and 0.05 both run.
    for (int pass = 0; pass < passes; ++pass) {
        const double until = pass + 1 < passes ? duration : time;
        const double low = std::min(lastTime, until);
        const double high = std::max(lastTime, until);
        for (std::size_t i = 0; i < items.size(); ++i) {
            Item& item = items[i];
            if (!item.tween) {
                // The lower bound is left out, so a callback at 0.5 runs on the step that arrives
                // at 0.5 and not again on the step that leaves it. When time runs backwards it
                // runs on the step that goes below 0.5.
                const bool crossed = (low < item.at && item.at <= high) || (item.at == 0 && lastTime < 0);
                if (crossed) Run(item.callback, "sequence");
                if (!IsActive() && !nested) return;
                continue;
            }
            TweenCore& child = *item.tween;
            // Finished parts are still moved, so that they follow when the timeline loops or runs
            // back; killed ones stay as they are.
            if (child.killed) continue;
            if (child.TargetLost()) {
                child.Kill(false);
                continue;
            }
            const double local = until - item.at;
            if (local < 0) {
                // Rewinds a part the timeline has gone back before. One that never started is left
                // alone, so that Startup waits for its turn.
                if (child.started) child.Goto(0);
                continue;
            }
            const double childFull = child.FullDuration();
            child.Goto(std::min(local, childFull));
            // On later loops the part is no longer active, so its completion callbacks run once
            // only.
            if (local >= childFull && child.IsActive()) child.Finish();
            if (!IsActive() && !nested) return;
        }
        if (pass + 1 < passes) lastTime = -1;
    }
    lastTime = time;
    appliedLoop = loop;
}

int SequenceCore::KillMatching(const std::function<bool(const TweenCore&)>& match, bool complete) {
    if (!IsActive()) return 0;
    // A match on the sequence itself counts as 1; its parts then end with it through Ended.
    if (match(*this)) {
        Kill(complete);
        return 1;
    }
    int count = 0;
    // Works on a copy, since callbacks of the killed parts run during the walk.
    const std::vector<Item> parts = items;
    for (const Item& item : parts) {
        if (item.tween) count += item.tween->KillMatching(match, complete);
    }
    return count;
}

void SequenceCore::Ended() {
    // Parts not reached end with the sequence, so that their waiters wake too.
    const std::vector<Item> parts = items;
    for (const Item& item : parts) {
        if (item.tween && item.tween->IsActive()) item.tween->Kill(false);
    }
}

}  // namespace detail

// ---- Tween

Tween Tween::Register(Ref<detail::TweenCore> core) {
    // With no app there is no manager, and nothing here advances the tween.
    if (auto* manager = TweenManager::Current()) manager->Add(core);
    return Tween(std::move(core));
}

namespace {
// Settings reach a tween only before it starts.
bool Editable(detail::TweenCore* core) {
    if (!core) return false;
    if (core->started) {
        LogError("Tween", "settings of a tween that has started are ignored");
        return false;
    }
    return true;
}
}  // namespace

Tween& Tween::Ease(host::Ease ease, float overshoot, float period) {
    if (Editable(core_.Get())) {
        core_->ease = ease;
        core_->overshoot = overshoot;
        core_->period = period;
        // Eased prefers a curve to `ease`, so one set earlier has to go.
        core_->curve.reset();
    }
    return *this;
}

Tween& Tween::Ease(Curve curve) {
    if (Editable(core_.Get())) core_->curve = std::move(curve);
    return *this;
}

Tween& Tween::Delay(Seconds delay) {
    if (Editable(core_.Get())) core_->delay = core_->delayLeft = std::max(0.0, delay.value);
    return *this;
}

Tween& Tween::Loops(int count, LoopType type) {
    if (Editable(core_.Get())) {
        // Any negative count means endless, and 0 counts as 1.
        core_->loops = count < 0 ? -1 : std::max(count, 1);
        core_->loopType = type;
    }
    return *this;
}

Tween& Tween::Relative(bool relative) {
    if (Editable(core_.Get())) core_->relative = relative;
    return *this;
}

Tween& Tween::Unscaled(bool unscaled) {
    // Not held back by Editable: the clock, snapping, id, target and callbacks may also change
    // once the tween runs.
    if (core_) core_->unscaled = unscaled;
    return *this;
}

Tween& Tween::Snapping(bool snapping) {
    if (core_) core_->snapping = snapping;
    return *this;
}

Tween& Tween::Id(std::string id) {
    if (core_) core_->id = std::move(id);
    return *this;
}

Tween& Tween::Target(const Counted& target) {
    if (core_) {
        core_->target = Handle<Counted>(const_cast<Counted*>(&target));
        // KillTarget compares this address and never reads through it; the handle is kept
        // separately.
        core_->targetKey = &target;
    }
    return *this;
}

Tween& Tween::OnStart(std::function<void()> callback) {
    if (core_) core_->onStart = std::move(callback);
    return *this;
}
Tween& Tween::OnUpdate(std::function<void()> callback) {
    if (core_) core_->onUpdate = std::move(callback);
    return *this;
}
Tween& Tween::OnStepComplete(std::function<void()> callback) {
    if (core_) core_->onStepComplete = std::move(callback);
    return *this;
}
Tween& Tween::OnComplete(std::function<void()> callback) {
    if (core_) core_->onComplete = std::move(callback);
    return *this;
}
Tween& Tween::OnKill(std::function<void()> callback) {
    if (core_) core_->onKill = std::move(callback);
    return *this;
}

void Tween::Kill(bool complete) {
    if (core_) core_->Kill(complete);
}

void Tween::Pause() {
    if (core_) core_->playing = false;
}

void Tween::Play() {
    if (core_) core_->playing = true;
}

double Tween::Duration(bool withLoops) const noexcept {
    if (!core_) return 0;
    return withLoops ? core_->FullDuration() : core_->duration;
}

int Tween::KillTarget(const Counted& target, bool complete) {
    auto* manager = TweenManager::Current();
    if (!manager) return 0;
    return manager->KillMatching([&](const detail::TweenCore& core) { return core.targetKey == &target; },
                                 complete);
}

int Tween::KillId(std::string_view id, bool complete) {
    auto* manager = TweenManager::Current();
    // An empty id is refused, because it would match every tween whose id is empty.
    if (!manager || id.empty()) return 0;
    return manager->KillMatching([&](const detail::TweenCore& core) { return core.id == id; }, complete);
}

namespace {
// `core` and `token` are taken by value so that they live in the coroutine across the wait; the
// callback's raw pointer and its reference to `cancelled` depend on that.
Task<> WaitForTween(Ref<detail::TweenCore> core, CancellationToken token, CancelBehaviour behaviour) {
    if (!core->IsActive()) co_return;
    bool cancelled = false;
    const bool complete =
        behaviour == CancelBehaviour::Complete || behaviour == CancelBehaviour::CompleteAndCancelAwait;
    detail::TweenCore* tween = core.Get();
    Subscription onCancel = token.OnCancel([&cancelled, tween, complete] {
        // Set before Kill, which completes `done`, so that the waiter sees it however soon it
        // resumes.
        cancelled = true;
        tween->Kill(complete);
    });
    co_await core->done.GetTask();
    if (cancelled && (behaviour == CancelBehaviour::KillAndCancelAwait ||
                      behaviour == CancelBehaviour::CompleteAndCancelAwait)) {
        throw Cancelled();
    }
}
}  // namespace

Task<> Tween::Wait(CancellationToken token, CancelBehaviour behaviour) const {
    if (!core_ || !core_->IsActive()) {
        // A cancelled token counts even when the tween is already over, so these two behaviours
        // throw here as they do after a real wait.
        if (token.IsCancellationRequested() && (behaviour == CancelBehaviour::KillAndCancelAwait ||
                                                behaviour == CancelBehaviour::CompleteAndCancelAwait)) {
            return Task<>::FromError(std::make_exception_ptr(Cancelled()));
        }
        return Task<>::Done();
    }
    return WaitForTween(core_, std::move(token), behaviour);
}

// ---- Sequence

Sequence::Sequence() : Tween(Register(MakeRef<detail::SequenceCore>())) {}

detail::SequenceCore& Sequence::Timeline() const {
    return static_cast<detail::SequenceCore&>(*core_);
}

namespace {
// A part must be fresh: not started, not in another sequence, not ended, and not this sequence.
bool CanTake(detail::SequenceCore& sequence, const Tween& part) {
    detail::TweenCore* core = part.Core();
    if (!core) return false;
    if (sequence.started) {
        LogError("Tween", "a sequence cannot take parts once it has started");
        return false;
    }
    if (core == &sequence || core->nested || core->started || !core->IsActive()) {
        LogError("Tween", "a sequence takes only fresh tweens that belong to no other sequence");
        return false;
    }
    return true;
}
}  // namespace

Sequence& Sequence::Append(const Tween& tween) {
    auto& timeline = Timeline();
    if (!CanTake(timeline, tween)) return *this;
    // Taken before Add lengthens the timeline. After appending parts of 1 s and 2 s it is 1, so a
    // Join then starts at 1 beside the second part.
    timeline.lastAppend = timeline.duration;
    timeline.Add(timeline.duration, RefOf(*tween.Core()), nullptr);
    return *this;
}

Sequence& Sequence::Join(const Tween& tween) {
    auto& timeline = Timeline();
    if (!CanTake(timeline, tween)) return *this;
    timeline.Add(timeline.lastAppend, RefOf(*tween.Core()), nullptr);
    return *this;
}

Sequence& Sequence::Insert(double at, const Tween& tween) {
    auto& timeline = Timeline();
    if (!CanTake(timeline, tween)) return *this;
    timeline.Add(std::max(0.0, at), RefOf(*tween.Core()), nullptr);
    return *this;
}

Sequence& Sequence::AppendInterval(Seconds interval) {
    auto& timeline = Timeline();
    // `lastAppend` stays as it was, so a Join after the interval still starts with the last
    // appended tween.
    if (Editable(&timeline)) timeline.duration += std::max(0.0, interval.value);
    return *this;
}

Sequence& Sequence::PrependInterval(Seconds interval) {
    auto& timeline = Timeline();
    if (!Editable(&timeline)) return *this;
    const double shift = std::max(0.0, interval.value);
    // All starts move by the same amount, so the items stay sorted; `lastAppend` moves too, to
    // keep Join in line.
    for (auto& item : timeline.items)
        item.at += shift;
    timeline.lastAppend += shift;
    timeline.duration += shift;
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    return InsertCallback(Timeline().duration, std::move(callback));
}

Sequence& Sequence::InsertCallback(double at, std::function<void()> callback) {
    auto& timeline = Timeline();
    if (Editable(&timeline)) timeline.Add(std::max(0.0, at), nullptr, std::move(callback));
    return *this;
}

// ---- TweenManager

TweenManager::TweenManager() {
    if (!App::Exists()) return;
    // After the components' LateUpdate, which may start tweens for this frame.
    frame_ = App::Get().OnFrame(
        FrameSlot::LateUpdate,
        [this] {
            const FrameTime& time = App::Get().Time();
            Update(time.deltaTime, time.unscaledDeltaTime);
        },
        100);
}

TweenManager::~TweenManager() = default;

TweenManager* TweenManager::Current() {
    return App::Exists() ? &App::Get().Service<TweenManager>() : nullptr;
}

void TweenManager::Add(Ref<detail::TweenCore> core) {
    tweens_.push_back(std::move(core));
}

void TweenManager::Update(double seconds, double unscaledSeconds) {
    ++walking_;
    // Tweens that callbacks add during the walk lie beyond `count` and wait for the next update.
    const std::size_t count = tweens_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // A copy, not a reference into the vector, since an added tween may make the vector
        // reallocate.
        Ref<detail::TweenCore> core = tweens_[i];
        if (core->nested || !core->IsActive()) continue;
        core->Advance(core->unscaled ? unscaledSeconds : seconds);
    }
    // Only the outermost walk erases; an Update called from a callback would otherwise shift the
    // entries under the outer loop's index.
    if (--walking_ == 0) {
        std::erase_if(tweens_,
                      [](const Ref<detail::TweenCore>& core) { return core->nested || !core->IsActive(); });
    }
}

int TweenManager::KillMatching(const std::function<bool(const detail::TweenCore&)>& match, bool complete) {
    const std::vector<Ref<detail::TweenCore>> tweens = tweens_;
    int count = 0;
    for (const auto& core : tweens) {
        // Parts are reached through their sequence's own KillMatching, so they are skipped here
        // and not counted twice.
        if (!core->nested) count += core->KillMatching(match, complete);
    }
    return count;
}

std::size_t TweenManager::ActiveCount() const noexcept {
    // A sequence counts as one, whatever the number of its parts.
    return static_cast<std::size_t>(std::count_if(
        tweens_.begin(), tweens_.end(), [](const auto& core) { return !core->nested && core->IsActive(); }));
}

}  // namespace host
