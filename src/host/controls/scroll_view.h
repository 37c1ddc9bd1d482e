#pragma once
// A scroll view: its content moves inside its viewport by dragging, the wheel and inertia, and
// springs back (elastic) or stops (clamped) at the edges. Lists, tables and pagers subclass it
// and hook the content's moves.

#include "host/core/signal.h"
#include "host/input/input.h"
#include "host/scene/component.h"

namespace host::controls {

enum class MovementType { Unrestricted, Elastic, Clamped };

class ScrollView : public Component,
                   public input::IBeginDragHandler,
                   public input::IDragHandler,
                   public input::IEndDragHandler,
                   public input::IScrollHandler {
  public:
    Handle<Node> content;
    Handle<Node> viewport;  // the own node when empty
    bool horizontal = false;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;  // seconds to spring back
    bool inertia = true;
    float decelerationRate = 0.135f;  // velocity kept after one second
    float scrollSensitivity = 60;     // units per wheel step

    Signal<glm::vec2> onValueChanged;  // the normalised position

    glm::vec2 Velocity() const noexcept { return velocity_; }
    void SetVelocity(glm::vec2 velocity) noexcept { velocity_ = velocity; }
    void StopMovement() noexcept { velocity_ = {0, 0}; }
    bool IsDragging() const noexcept { return dragging_; }

    // 0 at the left or bottom, 1 at the right or top, per axis.
    glm::vec2 NormalizedPosition() const;
    void SetNormalizedPosition(glm::vec2 position);
    // The content's anchored position; subclasses override to follow every move.
    glm::vec2 ContentPosition() const;
    virtual void SetContentPosition(glm::vec2 position);

    void OnBeginDrag(input::PointerEvent& event) override;
    void OnDrag(input::PointerEvent& event) override;
    void OnEndDrag(input::PointerEvent& event) override;
    void OnScroll(input::PointerEvent& event) override;

  protected:
    void LateUpdate() override;
    void OnDisable() override;
    // How far the content must move to sit inside the viewport's bounds.
    glm::vec2 Overshoot(glm::vec2 delta) const;
    Node& ViewportNode() const;
    // A world-space movement in the content's parent's units.
    glm::vec2 ToContentUnits(glm::vec2 worldDelta) const;

  private:
    glm::vec2 velocity_{0, 0};
    glm::vec2 pointerStart_{0, 0};
    glm::vec2 contentStart_{0, 0};
    glm::vec2 previousPosition_{0, 0};
    bool dragging_ = false;
};

// Critically damped approach of `target`, as springs and camera follows use.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime);

}  // namespace host::controls
