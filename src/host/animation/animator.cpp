/*
 * Plays keyframed clips through a small state machine read from JSON. ParseController builds and
 * checks the clips, states and transitions, and an Animator then holds that data as shared and
 * constant, keeping only its own state, time, triggers and waiters. Each Update takes a triggered
 * transition, advances time, fires the events passed, tries exit times, completes end waiters and
 * finally writes the pose to the target. Completing a waiter or firing an event may call back into
 * the Animator, so waiter lists are detached or walked by index.
 */
#include "host/animation/animator.h"

#include <algorithm>
#include <cmath>

#include "host/core/json.h"

namespace host::animation {

// Holds the first value before the first key and the last value after the last one, and gives 0
// without keys. The keys must be sorted by time, which ParseController sees to.
float Curve::Evaluate(float time) const {
    if (keys.empty()) return 0;
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // Finds the first key later than time. The two returns above ensure that it exists and has a
    // key before it; of several keys at one time, the last becomes the left end.
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const Keyframe& key) { return t < key.time; });
    const Keyframe& b = *next;
    const Keyframe& a = *(next - 1);
    if (stepped) return a.value;
    const float span = b.time - a.time;
    if (span <= 0) return b.value;
    const float t = (time - a.time) / span;
    const float t2 = t * t, t3 = t2 * t;
    // Cubic Hermite blend. Tangents are value per second, hence the factor span. With keys (0 s,
    // 0) and (2 s, 10), tangents 0 and time 0.5, t is 0.25 and the result 1.5625.
    return (2 * t3 - 3 * t2 + 1) * a.value + (t3 - 2 * t2 + t) * span * a.outTangent +
           (-2 * t3 + 3 * t2) * b.value + (t3 - t2) * span * b.inTangent;
}

const AnimatorState* ControllerData::FindState(const std::string& name) const {
    for (const auto& state : states) {
        if (state.name == name) return &state;
    }
    return nullptr;
}

const Clip* ControllerData::FindClip(const std::string& name) const {
    auto it = clips.find(name);
    return it == clips.end() ? nullptr : &it->second;
}

// Fills a local ControllerData and moves it out only when every check has passed, so a failed
// parse leaves the caller's controller as it was. The error pointer may be null.
bool ParseController(const std::string& text, ControllerData& controller, std::string* error) {
    auto parsed = json::Parse(text);
    if (!parsed) {
        if (error) *error = parsed.error->ToString();
        return false;
    }
    const auto& root = parsed.value;
    auto fail = [&](const std::string& what) {
        if (error) *error = what;
        return false;
    };
    ControllerData data;
    if (const auto* clips = root.Find("clips"); clips && clips->IsObject()) {
        for (const auto& member : clips->Members()) {
            const auto& item = member.value;
            Clip clip;
            clip.name = member.key;
            clip.length = static_cast<float>(item["length"].AsDouble(1));
            clip.loop = item["loop"].AsBool(false);
            // Playback divides by the length, so zero and negative lengths are refused here.
            if (clip.length <= 0) return fail("clip \"" + clip.name + "\": length must be above 0");
            for (const auto& curveItem : item["curves"].Items()) {
                CurveBinding binding;
                binding.path = curveItem["path"].AsString();
                binding.property = curveItem["property"].AsString();
                // A curve on "active" is stepped unless the file says otherwise, as an on/off
                // value has nothing to blend.
                binding.curve.stepped = curveItem["stepped"].AsBool(binding.property == "active");
                for (const auto& key : curveItem["keys"].Items()) {
                    // [time, value] or [time, value, inTangent, outTangent]
                    if (!key.IsArray() || key.Size() < 2)
                        return fail("clip \"" + clip.name + "\": a key needs time and value");
                    Keyframe frame{static_cast<float>(key[0].AsDouble()),
                                   static_cast<float>(key[1].AsDouble())};
                    if (key.Size() >= 4) {
                        frame.inTangent = static_cast<float>(key[2].AsDouble());
                        frame.outTangent = static_cast<float>(key[3].AsDouble());
                    }
                    binding.curve.keys.push_back(frame);
                }
                // Evaluate searches by bisection and needs this order. The stable sort keeps keys
                // of equal time in file order, so a jump can be written as two keys at one time.
                std::stable_sort(binding.curve.keys.begin(), binding.curve.keys.end(),
                                 [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
                clip.curves.push_back(std::move(binding));
            }
            for (const auto& trackItem : item["sprites"].Items()) {
                SpriteTrack track;
                track.path = trackItem["path"].AsString();
                for (const auto& key : trackItem["keys"].Items()) {
                    // Sprite keys of another shape are skipped without an error, unlike curve
                    // keys. The rest keep file order, which matters to Apply.
                    if (key.IsArray() && key.Size() == 2)
                        track.keys.emplace_back(static_cast<float>(key[0].AsDouble()), key[1].AsString());
                }
                clip.sprites.push_back(std::move(track));
            }
            for (const auto& eventItem : item["events"].Items()) {
                clip.events.push_back(
                    {static_cast<float>(eventItem["time"].AsDouble()), eventItem["name"].AsString()});
            }
            std::stable_sort(clip.events.begin(), clip.events.end(),
                             [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
            data.clips.emplace(clip.name, std::move(clip));
        }
    }
    if (const auto* states = root.Find("states"); states && states->IsObject()) {
        for (const auto& member : states->Members()) {
            // A state without "clip" uses the clip that bears its own name, at speed 1. Clips have
            // to be read before states, and states before transitions, for the name checks to
            // work.
            AnimatorState state{member.key, member.value["clip"].AsString(member.key),
                                static_cast<float>(member.value["speed"].AsDouble(1))};
            if (!data.FindClip(state.clip))
                return fail("state \"" + state.name + "\": no clip \"" + state.clip + "\"");
            data.states.push_back(std::move(state));
        }
    }
    for (const auto& item : root["transitions"].Items()) {
        // An empty "from" matches whatever state is current. The default exitTime of -1 means that
        // there is none, since Update passes over negative values.
        Transition transition{item["from"].AsString(), item["to"].AsString(), item["trigger"].AsString(),
                              static_cast<float>(item["exitTime"].AsDouble(-1))};
        if (!data.FindState(transition.to))
            return fail("transition to unknown state \"" + transition.to + "\"");
        if (!transition.from.empty() && !data.FindState(transition.from))
            return fail("transition from unknown state \"" + transition.from + "\"");
        data.transitions.push_back(std::move(transition));
    }
    // Without "default" the first state listed is the starting one; with no states at all the name
    // stays empty and the check is skipped.
    data.defaultState = root["default"].AsString(data.states.empty() ? "" : data.states.front().name);
    if (!data.defaultState.empty() && !data.FindState(data.defaultState))
        return fail("unknown default state \"" + data.defaultState + "\"");
    controller = std::move(data);
    return true;
}

Animator::Animator(std::shared_ptr<const ControllerData> controller) : controller_(std::move(controller)) {
    if (controller_ && !controller_->defaultState.empty()) Play(controller_->defaultState);
}

// Cancels whoever still waits, so that no task is left pending. The lists are moved to locals
// first, so a reaction to the cancelling cannot alter the list being walked.
Animator::~Animator() {
    auto events = std::move(eventWaiters_);
    for (auto& [name, source] : events)
        source.TrySetCancelled();
    auto ends = std::move(endWaiters_);
    for (auto& source : ends)
        source.TrySetCancelled();
}

bool Animator::HasState(const std::string& state) const {
    return controller_ && controller_->FindState(state);
}

// Restarts even if the state is already current. An unknown state returns false and changes
// nothing. normalizedTime is a fraction of the clip: 0.5 of a 2 s clip starts at 1 s, and negative
// values count as 0.
bool Animator::Play(const std::string& state, float normalizedTime) {
    const AnimatorState* found = controller_ ? controller_->FindState(state) : nullptr;
    if (!found) return false;
    // Leaving a state ends the pass that anyone was waiting for.
    auto ends = std::move(endWaiters_);
    endWaiters_.clear();
    state_ = found->name;
    clip_ = controller_->FindClip(found->clip);
    stateSpeed_ = found->speed;
    time_ = std::max(0.0f, normalizedTime) * (clip_ ? clip_->length : 0);
    // Completed only after the new state is in place, so a waiter that calls Play or WaitForEnd in
    // response acts on the new state.
    for (auto& source : ends)
        source.TrySetResult();
    return true;
}

// A trigger stays set until a transition uses it or ResetTrigger removes it, even across state
// changes. Setting it twice counts once.
void Animator::SetTrigger(const std::string& trigger) {
    if (std::find(triggers_.begin(), triggers_.end(), trigger) == triggers_.end())
        triggers_.push_back(trigger);
}

void Animator::ResetTrigger(const std::string& trigger) {
    std::erase(triggers_, trigger);
}

// Not wrapped for loops: 3 s into a looping 2 s clip gives 1.5, so an exit time above 1 can ask
// for more than one pass.
float Animator::NormalizedTime() const noexcept {
    if (!clip_ || clip_->length <= 0) return 0;
    return time_ / clip_->length;
}

// Goes by clip and time alone; a one-shot clip at speed 0 still counts as playing until it reaches
// its end.
bool Animator::IsPlaying() const noexcept {
    return clip_ && (clip_->loop || time_ < clip_->length);
}

void Animator::Fire(const std::string& name) {
    onEvent.Emit(name);
    // Walks by index because completing a waiter can resize the vector. The source is copied and
    // its entry erased beforehand, and i stays put after an erase as the next entry has moved into
    // its place.
    for (std::size_t i = 0; i < eventWaiters_.size();) {
        if (eventWaiters_[i].first == name) {
            auto source = eventWaiters_[i].second;
            eventWaiters_.erase(eventWaiters_.begin() + static_cast<std::ptrdiff_t>(i));
            source.TrySetResult();  // may add or remove waiters
        } else {
            ++i;
        }
    }
}

void Animator::Update(float deltaTime, AnimationTarget* target) {
    if (!clip_) return;
    // Triggered transitions first, then exit times.
    for (const auto& transition : controller_->transitions) {
        if (!transition.from.empty() && transition.from != state_) continue;
        if (transition.trigger.empty()) continue;
        auto trigger = std::find(triggers_.begin(), triggers_.end(), transition.trigger);
        if (trigger == triggers_.end()) continue;
        // A used trigger is spent, and at most one triggered transition is taken per update, the
        // first match in list order. Its exitTime plays no part.
        triggers_.erase(trigger);
        Play(transition.to);
        break;
    }
    const float before = time_;
    time_ += deltaTime * stateSpeed_ * speed_;
    const float length = clip_->length;
    // Events between the previous and the current time, across loop wraps.
    if (!clip_->events.empty() && time_ > before) {
        // Kept aside because an event handler may call Play, which replaces clip_ and state_
        // during the walk.
        const Clip* clip = clip_;
        const std::string state = state_;
        const float end = clip->loop ? time_ : std::min(time_, length + 1e-6f);
        // For a 2 s loop with an event at 0.5, going from 1.8 to 2.7 starts at pass 0, where 0.5
        // is already past, fires at 2.5 in pass 1, and stops before pass 2 at 4.
        const float firstPass = std::floor(before / length);
        for (float pass = firstPass; pass * length <= end && state_ == state; pass += 1) {
            for (const auto& event : clip->events) {
                const float at = pass * length + event.time;
                // The start is excluded, so an event that fired at the end of one update does not
                // fire again in the next. At time 0 it is included, or an event placed at 0 would
                // be missed.
                const bool afterStart = before == 0 && pass == firstPass ? at >= before : at > before;
                if (afterStart && at <= end) Fire(event.name);
                if (state_ != state) break;  // an event handler changed the state
            }
            if (!clip->loop) break;
        }
    }
    if (clip_ && !clip_->loop && time_ > length) time_ = length;
    for (const auto& transition : controller_->transitions) {
        if (transition.exitTime < 0 || !transition.trigger.empty()) continue;
        if (!transition.from.empty() && transition.from != state_) continue;
        // Time of a one-shot clip is held at its length, so an exit time of 1 is met exactly and a
        // larger one is not reached.
        if (NormalizedTime() >= transition.exitTime) {
            Play(transition.to);
            break;
        }
    }
    CheckEnd();
    // Applied after the transitions, so a state entered by exit time shows its first pose in this
    // same update. Without a target, time and events still advance.
    if (target) Apply(*target);
}

// Completes end waiters once a one-shot clip has reached its length. The list is detached first,
// so a waiter that waits anew joins a fresh list.
void Animator::CheckEnd() {
    if (!clip_ || clip_->loop || time_ < clip_->length || endWaiters_.empty()) return;
    auto ends = std::move(endWaiters_);
    endWaiters_.clear();
    for (auto& source : ends)
        source.TrySetResult();
}

// Needs a current clip, which Update has checked before calling.
void Animator::Apply(AnimationTarget& target) const {
    const float length = clip_->length;
    // A loop wraps, so 5 s in a 2 s clip reads at 1 s; a one-shot clip holds its last pose.
    const float local = clip_->loop ? std::fmod(time_, length) : std::min(time_, length);
    for (const auto& binding : clip_->curves)
        target.SetFloat(binding.path, binding.property, binding.curve.Evaluate(local));
    for (const auto& track : clip_->sprites) {
        const std::string* current = nullptr;
        for (const auto& [at, sprite] : track.keys) {
            // The last listed key whose time has come wins, so list order decides. Before the
            // first key the sprite is left untouched.
            if (at <= local) current = &sprite;
        }
        if (current) target.SetSprite(track.path, *current);
    }
}

// Completes at the next firing of that name; earlier firings do not count. The list's copy of the
// source and the returned task share one result.
Task<> Animator::WaitForEvent(std::string name) {
    CompletionSource<> source;
    eventWaiters_.emplace_back(std::move(name), source);
    return source.GetTask();
}

Task<> Animator::WaitForEnd() {
    // With no clip, a looping one or one already at its end there is no end to wait for, so the
    // task is done at once instead of hanging.
    if (!clip_ || clip_->loop || time_ >= clip_->length) return Task<>::Done();
    CompletionSource<> source;
    endWaiters_.push_back(source);
    return source.GetTask();
}

}  // namespace host::animation
