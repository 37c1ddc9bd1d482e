#pragma once
// Tweens: values animated over time on the frame loop, in the LateUpdate slot.
//
// - A tween starts playing when made and reads its start value at its first update after the
//   delay, so tweens queued one after another chain from where the previous one left off.
// - Targets are scene nodes (position, rotation, scale, rectangle), drawing components through
//   Fadable and Tintable, or plain values through setter callbacks. A tween holds its target by
//   Handle and dies with it.
// - Sequences hold tweens, callbacks and intervals on one timeline and nest.
// - A tween ends by completing or by being killed (by its handle, its target or its id); either
//   way its waiters wake. `co_await tween` waits for that end; Wait() also takes a cancellation
//   token and what to do when it fires.
// - Finished and killed tweens are let go; their handles stay safe to use and report inactive.

#include <chrono>
#include <concepts>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "host/animation/ease.h"
#include "host/core/cancellation.h"
#include "host/core/completion.h"
#include "host/core/handle.h"
#include "host/core/signal.h"
#include "host/scene/node.h"
#include "host/scene/tint.h"

namespace host {

enum class LoopType {
    Restart,      // each loop from the start
    Yoyo,         // forwards, then backwards
    Incremental,  // each loop continues from where the last one ended
};

// What a cancelled Wait does to its tween, and whether the wait then fails with Cancelled.
enum class CancelBehaviour { Kill, Complete, KillAndCancelAwait, CompleteAndCancelAwait };

enum class PathSpace { Local, World };

// Seconds, from a number or a std::chrono duration.
struct Seconds {
    double value;
    Seconds(double seconds) : value(seconds) {}
    template <class Rep, class Period>
    Seconds(std::chrono::duration<Rep, Period> duration)
        : value(std::chrono::duration<double>(duration).count()) {}
};

class Tween;
class Sequence;

namespace detail {

class TweenCore : public Counted {
  public:
    // Settings, fixed once the tween has started.
    double duration = 0;
    double delay = 0;
    int loops = 1;  // -1: for ever
    LoopType loopType = LoopType::Restart;
    Ease ease = kDefaultEase;
    float overshoot = kDefaultOvershoot;
    float period = 0;
    std::optional<Curve> curve;
    bool relative = false;
    bool unscaled = false;
    bool snapping = false;
    std::string id;
    Handle<Counted> target;
    const Counted* targetKey = nullptr;  // identity for kills by target, also after death
    std::function<void()> onStart, onUpdate, onStepComplete, onComplete, onKill;

    // State.
    bool started = false;
    bool playing = true;
    bool completed = false;
    bool killed = false;
    bool nested = false;  // owned by a sequence, which moves it
    double delayLeft = 0;
    double position = 0;  // seconds into the tween, loops included
    int loop = 0;
    CompletionSource<> done;

    bool IsActive() const noexcept { return !completed && !killed; }
    bool TargetLost() const noexcept { return targetKey && !target; }
    // Duration with loops; a tween that loops for ever counts one loop inside a sequence.
    double FullDuration() const noexcept;

    // One frame's time for a tween that no sequence owns.
    void Advance(double seconds);
    // Shows the tween at `seconds` into it, starting it first if need be.
    void Goto(double seconds);
    void Kill(bool complete);
    // Marks the end reached: completion callback and waiters.
    void Finish();
    // Kills this and nested tweens that `match`; answers how many.
    virtual int KillMatching(const std::function<bool(const TweenCore&)>& match, bool complete);

  protected:
    virtual void Startup() {}
    // After the tween has ended either way, before its waiters wake.
    virtual void Ended() {}
    // `eased` and `fraction` are the eased and raw progress through the current loop.
    virtual void Apply(double eased, double fraction, int loopIndex) = 0;
    double Eased(double fraction) const;
};

class SequenceCore;

}  // namespace detail

class Tween {
  public:
    Tween() = default;  // no tween: inactive, and awaiting it finishes at once
    explicit Tween(Ref<detail::TweenCore> core) : core_(std::move(core)) {}

    // --- nodes
    static Tween Move(Node& node, glm::vec3 to, Seconds duration);  // world position
    static Tween LocalMove(Node& node, glm::vec3 to, Seconds duration);
    static Tween AnchorMove(Node& node, glm::vec2 to, Seconds duration);  // rect anchored position
    static Tween Scale(Node& node, glm::vec3 to, Seconds duration);
    static Tween Scale(Node& node, float to, Seconds duration);
    static Tween Rotate(Node& node, glm::quat to, Seconds duration);  // world, the short way
    static Tween LocalRotate(Node& node, glm::quat to, Seconds duration);
    // Angle by angle in degrees, so that 720 about z spins twice.
    static Tween LocalRotateEuler(Node& node, glm::vec3 degrees, Seconds duration);
    // Hops `count` times, `power` high, on the way to `to`.
    static Tween Jump(Node& node, glm::vec3 to, float power, int count, Seconds duration,
                      PathSpace space = PathSpace::Local);
    // Through cubic Bezier segments from where the node is: each segment is three points, two
    // controls and its end.
    static Tween Path(Node& node, std::vector<glm::vec3> points, Seconds duration,
                      PathSpace space = PathSpace::Local);
    // Random offsets round the start, `vibrato` per second, turned by up to `randomness` degrees
    // from the opposite of the previous one, back at the start in the end.
    static Tween ShakePosition(Node& node, Seconds duration, glm::vec3 strength, int vibrato = 10,
                               float randomness = 90, bool fadeOut = true);
    static Tween ShakeRotation(Node& node, Seconds duration, glm::vec3 degrees, int vibrato = 10,
                               float randomness = 90, bool fadeOut = true);
    static Tween ShakeScale(Node& node, Seconds duration, glm::vec3 strength, int vibrato = 10,
                            float randomness = 90, bool fadeOut = true);
    // Swings towards `punch` and back, dying away; `elasticity` (0..1) scales the swings beyond
    // the start.
    static Tween PunchPosition(Node& node, glm::vec3 punch, Seconds duration, int vibrato = 10,
                               float elasticity = 1);
    static Tween PunchScale(Node& node, glm::vec3 punch, Seconds duration, int vibrato = 10,
                            float elasticity = 1);
    static Tween PunchRotation(Node& node, glm::vec3 degrees, Seconds duration, int vibrato = 10,
                               float elasticity = 1);

    // --- drawing components
    template <class T>
        requires std::derived_from<T, Fadable> && std::derived_from<T, Counted>
    static Tween Fade(T& target, float alpha, Seconds duration) {
        return FadeOf(target, target, alpha, duration);
    }
    template <class T>
        requires std::derived_from<T, Tintable> && std::derived_from<T, Counted>
    static Tween Colour(T& target, glm::vec4 colour, Seconds duration) {
        return ColourOf(target, target, colour, duration);
    }

    // --- plain values
    static Tween Value(float from, float to, Seconds duration, std::function<void(float)> set);
    static Tween Value(int from, int to, Seconds duration, std::function<void(int)> set);
    static Tween Value(glm::vec2 from, glm::vec2 to, Seconds duration, std::function<void(glm::vec2)> set);
    static Tween Value(glm::vec3 from, glm::vec3 to, Seconds duration, std::function<void(glm::vec3)> set);
    static Tween Value(glm::vec4 from, glm::vec4 to, Seconds duration, std::function<void(glm::vec4)> set);
    // Reads the start through `get` when the tween starts.
    static Tween Value(std::function<float()> get, std::function<void(float)> set, float to,
                       Seconds duration);

    // --- settings, before the tween starts
    Tween& Ease(host::Ease ease, float overshoot = kDefaultOvershoot, float period = 0);
    Tween& Ease(Curve curve);
    Tween& Delay(Seconds delay);
    Tween& Loops(int count, LoopType type = LoopType::Restart);  // -1: for ever
    Tween& Relative(bool relative = true);                       // the end is an offset from the start
    Tween& Unscaled(bool unscaled = true);                       // runs on time that ignores the time scale
    Tween& Snapping(bool snapping = true);                       // whole numbers only
    Tween& Id(std::string id);
    // Ties the tween's life to `target` and lets kills by target find it.
    Tween& Target(const Counted& target);
    Tween& OnStart(std::function<void()> callback);
    Tween& OnUpdate(std::function<void()> callback);
    Tween& OnStepComplete(std::function<void()> callback);  // each loop's end
    Tween& OnComplete(std::function<void()> callback);
    Tween& OnKill(std::function<void()> callback);  // any end: completed or killed

    // --- control
    void Kill(bool complete = false);
    void Complete() { Kill(true); }
    void Pause();
    void Play();
    bool IsActive() const noexcept { return core_ && core_->IsActive(); }
    bool IsPlaying() const noexcept { return IsActive() && core_->playing; }
    bool IsComplete() const noexcept { return core_ && core_->completed; }
    bool IsValid() const noexcept { return static_cast<bool>(core_); }
    double Elapsed() const noexcept { return core_ ? core_->position : 0; }
    double Duration(bool withLoops = true) const noexcept;

    // Kills or completes every tween of `target`, or with `id`, nested ones included; answers how
    // many were found.
    static int KillTarget(const Counted& target, bool complete = false);
    static int KillId(std::string_view id, bool complete = false);
    static int CompleteTarget(const Counted& target) { return KillTarget(target, true); }
    static int CompleteId(std::string_view id) { return KillId(id, true); }

    // --- waiting
    // Finishes when the tween ends, by completion or kill. When `token` fires the tween is killed
    // or completed, and the wait finishes or fails with Cancelled, as `behaviour` says.
    Task<> Wait(CancellationToken token = {}, CancelBehaviour behaviour = CancelBehaviour::Kill) const;
    struct Awaiter {
        Task<> task;
        Task<>::Awaiter inner{task};  // lives as long as the wait, which it unlinks when it goes
        bool await_ready() const noexcept { return inner.await_ready(); }
        void await_suspend(std::coroutine_handle<> awaiting) { inner.await_suspend(awaiting); }
        void await_resume() { inner.await_resume(); }
    };
    Awaiter operator co_await() const { return Awaiter{Wait()}; }

    detail::TweenCore* Core() const noexcept { return core_.Get(); }

  protected:
    static Tween Register(Ref<detail::TweenCore> core);
    static Tween FadeOf(const Counted& owner, Fadable& target, float alpha, Seconds duration);
    static Tween ColourOf(const Counted& owner, Tintable& target, glm::vec4 colour, Seconds duration);

    Ref<detail::TweenCore> core_;
};

// A timeline of tweens, callbacks and intervals. Made empty; an empty one ends at the next tween
// update. Its parts are added before it starts; it owns them from then on, so they no longer run
// on their own.
class Sequence : public Tween {
  public:
    Sequence();

    // At the current end.
    Sequence& Append(const Tween& tween);
    // At the start of the last appended part.
    Sequence& Join(const Tween& tween);
    Sequence& Insert(double at, const Tween& tween);
    Sequence& AppendInterval(Seconds interval);
    Sequence& PrependInterval(Seconds interval);
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(double at, std::function<void()> callback);

  private:
    detail::SequenceCore& Timeline() const;
};

// Runs the app's tweens; an app service.
class TweenManager {
  public:
    TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;
    ~TweenManager();

    // The running app's manager, or null with no app (tweens made then never run).
    static TweenManager* Current();

    void Add(Ref<detail::TweenCore> core);
    // One update: `seconds` for tweens on game time, `unscaledSeconds` for the others.
    void Update(double seconds, double unscaledSeconds);
    int KillMatching(const std::function<bool(const detail::TweenCore&)>& match, bool complete);
    std::size_t ActiveCount() const noexcept;

    // Shakes draw from this; seeded, so that runs repeat.
    std::mt19937& Random() noexcept { return random_; }
    void SetSeed(std::uint32_t seed) { random_.seed(seed); }

  private:
    std::vector<Ref<detail::TweenCore>> tweens_;
    std::mt19937 random_{20241};
    int walking_ = 0;
    Subscription frame_;
};

}  // namespace host
