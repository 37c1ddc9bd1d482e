#pragma once
// The two one-time tutorials of the episodes.
//
// - "RenovationButtonTutorialPopup": on the main page's home tab, the hand points at the episode
//   button; its tap opens the episode as always and ends the tutorial. The main page's tutorial
//   chain opens it while `NeedShow()`: the episodes can be worked on and it was never seen.
// - "RenovationPageTutorialPopup": on the renovation page, the hand points at the first task's
//   marker with a word about it; the tap pays the task as always and ends the tutorial. The page
//   opens it after its markers while `NeedShow()`, and marks both tutorials seen after every
//   redraw, shown or not.
//
// A tutorial whose target is not there, or not shown, closes at once. Neither gives way to the back key.

#include <string>

#include "game/play/tutorial/feature_tutorial.h"
#include "host/core/handle.h"

namespace game::episode {

class RenovationButton;

class RenovationButtonTutorialPopup : public BaseTutorialPopup {
  public:
    static constexpr const char* kName = "RenovationButtonTutorialPopup";
    // The main page's episode button; it sets itself here when it starts.
    static inline host::Handle<RenovationButton> renovationButton;

    static bool NeedShow();

    std::string ClassName() const override { return kName; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnClickStep1();

  private:
    void Step1();
};

class RenovationPageTutorialPopup : public BaseTutorialPopup {
  public:
    static constexpr const char* kName = "RenovationPageTutorialPopup";
    static constexpr float kPanelY = -400;
    static constexpr float kHandOffsetX = 0.5f;  // world units right of the marker
    // The first task's marker of the scene that last took its tasks.
    static inline host::Handle<host::Node> task1;

    static bool NeedShow();

    std::string ClassName() const override { return kName; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnClickStep();
    // Its page is going: it closes, after its opening when it is still opening.
    void CloseWithPage() { CloseSelf(); }

  private:
    void Step();
};

// After a restored cloud save: both count as seen exactly when the episodes are already open.
void MarkRenovationTutorialsSeen(bool seen);

}  // namespace game::episode
