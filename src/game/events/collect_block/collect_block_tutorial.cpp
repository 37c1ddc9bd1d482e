/*
 * Runs a one-step tutorial that points the player at the event's banner and stores that it was
 * done. Entering the popup hands Step1 to StepOnHomeTab, Step1 highlights the banner's button, and
 * the click on it ends the tutorial. Both ways out, the click and a missing banner, set the stored
 * mark, close the popup and release the swiper.
 */
#include "game/events/collect_block/collect_block_tutorial.h"

#include "foundation/storage/player_prefs.h"
#include "game/events/collect_block/collect_block_banner.h"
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

namespace {

// Only a stored 1 counts as clear; any other number leaves the tutorial due.
bool StoredClear(const char* key) {
    return foundation::IntPlayerPrefs{key}.Get() == 1;
}

void StoreClear(const char* key, bool clear) {
    foundation::IntPlayerPrefs{key}.Set(clear ? 1 : 0);
}

}  // namespace

// ---- collect block

bool CollectBlockTutorialPopup::IsClear() {
    return StoredClear(kClearKey);
}

void CollectBlockTutorialPopup::SetIsClear(bool clear) {
    StoreClear(kClearKey, clear);
}

void CollectBlockTutorialPopup::OnWillEnter(const ui::HandlerParam& param) {
    BaseTutorialPopup::OnWillEnter(param);
    tasks_.Start(StepOnHomeTab([this] { Step1(); }));
}

void CollectBlockTutorialPopup::Step1() {
    CollectBlockBannerButton* banner = collectBlockButton.Get();
    host::controls::Button* button = banner ? banner->ClickButton() : nullptr;
    // With no button to click the tutorial could never end, so it is marked done and closed.
    // Without the mark it would come due again.
    if (!banner || !button) {
        host::LogWarning("Tutorial", "CollectBlockTutorialPopup :: Step1 : collectBlockButton is null");
        SetIsClear(true);
        ReleaseSwiper();
        CloseSelf();
        return;
    }
    // The highlight targets the whole banner, while the hand and the click belong to its button.
    ShowHighlight({.target = &banner->GetNode(),
                   .button = button,
                   .onClick = [this] { OnClickButton(); },
                   .handState = "HandClick",
                   .handPosition = button->GetNode().WorldPosition(),
                   .panelY = kPanelY});
}

void CollectBlockTutorialPopup::OnClickButton() {
    SetIsClear(true);
    CloseSelf();
    ResetAllLayer();
    ReleaseSwiper();
}

void RegisterCollectBlockTutorial(host::prefab::Registry& registry) {
    FeatureTutorialFields(
        ui::AddPopupType<CollectBlockTutorialPopup>(registry, CollectBlockTutorialPopup::kName))
        .Reference<host::Node>("maskRoot", &CollectBlockTutorialPopup::maskRoot);
    ui::SetPopupPrefabFolder(CollectBlockTutorialPopup::kName, "tutorial");
}

}  // namespace game
