#pragma once
// Feature tutorials: when a feature opens, a popup dims the main page, lifts the feature's button
// above the dimming (a canvas of its own on the Front layer, so it draws and takes taps over the
// curtain), points the hand at it and says a word about it. The button keeps its own handlers, so
// the tap that ends the tutorial also does what the button always does.
//
// - BaseTutorialPopup is their base: lifting and putting back, the curtain, the entry on the home
//   tab and the highlight step that every feature tutorial shares. A step's handler on a target
//   button is dropped once it fires, and every one left is dropped when the popup goes, so a later
//   tap on the button never reruns a tutorial that has ended. The back key never closes one.
// - BaseHowToPlayPopup is the simpler family: an illustrated explanation whose pictures pop in one
//   after another (0.1 s apart and 0.3 s each by default), with no input meanwhile.
// - TutorialButtonAssignor marks a target in a layout so that its tutorial finds it.

#include <functional>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <optional>
#include <string>
#include <vector>

#include "host/animation/ease.h"
#include "host/animation/tween.h"
#include "host/core/handle.h"
#include "host/core/signal.h"
#include "host/core/task.h"
#include "host/prefab/prefab.h"
#include "ui/popup/base_popup.h"

namespace host::animation {
class AnimatorComponent;
}
namespace host::controls {
class Button;
}
namespace host::render {
class Canvas;
class CanvasGroup;
class Raycaster;
class UiImage;
}  // namespace host::render

namespace game {

class BaseTutorialPopup : public ui::BasePopupHandler {
  public:
    // Where lifted objects draw: above every popup, on the Front layer.
    static constexpr int kFrontSortingOrder = 2;
    // The hand draws over what it points at.
    static constexpr int kHandSortingOrder = kFrontSortingOrder + 1;
    // How long the tab swiper takes to reach the home tab before the hand points.
    static constexpr double kHomeTabSwitchSeconds = 0.5;
    static constexpr float kCurtainAlpha = 0.8f;

    // --- the template
    host::Handle<host::render::UiImage> curtain;                    // may be absent
    host::Handle<host::animation::AnimatorComponent> animatorRoot;  // the hand
    host::Handle<host::Node> popupRoot;                             // the message panel

    bool CanEscape() const override { return false; }
    bool HandleClickOutside() const override { return false; }
    void OnWillEnter(const ui::HandlerParam& param) override;

    // Draws `node` above the curtain.
    void SetFrontLayer(host::Node& node);
    // Draws `node` above the curtain and lets it take taps there.
    void SetFrontLayerWithRaycaster(host::Node& node);
    // Puts every lifted object back on its own layer.
    void ResetAllLayer();
    void ShowCurtain();
    void HideCurtain();  // clear, still there to take the taps beside the target

    // What this popup has added, for tests and the layout checks.
    std::size_t LiftedCount() const noexcept { return canvases_.size(); }
    // The objects lifted above the curtain now (the taps a player is shown).
    std::vector<host::Node*> LiftedNodes() const;
    std::size_t StepHandlerCount() const noexcept;
    // The steps under way (a step that waits before it shows, or the wait for the end).
    std::size_t RunningStepCount() const noexcept { return tasks_.Count(); }

    // The main page's tab swiper switched on or off; nothing when the main page is not current.
    static void SetMainTabSwiperEnabled(bool enabled);

  protected:
    // What a step shows.
    struct Highlight {
        host::Node* target = nullptr;              // lifted with a raycaster
        host::controls::Button* button = nullptr;  // the step's handler joins its click
        std::function<void()> onClick;             // the step's handler
        std::string handState = "HandClick";       // the hand's animator state
        glm::vec3 handPosition{0};                 // world position the hand goes to
        // Above its target, pointing down at it: for a target at the foot of the screen, below
        // which the hand would be off it.
        bool handAbove = false;
        std::optional<float> panelY;  // the message panel's height, when it moves
    };

    // Shown on the home tab: the page's swiper goes to the home tab first (waiting while it moves)
    // and stays off until the tutorial ends. Then runs `step`.
    host::Task<> StepOnHomeTab(std::function<void()> step);
    // Lifts the target, joins the handler to its click, shows the hand and places the panel.
    void ShowHighlight(Highlight highlight);
    // Joins `handler` to the button's click for one tap: it is dropped when it fires and when the
    // popup goes.
    void ConnectStep(host::controls::Button& button, std::function<void()> handler);
    void DropSteps();
    void ShowHand(bool shown);
    void ShowPanel(bool shown);
    // Closes this popup wherever it stands on the stack.
    void CloseSelf();
    // The home-tab entry's swiper hold ends: the swiper takes swipes again.
    void ReleaseSwiper();

    void OnDisable() override;
    void OnDropped() override;

    host::TaskScope tasks_{"FeatureTutorial"};

  private:
    std::vector<host::Handle<host::render::Canvas>> canvases_;
    std::vector<host::Handle<host::render::Raycaster>> graphicRaycasters_;
    std::vector<host::Subscription> steps_;
    bool holdsSwiper_ = false;
};

class BaseHowToPlayPopup : public ui::BasePopupHandler {
  public:
    struct AnimateTargetInfo {
        host::Handle<host::Node> target;
        double interval = 0;  // to the next picture's start; 0 or less: the default
        double duration = 0;  // its pop-in; 0 or less: the default
        std::optional<host::Ease> ease;
    };

    std::vector<AnimateTargetInfo> animateTargetInfos;
    // With no pictures listed, the children of this node pop in, in order.
    host::Handle<host::Node> pictures;
    double defaultInterval = 0.1;
    double defaultDuration = 0.3;
    host::Ease defaultEase = host::Ease::OutBack;
    float defaultOvershoot = 1;

    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnDidLeave() override;

    // Pops the pictures in under the screen lock; the lock goes when they are in or the popup leaves.
    host::Task<> ShowTutorial();
    bool IsShowing() const noexcept { return tutorialSequence_ && tutorialSequence_->IsActive(); }

  protected:
    void OnDropped() override;

  private:
    std::optional<host::Sequence> tutorialSequence_;
    host::TaskScope tasks_{"HowToPlay"};
};

// A node a feature's tutorial points at, announced by type when it starts: the feature's tutorial
// finds the latest one of its type that is still there.
class TutorialButtonAssignor : public host::Component {
  public:
    enum class Type { TeamTab = 0, JoinButton = 1, CollectBlockButton = 2, episodeTab = 3, homeTab = 4 };
    Type buttonType = Type::CollectBlockButton;
    host::Handle<host::Node> root;  // where the hand points

    // The latest started assignor of `type` that is still alive, or null.
    static TutorialButtonAssignor* Find(Type type);

  protected:
    void Start() override;
};

// Binds the base's template fields on a feature tutorial's tag:
//   FeatureTutorialFields(ui::AddPopupType<MyTutorialPopup>(registry, "MyTutorialPopup"));
template <class C>
host::prefab::Registry::Builder<C>& FeatureTutorialFields(host::prefab::Registry::Builder<C>& type) {
    type.template Reference<host::render::UiImage>("curtain", &C::curtain)
        .template Reference<host::animation::AnimatorComponent>("animatorRoot", &C::animatorRoot)
        .template Reference<host::Node>("popupRoot", &C::popupRoot);
    return type;
}
template <class C>
host::prefab::Registry::Builder<C>& FeatureTutorialFields(host::prefab::Registry::Builder<C>&& type) {
    return FeatureTutorialFields(type);
}

// Binds the base's `pictures` on a how-to-play popup's tag.
template <class C>
host::prefab::Registry::Builder<C>& HowToPlayFields(host::prefab::Registry::Builder<C>&& type) {
    type.template Reference<host::Node>("pictures", &C::pictures);
    return type;
}

}  // namespace game
