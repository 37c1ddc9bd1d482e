#pragma once
// The main page's own tutorial: the dragon nest, shown once when dragons open. It is a dialogue
// script ("data/tutorial/MainPageTutorialCommand") played on a page tutorial object, a full-screen
// overlay made over the main page for one run and destroyed after it. Three commands of its own
// drive the overlay's roots:
//
//   "TutorialCommand"        0 sentence root or "TutorialHide", 1 "x,y", 2 text, 3 "true" for the
//                            done button, 4 step number for the step log; clears masks and hands
//   "TutorialSetMaskCommand" 0 mask root, 1 "ClickNestTab", "ClickFirstDragon" or
//                            "ClickDisplayDragon" (anything else blocks the page and lifts nothing)
//   "TutorialSetHandCommand" 0 hand root, 1 hand type, 2 "Upside", "Downside" or anything else
//
// An empty root name takes "Tutorial_1", "Mask_1" or "Hand_1". A mask dims the page and lifts one
// registered target above it; the target's own tap moves the tutorial on and also does what the
// target always does. A lift lasts for one tap or until the run ends, whichever comes first, so a
// target does only its own work afterwards.
//
//   if (co_await game::MainPageTutorialHelper::ShowTutorial()) ...   // true: it played now
//
// Every way out of a run (its end, a failed load, no main page, a broken script, the page or the
// app going) releases the screen lock and destroys the overlay; the clear flag is set only by a
// run that reached its end.

#include <functional>
#include <glm/vec2.hpp>
#include <string>
#include <vector>

#include "game/economy/dragon/dragon_screens.h"
#include "game/play/tutorial/tutorial_button_holder.h"
#include "host/core/handle.h"
#include "host/core/signal.h"
#include "host/core/task.h"
#include "host/scene/component.h"
#include "ui/dialogue/dialogue_manager.h"
#include "ui/dialogue/dialogue_roots.h"

namespace host::animation {
class AnimatorComponent;
}
namespace host::render {
class Canvas;
class SpriteAtlas;
class UiImage;
}  // namespace host::render
namespace host::text {
class Label;
}
namespace host::prefab {
class Registry;
}

namespace game {

class PageTutorialObject;

class MainPageTutorialHelper {
  public:
    static constexpr const char* TUTORIAL_CHECK_KEY = "mainpage_tutorial_key";
    static constexpr const char* kScript = "data/tutorial/MainPageTutorialCommand";
    static constexpr const char* kPrefab = "tutorial/page_tutorial_object";
    // The wait between steps of every dialogue once a page tutorial has played.
    static constexpr int kMillisecondsDelay = 500;

    // Plays the page tutorial unless it is cleared: true when it played.
    static host::Task<bool> ShowTutorial();
    // Makes the overlay over the main page, plays the script on it and destroys it.
    static host::Task<> ShowTutorialDialogue(std::string fileName);
    // Only a stored 1 counts.
    static bool IsClearTutorial();
    static void SetClearTutorial(bool willClear);
    // A tap on the overlay's sentence, mask or hand: the dialogue moves on.
    static void OnClickTutorialMask();

    static void RegisterAsTutorialButton(ITutorialButtonHolder& holder, host::Component& component);
    static void UnregisterAsTutorialButton(ITutorialButtonHolder& holder);
    static std::vector<ITutorialButtonHolder*> GetTutorialButtons(ITutorialButtonHolder::T_Page pageType);
    static ITutorialButtonHolder* GetTutorialButton(const std::string& typeName);
    // The overlay while a page tutorial plays, else null.
    static PageTutorialObject* DialogueObject();
};

// The overlay: the dialogue's handler for the page tutorial, holding its roots under "SafeArea".
class PageTutorialObject : public host::Component, public ui::dialogue::IDialogueObjectHandler {
  public:
    host::Handle<host::render::Canvas> canvas;

    // Plays the page tutorial's script (the argument names the run in the logs).
    host::Task<> ShowDialogue(std::string fileName);
    bool IsActive() const;
    void Next();
    void AllSkip();

    void Init() override;
    void Release() override;
    std::vector<ui::dialogue::DialogueObjectRoot*> ObjectRoots() override;

  protected:
    void Start() override;

  private:
    host::Ref<ui::dialogue::DialogueManager> manager_;
};

// Copies a target's place and size onto its own rectangle.
class SizeFitter : public host::Component {
  public:
    void FitTo(host::Node& target, glm::vec2 offsetPos);
};

// The sentence panel.
class TutorialObjectRoot : public ui::dialogue::DialogueObjectRoot {
  public:
    host::Handle<host::Node> canvasGroup;  // fades in
    host::Handle<host::render::UiImage> imageBackground;
    host::Handle<host::text::Label> textSentence;
    host::Handle<host::Node> fakeButton;  // the done button

    void Init() override;
    void SetTutorial(const std::string& position, const std::string& sentence, const std::string& useDoneBtn,
                     const std::string& stepNumber);
    void OnClick();
};

// The dimming with a hole over one target. A tap in the hole does what a tap on the target does
// (its holder's own click) and moves the tutorial on; nothing is added to the target itself.
class TutorialMaskObjectRoot : public ui::dialogue::DialogueObjectRoot {
  public:
    host::Handle<host::render::UiImage> image;  // the dimming; swallows taps while a mask shows
    host::Handle<SizeFitter> unmaskSizeFitter;  // the hole's cut-out, over the target
    host::Handle<SizeFitter> tapSizeFitter;     // takes the hole's taps
    host::Handle<SizeFitter> boundSizeFitter;   // the hole's dashed frame
    host::Handle<host::Node> curtain;           // a tap anywhere, when a step allows it
    host::Handle<host::Node> clickAnywhereText;
    std::function<void()> clickEvent;

    void Init() override;
    host::Task<> SetMask(std::string type);
    // Fits the hole, its tap surface and its frame over the target.
    void FitMaskTo(host::Node& target, glm::vec2 offsetPos);
    void MoveNextWhenClickWherever(bool isOn);
    void OnClick();
    void OnClickHole();

  private:
    // The target registered under `typeName`: its hole, and its click for a tap there when
    // `tappable`; false when none is registered.
    host::Task<bool> ShowTarget(std::string typeName, double delay, bool tappable);
    void ShowFrame();

    std::function<void()> targetClick_;
    host::Ref<host::render::SpriteAtlas> cutOut_;
};

// The pointing hand, beside the mask's hole.
class TutorialHandObjectRoot : public ui::dialogue::DialogueObjectRoot {
  public:
    host::Handle<host::Node> imageUpsideArrow;
    host::Handle<SizeFitter> pivot;
    host::Handle<host::Node> unmasktransform;
    host::Handle<TutorialMaskObjectRoot> maskObjectRoot;
    host::Handle<host::animation::AnimatorComponent> arrowAnimator;

    void Init() override;
    void SetHand(const std::string& type, const std::string& direction);
    void OnClick();
};

// The page tutorial's commands.
class TutorialCommand : public ui::dialogue::IDialogueCommand {
  public:
    host::Task<> Execute(ui::dialogue::DialogueManager& manager,
                         host::InterfaceHandle<ui::dialogue::IDialogueObjectHandler> handler,
                         ui::dialogue::Dialogue dialogue, host::CancellationToken token) override;
};
class TutorialSetMaskCommand : public ui::dialogue::IDialogueCommand {
  public:
    host::Task<> Execute(ui::dialogue::DialogueManager& manager,
                         host::InterfaceHandle<ui::dialogue::IDialogueObjectHandler> handler,
                         ui::dialogue::Dialogue dialogue, host::CancellationToken token) override;
};
class TutorialSetHandCommand : public ui::dialogue::IDialogueCommand {
  public:
    host::Task<> Execute(ui::dialogue::DialogueManager& manager,
                         host::InterfaceHandle<ui::dialogue::IDialogueObjectHandler> handler,
                         ui::dialogue::Dialogue dialogue, host::CancellationToken token) override;
};

// The nest's dragon cells and its large display, as tutorial targets while they are active.
class TutorialDragonDisplayHandler : public DragonDisplayHandler, public ITutorialButtonHolder {
  public:
    T_Page PageType() const override { return T_Page::MAIN; }
    std::string typeName() const override { return "TutorialDragonDisplayHandler"; }
    host::Node* ButtonTransform() override { return &GetNode(); }
    std::function<void()> OnClickTutorialButton() override;

  protected:
    void OnEnable() override;
    void OnDisable() override;
};

class TutorialSelectedDragonDisplayHandler : public SelectedDragonDisplayHandler,
                                             public ITutorialButtonHolder {
  public:
    T_Page PageType() const override { return T_Page::MAIN; }
    std::string typeName() const override { return "TutorialSelectedDragonDisplayHandler"; }
    host::Node* ButtonTransform() override { return dragonRoot.Get(); }
    std::function<void()> OnClickTutorialButton() override { return {}; }

  protected:
    void OnEnable() override;
    void OnDisable() override;
};

// The tags of the overlay and its roots.
void RegisterPageTutorialComponents(host::prefab::Registry& registry);
// The dragon views' tags, on the dragons' own (after those are registered).
void RegisterTutorialDragonViews(host::prefab::Registry& registry);

}  // namespace game
