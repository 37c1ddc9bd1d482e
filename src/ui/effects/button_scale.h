#pragma once
// The press feel of buttons: a press shrinks the button a little and the release brings it back.
// - ButtonTweener: by tween, on unscaled time, to `scaleDownRatio` of its rest scale.
// - ButtonScaleTransition: by its own per-frame interpolation on game time, axis by axis by
//   `onDownScale`; it stays still on a button that takes no input and, when asked, while the
//   tutorial is on top.
//
// On a node with a Button both follow the button's state (a press is its Pressed state, leaving it
// is the release), and pass the pointer on to the button should they take it first; without a
// button they take the pointer themselves.
//
// What they read "when they wake" (the rest scale, the button, the target) is read at Start or at
// the first press, whichever comes first: a prefab wakes its components before it has set their
// settings and bound their references.

#include <glm/vec3.hpp>

#include "host/animation/ease.h"
#include "host/animation/tween.h"
#include "host/controls/selectable.h"
#include "host/core/handle.h"
#include "host/core/signal.h"
#include "host/input/input.h"
#include "host/scene/component.h"

namespace ui {

// Pointer and button wiring shared by the two press behaviours.
class PressFollower : public host::Component,
                      public host::input::IPointerDownHandler,
                      public host::input::IPointerUpHandler {
  public:
    void OnPointerDown(host::input::PointerEvent& event) override;
    void OnPointerUp(host::input::PointerEvent& event) override;
    // The pointer left the button while pressed: the same as a release.
    void OnPointerExit() { Released(); }

  protected:
    // A button hidden while held goes back to Normal without saying so: the held press is
    // forgotten with it, or the next press would read as no change and be lost.
    void OnDisable() override { down_ = false; }
    virtual void Pressed() = 0;
    virtual void Released() = 0;
    // Reads the settings once; before the first pointer event at the latest.
    virtual void SetUp() = 0;
    // Follows `button`'s state from now on; null takes the pointer directly.
    void Follow(host::controls::Button* button);
    host::controls::Button* FollowedButton() const { return followed_.Get(); }

  private:
    host::Handle<host::controls::Button> followed_;
    host::Subscription state_;
    bool down_ = false;
};

class ButtonTweener : public PressFollower {
  public:
    host::Handle<host::controls::Button> button;
    float scaleDownRatio = 0.94f;
    static constexpr float duration = 0.03f;
    glm::vec3 onDownScale{0.94f};
    glm::vec3 onUpScale{1};
    glm::vec3 tweenTargetScale{1};
    bool internalTweenInProgress = false;

    void ButtonDown();
    void ButtonUp();

  protected:
    void Start() override { SetUp(); }
    void OnDisable() override;
    void Pressed() override { ButtonDown(); }
    void Released() override { ButtonUp(); }

  private:
    void SetUp() override;
    bool CanMove() const;
    void StartTween();
    bool setUp_ = false;
};

class ButtonScaleTransition : public PressFollower {
  public:
    glm::vec3 onUpScale{1};
    host::Handle<host::controls::Button> button;
    glm::vec3 onDownScale{0.94f};  // a factor per axis
    float tweenDuration = 0.05f;
    bool lockScale = true;  // the rest scale is the one of waking; else re-read at rest
    bool isBlockedByTutorial = true;
    host::Handle<host::Node> overrideTargetTransform;
    host::Handle<host::Node> targetTransform;

    float TweenDuration() const noexcept { return tweenDuration; }
    bool IsAnimationBlocked() const;
    void ButtonDown();
    void ButtonUp();
    void StartScaleTween(glm::vec3 start, glm::vec3 target);
    bool IsPressed() const noexcept { return pressed_; }

  protected:
    void Start() override { SetUp(); }
    void OnEnable() override;
    void OnDisable() override;
    void OnDropped() override { scaleTweenRoutine_.Close(); }
    void Pressed() override { ButtonDown(); }
    void Released() override { ButtonUp(); }

  private:
    void SetUp() override;
    host::Task<> ScaleRoutine(glm::vec3 start, glm::vec3 goal);
    bool setUp_ = false;
    host::TaskScope scaleTweenRoutine_{"ButtonScaleTransition"};
    bool pressed_ = false;
    bool moving_ = false;
};

// Pops in from nothing to the scale it woke with, whenever enabled.
class ScaleOnActivate : public host::Component {
  public:
    glm::vec3 orgScale{1};
    float duration = 0.25f;
    host::Ease ease = host::Ease::OutBack;

  protected:
    void Awake() override;
    void OnEnable() override;
    // The first pop-in began before a prefab set the settings; it starts again with them.
    void Start() override;
    void OnDisable() override;

  private:
    void PopIn();
    host::Tween tween_;
};

// Pulses uniformly to 1.1 and back for as long as it is enabled.
class InfiniteScaler : public host::Component {
  public:
    host::Tween tween;

  protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace ui
