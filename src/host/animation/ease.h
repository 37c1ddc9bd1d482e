#pragma once
// Easing: the standard curves, with overshoot for the back and elastic ones, and keyframe curves
// with tangents for shapes that no formula gives.

#include <vector>

namespace host {

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
};

// The game's default.
inline constexpr Ease kDefaultEase = Ease::OutQuad;
inline constexpr float kDefaultOvershoot = 1.70158f;

// `t` from 0 to 1. `overshoot` is how far the back curves pull past their ends and the elastic
// curves' amplitude; `period` is the elastic curves' period (0: the usual 0.3, 0.45 for in-out).
float EaseValue(Ease ease, float t, float overshoot = kDefaultOvershoot, float period = 0.0f);

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;   // slope arriving at the key
    float outTangent = 0;  // slope leaving it
};

// A curve through keyframes, cubic Hermite between neighbours; constant before the first key
// and after the last.
class Curve {
  public:
    Curve() = default;
    explicit Curve(std::vector<Keyframe> keys);
    // A straight line from (0, 0) to (1, 1).
    static Curve Linear();

    float Evaluate(float time) const noexcept;
    const std::vector<Keyframe>& Keys() const noexcept { return keys_; }
    void AddKey(Keyframe key);

  private:
    std::vector<Keyframe> keys_;  // by time
};

}  // namespace host
