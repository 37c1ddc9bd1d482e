/*
 * Maps progress from 0 to 1 onto eased progress, by formula in EaseValue or through keyframes in
 * Curve. The In and InOut forms of bounce, elastic and back are built by mirroring or halving one
 * basic shape, while the power, sine and circle forms are written out directly. The functions keep
 * no state; a Curve relies on its keys being sorted by time, which its constructor and AddKey see
 * to.
 */
#include "host/animation/ease.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace host {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Four parabolas, each touching 1 where it meets the next. The first reaches 7.5625 * (1 / 2.75)^2
// = 1; the later ones are centred on 1.5, 2.25 and 2.625 over `d` and dip to 0.75, 0.9375 and
// 0.984375.
float OutBounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// Penner's elastic: `amplitude` below 1 counts as 1.
float OutElastic(float t, float amplitude, float period) {
    if (t <= 0.0f) return 0.0f;
    // The decaying sine only comes close to 1 at the end, so the exact value is returned.
    if (t >= 1.0f) return 1.0f;
    float shift;
    if (amplitude < 1.0f) {
        amplitude = 1.0f;
        shift = period / 4.0f;
    } else {
        // Chosen so that the sine term is -1 at t = 0 and the curve starts at 0. An amplitude
        // below 1 would put asin outside its domain, hence the floor above.
        shift = period / (2.0f * kPi) * std::asin(1.0f / amplitude);
    }
    return amplitude * std::pow(2.0f, -10.0f * t) * std::sin((t - shift) * (2.0f * kPi) / period) + 1.0f;
}

float Power(float t, int power) {
    float result = 1.0f;
    for (int i = 0; i < power; ++i)
        result *= t;
    return result;
}

// Plays `in` at half size, then its mirror image. With a squared `in`, t = 0.75 gives 1 - 0.25 / 2
// = 0.875. `in` is a plain function pointer, so its lambdas cannot capture and get their settings
// through `a` and `b`.
float InOut(float t, float (*in)(float, float, float), float a, float b) {
    return t < 0.5f ? in(2.0f * t, a, b) / 2.0f : 1.0f - in(2.0f - 2.0f * t, a, b) / 2.0f;
}

}  // namespace

float EaseValue(Ease ease, float t, float overshoot, float period) {
    // Keeps the square roots of the circle curves real. The result itself may leave 0 to 1 for the
    // back and elastic curves.
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1.0f - std::cos(t * kPi / 2.0f);
        case Ease::OutSine:
            return std::sin(t * kPi / 2.0f);
        case Ease::InOutSine:
            return -(std::cos(kPi * t) - 1.0f) / 2.0f;
        case Ease::InQuad:
            return Power(t, 2);
        case Ease::OutQuad:
            return 1.0f - Power(1.0f - t, 2);
        case Ease::InOutQuad:
            return t < 0.5f ? 2.0f * t * t : 1.0f - Power(2.0f - 2.0f * t, 2) / 2.0f;
        case Ease::InCubic:
            return Power(t, 3);
        case Ease::OutCubic:
            return 1.0f - Power(1.0f - t, 3);
        case Ease::InOutCubic:
            return t < 0.5f ? 4.0f * Power(t, 3) : 1.0f - Power(2.0f - 2.0f * t, 3) / 2.0f;
        case Ease::InQuart:
            return Power(t, 4);
        case Ease::OutQuart:
            return 1.0f - Power(1.0f - t, 4);
        case Ease::InOutQuart:
            return t < 0.5f ? 8.0f * Power(t, 4) : 1.0f - Power(2.0f - 2.0f * t, 4) / 2.0f;
        case Ease::InQuint:
            return Power(t, 5);
        case Ease::OutQuint:
            return 1.0f - Power(1.0f - t, 5);
        case Ease::InOutQuint:
            return t < 0.5f ? 16.0f * Power(t, 5) : 1.0f - Power(2.0f - 2.0f * t, 5) / 2.0f;
        case Ease::InExpo:
            // The formula gives 2^-10, not 0, at the start, so the end point is set by hand; the
            // other expo curves do likewise.
            return t <= 0.0f ? 0.0f : std::pow(2.0f, 10.0f * t - 10.0f);
        case Ease::OutExpo:
            return t >= 1.0f ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * t);
        case Ease::InOutExpo:
            if (t <= 0.0f || t >= 1.0f) return t;
            return t < 0.5f ? std::pow(2.0f, 20.0f * t - 10.0f) / 2.0f
                            : (2.0f - std::pow(2.0f, -20.0f * t + 10.0f)) / 2.0f;
        case Ease::InCirc:
            return 1.0f - std::sqrt(1.0f - t * t);
        case Ease::OutCirc:
            return std::sqrt(1.0f - Power(t - 1.0f, 2));
        case Ease::InOutCirc:
            return t < 0.5f ? (1.0f - std::sqrt(1.0f - Power(2.0f * t, 2))) / 2.0f
                            : (std::sqrt(1.0f - Power(2.0f - 2.0f * t, 2)) + 1.0f) / 2.0f;
        case Ease::InElastic:
            // `overshoot` serves as the amplitude here, so a caller that leaves it out gets
            // 1.70158 rather than 1.
            return 1.0f - OutElastic(1.0f - t, overshoot, period > 0 ? period : 0.3f);
        case Ease::OutElastic:
            return OutElastic(t, overshoot, period > 0 ? period : 0.3f);
        case Ease::InOutElastic:
            return InOut(
                t, [](float x, float a, float p) { return 1.0f - OutElastic(1.0f - x, a, p); }, overshoot,
                period > 0 ? period : 0.45f);
        case Ease::InBack:
            return (overshoot + 1.0f) * Power(t, 3) - overshoot * t * t;
        case Ease::OutBack: {
            const float u = t - 1.0f;
            return 1.0f + (overshoot + 1.0f) * Power(u, 3) + overshoot * u * u;
        }
        case Ease::InOutBack:
            return InOut(
                t, [](float x, float s, float) { return (s + 1.0f) * Power(x, 3) - s * x * x; },
                overshoot * 1.525f, 0.0f);
        case Ease::InBounce:
            return 1.0f - OutBounce(1.0f - t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            return t < 0.5f ? (1.0f - OutBounce(1.0f - 2.0f * t)) / 2.0f
                            : (1.0f + OutBounce(2.0f * t - 1.0f)) / 2.0f;
    }
    return t;
}

Curve::Curve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    // Stable, so keys at the same time keep their given order and form a jump; AddKey likewise
    // inserts after its equals.
    std::stable_sort(keys_.begin(), keys_.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

Curve Curve::Linear() {
    return Curve({{0, 0, 1, 1}, {1, 1, 1, 1}});
}

void Curve::AddKey(Keyframe key) {
    auto at = std::upper_bound(keys_.begin(), keys_.end(), key.time,
                               [](float time, const Keyframe& k) { return time < k.time; });
    keys_.insert(at, key);
}

float Curve::Evaluate(float time) const noexcept {
    if (keys_.empty()) return 0.0f;
    if (time <= keys_.front().time) return keys_.front().value;
    if (time >= keys_.back().time) return keys_.back().value;
    // Finds the first key after `time`. On a jump this passes all keys at that time, so the value
    // there is that of the last of them.
    auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                                 [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& b = *next;
    const Keyframe& a = *(next - 1);
    const float span = b.time - a.time;
    if (span <= 0.0f) return b.value;
    const float s = (time - a.time) / span;
    const float s2 = s * s;
    const float s3 = s2 * s;
    // Tangents are slopes per unit of time, so they are scaled by `span` to suit `s`. Keys (0, 0)
    // and (2, 4) with flat tangents give, at time 0.5, s = 0.25 and 0.15625 * 4 = 0.625.
    return (2 * s3 - 3 * s2 + 1) * a.value + (s3 - 2 * s2 + s) * span * a.outTangent +
           (-2 * s3 + 3 * s2) * b.value + (s3 - s2) * span * b.inTangent;
}

}  // namespace host
