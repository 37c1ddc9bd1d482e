#pragma once
// Animators: named states that play clips of keyframed properties, with triggers, normalised time
// and clip events. They are data, and they run with no renderer: game logic awaits their events.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/core/completion.h"
#include "host/core/signal.h"
#include "host/core/task.h"

namespace host::animation {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;   // slope arriving at the key
    float outTangent = 0;  // slope leaving it
};

// A curve through keyframes: cubic Hermite between keys, or held values when stepped.
struct Curve {
    std::vector<Keyframe> keys;  // by time
    bool stepped = false;
    float Evaluate(float time) const;
    float Duration() const noexcept { return keys.empty() ? 0 : keys.back().time; }
};

// Properties a clip may drive on a node (or a child found by `path`): "position.x", "position.y",
// "position.z", "scale.x", "scale.y", "scale.z", "rotation.z" (degrees), "alpha", "active".
struct CurveBinding {
    std::string path;  // "" for the animated node itself, else "Child/Grandchild"
    std::string property;
    Curve curve;
};

// Sprite swaps at times, for frame-by-frame looks.
struct SpriteTrack {
    std::string path;
    std::vector<std::pair<float, std::string>> keys;
};

struct ClipEvent {
    float time = 0;
    std::string name;
};

struct Clip {
    std::string name;
    float length = 1;
    bool loop = false;
    std::vector<CurveBinding> curves;
    std::vector<SpriteTrack> sprites;
    std::vector<ClipEvent> events;  // by time
};

struct AnimatorState {
    std::string name;
    std::string clip;
    float speed = 1;
};

// A state change: on `trigger`, and/or once the current state passes `exitTime` (normalised; a
// negative value means no exit time). `from` empty means any state.
struct Transition {
    std::string from;
    std::string to;
    std::string trigger;
    float exitTime = -1;
};

struct ControllerData {
    std::string defaultState;
    std::vector<AnimatorState> states;
    std::vector<Transition> transitions;
    std::map<std::string, Clip> clips;

    const AnimatorState* FindState(const std::string& name) const;
    const Clip* FindClip(const std::string& name) const;
};

// Reads a controller from JSON (see content/animators/README in the content folder for the form).
bool ParseController(const std::string& text, ControllerData& controller, std::string* error);

// Where an animator writes what its clips drive.
class AnimationTarget {
  public:
    virtual ~AnimationTarget() = default;
    virtual void SetFloat(const std::string& path, const std::string& property, float value) = 0;
    virtual void SetSprite(const std::string& path, const std::string& sprite) = 0;
};

class Animator {
  public:
    explicit Animator(std::shared_ptr<const ControllerData> controller);
    ~Animator();
    Animator(const Animator&) = delete;
    Animator& operator=(const Animator&) = delete;

    // Starts `state` at `normalizedTime`; an unknown state is ignored and answers false.
    bool Play(const std::string& state, float normalizedTime = 0);
    bool HasState(const std::string& state) const;
    void SetTrigger(const std::string& trigger);
    void ResetTrigger(const std::string& trigger);
    void SetSpeed(float speed) noexcept { speed_ = speed; }
    float Speed() const noexcept { return speed_; }

    // Advances by `deltaTime` seconds: fires the events passed, follows transitions, and writes
    // the current pose to `target` (which may be null with no one to show it).
    void Update(float deltaTime, AnimationTarget* target);

    const std::string& CurrentState() const noexcept { return state_; }
    // Time in the state over the clip's length: 0 at the start, 1 at the end of one pass.
    float NormalizedTime() const noexcept;
    bool IsInState(const std::string& state) const noexcept { return state_ == state; }
    // True while a non-looping state has not reached its end.
    bool IsPlaying() const noexcept;

    Signal<const std::string&> onEvent;
    // Finishes at the next event of that name, or with Cancelled if the animator goes first.
    Task<> WaitForEvent(std::string name);
    // Finishes when the current pass of the state ends (at once for a looping or no state).
    Task<> WaitForEnd();

  private:
    void Fire(const std::string& name);
    void Apply(AnimationTarget& target) const;
    void CheckEnd();

    std::shared_ptr<const ControllerData> controller_;
    std::string state_;
    const Clip* clip_ = nullptr;
    float stateSpeed_ = 1;
    float speed_ = 1;
    float time_ = 0;  // seconds in the state, unwrapped
    std::vector<std::string> triggers_;
    std::vector<std::pair<std::string, CompletionSource<>>> eventWaiters_;
    std::vector<CompletionSource<>> endWaiters_;
};

}  // namespace host::animation
