/*
 * Plays popup entrances and exits as tweens, each handed back as a task that the manager awaits
 * before it calls OnDidEnter or hides the popup. DefaultAnimation and ScaleAnimation start the
 * curtain and any fade on the side and wait for the content's scale alone. The two custom types
 * place curtain and content on one Sequence and wait for all of it. Both slides get their
 * off-screen point from EdgeOffset. A curtain, content node or bar that is not set is skipped.
 */
#include "ui/popup/popup_animation.h"

#include "foundation/utility/random.h"
#include "host/core/scheduler.h"
#include "host/render/graphics.h"
#include "host/scene/node.h"

namespace ui {
namespace {

using host::Ease;
using host::Sequence;
using host::Tween;
using host::render::UiImage;

// Black even at zero alpha, so a tween between this and Black(alpha) changes the alpha and never
// the hue.
constexpr glm::vec4 kClear{0, 0, 0, 0};
glm::vec4 Black(float alpha) {
    return {0, 0, 0, alpha};
}

// Starts the curtain from transparent black and darkens it, without waiting.
void DarkenCurtain(UiImage& curtain, float alpha, float duration) {
    curtain.SetColour(kClear);
    (void)Tween::Colour(curtain, Black(alpha), duration);
}

void SetAnchored(host::Node& node, glm::vec2 position) {
    node.EnsureRect().anchoredPosition = position;
}

SlideDirection Resolve(SlideDirection direction) {
    if (direction != SlideDirection::Random) return direction;
    // The cast relies on Left, Right, Up and Down being numbered 1 to 4 without a gap.
    return static_cast<SlideDirection>(foundation::SharedRandom().Next(1, 5));
}

// The offset beyond an edge, `sideways` screen widths to the left or right.
glm::vec2 EdgeOffset(SlideDirection direction, glm::vec2 screen, float sideways) {
    // The factor applies to the width alone. On a 1000 x 2000 screen with `sideways` 1.2, Left
    // gives (-1200, 0) and Up gives (0, 2000).
    switch (Resolve(direction)) {
        case SlideDirection::Left:
            return {-sideways * screen.x, 0};
        case SlideDirection::Right:
            return {sideways * screen.x, 0};
        case SlideDirection::Up:
            return {0, screen.y};
        case SlideDirection::Down:
        case SlideDirection::Random:
            break;
    }
    return {0, -screen.y};
}

}  // namespace

glm::vec2 ScreenSizeOf(const host::Node& node) {
    const host::Node* top = &node;
    while (top->Parent())
        top = top->Parent();
    // Only a canvas on the topmost node counts. One found part of the way up is passed over, and
    // the reference size is used instead.
    if (auto* canvas = top->GetComponent<host::render::Canvas>()) return canvas->ScreenSize();
    return {host::render::kReferenceWidth, host::render::kReferenceHeight};
}

// ---- DefaultAnimation

host::Task<> DefaultAnimation::AnimationIn() {
    if (curtain) DarkenCurtain(*curtain, inCurtainAlpha, inCurtainDuration);
    // Without content the task ends here, while the curtain may still be darkening.
    if (!root) co_return;
    root->SetLocalScale(glm::vec3(0));
    Sequence pop;
    // The three shares add up to 1, so the pop takes exactly `inDuration`: at 0.25 s the steps
    // last 0.12, 0.08 and 0.05 s. A changed share needs the others adjusted.
    pop.Append(Tween::Scale(*root, 1.02f, inDuration * 0.48f))
        .Append(Tween::Scale(*root, 0.995f, inDuration * 0.32f))
        .Append(Tween::Scale(*root, 1.0f, inDuration * 0.2f));
    pop.Id(kSequenceId);
    co_await pop;
}

// ---- ScaleAnimation

void ScaleAnimation::Awake() {
    if (!root) return;
    canvasGroup = root->GetComponent<host::render::CanvasGroup>();
    // A group already on the root is reused, and one is added only when a fade is switched on.
    // Without either the handle stays empty, and AnimationIn runs this again at each opening.
    if (!canvasGroup && (inFadeRoot || outFadeRoot))
        canvasGroup = &root->AddComponent<host::render::CanvasGroup>();
}

host::Task<> ScaleAnimation::AnimationIn() {
    if (!canvasGroup) Awake();  // set up after the component woke
    if (curtain) DarkenCurtain(*curtain, inCurtainAlpha, inCurtainDuration);
    if (inFadeRoot && canvasGroup) {
        // The callback keeps a handle and tests it at each step, because the group can be
        // destroyed with its popup in the middle of the fade.
        host::Handle<host::render::CanvasGroup> group = canvasGroup;
        group->alpha = 0;
        (void)Tween::Value(0.0f, 1.0f, inDuration, [group](float alpha) {
            if (group) group->alpha = alpha;
        }).Target(*group);
    }
    if (!root) co_return;
    root->SetLocalScale(inStartScale);
    co_await Tween::Scale(*root, glm::vec3(1), inDuration).Ease(inEaseType);
}

host::Task<> ScaleAnimation::AnimationOut() {
    if (curtain) (void)Tween::Colour(*curtain, kClear, outDuration);
    if (outFadeRoot && canvasGroup) {
        host::Handle<host::render::CanvasGroup> group = canvasGroup;
        (void)Tween::Value(group->alpha, 0.0f, outDuration, [group](float alpha) {
            if (group) group->alpha = alpha;
        }).Target(*group);
    }
    // Curtain, fade and scale share `outDuration`, so waiting for the scale covers all three.
    if (root) co_await Tween::Scale(*root, outEndScale, outDuration).Ease(outEaseType);
    // So that the next opening starts visible unless it fades in.
    if (canvasGroup) canvasGroup->alpha = 1;
}

// ---- SlideAnimation

glm::vec2 SlideAnimation::GetTargetPosition(SlideDirection direction) const {
    return EdgeOffset(direction, ScreenSizeOf(GetNode()), 1.0f);
}

host::Task<> SlideAnimation::AnimationIn() {
    if (!root) co_return;
    // A Random direction is drawn here and again in AnimationOut, so the content may leave by
    // another edge than the one it came from.
    SetAnchored(*root, GetTargetPosition(inDirection));
    co_await Tween::AnchorMove(*root, {0, 0}, inDuration).Ease(inEaseType);
}

host::Task<> SlideAnimation::AnimationOut() {
    if (!root) co_return;
    // The completion callback captures this copy instead of `this`, so it does not depend on the
    // component still being there.
    host::Handle<host::Node> content = root;
    SetAnchored(*root, {0, 0});
    co_await Tween::AnchorMove(*root, GetTargetPosition(outDirection), outDuration)
        .Ease(outEaseType)
        .OnComplete([content] {
            if (content) SetAnchored(*content, {0, 0});
        });
}

// ---- CustomScaleAnimation

host::Task<> CustomScaleAnimation::AnimationIn() {
    // Nothing of the popup shows in the first frame.
    if (root) root->SetLocalScale(glm::vec3(0.001f));
    if (curtain) curtain->SetColour(kClear);
    // PlayFadeAnim sets the content to 1.01 as soon as it runs. Without this wait the near-zero
    // scale would be overwritten before a frame could show it.
    co_await host::NextFrame();
    co_await PlayFadeAnim(true);
}

host::Task<> CustomScaleAnimation::AnimationOut() {
    return PlayFadeAnim(false);
}

host::Tween CustomScaleAnimation::GetRootTween() {
    if (!root) return {};
    // The start scale is applied when the tween is asked for, not when it begins to play, so a
    // caller that delays the tween shows the content at this scale meanwhile.
    root->SetLocalScale(inStartScale);
    return Tween::Scale(*root, 1.0f, inDuration).Ease(inEaseType, inAmplitude);
}

host::Task<> CustomScaleAnimation::PlayFadeAnim(bool in) {
    Sequence timeline;
    if (curtain) {
        if (in) {
            curtain->SetColour(kClear);
            timeline.Insert(0, Tween::Colour(*curtain, Black(inCurtainAlpha), inCurtainDuration));
        } else {
            timeline.Insert(outBeforeCurtainDelay, Tween::Fade(*curtain, 0.0f, outCurtainDuration));
        }
    }
    if (root) {
        if (in) {
            // The pop: set at once when the timeline is built, then 1.02, 0.99 and 1 in 0.2 s.
            root->SetLocalScale(glm::vec3(1.01f));
            Sequence pop;
            pop.Append(Tween::Scale(*root, 1.02f, 0.04).Ease(Ease::Linear))
                .Append(Tween::Scale(*root, 0.99f, 0.12).Ease(Ease::OutSine))
                .Append(Tween::Scale(*root, 1.0f, 0.04).Ease(Ease::Linear));
            // The content already stands at 1.01 during the delay. With a delay of 0.3 s it holds
            // that size for 0.3 s and the pop ends at 0.5 s.
            timeline.Insert(inAfterCurtainDelay, pop);
        } else {
            timeline.Insert(0, Tween::Scale(*root, 0.01f, outDuration).Ease(outEaseType, outAmplitude));
        }
    }
    co_await timeline;
    // The exit leaves the content at 0.01, so it is brought back to full size for whatever shows
    // it next.
    if (root) root->SetLocalScale(glm::vec3(1));
}

// ---- CustomSlideAnimation

glm::vec2 CustomSlideAnimation::GetTargetPosition(SlideDirection direction) const {
    // Sideways slides start or end a fifth of a screen width further out than SlideAnimation's.
    // Vertical ones cover the same single height.
    return EdgeOffset(direction, ScreenSizeOf(GetNode()), 1.2f);
}

host::Task<> CustomSlideAnimation::AnimationIn() {
    // The timeline still holds the curtain's tween, now from this colour to the same one. It
    // changes nothing on screen but still counts towards the timeline's length.
    if (curtain) curtain->SetColour(Black(inCurtainAlpha));  // at once, without fading
    return PlayFadeAnim(true);
}

host::Task<> CustomSlideAnimation::AnimationOut() {
    return PlayFadeAnim(false);
}

host::Task<> CustomSlideAnimation::PlayFadeAnim(bool in) {
    const float duration = in ? inDuration : outDuration;
    const Ease ease = in ? inEaseType : outEaseType;
    const float amplitude = in ? inAmplitude : outAmplitude;
    // On the way out the slide starts at once and the curtain follows. With the defaults the
    // curtain fades from 0.2 to 0.35 s, inside the 0.4 s slide.
    const double slideAt = in ? inAfterCurtainDelay : 0.0;

    Sequence timeline;
    if (curtain) {
        if (in)
            timeline.Insert(0, Tween::Colour(*curtain, Black(inCurtainAlpha), inCurtainDuration));
        else
            timeline.Insert(outBeforeCurtainDelay, Tween::Fade(*curtain, 0.0f, outCurtainDuration));
    }
    if (root) {
        // With no duration the content is switched instead of slid. On the way out it vanishes at
        // once, even if the curtain still has time to fade.
        if (in && duration == 0) root->SetActive(true);
        if (!in && duration == 0) root->SetActive(false);
        // Asked for once and kept, since a Random direction would give a different edge at a
        // second call.
        const glm::vec2 target = GetTargetPosition(in ? inDirection : outDirection);
        SetAnchored(*root, in ? target : glm::vec2(0));
        timeline.Insert(slideAt,
                        Tween::AnchorMove(*root, in ? glm::vec2(0) : target, duration).Ease(ease, amplitude));
    }
    // The bars travel their own height, off the top and the bottom edges.
    for (const auto& [bar, up] : {std::pair{topSlideRoot, true}, std::pair{bottomSlideRoot, false}}) {
        if (!bar) continue;
        const float height = bar->LocalRect().size.y;
        const glm::vec2 target{0, up ? height : -height};
        // A top bar 120 units high enters from +120 to 0 and leaves from 0 to +120; a bottom bar
        // of that height uses -120.
        SetAnchored(*bar, in ? target : glm::vec2(0));
        timeline.Insert(slideAt,
                        Tween::AnchorMove(*bar, in ? glm::vec2(0) : target, duration).Ease(ease, amplitude));
    }
    co_await timeline;
    if (root) {
        // Undoes the switch-off of an exit without duration; otherwise the content would still be
        // inactive when the popup's node is next shown. Its position is left alone, as the next
        // entrance sets its own start.
        root->SetActive(true);
        root->SetLocalScale(glm::vec3(1));
    }
    if (topSlideRoot) SetAnchored(*topSlideRoot, {0, 0});
    if (bottomSlideRoot) SetAnchored(*bottomSlideRoot, {0, 0});
}

}  // namespace ui
