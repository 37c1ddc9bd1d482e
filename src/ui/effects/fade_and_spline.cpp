/*
 * Plays a pooled full-screen flash, evaluates chains of cubic Bezier curves and lines prefab
 * copies up along them. For the flash, the helper borrows an item from the pool, records it in
 * state shared through the app, and holds a scope object while the fade runs so that the item goes
 * back however the task ends. The spline computes in its node's local space and converts to world
 * space in its public methods. The decorator asks it for evenly spaced points and parents the
 * copies under its own node.
 */
#include "ui/effects/fade_and_spline.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/scene/asset_pool.h"
#include "host/animation/tween.h"
#include "host/core/app.h"
#include "host/core/log.h"
#include "host/core/scheduler.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/scene/node.h"
#include "ui/screen/extensions.h"

namespace ui {

// ---- FadeOut

void FadeOut::Prepare() {
    // Runs from Awake, Start and Show, but acts once, on the first call that finds the curtain
    // bound. An earlier call leaves prepared_ false so that a later one can still do the work.
    auto* image = curtain.Get();
    if (prepared_ || !image) return;
    prepared_ = true;
    image->SetColour({1, 1, 1, 0});
}

// The duration applies to each fade, not to the whole flash: the defaults give 1.5 in, 0.2 held
// and 1.5 out, 3.2 seconds in all. The curtain is looked up again after each wait because it may
// be gone by then; its fade is then skipped.
host::Task<> FadeOut::Show() {
    Prepare();
    if (auto* image = curtain.Get()) co_await host::Tween::Fade(*image, 1, duration);
    co_await host::Delay(Extensions::ToMilliseconds(delay) / 1000.0);
    if (auto* image = curtain.Get()) co_await host::Tween::Fade(*image, 0, duration);
}

namespace {

// Shared by the static helper methods, which have no object of their own to keep it in.
struct FadeState {
    host::Handle<FadeOut> fadeOut;
    bool showing = false;
};

FadeState& Fade() {
    return host::App::Get().Service<FadeState>();
}

// Clears the showing flag and gives the item back on every way out, cancellation included.
class ShowingScope {
  public:
    explicit ShowingScope(host::Lease<foundation::Recycler> item) : item_(std::move(item)) {
        Fade().showing = true;
    }
    ~ShowingScope() {
        Fade().showing = false;
        if (item_) foundation::Pool::Abandon(item_->GetNode());
    }
    // A copy would give the same item back a second time.
    ShowingScope(const ShowingScope&) = delete;
    ShowingScope& operator=(const ShowingScope&) = delete;

  private:
    host::Lease<foundation::Recycler> item_;
};

}  // namespace

host::Task<> FadeOutHelper::Show() {
    host::Lease<foundation::Recycler> item = foundation::Pool::GetItem("fadeOut");
    if (!item) co_return;
    FadeOut* fade = item->GetNode().GetComponent<FadeOut>();
    if (!fade) {
        host::LogError("FadeOutHelper", "the fadeOut item has no FadeOut");
        // The scope that returns the item does not exist yet, so this path has to return it by
        // hand. The showing flag has not been raised either.
        foundation::Pool::Abandon(item->GetNode());
        co_return;
    }
    // Recorded before the scope raises the flag, so whoever sees IsShowing() true also finds this
    // fade.
    Fade().fadeOut = fade;
    ShowingScope showing(std::move(item));
    co_await fade->Show();
}

bool FadeOutHelper::IsShowing() {
    return Fade().showing;
}

// Null before the first flash. The handle is not cleared when a flash ends, so ask IsShowing()
// whether one is playing.
FadeOut* FadeOutHelper::CurrentFade() {
    return Fade().fadeOut.Get();
}

// ---- BezierSpline

namespace {

glm::vec3 Bezier(glm::vec3 p0, glm::vec3 p1, glm::vec3 p2, glm::vec3 p3, float t) {
    const float u = 1 - t;
    return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
}

// The derivative of Bezier by the curve's own t. For the default points, 100 apart on x, it is
// (300, 0, 0) at every t.
glm::vec3 BezierVelocity(glm::vec3 p0, glm::vec3 p1, glm::vec3 p2, glm::vec3 p3, float t) {
    const float u = 1 - t;
    return 3 * u * u * (p1 - p0) + 6 * u * t * (p2 - p1) + 3 * t * t * (p3 - p2);
}

}  // namespace

// Scales t to the number of curves; the whole part picks the curve and the rest is the position
// within it. With two curves, t = 0.5 becomes 1.0: curve 1 at 0, which is points[3]. At t = 1 the
// value is 2.0, and the min keeps curve 1 with a local t of 1, its end point, instead of reading
// past the array.
glm::vec3 BezierSpline::LocalPoint(float t) const {
    const int curves = CurveCount();
    if (curves == 0) return points.empty() ? glm::vec3(0) : points.front();
    t = std::clamp(t, 0.0f, 1.0f) * static_cast<float>(curves);
    const int curve = std::min(static_cast<int>(t), curves - 1);
    t -= static_cast<float>(curve);
    const std::size_t i = static_cast<std::size_t>(curve) * 3;
    return Bezier(points[i], points[i + 1], points[i + 2], points[i + 3], t);
}

glm::vec3 BezierSpline::LocalVelocity(float t) const {
    const int curves = CurveCount();
    if (curves == 0) return glm::vec3(0);
    t = std::clamp(t, 0.0f, 1.0f) * static_cast<float>(curves);
    const int curve = std::min(static_cast<int>(t), curves - 1);
    t -= static_cast<float>(curve);
    const std::size_t i = static_cast<std::size_t>(curve) * 3;
    return BezierVelocity(points[i], points[i + 1], points[i + 2], points[i + 3], t);
}

glm::vec3 BezierSpline::GetPoint(float t) const {
    return GetNode().TransformPoint(LocalPoint(t));
}

glm::vec3 BezierSpline::GetDirection(float t) const {
    // The velocity is a direction, not a place: transforming it as a point and subtracting the
    // node's world position cancels the translation and keeps rotation and scale.
    const glm::vec3 velocity = GetNode().TransformPoint(LocalVelocity(t)) - GetNode().WorldPosition();
    const float length = glm::length(velocity);
    // Where the velocity vanishes, as when a handle sits on its end point, the result is a zero
    // vector rather than a division by zero.
    return length > 0 ? velocity / length : glm::vec3(0);
}

// Equal steps of t are not equal distances, so this builds a table of running lengths in local
// space, finds the segment holding the wanted length, and interpolates back to a t for GetPoint.
// For the default straight spline of length 300, fraction 0.5 wants 150, found at entry 128, which
// gives t = 128 / 256 = 0.5.
glm::vec3 BezierSpline::GetPointAtFraction(float fraction) const {
    // Arc length by a fine polyline: enough for decorations, which is all that asks.
    constexpr int kSteps = 256;
    std::vector<float> lengths(kSteps + 1, 0.0f);
    glm::vec3 previous = LocalPoint(0);
    for (int i = 1; i <= kSteps; ++i) {
        const glm::vec3 next = LocalPoint(static_cast<float>(i) / kSteps);
        lengths[i] = lengths[i - 1] + glm::length(next - previous);
        previous = next;
    }
    const float total = lengths.back();
    if (total <= 0) return GetPoint(0);
    const float wanted = std::clamp(fraction, 0.0f, 1.0f) * total;
    const auto above = std::lower_bound(lengths.begin(), lengths.end(), wanted);
    // A wanted length of 0 matches entry 0, which has no entry before it; starting at 1 keeps
    // index - 1 valid.
    const int index = std::max(1, static_cast<int>(above - lengths.begin()));
    const float span = lengths[index] - lengths[index - 1];
    const float within = span > 0 ? (wanted - lengths[index - 1]) / span : 0;
    return GetPoint((static_cast<float>(index - 1) + within) / kSteps);
}

// ---- SplineDecorator

void SplineDecorator::Build() {
    // Adds copies without removing earlier ones, so a second call puts another set beside the
    // first unless Clear runs in between.
    const BezierSpline* path = spline.Get();
    if (frequency < 1 || items.empty() || !path) return;
    const int count = frequency * static_cast<int>(items.size());
    // An open path puts copies on both ends, a loop leaves out the end, where the first copy
    // already stands. Two items at frequency 2 make four copies: at 0, 1/3, 2/3 and 1 when open,
    // at 0, 1/4, 1/2 and 3/4 on a loop. A single copy takes the first form to avoid dividing by
    // zero.
    const float step = (path->loop || count == 1) ? 1.0f / count : 1.0f / (count - 1);
    auto& prefabs = host::App::Get().Service<host::prefab::PrefabLibrary>();
    int placed = 0;
    for (int pass = 0; pass < frequency; ++pass) {
        for (const std::string& item : items) {
            // Made at the top of the scene, placed in the world, then kept there under this node.
            host::Ref<host::Node> copy = prefabs.Instantiate(item);
            if (!copy) {
                host::LogError("SplineDecorator", "cannot make {}", item);
                // A failed item still uses up its slot, so the others keep their positions and a
                // gap shows where it would have been.
                ++placed;
                continue;
            }
            const std::string name = copy->name;
            copy->name = name + "_" + std::to_string(placed);
            copy->SetParent(nullptr, false);
            const float at = static_cast<float>(placed) * step;
            copy->SetWorldPosition(path->GetPointAtFraction(at) + offset);
            if (lookForward) {
                const glm::vec3 direction = path->GetDirection(at);
                // The angle is taken in the xy plane and ignores z: a direction of (0, 1, 0) turns
                // the copy by 90 degrees.
                const float angle = std::atan2(direction.y, direction.x);
                copy->SetWorldRotation(glm::angleAxis(angle, glm::vec3(0, 0, 1)));
            }
            copy->SetParent(&GetNode(), true);
            ++placed;
        }
    }
}

void SplineDecorator::Clear() {
    // Copied because destroying a child changes the node's own list. Everything under the node
    // goes, including children that Build did not make.
    const std::vector<host::Ref<host::Node>> children = GetNode().Children();
    for (const auto& child : children)
        child->DestroyImmediate();
}

}  // namespace ui
