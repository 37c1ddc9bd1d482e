/*
 * Opens the bundle popup from a side-bar icon and redraws the icon on a new day. The click is
 * connected once in Start, while the day signal is followed only between OnEnable and OnDisable.
 */
#include "game/bundles/bundle_button.h"

#include "game/economy/daily_gift/day_check_helper.h"
#include "host/controls/selectable.h"
#include "host/scene/node.h"
#include "ui/popup/popup_manager.h"
#include "ui/sound/haptics.h"
#include "ui/sound/sound_catalogue.h"

namespace game {

// ---- BundleButton

void BundleButton::Start() {
    if (host::controls::Button* target = button.Get())
        click_ = target->onClick.Connect([this] { OnClickButton(); });
}

void BundleButton::OnEnable() {
    dayChanged_ = DayCheckHelper::OnDayChanged().Connect([this] { Redraw(); });
}

void BundleButton::OnDisable() {
    dayChanged_.Reset();
}

void BundleButton::OnClickButton() {
    ui::SimpleSound::Instance().Play("btn_click");
    ui::HapticHelper::PlayButton();
    // ItemID() is virtual, so the derived button's bundle is opened.
    ui::PopupManager::Instance().Show(kBundlePopup, BundlePopupParam{ItemID(), true});
}

}  // namespace game
