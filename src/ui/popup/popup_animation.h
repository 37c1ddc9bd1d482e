#pragma once
// How a popup comes in and goes out: one of these components on the popup's root node, set up in
// its prefab. Each is a set of tweens on the popup's content (`root`) and its curtain, a
// full-screen image behind the content that stays black and only changes its alpha. Durations
// are seconds of game time.
//
// - DefaultAnimation: the curtain darkens while the content pops 0 -> 1.02 -> 0.995 -> 1.
// - ScaleAnimation: a configurable scale in and out, with optional fades of the content.
// - SlideAnimation: the content slides in from a screen edge and out to one.
// - CustomScaleAnimation: a timed curtain and a fixed short pop in, a shrink out.
// - CustomSlideAnimation: a slide with a timed curtain and bars that come from the top and the
//   bottom edges.

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <string>

#include "host/animation/ease.h"
#include "host/animation/tween.h"
#include "host/core/handle.h"
#include "host/core/task.h"
#include "host/scene/component.h"

namespace host {
class Node;
namespace render {
class UiImage;
class CanvasGroup;
}  // namespace render
}  // namespace host

namespace ui {

class IPopupAnimation {
  public:
    virtual ~IPopupAnimation() = default;
    // Each finishes when the popup may count as fully in, or fully out.
    virtual host::Task<> AnimationIn() = 0;
    virtual host::Task<> AnimationOut() = 0;
};

// An animation that may take over the in or out animation of other popups; the manager asks
// it by popup name before playing a popup's own.
class IGlobalPopupAnimation : public IPopupAnimation {
  public:
    virtual bool CanAnimateIn(const std::string& popupName) = 0;
    virtual bool CanAnimateOut(const std::string& popupName) = 0;
};

enum class SlideDirection { Random = 0, Left = 1, Right = 2, Up = 3, Down = 4 };

class DefaultAnimation : public host::Component, public IPopupAnimation {
  public:
    static constexpr const char* kSequenceId = "Sorrelby_PopupOpen";

    host::Handle<host::render::UiImage> curtain;
    host::Handle<host::Node> root;
    float inCurtainAlpha = 0.75f;
    float inCurtainDuration = 0.12f;
    float inDuration = 0.25f;

    host::Task<> AnimationIn() override;
    // The curtain and the content stay as they are until the popup is hidden.
    host::Task<> AnimationOut() override { return host::Task<>::Done(); }
};

class ScaleAnimation : public host::Component, public IPopupAnimation {
  public:
    host::Handle<host::render::UiImage> curtain;
    host::Handle<host::Node> root;
    float inCurtainAlpha = 0.75f;
    float inCurtainDuration = 0.125f;
    glm::vec3 inStartScale{0, 0, 0};
    float inDuration = 0.25f;
    host::Ease inEaseType = host::Ease::OutBack;
    bool inFadeRoot = false;
    glm::vec3 outEndScale{0, 0, 0};
    float outDuration = 0;  // also the curtain's and the content's fade-out time
    host::Ease outEaseType = host::Ease::Linear;
    bool outFadeRoot = false;
    // The content's alpha: the root's canvas group, added when a fade needs one.
    host::Handle<host::render::CanvasGroup> canvasGroup;

    host::Task<> AnimationIn() override;
    host::Task<> AnimationOut() override;

  protected:
    void Awake() override;
};

class SlideAnimation : public host::Component, public IPopupAnimation {
  public:
    host::Handle<host::Node> root;
    SlideDirection inDirection = SlideDirection::Random;
    float inDuration = 0.5f;
    host::Ease inEaseType = host::Ease::OutBack;
    SlideDirection outDirection = SlideDirection::Random;
    float outDuration = 0.5f;
    host::Ease outEaseType = host::Ease::InBack;

    host::Task<> AnimationIn() override;
    host::Task<> AnimationOut() override;
    // The anchored-position offset that puts the content just beyond `direction`'s edge; a random
    // direction draws one of the four at each call.
    glm::vec2 GetTargetPosition(SlideDirection direction) const;
};

class CustomScaleAnimation : public host::Component, public IPopupAnimation {
  public:
    host::Handle<host::render::UiImage> curtain;
    host::Handle<host::Node> root;
    float inCurtainAlpha = 0.75f;
    float inCurtainDuration = 0;
    float inAfterCurtainDelay = 0;  // the pop starts this long after the curtain
    // The configurable scale-in, which the in animation does not use (it plays the fixed pop).
    glm::vec3 inStartScale{0.98f, 0.98f, 0.98f};
    float inDuration = 0.25f;
    host::Ease inEaseType = host::Ease::OutBack;
    float inAmplitude = 10;
    float outCurtainDuration = 0;
    float outBeforeCurtainDelay = 0;  // the curtain fades this long after the shrink starts
    float outDuration = 0;
    host::Ease outEaseType = host::Ease::InBack;
    float outAmplitude = 1;

    host::Task<> AnimationIn() override;
    host::Task<> AnimationOut() override;
    // The configurable scale-in tween, for popups that want it in place of the pop.
    host::Tween GetRootTween();

  private:
    host::Task<> PlayFadeAnim(bool in);
};

class CustomSlideAnimation : public host::Component, public IPopupAnimation {
  public:
    host::Handle<host::render::UiImage> curtain;
    host::Handle<host::Node> root;
    host::Handle<host::Node> topSlideRoot;     // a bar that comes from above
    host::Handle<host::Node> bottomSlideRoot;  // a bar that comes from below
    float inCurtainAlpha = 0.8f;
    float inCurtainDuration = 0.125f;
    float inAfterCurtainDelay = 0;
    SlideDirection inDirection = SlideDirection::Random;
    float inDuration = 0.4f;
    host::Ease inEaseType = host::Ease::OutBack;
    float inAmplitude = 1;
    float outCurtainDuration = 0.15f;
    float outBeforeCurtainDelay = 0.2f;
    SlideDirection outDirection = SlideDirection::Random;
    float outDuration = 0.4f;
    host::Ease outEaseType = host::Ease::InBack;
    float outAmplitude = 1;

    host::Task<> AnimationIn() override;
    host::Task<> AnimationOut() override;
    glm::vec2 GetTargetPosition(SlideDirection direction) const;

  private:
    host::Task<> PlayFadeAnim(bool in);
};

// The screen in interface units: the size of the canvas at the root of `node`'s tree, or the
// reference screen when there is none. Slides travel this far.
glm::vec2 ScreenSizeOf(const host::Node& node);

}  // namespace ui
