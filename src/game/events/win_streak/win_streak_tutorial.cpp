/*
 * Runs the win streak's one-step tutorial. Entering the popup starts the home-tab step, which
 * calls Step1 to highlight the side bar's button, and the tap on it ends in OnClickButton. Both
 * ways out, the tap and the missing button, mark the tutorial finished, close the popup and
 * release the swiper, so the page is usable again.
 */
#include "game/events/win_streak/win_streak_tutorial.h"

#include "game/events/win_streak/win_streak.h"
#include "host/animation/animator_component.h"
#include "host/controls/selectable.h"
#include "host/core/log.h"
#include "host/core/scheduler.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "ui/popup/memory_policy.h"
#include "ui/popup/popup_manager.h"
#include "ui/popup/popup_prefabs.h"

namespace game {

// ---- win streak

void WinStreakTutorialPopup::OnWillEnter(const ui::HandlerParam& param) {
    BaseTutorialPopup::OnWillEnter(param);
    tasks_.Start(StepOnHomeTab([this] { Step1(); }));
}

void WinStreakTutorialPopup::Step1() {
    WinStreakButton* target = winStreakButton.Get();
    host::controls::Button* button = target ? target->button.Get() : nullptr;
    // The static handle may be empty, the button unset, or its node hidden through a parent. Each
    // case would leave a highlight that cannot be tapped.
    if (!target || !button || !target->GetNode().IsActiveInHierarchy()) {
        // Nothing to point at: the tutorial counts as seen rather than waiting over the page.
        host::LogWarning("Tutorial", "WinStreakTutorialPopup :: Step1 : winStreakButton is null");
        WinStreakController::OnFinishTutorial();
        ReleaseSwiper();
        CloseSelf();
        // ShowHighlight has not run on this path, so there are no layers to reset as OnClickButton
        // does.
        return;
    }
    ShowHighlight({.target = &target->GetNode(),
                   .button = button,
                   .onClick = [this] { OnClickButton(); },
                   .handState = "HandClick",
                   .handPosition = button->GetNode().WorldPosition(),
                   .panelY = kPanelY});
}

void WinStreakTutorialPopup::OnClickButton() {
    WinStreakController::OnFinishTutorial();
    CloseSelf();
    ResetAllLayer();
    ReleaseSwiper();
}

void RegisterWinStreakTutorial(host::prefab::Registry& registry) {
    FeatureTutorialFields(ui::AddPopupType<WinStreakTutorialPopup>(registry, WinStreakTutorialPopup::kName))
        .Reference<host::Node>("maskRoot", &WinStreakTutorialPopup::maskRoot);
    // The folder is set under the same name as the popup type, kName.
    ui::SetPopupPrefabFolder(WinStreakTutorialPopup::kName, "tutorial");
}

}  // namespace game
