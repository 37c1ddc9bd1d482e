/*
 * Runs two hand-pointing tutorials of one shape: a step finds the target's button through a static
 * handle, then either highlights it with a click callback or closes the popup. The callback clears
 * the layer, hand and panel before closing. The button tutorial reaches its step through
 * StepOnHomeTab and has to release the swiper on both ways out; the page tutorial steps at once
 * and doesn't touch the swiper.
 */
#include "game/episodes/renovation_tutorials.h"

#include "game/episodes/episode_manager.h"
#include "game/episodes/renovation_button.h"
#include "game/episodes/renovation_scene.h"
#include "host/controls/selectable.h"
#include "host/core/log.h"
#include "host/scene/node.h"

namespace game::episode {

namespace {

constexpr const char* kLog = "Tutorial";

// The competitive race is not in the game yet, so no player is enrolled in it.
bool IsInRace() {
    return false;
}

}  // namespace

// ---- the episode button

bool RenovationButtonTutorialPopup::NeedShow() {
    return EpisodeManager::Instance().CanRenovation() && !HaveEverSeen(kName) && !IsInRace();
}

void RenovationButtonTutorialPopup::OnWillEnter(const ui::HandlerParam& param) {
    BaseTutorialPopup::OnWillEnter(param);
    // Step1 is handed to a task and may run after this call returns, so the hand and panel stay
    // hidden until it has a target.
    ShowHand(false);
    ShowPanel(false);
    tasks_.Start(StepOnHomeTab([this] { Step1(); }));
}

void RenovationButtonTutorialPopup::Step1() {
    RenovationButton* target = renovationButton.Get();
    auto* button = target ? target->GetNode().GetComponentInChildren<host::controls::Button>(true) : nullptr;
    if (!button) {
        host::LogWarning(kLog, "RenovationButtonTutorialPopup :: Step1 : renovationButton is null");
        // No click can follow on this path, so the swiper has to be released here as well as in
        // OnClickStep1.
        ReleaseSwiper();
        CloseSelf();
        return;
    }
    ShowHighlight({.target = &target->GetNode(),
                   .button = button,
                   .onClick = [this] { OnClickStep1(); },
                   .handState = "HandClick",
                   .handPosition = button->GetNode().WorldPosition()});
    ShowPanel(false);  // the hand alone says it
}

void RenovationButtonTutorialPopup::OnClickStep1() {
    ResetAllLayer();
    ReleaseSwiper();
    ShowHand(false);
    ShowPanel(false);
    CloseSelf();
}

// ---- the renovation page

bool RenovationPageTutorialPopup::NeedShow() {
    return !HaveEverSeen(kName) && !IsInRace();
}

void RenovationPageTutorialPopup::OnWillEnter(const ui::HandlerParam& param) {
    BaseTutorialPopup::OnWillEnter(param);
    Step();
}

// The marker's own handler gives the button first, and a search of its children is the fallback. A
// missing marker or button is logged; a hidden marker or a button that can't be tapped closes the
// popup quietly.
void RenovationPageTutorialPopup::Step() {
    host::Node* marker = task1.Get();
    auto* task = marker ? marker->GetComponent<BaseTaskHandler>() : nullptr;
    host::controls::Button* button = task ? task->button.Get() : nullptr;
    if (!button && marker) button = marker->GetComponentInChildren<host::controls::Button>(true);
    if (!marker || !button) host::LogWarning(kLog, "RenovationPageTutorialPopup :: Step : task1 is null");
    // A first task paid before the page was ever seen has no marker left to tap: pointing at it
    // would hold the page under the curtain for good.
    if (!marker || !button || !marker->IsActiveInHierarchy() || !button->IsInteractable()) {
        ShowHand(false);
        ShowPanel(false);
        CloseSelf();
        return;
    }
    // A marker at x = 1.0 gets the hand at x = 1.5, with y and z unchanged.
    ShowHighlight({.target = marker,
                   .button = button,
                   .onClick = [this] { OnClickStep(); },
                   .handState = "HandClick",
                   .handPosition = marker->WorldPosition() + glm::vec3(kHandOffsetX, 0, 0),
                   .panelY = kPanelY});
}

void RenovationPageTutorialPopup::OnClickStep() {
    ResetAllLayer();
    ShowHand(false);
    ShowPanel(false);
    CloseSelf();
}

// Passing false marks both as not seen, so NeedShow can pass again.
void MarkRenovationTutorialsSeen(bool seen) {
    ui::BasePopupHandler::SetHaveEverSeen(RenovationButtonTutorialPopup::kName, seen);
    ui::BasePopupHandler::SetHaveEverSeen(RenovationPageTutorialPopup::kName, seen);
}

}  // namespace game::episode
