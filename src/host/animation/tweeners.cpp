// The kinds of tween behind Tween's factories.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "host/animation/sequence_core.h"
#include "host/core/log.h"

namespace host {

namespace {

using detail::TweenCore;

// Linear types count whole loops on top of the eased progress: from 2 to 5, halfway through loop
// index 2, gives 2 + 3 * 2.5 = 9.5. The caller therefore has to pass index 0 for loops that must
// not build on each other.
template <class T>
T Mix(const T& start, const T& end, double eased, int loopIndex) {
    if constexpr (std::is_same_v<T, glm::quat>) {
        // A rotation ignores the loop index, so its loops cover the same arc again. slerp takes
        // the shorter way round.
        return glm::slerp(start, end, static_cast<float>(eased));
    } else {
        return start + (end - start) * static_cast<float>(eased + loopIndex);
    }
}

// Turns a relative end into an absolute one. Quaternions compose rather than add, and with `by` on
// the right the turn is about the axes of the start rotation.
template <class T>
T Offset(const T& start, const T& by) {
    if constexpr (std::is_same_v<T, glm::quat>) {
        return start * by;
    } else {
        return start + by;
    }
}

template <class T>
T Snap(const T& value) {
    // Rounding the components of a quaternion would wreck the rotation, so it passes through
    // unchanged.
    if constexpr (std::is_same_v<T, glm::quat>) {
        return value;
    } else if constexpr (std::is_same_v<T, float>) {
        return std::round(value);
    } else {
        return glm::round(value);
    }
}

// A value read through `get` (or given) at the start and written through `set`.
template <class T>
class PropertyTween : public TweenCore {
  public:
    // May stay empty when `from` is set, as FixedValue leaves it; Startup then never calls it.
    std::function<T()> get;
    std::function<void(T)> set;
    std::optional<T> from;
    T to{};

  protected:
    void Startup() override {
        // The start is read here and not in the factory, so a delayed or queued tween picks up
        // whatever value its target has by then.
        start_ = from ? *from : get();
        // With a given start the offset counts from that: from 3, to 5, relative, ends at 8.
        end_ = relative ? Offset(start_, to) : to;
    }
    void Apply(double eased, double, int loopIndex) override {
        T value = Mix(start_, end_, eased, loopIndex);
        // Snapping rounds the blended result and leaves start_ and end_ alone, so rounding errors
        // do not build up from one update to the next.
        if (snapping) value = Snap(value);
        set(value);
    }

  private:
    T start_{};
    T end_{};
};

// Common setup for the factories here. A negative duration becomes zero. With a target, both the
// handle and the raw address are stored: TargetLost() needs the address to tell a target that has
// died from a tween that never had one.
void Bind(TweenCore& core, const Counted* target, double duration) {
    core.duration = std::max(0.0, duration);
    if (target) {
        core.target = Handle<Counted>(const_cast<Counted*>(target));
        core.targetKey = target;
    }
}

// Leaves `from` unset, which is what makes Startup call `get`. `target` may be null, and then no
// object's death ends the tween.
template <class T>
Ref<TweenCore> Property(const Counted* target, std::function<T()> get, std::function<void(T)> set, T to,
                        double duration) {
    auto core = MakeRef<PropertyTween<T>>();
    core->get = std::move(get);
    core->set = std::move(set);
    core->to = to;
    Bind(*core, target, duration);
    return core;
}

// Binds no target, so whatever `set` captures must outlive the tween, unless the caller ties the
// two together with Target().
template <class T>
Ref<TweenCore> FixedValue(T from, T to, std::function<void(T)> set, double duration) {
    auto core = MakeRef<PropertyTween<T>>();
    core->from = from;
    core->to = to;
    core->set = std::move(set);
    Bind(*core, nullptr, duration);
    return core;
}

// Reading and writing must use the same space; a start read in one and written back in the other
// would make the node leap on the first update.
glm::vec3 ReadPosition(const Node& node, PathSpace space) {
    return space == PathSpace::World ? node.WorldPosition() : node.LocalPosition();
}
void WritePosition(Node& node, PathSpace space, glm::vec3 position) {
    if (space == PathSpace::World) {
        node.SetWorldPosition(position);
    } else {
        node.SetLocalPosition(position);
    }
}

// Travel follows the eased progress while the hops follow the raw one, so an ease changes the pace
// along the ground but leaves the hops evenly timed.
class JumpTween : public TweenCore {
  public:
    Node* node = nullptr;  // guarded by the target handle
    PathSpace space = PathSpace::Local;
    glm::vec3 to{0.0f};
    float power = 1;
    int count = 1;

  protected:
    void Startup() override {
        start_ = ReadPosition(*node, space);
        end_ = relative ? start_ + to : to;
    }
    void Apply(double eased, double fraction, int) override {
        // Index 0 keeps the loops from adding up: each one runs between the same start_ and end_.
        glm::vec3 position = Mix(start_, end_, eased, 0);
        const double hops = fraction * count;
        // The guard keeps a fraction past 1 from beginning another hop; from 1 on, the added
        // height is zero.
        const double within = fraction >= 1 ? 0 : hops - std::floor(hops);
        // A parabola that is 0 at both ends of a hop and 1 in its middle. With count 2 and power
        // 3, fraction 0.25 gives within 0.5 and adds 3; fraction 0.5 gives within 0 and the node
        // touches down.
        position.y += power * static_cast<float>(4 * within * (1 - within));
        WritePosition(*node, space, position);
    }

  private:
    glm::vec3 start_{0.0f};
    glm::vec3 end_{0.0f};
};

// Lets one OffsetTween class serve position, rotation and scale, all of them in the node's local
// space.
enum class Channel { Position, Rotation, Scale };

glm::vec3 ReadChannel(const Node& node, Channel channel) {
    switch (channel) {
        case Channel::Position:
            return node.LocalPosition();
        case Channel::Rotation:
            return node.LocalEulerAngles();
        case Channel::Scale:
            return node.LocalScale();
    }
    return {};
}
void WriteChannel(Node& node, Channel channel, glm::vec3 value) {
    switch (channel) {
        case Channel::Position:
            node.SetLocalPosition(value);
            break;
        case Channel::Rotation:
            node.SetLocalEulerAngles(value);
            break;
        case Channel::Scale:
            node.SetLocalScale(value);
            break;
    }
}

// Shakes and punches: an offset from the value at the start, back to zero at the end.
class OffsetTween : public TweenCore {
  public:
    Node* node = nullptr;
    Channel channel = Channel::Position;
    // In the units of the channel. A shake scales its random offsets by it axis by axis; a punch
    // uses it as the full first swing.
    glm::vec3 amount{0.0f};
    // For shakes, offsets per second; for punches, the number of half swings over the whole
    // duration, however long that is.
    int vibrato = 10;
    float randomness = 90;  // shakes
    bool fadeOut = true;    // shakes
    float elasticity = 1;   // punches
    bool shake = true;

  protected:
    void Startup() override {
        // Must be read before the first Apply, which writes base_ plus an offset. Offsets thus
        // never pile up, but anything else written to this channel meanwhile is overwritten.
        base_ = ReadChannel(*node, channel);
        if (shake) BuildShake();
    }
    void Apply(double eased, double, int) override {
        // An ease may overshoot 0..1. Without the clamp a negative progress would become an
        // invalid index in ShakeAt, and a punch would swing again past its end.
        const double t = std::clamp(eased, 0.0, 1.0);
        WriteChannel(*node, channel, base_ + (shake ? ShakeAt(t) : PunchAt(t)));
    }

  private:
    void BuildShake() {
        // At 10 per second, half a second gives 5 steps. Two is the least, so that even a zero
        // duration leaves one point between the fixed ends.
        const int steps = std::max(2, static_cast<int>(std::lround(vibrato * duration)));
        std::mt19937 fallback(1);
        auto* manager = TweenManager::Current();
        // A reference, so that the draws advance the manager's generator; with a copy, successive
        // shakes would be identical. Because the draws happen at startup, a seeded run repeats
        // only if its shakes start in the same order.
        std::mt19937& random = manager ? manager->Random() : fallback;
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        const float spread = std::clamp(randomness, 0.0f, 180.0f);
        // One point more than there are steps. The loop below skips the first and last, which stay
        // zero, so the shake begins and ends exactly at base_.
        points_.assign(static_cast<std::size_t>(steps) + 1, glm::vec3(0.0f));
        float angle = unit(random) * 360.0f;
        for (int i = 1; i < steps; ++i) {
            const float turn = (unit(random) * 2.0f - 1.0f) * spread;
            // Half a turn plus a random deviation: from 30 degrees, a turn of 20 leads to 230.
            // With randomness 0 the x and y offsets just alternate along one line. The angle may
            // grow freely, since sine and cosine repeat.
            angle += 180.0f + turn;
            const float depth = unit(random) * 2.0f - 1.0f;
            // With 5 steps the interior points are scaled by 0.8, 0.6, 0.4 and 0.2, leading down
            // to the zero at the end.
            const float fade = fadeOut ? 1.0f - static_cast<float>(i) / static_cast<float>(steps) : 1.0f;
            const float radians = glm::radians(angle);
            points_[static_cast<std::size_t>(i)] =
                glm::vec3(std::cos(radians), std::sin(radians), depth) * amount * fade;
        }
    }
    glm::vec3 ShakeAt(double t) const {
        const double segment = t * static_cast<double>(points_.size() - 1);
        // At t = 1 the segment equals the last index, so it is held back by one and `within`
        // becomes 1, which yields the final zero point. With 5 steps, t = 0.5 lies halfway between
        // points 2 and 3.
        const auto index = std::min(static_cast<std::size_t>(segment), points_.size() - 2);
        const float within = static_cast<float>(segment - static_cast<double>(index));
        return glm::mix(points_[index], points_[index + 1], within);
    }
    glm::vec3 PunchAt(double t) const {
        double swing = std::sin(t * std::numbers::pi * std::max(1, vibrato));
        // Negative swings are those beyond the start. With vibrato 3, elasticity 0.5 and t = 0.5
        // the sine is -1, is cut to -0.5, and fades to -0.25 of the punch. Elasticity 0 keeps the
        // node on the punch's side.
        if (swing < 0) swing *= std::clamp(elasticity, 0.0f, 1.0f);
        return amount * static_cast<float>((1 - t) * swing);
    }

    glm::vec3 base_{0.0f};
    // Filled for shakes alone; ShakeAt relies on there being at least three points.
    std::vector<glm::vec3> points_;
};

// Cubic Bezier segments at an even speed along their length.
class PathTween : public TweenCore {
  public:
    Node* node = nullptr;
    PathSpace space = PathSpace::Local;
    std::vector<glm::vec3> points;

  protected:
    void Startup() override {
        const glm::vec3 start = ReadPosition(*node, space);
        // The node's own position is the first control, so n segments need 1 + 3n controls,
        // neighbours sharing the point where they meet. Relative points are all offsets from this
        // start, not from the point before.
        controls_.assign(1, start);
        for (const glm::vec3& point : points)
            controls_.push_back(relative ? start + point : point);
        segments_ = (controls_.size() - 1) / 3;
        // lengths_[i] is the distance travelled at parameter i / kSamples, summed from straight
        // chords. It never decreases, which the binary search in Apply depends on.
        lengths_.assign(1, 0.0f);
        glm::vec3 previous = start;
        for (std::size_t i = 1; i <= segments_ * kSamples; ++i) {
            const glm::vec3 point = At(static_cast<double>(i) / kSamples);
            lengths_.push_back(lengths_.back() + glm::length(point - previous));
            previous = point;
        }
    }
    void Apply(double eased, double, int) override {
        // An empty path leaves the node alone; At would otherwise wrap round on segments_ - 1.
        if (segments_ == 0) return;
        const float distance = static_cast<float>(std::clamp(eased, 0.0, 1.0)) * lengths_.back();
        // Finds the first sample at or beyond the wanted distance, so the point sought lies
        // between it and the one before.
        auto it = std::lower_bound(lengths_.begin(), lengths_.end(), distance);
        std::size_t index = static_cast<std::size_t>(it - lengths_.begin());
        double parameter = static_cast<double>(segments_);
        if (index == 0) {
            parameter = 0;
        } else if (index < lengths_.size()) {
            const float low = lengths_[index - 1];
            const float high = lengths_[index];
            // Turns distance back into a parameter. With index 7, low 2, high 4 and distance 3,
            // `within` is 0.5 and the parameter is 6.5 / 24, about 0.27. The test avoids dividing
            // by zero where samples coincide.
            const double within = high > low ? (distance - low) / (high - low) : 0.0;
            parameter = (static_cast<double>(index - 1) + within) / kSamples;
        }
        WritePosition(*node, space, At(parameter));
    }

  private:
    static constexpr int kSamples = 24;  // per segment, for the length table

    // `parameter` runs from 0 to the segment count.
    glm::vec3 At(double parameter) const {
        // The very end belongs to the last segment: with two segments, parameter 2 gives segment 1
        // and u = 1, not a third segment past the controls.
        const auto segment = std::min(static_cast<std::size_t>(parameter), segments_ - 1);
        const float u = static_cast<float>(parameter - static_cast<double>(segment));
        const glm::vec3* p = &controls_[segment * 3];
        const float v = 1.0f - u;
        // The cubic Bernstein weights: u = 0 gives p[0] and u = 1 gives p[3], while p[1] and p[2]
        // bend the curve without, in general, lying on it.
        return v * v * v * p[0] + 3.0f * v * v * u * p[1] + 3.0f * v * u * u * p[2] + u * u * u * p[3];
    }

    std::vector<glm::vec3> controls_;
    std::vector<float> lengths_;
    std::size_t segments_ = 0;
};

Ref<TweenCore> Offsetting(Node& node, Channel channel, glm::vec3 amount, double duration, int vibrato,
                          bool shake) {
    auto core = MakeRef<OffsetTween>();
    core->node = &node;
    core->channel = channel;
    core->amount = amount;
    core->vibrato = std::max(1, vibrato);
    core->shake = shake;
    // Shakes and punches shape their own motion over time, so the default ease would distort their
    // rhythm. A later call to Ease() still replaces this.
    core->ease = Ease::Linear;
    Bind(*core, &node, duration);
    return core;
}

Ref<TweenCore> Shaking(Node& node, Channel channel, glm::vec3 strength, double duration, int vibrato,
                       float randomness, bool fadeOut) {
    auto core = Offsetting(node, channel, strength, duration, vibrato, true);
    // The cast holds because Offsetting makes nothing but OffsetTween. The fields are set before
    // Register, and so before BuildShake reads them.
    auto& offset = static_cast<OffsetTween&>(*core);
    offset.randomness = randomness;
    offset.fadeOut = fadeOut;
    return core;
}

Ref<TweenCore> Punching(Node& node, Channel channel, glm::vec3 punch, double duration, int vibrato,
                        float elasticity) {
    auto core = Offsetting(node, channel, punch, duration, vibrato, false);
    static_cast<OffsetTween&>(*core).elasticity = elasticity;
    return core;
}

}  // namespace

Tween Tween::Move(Node& node, glm::vec3 to, Seconds duration) {
    // The callbacks hold a bare pointer. Passing the same node as the target is what ties the
    // tween to the node's life, so the two must not differ.
    Node* n = &node;
    return Register(Property<glm::vec3>(
        n, [n] { return n->WorldPosition(); }, [n](glm::vec3 v) { n->SetWorldPosition(v); }, to,
        duration.value));
}

Tween Tween::LocalMove(Node& node, glm::vec3 to, Seconds duration) {
    Node* n = &node;
    return Register(Property<glm::vec3>(
        n, [n] { return n->LocalPosition(); }, [n](glm::vec3 v) { n->SetLocalPosition(v); }, to,
        duration.value));
}

Tween Tween::AnchorMove(Node& node, glm::vec2 to, Seconds duration) {
    Node* n = &node;
    // The rectangle is fetched anew for each read and write, so no reference into the node is kept
    // between updates.
    return Register(Property<glm::vec2>(
        n, [n] { return n->EnsureRect().anchoredPosition; },
        [n](glm::vec2 v) { n->EnsureRect().anchoredPosition = v; }, to, duration.value));
}

Tween Tween::Scale(Node& node, glm::vec3 to, Seconds duration) {
    Node* n = &node;
    return Register(Property<glm::vec3>(
        n, [n] { return n->LocalScale(); }, [n](glm::vec3 v) { n->SetLocalScale(v); }, to, duration.value));
}

Tween Tween::Scale(Node& node, float to, Seconds duration) {
    return Scale(node, glm::vec3(to), duration);
}

Tween Tween::Rotate(Node& node, glm::quat to, Seconds duration) {
    Node* n = &node;
    return Register(Property<glm::quat>(
        n, [n] { return n->WorldRotation(); }, [n](glm::quat q) { n->SetWorldRotation(q); }, to,
        duration.value));
}

Tween Tween::LocalRotate(Node& node, glm::quat to, Seconds duration) {
    Node* n = &node;
    return Register(Property<glm::quat>(
        n, [n] { return n->LocalRotation(); }, [n](glm::quat q) { n->SetLocalRotation(q); }, to,
        duration.value));
}

Tween Tween::LocalRotateEuler(Node& node, glm::vec3 degrees, Seconds duration) {
    Node* n = &node;
    // Blends the three angles as plain numbers, so whole turns survive: from 0 to 720, halfway is
    // 360. A quaternion would see no difference between the two ends.
    return Register(Property<glm::vec3>(
        n, [n] { return n->LocalEulerAngles(); }, [n](glm::vec3 v) { n->SetLocalEulerAngles(v); }, degrees,
        duration.value));
}

Tween Tween::Jump(Node& node, glm::vec3 to, float power, int count, Seconds duration, PathSpace space) {
    auto core = MakeRef<JumpTween>();
    core->node = &node;
    core->space = space;
    core->to = to;
    core->power = power;
    core->count = std::max(1, count);
    Bind(*core, &node, duration.value);
    return Register(core);
}

Tween Tween::Path(Node& node, std::vector<glm::vec3> points, Seconds duration, PathSpace space) {
    // Seven points, say, leave one over: it is logged and dropped, and six make two segments. An
    // empty list passes and gives a tween that runs its time without moving the node.
    if (points.size() % 3 != 0) {
        LogError("Tween", "a path takes three points a segment; the last {} are left out", points.size() % 3);
        points.resize(points.size() - points.size() % 3);
    }
    auto core = MakeRef<PathTween>();
    core->node = &node;
    core->space = space;
    core->points = std::move(points);
    Bind(*core, &node, duration.value);
    return Register(core);
}

Tween Tween::ShakePosition(Node& node, Seconds duration, glm::vec3 strength, int vibrato, float randomness,
                           bool fadeOut) {
    return Register(Shaking(node, Channel::Position, strength, duration.value, vibrato, randomness, fadeOut));
}
Tween Tween::ShakeRotation(Node& node, Seconds duration, glm::vec3 degrees, int vibrato, float randomness,
                           bool fadeOut) {
    return Register(Shaking(node, Channel::Rotation, degrees, duration.value, vibrato, randomness, fadeOut));
}
Tween Tween::ShakeScale(Node& node, Seconds duration, glm::vec3 strength, int vibrato, float randomness,
                        bool fadeOut) {
    return Register(Shaking(node, Channel::Scale, strength, duration.value, vibrato, randomness, fadeOut));
}

Tween Tween::PunchPosition(Node& node, glm::vec3 punch, Seconds duration, int vibrato, float elasticity) {
    return Register(Punching(node, Channel::Position, punch, duration.value, vibrato, elasticity));
}
Tween Tween::PunchScale(Node& node, glm::vec3 punch, Seconds duration, int vibrato, float elasticity) {
    return Register(Punching(node, Channel::Scale, punch, duration.value, vibrato, elasticity));
}
Tween Tween::PunchRotation(Node& node, glm::vec3 degrees, Seconds duration, int vibrato, float elasticity) {
    return Register(Punching(node, Channel::Rotation, degrees, duration.value, vibrato, elasticity));
}

// `owner` and `target` are one object seen through two types: the Counted side supplies the handle
// for its lifetime, the Fadable side the value.
Tween Tween::FadeOf(const Counted& owner, Fadable& target, float alpha, Seconds duration) {
    Fadable* t = &target;
    return Register(Property<float>(
        &owner, [t] { return t->GetAlpha(); }, [t](float a) { t->SetAlpha(a); }, alpha, duration.value));
}

Tween Tween::ColourOf(const Counted& owner, Tintable& target, glm::vec4 colour, Seconds duration) {
    Tintable* t = &target;
    return Register(Property<glm::vec4>(
        &owner, [t] { return t->GetColour(); }, [t](glm::vec4 c) { t->SetColour(c); }, colour,
        duration.value));
}

Tween Tween::Value(float from, float to, Seconds duration, std::function<void(float)> set) {
    return Register(FixedValue<float>(from, to, std::move(set), duration.value));
}

Tween Tween::Value(int from, int to, Seconds duration, std::function<void(int)> set) {
    // Runs on floats and rounds to the nearest whole number: from 0 to 3, halfway is 1.5 and `set`
    // gets 2. It may receive the same number on several updates running.
    auto core = FixedValue<float>(
        static_cast<float>(from), static_cast<float>(to),
        [set = std::move(set)](float v) { set(static_cast<int>(std::lround(v))); }, duration.value);
    return Register(core);
}

Tween Tween::Value(glm::vec2 from, glm::vec2 to, Seconds duration, std::function<void(glm::vec2)> set) {
    return Register(FixedValue<glm::vec2>(from, to, std::move(set), duration.value));
}
Tween Tween::Value(glm::vec3 from, glm::vec3 to, Seconds duration, std::function<void(glm::vec3)> set) {
    return Register(FixedValue<glm::vec3>(from, to, std::move(set), duration.value));
}
Tween Tween::Value(glm::vec4 from, glm::vec4 to, Seconds duration, std::function<void(glm::vec4)> set) {
    return Register(FixedValue<glm::vec4>(from, to, std::move(set), duration.value));
}

Tween Tween::Value(std::function<float()> get, std::function<void(float)> set, float to, Seconds duration) {
    // With no target the caller must keep alive what both callbacks use, or tie it to the tween
    // with Target().
    return Register(Property<float>(nullptr, std::move(get), std::move(set), to, duration.value));
}

}  // namespace host
