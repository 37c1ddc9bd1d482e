/*
 * Moves a content node under a viewport in answer to drags, the wheel and leftover speed. Each
 * handler works out a wished position, asks Overshoot for the correction that brings the content
 * back to its bounds, applies it as movementType demands, and passes the result to
 * SetContentPosition, which writes it and emits the change. LateUpdate measures the speed while a
 * drag lasts and spends it once the drag is over. Rectangles are compared in the viewport's space,
 * so both nodes may sit anywhere in the tree.
 */
#include "host/controls/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "host/core/app.h"

namespace host::controls {

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime) {
    // A smoothTime of zero would divide by zero below; the floor turns it into a very stiff spring
    // instead.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * exp;
    float output = target + (change + temp) * exp;
    // Never overshoot the target.
    if ((target - current > 0) == (output > target)) {
        output = target;
        // Output equals target by now, so the speed ends at zero and the next call starts from
        // rest.
        velocity = (output - target) / std::max(deltaTime, 1e-6f);
    }
    return output;
}

namespace {

// How far a rubber band has stretched for an overshoot of `over` in a view of `size`.
float RubberDelta(float over, float size) {
    if (size <= 0) return 0;
    // The stretch keeps the sign of `over` and nears `size` without reaching it: 100 past the edge
    // of a 400 view gives (1 - 1 / 1.1375) * 400, about 48.
    return (1 - 1 / ((std::abs(over) * 0.55f / size) + 1)) * size * (over < 0 ? -1.0f : 1.0f);
}

// A node's rectangle in the viewport's space.
Rect RectIn(const Node& node, const Node& space) {
    const Rect local = node.LocalRect();
    const glm::mat4 toSpace = space.WorldToLocalMatrix() * node.WorldMatrix();
    glm::vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
    // All four corners are needed, because under a rotation any of them can become an extreme; the
    // result is the box around them along the viewport's axes.
    for (glm::vec2 corner : {local.min, local.Max(), glm::vec2(local.min.x, local.Max().y),
                             glm::vec2(local.Max().x, local.min.y)}) {
        const glm::vec4 p = toSpace * glm::vec4(corner, 0, 1);
        lo = glm::min(lo, glm::vec2(p));
        hi = glm::max(hi, glm::vec2(p));
    }
    return {lo, hi - lo};
}

}  // namespace

Node& ScrollView::ViewportNode() const {
    return viewport ? *viewport.Get() : GetNode();
}

glm::vec2 ScrollView::ContentPosition() const {
    const Node* node = content.Get();
    return node && node->rect ? node->rect->anchoredPosition : glm::vec2(0, 0);
}

void ScrollView::SetContentPosition(glm::vec2 position) {
    Node* node = content.Get();
    if (!node) return;
    auto& rect = node->EnsureRect();
    // A locked axis keeps its present value here, so callers may pass a full position without
    // checking the flags.
    if (!horizontal) position.x = rect.anchoredPosition.x;
    if (!vertical) position.y = rect.anchoredPosition.y;
    // An unchanged position emits nothing, so listeners hear of real moves only.
    if (rect.anchoredPosition == position) return;
    rect.anchoredPosition = position;
    onValueChanged.Emit(NormalizedPosition());
}

glm::vec2 ScrollView::ToContentUnits(glm::vec2 worldDelta) const {
    const Node* node = content.Get();
    const Node* parent = node ? node->Parent() : nullptr;
    if (!parent) return worldDelta;
    // The w of 0 leaves the matrix's translation out: a movement is turned and scaled, not
    // shifted.
    const glm::vec4 local = parent->WorldToLocalMatrix() * glm::vec4(worldDelta, 0, 0);
    return {local.x, local.y};
}

// Returns the correction to add, not the excess, for the content as it would lie after moving by
// `delta`. With a view from 0 to 400 and content from -500 to 400, a delta of -50 in y puts the
// top at 350 and yields +50.
glm::vec2 ScrollView::Overshoot(glm::vec2 delta) const {
    const Node* node = content.Get();
    if (!node) return {0, 0};
    const Rect view = RectIn(ViewportNode(), ViewportNode());
    Rect bounds = RectIn(*node, ViewportNode());
    bounds.min += delta;
    glm::vec2 offset{0, 0};
    for (int axis = 0; axis < 2; ++axis) {
        if ((axis == 0 && !horizontal) || (axis == 1 && !vertical)) continue;
        const float viewMin = view.min[axis], viewMax = view.Max()[axis];
        const float min = bounds.min[axis], max = bounds.Max()[axis];
        if (bounds.size[axis] <= view.size[axis]) {
            // Content smaller than the view rests at its top (or left).
            offset[axis] = axis == 1 ? viewMax - max : viewMin - min;
        } else if (min > viewMin) {
            offset[axis] = viewMin - min;
        } else if (max < viewMax) {
            offset[axis] = viewMax - max;
        }
    }
    return offset;
}

glm::vec2 ScrollView::NormalizedPosition() const {
    const Node* node = content.Get();
    if (!node) return {0, 0};
    const Rect view = RectIn(ViewportNode(), ViewportNode());
    const Rect bounds = RectIn(*node, ViewportNode());
    glm::vec2 result{0, 0};
    for (int axis = 0; axis < 2; ++axis) {
        const float room = bounds.size[axis] - view.size[axis];
        // Content that fits has no room to scroll; its axis reports 0 and the division is avoided.
        if (room <= 0) continue;
        result[axis] = (view.min[axis] - bounds.min[axis]) / room;
    }
    return result;
}

void ScrollView::SetNormalizedPosition(glm::vec2 position) {
    Node* node = content.Get();
    if (!node) return;
    const Rect view = RectIn(ViewportNode(), ViewportNode());
    const Rect bounds = RectIn(*node, ViewportNode());
    glm::vec2 move{0, 0};
    for (int axis = 0; axis < 2; ++axis) {
        const float room = bounds.size[axis] - view.size[axis];
        if (room <= 0) continue;
        // The inverse of NormalizedPosition: with the view's minimum at 0 and 600 units of room,
        // 0.25 puts the content's minimum at -150.
        const float targetMin = view.min[axis] - std::clamp(position[axis], 0.0f, 1.0f) * room;
        move[axis] = targetMin - bounds.min[axis];
    }
    SetContentPosition(ContentPosition() + move);
    // Without this, speed left from a flick would carry the content away from the place just set.
    StopMovement();
}

void ScrollView::OnBeginDrag(input::PointerEvent& event) {
    if (!IsActiveAndEnabled()) return;
    dragging_ = true;
    StopMovement();
    // Both starting points are kept for the whole drag, since OnDrag measures from them and not
    // from the last event.
    pointerStart_ = event.world;
    contentStart_ = ContentPosition();
}

void ScrollView::OnDrag(input::PointerEvent& event) {
    if (!dragging_) return;
    // Worked out afresh from the start of the drag, so the rubber band's correction in one event
    // is not fed into the next.
    glm::vec2 position = contentStart_ + ToContentUnits(event.world - pointerStart_);
    // Past an edge the content follows the finger on a rubber band, or not at all.
    const glm::vec2 offset = Overshoot(position - ContentPosition());
    if (movementType != MovementType::Unrestricted) {
        const Rect view = RectIn(ViewportNode(), ViewportNode());
        for (int axis = 0; axis < 2; ++axis) {
            if (offset[axis] == 0) continue;
            // Position plus offset is the edge itself, and the offset points back inwards, so
            // taking the stretch off it leaves the content a little outside: pulled 100 too far in
            // a 400 view, it rests about 48 past the edge. Clamped content stops at the edge.
            if (movementType == MovementType::Elastic)
                position[axis] = position[axis] + offset[axis] - RubberDelta(offset[axis], view.size[axis]);
            else
                position[axis] += offset[axis];
        }
    }
    SetContentPosition(position);
}

void ScrollView::OnEndDrag(input::PointerEvent&) {
    // The speed stays as it is, for LateUpdate to glide or spring on with.
    dragging_ = false;
}

void ScrollView::OnScroll(input::PointerEvent& event) {
    glm::vec2 step{0, 0};
    // The wheel scrolls the vertical axis, or the horizontal one of a sideways view.
    if (vertical)
        step.y = -event.scroll * scrollSensitivity;
    else if (horizontal)
        step.x = event.scroll * scrollSensitivity;
    glm::vec2 position = ContentPosition() + step;
    // The wheel never stretches the band: elastic content stops at the edge here just as clamped
    // content does.
    if (movementType != MovementType::Unrestricted) position += Overshoot(position - ContentPosition());
    SetContentPosition(position);
}

void ScrollView::OnDisable() {
    // LateUpdate neither springs nor glides while this is set, so a drag cut short by disabling
    // must not survive it.
    dragging_ = false;
    StopMovement();
}

void ScrollView::LateUpdate() {
    if (!content) return;
    const float dt = static_cast<float>(App::Get().Time().unscaledDeltaTime);
    // The drag's speed is a distance divided by dt, so a frame without time is skipped.
    if (dt <= 0) return;
    glm::vec2 position = ContentPosition();
    if (dragging_) {
        // Blends the latest speed in by a share of dt * 10, a sixth at 60 frames a second and at
        // most 1. One jerky frame counts for little, and a finger that rests before letting go
        // lets the speed fade.
        if (inertia)
            velocity_ = glm::mix(velocity_, (position - previousPosition_) / dt, std::min(1.0f, dt * 10));
    } else {
        const glm::vec2 offset = Overshoot({0, 0});
        for (int axis = 0; axis < 2; ++axis) {
            if (movementType == MovementType::Elastic && offset[axis] != 0) {
                float speed = velocity_[axis];
                position[axis] =
                    SmoothDamp(position[axis], position[axis] + offset[axis], speed, elasticity, dt);
                // Slower than one unit per second counts as standing still, which ends the long
                // tail of the spring.
                velocity_[axis] = std::abs(speed) < 1 ? 0 : speed;
            } else if (inertia) {
                // Raising the rate to dt makes the slowing independent of the frame rate: at
                // 0.135, a speed of 1000 is 135 after a second, however many frames that took.
                velocity_[axis] *= std::pow(decelerationRate, dt);
                if (std::abs(velocity_[axis]) < 1) velocity_[axis] = 0;
                position[axis] += velocity_[axis] * dt;
            } else {
                velocity_[axis] = 0;
            }
        }
        // Runs after both axes have moved, so a glide that would cross an edge ends on it within
        // the same frame.
        if (movementType == MovementType::Clamped) position += Overshoot(position - ContentPosition());
        if (position != ContentPosition()) SetContentPosition(position);
    }
    // Read back rather than copied from `position`, because SetContentPosition can hold an axis or
    // be overridden. It is refreshed outside drags too, so that a drag's first frame measures one
    // frame's movement.
    previousPosition_ = ContentPosition();
}

}  // namespace host::controls
