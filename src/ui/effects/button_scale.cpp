/*
 * Turns presses into scale changes on a node, and runs two further scale animations that begin on
 * enabling. Follow links a button's state signal to Pressed and Released; the pointer handlers
 * call those two directly only when no button is followed. In both press behaviours SetUp records
 * the rest scale once, and the press, release and pointer entry points call it first because the
 * later scales derive from it. One behaviour hands its motion to a tween, the other steps it in a
 * coroutine, and disabling stops either.
 */
#include "ui/effects/button_scale.h"

#include <algorithm>

#include "host/core/app.h"
#include "host/scene/node.h"
#include "ui/effects/effect_handler.h"

namespace ui {

// ---- PressFollower

void PressFollower::Follow(host::controls::Button* button) {
    followed_ = button;
    // The old subscription goes before the null check, so following null also stops listening to
    // the previous button.
    state_ = {};
    down_ = false;
    if (!button) return;
    state_ = button->onStateChanged.Connect([this](host::controls::SelectionState state) {
        const bool down = state == host::controls::SelectionState::Pressed;
        // Only a change into or out of Pressed passes; a move between two other states leaves
        // down_ false and ends here.
        if (down == down_) return;
        down_ = down;
        if (down) {
            Pressed();
        } else {
            Released();
        }
    });
}

// The pointer reaches one handler per node; when that is this one, the button still gets it.
void PressFollower::OnPointerDown(host::input::PointerEvent& event) {
    // The pointer may arrive before Start, and followed_ is only filled in by SetUp.
    SetUp();
    if (auto* button = followed_.Get()) {
        button->OnPointerDown(event);
        // Pressed is not called here: the button's state change brings it, and a direct call would
        // run the press twice.
        return;
    }
    Pressed();
}

void PressFollower::OnPointerUp(host::input::PointerEvent& event) {
    SetUp();
    if (auto* button = followed_.Get()) {
        button->OnPointerUp(event);
        return;
    }
    Released();
}

// ---- ButtonTweener

void ButtonTweener::SetUp() {
    if (setUp_) return;
    setUp_ = true;
    const glm::vec3 scale = GetNode().LocalScale();
    // A node caught almost collapsed, say at 0.05 in x, takes 1 as its rest scale, or each release
    // would bring it back to that tiny size.
    onUpScale = (scale.x < 0.1f || scale.y < 0.1f) ? glm::vec3(1) : scale;
    onDownScale = onUpScale * scaleDownRatio;
    if (!button) button = GetComponent<host::controls::Button>();
    Follow(button.Get());
}

bool ButtonTweener::CanMove() const {
    const auto* target = button.Get();
    return !target || target->IsInteractable();
}

void ButtonTweener::ButtonDown() {
    SetUp();
    if (!CanMove()) return;
    GetNode().SetLocalScale(onUpScale);
    tweenTargetScale = onDownScale;
    StartTween();
}

void ButtonTweener::ButtonUp() {
    SetUp();
    if (!CanMove()) return;
    tweenTargetScale = onUpScale;
    StartTween();
}

void ButtonTweener::StartTween() {
    // Tagged by name, so a second press first completes the tween of the first.
    host::Tween::CompleteId(GetNode().name);
    internalTweenInProgress = true;
    // The callback holds a handle, not a bare pointer, since the component may be gone when the
    // tween completes.
    host::Handle<ButtonTweener> self(this);
    host::Tween::Scale(GetNode(), tweenTargetScale, duration)
        .Id(GetNode().name)
        .Ease(host::Ease::Linear, 1.2f, 0.15f)
        .Unscaled()
        .OnComplete([self] {
            if (self) self->internalTweenInProgress = false;
        });
}

void ButtonTweener::OnDisable() {
    PressFollower::OnDisable();
    // Before SetUp, onUpScale is just its default, and writing it would overwrite the node's own
    // scale.
    if (!setUp_) return;
    host::Tween::CompleteId(GetNode().name);
    host::Tween::KillTarget(GetNode());
    GetNode().SetLocalScale(onUpScale);
}

// ---- ButtonScaleTransition

void ButtonScaleTransition::SetUp() {
    if (setUp_) return;
    setUp_ = true;
    targetTransform = overrideTargetTransform ? overrideTargetTransform.Get() : &GetNode();
    onUpScale = targetTransform->LocalScale();
    if (!button) button = GetComponent<host::controls::Button>();
    Follow(button.Get());
}

void ButtonScaleTransition::OnEnable() {
    if (setUp_ && lockScale && targetTransform) targetTransform->SetLocalScale(onUpScale);
}

void ButtonScaleTransition::OnDisable() {
    PressFollower::OnDisable();
    // Read before the flags are cleared below, since it decides whether the scale is put back.
    const bool atRest = !pressed_ && !moving_;
    scaleTweenRoutine_.Close();
    moving_ = false;
    pressed_ = false;
    // A press cut short by hiding would leave the button shrunk, and an unlocked button would
    // then take that for its rest scale at the next press: it goes back to rest instead.
    if (host::Node* target = targetTransform.Get(); target && !atRest) target->SetLocalScale(onUpScale);
}

bool ButtonScaleTransition::IsAnimationBlocked() const {
    if (const auto* target = button.Get(); target && !target->IsInteractable()) return true;
    return isBlockedByTutorial && IsTutorialShowing();
}

void ButtonScaleTransition::ButtonDown() {
    SetUp();
    host::Node* target = targetTransform.Get();
    if (!target || IsAnimationBlocked()) return;
    // The rest scale is read only while the button is at rest: a press that is held, or one that
    // is still on its way back, would record a shrunk scale and leave the button small.
    if (!lockScale && !pressed_ && !moving_) onUpScale = target->LocalScale();
    pressed_ = true;
    // Multiplied per axis: a rest scale of (2, 1, 1) with factors of 0.94 gives (1.88, 0.94,
    // 0.94).
    const glm::vec3 goal = onUpScale * onDownScale;
    if (tweenDuration <= 0) {
        scaleTweenRoutine_.Close();
        moving_ = false;
        target->SetLocalScale(goal);
        return;
    }
    target->SetLocalScale(onUpScale);
    StartScaleTween(onUpScale, goal);
}

void ButtonScaleTransition::ButtonUp() {
    SetUp();
    host::Node* target = targetTransform.Get();
    if (!target || IsAnimationBlocked()) return;
    pressed_ = false;
    if (tweenDuration <= 0) {
        scaleTweenRoutine_.Close();
        moving_ = false;
        target->SetLocalScale(onUpScale);
        return;
    }
    // Starts from the current scale, so a release in mid-shrink does not jump.
    StartScaleTween(target->LocalScale(), onUpScale);
}

void ButtonScaleTransition::StartScaleTween(glm::vec3 start, glm::vec3 target) {
    scaleTweenRoutine_.Close();  // one at a time
    // A closed routine never reaches its own last line, so the flag is cleared here.
    moving_ = false;
    if (!IsActiveAndEnabled()) return;
    // Set before the start, because the routine clears it when it ends.
    moving_ = true;
    scaleTweenRoutine_.Start(ScaleRoutine(start, target));
}

host::Task<> ButtonScaleTransition::ScaleRoutine(glm::vec3 start, glm::vec3 goal) {
    float elapsed = 0;
    while (elapsed < tweenDuration) {
        if (host::Node* target = targetTransform.Get())
            target->SetLocalScale(start + (goal - start) * std::clamp(elapsed / tweenDuration, 0.0f, 1.0f));
        co_await host::NextFrame();
        elapsed += static_cast<float>(host::App::Get().Time().deltaTime);
    }
    // Lands exactly on the goal: going from 1 to 0.94 in 0.05 s with 0.02 s frames, the loop sets
    // 1, 0.976 and 0.952, then leaves at 0.06.
    if (host::Node* target = targetTransform.Get()) target->SetLocalScale(goal);
    moving_ = false;
}

// ---- ScaleOnActivate, InfiniteScaler

void ScaleOnActivate::Awake() {
    orgScale = GetNode().LocalScale();
}

void ScaleOnActivate::OnEnable() {
    PopIn();
}

void ScaleOnActivate::Start() {
    // A pop-in that has already ended is not played again.
    if (tween_.IsActive()) PopIn();
}

void ScaleOnActivate::PopIn() {
    // Two live tweens would both drive the same scale.
    tween_.Kill();
    GetNode().SetLocalScale(glm::vec3(0));
    tween_ = host::Tween::Scale(GetNode(), orgScale, duration).Ease(ease);
}

void ScaleOnActivate::OnDisable() {
    tween_.Kill();
}

void InfiniteScaler::OnEnable() {
    tween.Kill();
    // Each pass takes 0.75 s and -1 repeats without end, so a full pulse lasts 1.5 s.
    tween = host::Tween::Scale(GetNode(), 1.1f, 0.75).Loops(-1, host::LoopType::Yoyo);
}

void InfiniteScaler::OnDisable() {
    tween.Kill();
    tween = {};
}

}  // namespace ui
