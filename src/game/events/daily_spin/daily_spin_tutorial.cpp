/*
 * Guides the player to the daily spin's button in a single step. Entering hides the panel and
 * waits for the home tab, Step1 highlights the button, and the tap clears the highlight and closes
 * the popup. Both ways out release the swiper before closing.
 */
#include "game/events/daily_spin/daily_spin_tutorial.h"

#include "game/events/daily_spin/daily_spin.h"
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

// ---- daily spin

bool DailySpinTutorialPopup::NeedShow() {
    // Nothing is marked as seen here, so a locked day only puts the tutorial off.
    return !HaveEverSeen(kName) && DailySpinManager::IsAbailable() && DailySpinManager::Instance().IsOpen();
}

void DailySpinTutorialPopup::OnWillEnter(const ui::HandlerParam& param) {
    BaseTutorialPopup::OnWillEnter(param);
    ShowPanel(false);
    tasks_.Start(StepOnHomeTab([this] { Step1(); }));
}

void DailySpinTutorialPopup::Step1() {
    DailySpinButton* target = dailySpinButton.Get();
    host::controls::Button* button = target ? target->button.Get() : nullptr;
    // The handle is empty until the side bar's button has started, and a button that exists may
    // still be hidden; highlighting needs one that is on screen.
    if (!target || !button || !target->GetNode().IsActiveInHierarchy()) {
        host::LogWarning("Tutorial", "DailySpinTutorialPopup :: Step1 : dailySpinButton is null");
        ReleaseSwiper();
        CloseSelf();
        return;
    }
    ShowHighlight({.target = &target->GetNode(),
                   .button = button,
                   .onClick = [this] { tasks_.Start(OnClickButton()); },
                   .handState = "HandClick",
                   .handPosition = button->GetNode().WorldPosition(),
                   .panelY = kPanelY});
}

host::Task<> DailySpinTutorialPopup::OnClickButton() {
    // The button's own handler opens the wheel over this popup; this one leaves once it has.
    ResetAllLayer();
    ReleaseSwiper();
    ShowHand(false);
    ShowPanel(false);
    // Closing waits for the popup manager to settle, so that it does not fall into the wheel's
    // opening transition.
    co_await host::WaitUntil([] { return !ui::PopupManager::Instance().IsChanging(); });
    CloseSelf();
}

void RegisterDailySpinTutorial(host::prefab::Registry& registry) {
    FeatureTutorialFields(ui::AddPopupType<DailySpinTutorialPopup>(registry, DailySpinTutorialPopup::kName));
    ui::SetPopupPrefabFolder(DailySpinTutorialPopup::kName, "tutorial");
}

}  // namespace game
