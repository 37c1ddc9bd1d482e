/*
 * Runs the settings switches and the popup that holds them, between the stored settings, the sound
 * module, the account helper and functions that other features plug into seams. A switch flips its
 * stored value, redraws its icons from the answer and then applies the side effect of its kind.
 * The popup redraws its account buttons on entry and again whenever the account helper signals a
 * login or logout, and it drops those signals on leaving. Longer flows (connecting, signing out,
 * deleting the account) are static coroutines started on the app's task runner, so they use no
 * popup instance. Account deletion leaves a stored mark, which CheckAccountDeletion turns into a
 * full wipe of the preferences.
 */
#include "game/main_page/setting_popup.h"

#include <fmt/format.h>

#include "foundation/config/game_constants.h"
#include "foundation/config/profile.h"
#include "foundation/scene/screen_lock.h"
#include "foundation/storage/player_prefs.h"
#include "foundation/utility/random.h"
#include "game/economy/popups/popup_parts.h"
#include "game/economy/store/ombrick.h"
#include "game/play/page/play_page.h"
#include "game/seams/settings.h"
#include "game/seams/team_screens.h"
#include "host/core/app.h"
#include "host/render/graphics.h"
#include "host/render/window.h"
#include "host/scene/node.h"
#include "host/text/label.h"
#include "platform/accounts/orlim_helper.h"
#include "platform/analytics/analytics.h"
#include "platform/consent/consent_flow.h"
#include "platform/core/platform.h"
#include "platform/notifications/alarm_manager.h"
#include "platform/startup/delayed_quit.h"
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
            // The gear has nothing stored, so it counts as on and shows its on icon.
            return true;
        case SettingType::HAPTIC:
            return ui::HapticHelper::EnableHaptic();
    }
    // Reached only by a value outside the enum, since each named kind returns above.
    return false;
}

// The caller draws its icons from the answer, so a new kind must return its value after the flip,
// not before.
bool SettingButtonHandler::ToggleSettingValue(SettingType type) {
    auto& settings = ui::SettingManager::Instance();
    switch (type) {
        case SettingType::BGM:
            return settings.ToggleBgmSetting();
        case SettingType::SFX:
            return settings.ToggleSfxSetting();
        case SettingType::NOTIF: {
            const bool toggled = settings.ToggleNotifSetting();
            // The alarms follow the setting as read again after the flip, so this must stay below
            // the toggle.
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
    // Reads the setting afresh each time the switch is enabled, so a change made elsewhere while
    // it was disabled shows now.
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
            // The setting was flipped above, so this sees the new value. With music now on, a
            // switch whose bgmSubType is NONE starts no theme.
            if (!ui::QLSoundHelper::Instance().EnableBGM()) {
                ui::SimpleSound::Instance().StopBGM(0);
            } else if (bgmSubType == BgmSubType::MAIN) {
                ui::SimpleSound::Instance().PlayBGM(PlayPage::mainBGMName, true, 1);
            } else if (bgmSubType == BgmSubType::PLAY) {
                const auto& names = PlayPage::playBGMNames;
                // The pick indexes the list directly, so it has to stay below its size: with three
                // names, 0, 1 or 2. The list must not be empty.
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
    // The memory figure is read only in testing, when the row that shows it is visible.
    if (testing) SetText(usedMemory, fmt::format("{:.0f}MB", foundation::Profile::Instance().UsedMemory()));
    UpdateLoginUI();
    InitChangeConsent();
    // The name button appears only if a rename function has been plugged into the seam.
    SetShown(changeNameButton, static_cast<bool>(TeamScreensSeam::Get().renamePlayer));
    auto& account = platform::orlim::OrlimHelper::Instance();
    // Dropping earlier subscriptions first keeps a second entry from answering each signal twice.
    account_.Clear();
    account_ += account.OnCompleteSocialLogin.Connect([this](platform::orlim::LoginResult result, auto) {
        using platform::orlim::LoginResult;
        // Other results, such as a failed login, leave the buttons as they are.
        if (result == LoginResult::Success || result == LoginResult::SuccessWithResolveDuplicateLogin)
            UpdateLoginUI();
    });
    account_ += account.OnCompleteSocialLogout.Connect([this] { UpdateLoginUI(); });
}

void SettingPopup::InitChangeConsent() {
    foundation::Debugger::Assert(static_cast<bool>(changeConsentButton), "changeConsentButton is null!");
    foundation::Debugger::Assert(static_cast<bool>(consentCurtain), "consentCurtain is null!");
    SetShown(changeConsentButton, platform::Platform::IsNeedTargetingAdsAgree());
    SetShown(consentCurtain, false);
}

void SettingPopup::OnClickChangeConsentStatue() {
    SetShown(consentCurtain, true);
    // The callback holds its own copy of the curtain handle rather than the popup, so it does not
    // depend on the popup still being there when the consent screen ends.
    platform::consent::QLConsentHelper::ShowOptOutAdsSetting(
        [curtain = consentCurtain] { SetShown(curtain, false); });
}

void SettingPopup::OnWillLeave() {
    // The handlers capture this popup, so they are dropped before it leaves.
    account_.Clear();
    BasePopupHandler::OnWillLeave();
}

void SettingPopup::UpdateLoginUI() {
    using platform::orlim::LoginBridgeType;
    auto& account = platform::orlim::OrlimHelper::Instance();
    const LoginBridgeType type = account.LoggedInType();
    const bool online = platform::Director::IsNetworkOK();
    const bool login = account.IsReadyToSocialLogin() && online;
    const bool logout = type != LoginBridgeType::NONE && online;
    SetShown(loginButton, login);
    SetShown(logoutButton, logout);
    // Offline, login and logout are both false, so only this button shows. Online it shows when
    // neither applies, for example with type NONE and an account not ready for social login.
    // Online with GOOGLE, logout is true and this one hides.
    SetShown(noConnectButton, !online || (!login && !logout));
    if (type != LoginBridgeType::NONE)
        SetSprite(logoutBadgeImage, FindSprite(type == LoginBridgeType::GOOGLE ? "icon_signout_google"
                                                                               : "icon_signout_facebook"));
    // The row is blank until the account is ready, which matches OnClickUID ignoring taps until
    // then.
    SetText(userIdText, account.IsReady() ? "UID: " + account.UserId().value_or("") + " (tap to copy)" : "");
}

void SettingPopup::OnClickConnect() {
    ButtonFeedback();
    host::App::Get().Tasks().Start(Connect());
}

host::Task<> SettingPopup::Connect() {
    auto& popups = ui::PopupManager::Instance();
    const ui::HandlerParam answer = co_await popups.ShowAsync(kSaveYourProgressPopup);
    // The test is whether the answer holds a bool, not whether it is true: an answer of false
    // closes the settings too, while an empty one leaves them open.
    if (std::any_cast<bool>(&answer)) popups.CloseByName(kName, {}, true);
}

void SettingPopup::OnClickDisconnect() {
    ButtonFeedback();
    if (!platform::Director::IsNetworkOK()) {
        ui::PopupManager::Instance().Show(kNoConnectionPopup);
        return;
    }
    host::App::Get().Tasks().Start(Disconnect());
}

host::Task<> SettingPopup::Disconnect() {
    const SettingsSeam& seam = SettingsSeam::Get();
    // Without a confirmation function nobody can be asked, so nothing is signed out.
    if (!seam.confirmSignOut || !co_await seam.confirmSignOut()) co_return;
    // The logout runs as its own task, so signedOut below does not wait for it to finish. An open
    // popup redraws its buttons from the logout signal.
    host::App::Get().Tasks().Start(platform::orlim::OrlimHelper::Instance().SocialLogout());
    if (seam.signedOut) co_await seam.signedOut();
}

void SettingPopup::OnClickNoConnection() {
    ButtonFeedback();
    ui::PopupManager::Instance().Show(kNoConnectionPopup);
}

void SettingPopup::OnClickUID() {
    auto& account = platform::orlim::OrlimHelper::Instance();
    // Leaves the clipboard untouched and shows no toast while there is no ready account.
    if (!account.IsReady()) return;
    host::render::SetClipboardText(account.UserId().value_or(""));
    ShowToast("Copied");
}

void SettingPopup::OnClickChangeName() {
    ButtonFeedback();
    if (const auto& rename = TeamScreensSeam::Get().renamePlayer) rename();
}

void SettingPopup::OnClickDeleteAccount() {
    host::App::Get().Tasks().Start(ShowDeleteAccountPopupAsync());
}

host::Task<> SettingPopup::ShowDeleteAccountPopupAsync() {
    auto& popups = ui::PopupManager::Instance();
    if (!platform::Director::IsNetworkOK()) {
        co_await popups.ShowAsync(kNoConnectionPopup);
        co_return;
    }
    const AccountDeletionScreens& screens = SettingsSeam::Get().deletion;
    // An absent confirmation counts as a refusal, so the deletion cannot start unasked.
    if (!screens.confirm || !co_await screens.confirm()) co_return;
    // The lock covers the deletion itself. Each path from here must call end and unlock exactly
    // once, including the one that throws.
    foundation::ScreenLock::Lock(true);
    if (screens.begin) screens.begin();
    // Declared outside the try block so that the code after it can read the result; the text
    // stands only until the deletion answers.
    foundation::ErrorReason result = foundation::ErrorReason::Fail("the deletion did not end");
    try {
        result = co_await ProcessDeleteAccount();
    } catch (...) {
        if (screens.end) screens.end(false);
        foundation::ScreenLock::Unlock();
        // Passed on after the cleanup, so neither the completed nor the failed screen shows for an
        // exception.
        throw;
    }
    if (screens.end) screens.end(result.isOk);
    // Unlocked before the closing screens, which wait for the player.
    foundation::ScreenLock::Unlock();
    if (result.isOk) {
        if (screens.completed) co_await screens.completed();
        // The quit comes after the completion screen has been awaited, so the player sees it
        // first.
        platform::DelayedQuitHelper::QuitApplication();
    } else if (screens.failed) {
        co_await screens.failed(result);
    }
}

host::Task<foundation::ErrorReason> SettingPopup::ProcessDeleteAccount() {
    auto& account = platform::orlim::OrlimHelper::Instance();
    if (!account.IsReady()) co_return foundation::ErrorReason::Fail("orlim not connected");
    foundation::ErrorReason result = co_await account.DeleteUser();
    // A refused deletion returns before the mark is written, so the device keeps its data and the
    // caller shows the failure.
    if (!result.isOk) co_return result;
    auto& prefs = foundation::StoredPreferences();
    prefs.SetInt(kAccountDeletedKey, 1);
    // Saved at once because the app quits soon after, and the next start depends on finding the
    // mark.
    prefs.Save();
    platform::analytics::AnalyticsHelper::LogAccountDeleteSucceed("");
    co_return foundation::ErrorReason::Ok();
}

void SettingPopup::CheckAccountDeletion() {
    auto& prefs = foundation::StoredPreferences();
    // Deleted from these settings, or found deleted by the start-up login (from another device):
    // either way the alert promised a fresh start, and the stored credentials would only be
    // refused again.
    if (prefs.GetInt(kAccountDeletedKey, 0) == 0 &&
        prefs.GetInt(platform::orlim::OrlimHelper::kAccountDeletedKey, 0) == 0)
        return;
    // This removes both marks along with the rest, so the wipe happens once per deletion and the
    // following start returns early above.
    prefs.DeleteAll();
    prefs.Save();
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
