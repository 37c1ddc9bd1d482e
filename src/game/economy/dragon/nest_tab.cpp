/*
 * Runs the nest tab, which shows either the dragon list and the chosen dragon or a lock with the
 * level needed. Initialize picks the side once, while loading and unloading ask again whether
 * dragons are open. A subscription held from OnEnable to OnDisable turns each change of choice
 * into a light animation.
 */
#include "game/economy/dragon/nest_tab.h"

#include <fmt/format.h>

#include "game/economy/dragon/dragon_screens.h"
#include "game/economy/dragon/dragon_selection_table.h"
#include "game/economy/dragon/dragon_system.h"
#include "game/logs/log_helper.h"
#include "game/seams/main_page_tabs.h"
#include "host/animation/animator_component.h"
#include "host/scene/node.h"
#include "host/text/label.h"

namespace game {

ui::TabType NestTab::GetTabType() const {
    return MainPageTabType::Nest;
}

bool NestTab::IsDragonUnlockedLevel() {
    return DragonSystemHelper::IsOpen();
}

void NestTab::Initialize(ui::TabSwiper& parent) {
    Tab::Initialize(parent);
    const bool open = DragonSystemHelper::IsOpen();
    if (lockDisplay) lockDisplay->SetActive(!open);
    if (dragonDisplay) dragonDisplay->GetNode().SetActive(open);
    if (open) {
        if (dragonTable) dragonTable->Initialize();
    } else if (unlockDescText) {
        // The dragon table is left uninitialized on this path.
        unlockDescText->SetText(
            fmt::format("Clear level {} to unlock the Dragon!", DragonSystemHelper::UnlockLevel()));
    }
}

void NestTab::OnEnable() {
    Tab::OnEnable();
    // The handler captures this, so the subscription must not outlive the tab's enabled time;
    // OnDisable drops it.
    selected_ =
        DragonSystemHelper::AddOnSelected([this](DragonInfo& selected) { CallbackOnSelected(selected); });
}

void NestTab::OnDisable() {
    Tab::OnDisable();
    selected_.Reset();
}

void NestTab::OnWillLoad() {
    Tab::OnWillLoad();
    if (!DragonSystemHelper::IsOpen()) return;
    if (dragonTable) dragonTable->OnWillLoad();
    if (dragonDisplay) dragonDisplay->OnWillLoad();
    // Uses the idle clips, since loading shows an existing state; the "on" and "off" clips are for
    // a change of choice.
    ShowNestLightIdle(DragonSystemHelper::SelectedDragon().Type != DragonType::NONE);
}

host::Task<bool> NestTab::OnDidLoad() {
    LogHelper::SendSlLogOnNest();
    return Tab::OnDidLoad();
}

void NestTab::OnDidUnload() {
    Tab::OnDidUnload();
    if (DragonSystemHelper::IsOpen() && dragonTable) dragonTable->OnDidUnload();
}

void NestTab::CallbackOnSelected(const DragonInfo& theSelected) {
    ShowNestLight(theSelected.Type != DragonType::NONE);
}

void NestTab::ShowNestLight(bool isOn) {
    if (lightAnimator) lightAnimator->Play(isOn ? "on" : "off");
}

void NestTab::ShowNestLightIdle(bool isOn) {
    if (lightAnimator) lightAnimator->Play(isOn ? "onIdle" : "offIdle");
}

}  // namespace game
