/*
 * Pointer positions become moves of the item root. A press ends any running snap and stores the
 * origin, a drag picks a neighbour and slides the root along the line between the two items, and a
 * release chooses between them and hands over to SetScrollIndex. That method places the root at
 * once or leaves the easing to Update.
 */
#include "foundation/scene/scroll_view.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "host/animation/ease.h"
#include "host/core/app.h"
#include "host/core/log.h"
#include "host/scene/node.h"

namespace foundation {
namespace {
constexpr float kTinySquared = 9.9999994e-11f;

// A zero vector stays zero instead of turning into NaN, so two items at the same place give w = 0
// and Drag returns early.
glm::vec3 UnitOf(glm::vec3 v) {
    const float length = glm::length(v);
    return length > 0 ? v / length : glm::vec3(0);
}
}  // namespace

void ScrollView::Awake() {
    if (!itemRoot) return;
    if (itemRoot->Parent() != &GetNode())
        host::LogWarning("ScrollView", "Item Root's Parent must be ScrollView!!!");
    if (itemRoot->LocalScale() != glm::vec3(1))
        host::LogWarning("ScrollView", "Item Root's local scale must be one in every axis");
    for (auto* item : items) {
        if (item && item->Parent() != itemRoot)
            host::LogWarning("ScrollView", "Scroll Items Root's Parent must be ItemRoot!!!");
    }
    // Snap targets are measured from this rest position, so the root must already stand where an
    // item at its origin should appear.
    initPosition_ = itemRoot->LocalPosition();
}

void ScrollView::Send(const std::string& message, host::Signal<ScrollView&>& signal) {
    if (targetObject && !message.empty()) targetObject->BroadcastMessage(message);
    signal.Emit(*this);
}

void ScrollView::FinishSnap() {
    if (!snapping_) return;
    // Cleared before End, so a listener that calls SetScrollIndex from the end signal does not
    // finish the same snap again.
    snapping_ = false;
    itemRoot->SetLocalPosition(snapTo_);
    End();
}

void ScrollView::Update() {
    if (!snapping_) return;
    snapElapsed_ += static_cast<float>(host::App::Get().Time().deltaTime);
    const float t = std::clamp(snapElapsed_ / snapTime_, 0.0f, 1.0f);
    itemRoot->SetLocalPosition(snapFrom_ +
                               (snapTo_ - snapFrom_) * host::EaseValue(host::Ease::InOutCubic, t));
    if (t >= 1) FinishSnap();
}

void ScrollView::Down(glm::vec3 world) {
    if (!itemRoot) return;
    // A press during a snap jumps to its end first: rootPosition_ is then a settled position, and
    // the old end signal precedes the new begin.
    FinishSnap();
    buttonDown_ = true;
    marginLock_ = true;
    downPosition_ = world;
    rootPosition_ = itemRoot->LocalPosition();
    Send(messageScrollBegin, onScrollBegin);
}

void ScrollView::Drag(glm::vec3 world) {
    if (!itemRoot || !buttonDown_) return;
    currentPosition_ = world;
    const glm::vec3 drag = glm::vec3(glm::vec2(currentPosition_ - downPosition_), 0) * scrollSensitivity;
    const float length = glm::length(drag);
    if (glm::dot(drag, drag) < kTinySquared) return;
    // The dead zone counts only until it is first left in a press; later drags shorter than margin
    // still move the root.
    if (length > margin) {
        if (marginLock_) Send(messageScroll, onScroll);
        marginLock_ = false;
    } else if (marginLock_) {
        return;
    }
    if (items.empty()) return;
    const int last = static_cast<int>(items.size()) - 1;
    currentIndex_ = std::min(currentIndex_, last);
    if (items.size() > 1) {
        if (currentIndex_ == 0) {
            targetIndex_ = 1;
        } else if (currentIndex_ == last) {
            targetIndex_ = last - 1;
        } else {
            const glm::vec3 here = items[currentIndex_]->LocalPosition();
            const glm::vec3 d = UnitOf(drag);
            const glm::vec3 towardsPrevious = UnitOf(items[currentIndex_ - 1]->LocalPosition() - here);
            const glm::vec3 towardsNext = UnitOf(items[currentIndex_ + 1]->LocalPosition() - here);
            // The longer sum belongs to the direction nearer the drag. With the next item to the
            // right and a drag to the right, the squared lengths are 4 and 0, so the previous item
            // is chosen.
            const glm::vec3 withNext = d + towardsNext, withPrevious = d + towardsPrevious;
            // Dragging towards where the next item lies brings the previous one in.
            targetIndex_ = glm::dot(withNext, withNext) > glm::dot(withPrevious, withPrevious)
                               ? currentIndex_ - 1
                               : currentIndex_ + 1;
        }
    }
    glm::vec3 axis;
    if (targetIndex_ == currentIndex_) {
        axis = glm::vec3(defaultDirection, 0);
        // With no neighbour to go to, the axis is turned against the drag, so w is negative and
        // the halving below applies.
        if (glm::dot(axis, drag) > 0) axis = -axis;
    } else {
        axis = items[currentIndex_]->LocalPosition() - items[targetIndex_]->LocalPosition();
    }
    float w = glm::dot(UnitOf(axis), UnitOf(drag));
    if (std::abs(w) < 0.5f) return;  // more than 60 degrees off the axis
    // Pulling away from the target moves the root at half rate: 4 units of drag along the axis
    // shift it by 2.
    if (w < 0) w *= 0.5f;
    itemRoot->SetLocalPosition(rootPosition_ + UnitOf(axis) * length * w);
    // A drag longer than the spacing commits the page and measures afresh from here, so one press
    // can cross several items. rootPosition_ must be read after SetScrollIndex has moved the root.
    if (length * length > glm::dot(axis, axis) && w > 0) {
        SetScrollIndex(targetIndex_, 0);
        downPosition_ = world;
        rootPosition_ = itemRoot->LocalPosition();
    }
}

void ScrollView::Up(glm::vec3 world) {
    if (!buttonDown_) return;
    buttonDown_ = false;
    if (items.empty() || !itemRoot) return;
    currentPosition_ = world;
    const glm::vec3 spacing = items[currentIndex_]->LocalPosition() - items[targetIndex_]->LocalPosition();
    const glm::vec3 drag = (currentPosition_ - downPosition_) * scrollSensitivity;
    // With items 8 apart and a rate of 0.25, the drag must exceed 2 units towards the target.
    // Equal indices give zero spacing, which keeps the current item.
    const bool goOn =
        glm::dot(spacing, drag) > 0 && glm::length(drag) > glm::length(spacing) * bounceBackRate;
    const int index = goOn ? targetIndex_ : currentIndex_;
    float time = 0;
    if (bounceBackSpeed > 0) {
        // At rest the root sits at initPosition_ minus the item's local position, so this sum is
        // the way still to go. At speed 2, 4 units take 1 second and 16 units take 2.
        const glm::vec3 remaining = itemRoot->LocalPosition() - initPosition_ + items[index]->LocalPosition();
        time = std::sqrt(glm::length(remaining)) / bounceBackSpeed;
    }
    SetScrollIndex(index, time);
}

void ScrollView::SetScrollIndex(int index, float time) {
    FinishSnap();
    const int idx = items.empty() ? index : std::clamp(index, 0, static_cast<int>(items.size()) - 1);
    // Sent before the index changes, so a listener still reads the old one from GetScrollIndex.
    if (idx != currentIndex_) Send(messageScroll, onScroll);
    currentIndex_ = targetIndex_ = idx;
    if (items.empty() || !itemRoot) return;
    glm::vec3 target = initPosition_ + (itemRoot->WorldPosition() - items[idx]->WorldPosition());
    if (haveExpendSlot) target.y -= 2;
    // The test sees y after the lowering above: for item 0, a target of 11 drops to 9 and is not
    // raised.
    if ((target.y > 10 || idx >= 1) && target.x >= 0) target.y += 1;
    if (time <= 0) {
        itemRoot->SetLocalPosition(target);
        End();
        return;
    }
    snapping_ = true;
    snapFrom_ = itemRoot->LocalPosition();
    snapTo_ = target;
    snapTime_ = time;
    snapElapsed_ = 0;
}

}  // namespace foundation
