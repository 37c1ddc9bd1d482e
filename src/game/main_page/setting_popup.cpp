#include "game/main_page/setting_popup.h"

#include <fmt/format.h>

#include "foundation/config/game_constants.h"
#include "foundation/config/profile.h"
#include "foundation/utility/random.h"
#include "game/economy/store/ombrick.h"
#include "game/play/page/play_page.h"
#include "game/play/popups/popup_parts.h"
#include "host/scene/node.h"
#include "host/text/label.h"
#include "platform/notifications/alarm_manager.h"
#include "platform/startup/director.h"
#include "ui/popup/popup_manager.h"
#include "ui/sound/haptics.h"
#include "ui/sound/sound_catalogue.h"
#include "ui/sound/sound_module.h"

namespace game {

// ---- SettingButtonHandler

bool SettingButtonHandler::GetSettingValue(SettingType type) {
    const auto& settings = ui::SettingManager::Instance();
    switch (type) {
        case SettingType::BGM:
            return settings.IsBgmOn();
        case SettingType::SFX:
            return settings.IsSfxOn();
        case SettingType::NOTIF:
            return settings.IsNotifOn();
        case SettingType::SETTING:
            return true;
        case SettingType::HAPTIC:
            return ui::HapticHelper::EnableHaptic();
    }
    return false;
}

bool SettingButtonHandler::ToggleSettingValue(SettingType type) {
    auto& settings = ui::SettingManager::Instance();
    switch (type) {
        case SettingType::BGM:
            return settings.ToggleBgmSetting();
        case SettingType::SFX:
            return settings.ToggleSfxSetting();
        case SettingType::NOTIF: {
            const bool toggled = settings.ToggleNotifSetting();
            platform::AlarmManager::ToggleAlarms(settings.IsNotifOn());
            return toggled;
        }
        case SettingType::SETTING:
            return true;
        case SettingType::HAPTIC:
            return ui::HapticHelper::ToggleHapticSetting();
    }
    return false;
}

void SettingButtonHandler::OnEnable() {
    UpdateSettingButtonSprite(GetSettingValue(settingType));
}

void SettingButtonHandler::UpdateSettingButtonSprite(bool on) {
    SetShown(iconOn, on);
    SetShown(iconOff, !on);
}

void SettingButtonHandler::OnClickSettingButton() {
    // Level tutorials come later: no tutorial shows that would hold the tap back.
    UpdateSettingButtonSprite(ToggleSettingValue(settingType));
    ButtonFeedback();
    switch (settingType) {
        case SettingType::SETTING:
            ui::PopupManager::Instance().Queue(kSettingPopup);
            break;
        case SettingType::BGM:
            if (!ui::QLSoundHelper::Instance().EnableBGM()) {
                ui::SimpleSound::Instance().StopBGM(0);
            } else if (bgmSubType == BgmSubType::MAIN) {
                ui::SimpleSound::Instance().PlayBGM(PlayPage::mainBGMName, true, 1);
            } else if (bgmSubType == BgmSubType::PLAY) {
                const auto& names = PlayPage::playBGMNames;
                const auto pick = foundation::SharedRandom().Next(static_cast<std::int32_t>(names.size()));
                ui::SimpleSound::Instance().PlayBGM(names[static_cast<std::size_t>(pick)], true, 1);
            }
            break;
        case SettingType::NOTIF:  // local notifications come with a later feature
        case SettingType::SFX:
        case SettingType::HAPTIC:
            break;
    }
}

// ---- SettingPopup

void SettingPopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    // The desktop plays the phone, which can vibrate: the switch stays, and a device without a
    // motor simply plays no pulse.
    SetShown(hapticButton, true);
    const bool testing = foundation::Define::IsTesting();
    SetShown(debugRoot, testing);
    if (testing) SetText(usedMemory, fmt::format("{:.0f}MB", foundation::Profile::Instance().UsedMemory()));
}

void SettingPopup::ShowStoreRating() {
    if (platform::Director::IsNetworkOK())
        Ombrick::OpenStore(std::nullopt, true);
    else
        ui::PopupManager::Instance().Show(kNoConnectionPopup);
}

void SettingPopup::OnClickRateUs() {
    ButtonFeedback();
    ShowStoreRating();
}

void SettingPopup::OnClickQuit() {
    ButtonFeedback();
    ui::PopupManager::Instance().CloseByName(kName, {}, true);
}

void SettingPopup::OnClickQuitGame() {
    ButtonFeedback();
    // Queued behind this popup, the exit popup opens as soon as this one has closed.
    ui::PopupManager::Instance().Queue(kExitPopup);
    ui::PopupManager::Instance().CloseByName(kName, {}, true);
}

}  // namespace game
