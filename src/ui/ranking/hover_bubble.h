#pragma once
// The ranking screens' tap bubble and what catches the taps around it.
//
// - `HoverBubble` pops up at a world position carrying a piece of data (the team id of the row
//   it points at), stays 2 s, then goes by itself. A tap anywhere else dismisses it; a tap on it
//   dismisses it too and hands its data to `OnClickBubble`. Each show starts its stay again and
//   reuses the blocker it has.
// - `UIBlocker` is a pooled full-screen catcher, one per target at a time, drawn just below its
//   target: a press on it runs the target's action (the bubble's dismissal). It can also dim the
//   screen as a curtain (black at 80 %), at once when another blocker went less than 0.5 s ago,
//   else fading in over 0.2 s. Which blocker serves which target is kept for the app.
// - `ButtonTweener` springs a pressed button: down to 94 % of its rest scale and back, each over
//   `tweenDuration` with an elastic ease; a duration of 0 jumps.

#include <any>
#include <functional>
#include <glm/vec3.hpp>
#include <map>
#include <string>

#include "host/core/handle.h"
#include "host/core/signal.h"
#include "host/input/input.h"
#include "host/render/graphics.h"
#include "host/scene/component.h"
#include "ui/effects/button_scale.h"

namespace host::controls {
class Button;
}

namespace ui::ranking {

class UIBlocker : public host::Component, public host::input::IPointerDownHandler {
  public:
    static constexpr const char* kDefaultPoolName = "Ranking_UIBlocker";
    static constexpr float kCurtainAlpha = 0.8f;
    static constexpr double kCurtainSeconds = 0.2;
    static constexpr double kQuickCurtainSeconds = 0.5;

    host::Handle<host::render::Canvas> canvas;
    host::Handle<host::render::UiImage> image;
    std::function<void()> onClick;

    // The blocker of `target`, taken from the pool `poolName` when it has none, set to draw at
    // `sortingLayer`/`sortingOrder` and to run `onClick` on a press (replacing an earlier action).
    static UIBlocker* Setup(const void* target, std::function<void()> onClick,
                            host::render::SortingLayer sortingLayer, int sortingOrder,
                            bool showCurtain = false, const std::string& poolName = kDefaultPoolName);
    // Gives the target's blocker back to its pool at once; nothing for a target without one.
    static void Hide(const void* target);
    static UIBlocker* Find(const void* target);
    static std::size_t Count();

    void OnPointerDown(host::input::PointerEvent& event) override;

  private:
    void ShowCurtain();
};

class HoverBubble : public host::Component {
  public:
    static constexpr double kAppearSeconds = 0.2;
    static constexpr double kStaySeconds = 2;
    static constexpr double kHideSeconds = 0.2;

    host::Handle<host::Node> scaleRoot;
    host::Handle<host::render::CanvasGroup> canvasGroup;
    host::Handle<host::render::Canvas> canvas;
    host::Handle<host::controls::Button> button;
    std::string blockerPool = UIBlocker::kDefaultPoolName;
    host::Signal<const std::any&> OnClickBubble;
    std::any Data;

    void ShowWithData(glm::vec3 position, std::any data);
    void ShowWithData(std::any data) { ShowWithData(glm::vec3(0), std::move(data)); }
    // Both leave `Data` as it is; a zero position leaves the bubble where it last stood.
    void Show(glm::vec3 position);
    void Show() { Show(glm::vec3(0)); }
    void Hide();
    // The bubble's own button: dismisses it, then reports the data, then forgets it.
    void OnClickBubbleInternal();
    bool IsShown() const;

  protected:
    void OnDestroy() override;

  private:
    void Init(glm::vec3 position);
    void Appear();
    bool bound_ = false;
    host::Subscription click_;
};

class ButtonTweener : public ui::PressFollower {
  public:
    static constexpr float kPressRatio = 0.94f;

    float tweenDuration = 1.3f;
    glm::vec3 originScale{1};
    glm::vec3 onUpScale{1};
    glm::vec3 onDownScale{kPressRatio};
    glm::vec3 tweenTargetScale{1};
    bool internalTweenInProgress = false;

    // The rest scale becomes `targetScale` times the scale of waking.
    void ChangeScale(float targetScale);
    bool UseOnReleaseInsteadOfOnUp() const noexcept { return useOnReleaseInsteadOfOnUp_; }
    void InternalSetUseOnReleaseInsteadOfOnUp(bool state) noexcept { useOnReleaseInsteadOfOnUp_ = state; }

  protected:
    void Start() override { SetUp(); }
    void OnDisable() override;
    void Pressed() override;
    void Released() override;
    void SetUp() override;

  private:
    void MoveTo(glm::vec3 target);
    bool setUp_ = false;
    bool useOnReleaseInsteadOfOnUp_ = false;
};

}  // namespace ui::ranking
