#pragma once
// The settings popup ("SettingPopup") and its switches. A switch is a SettingButtonHandler of a
// kind (music, sound effects, notifications, vibration, or the gear that opens the popup); it
// shows its on or off icon, and a tap flips the stored setting first and clicks after, so that
// switching sound effects off is silent and switching them on clicks. Switching music on starts
// the theme of the screen the switch sits on; off stops it at once.
//
// The popup holds the switches, the account (saving progress with a social account, signing out
// of it, the player id, deleting the account), the store rating, the way out of the game (the
// exit popup) and, where personalised ads need the player's consent, the way to change that
// choice. The support row belongs to a feature that is not in the game yet and is not shown.

#include <string>

#include "foundation/diagnostics/debugger.h"
#include "game/play/popups/ready_popup.h"
#include "host/core/handle.h"
#include "host/core/signal.h"
#include "host/core/task.h"
#include "host/scene/component.h"
#include "ui/popup/base_popup.h"

namespace host::text {
class Label;
}
namespace host::render {
class UiImage;
}

namespace game {

class SettingButtonHandler : public host::Component {
  public:
    enum class SettingType { BGM = 0, SFX = 1, NOTIF = 2, SETTING = 3, HAPTIC = 4 };
    enum class BgmSubType { NONE = 0, MAIN = 1, PLAY = 2 };

    static constexpr const char* kSettingPopup = "SettingPopup";

    SettingType settingType = SettingType::SETTING;
    BgmSubType bgmSubType = BgmSubType::NONE;
    host::Handle<host::Node> iconOn;
    host::Handle<host::Node> iconOff;

    static bool GetSettingValue(SettingType type);
    // Flips the setting and answers its new value.
    static bool ToggleSettingValue(SettingType type);
    void UpdateSettingButtonSprite(bool on);
    void OnClickSettingButton();

  protected:
    void OnEnable() override;
};

class SettingPopup : public ui::BasePopupHandler {
  public:
    static constexpr const char* kName = "SettingPopup";
    static constexpr const char* kExitPopup = "ExitPopup";
    static constexpr const char* kNoConnectionPopup = "NoConnectionPopup";
    static constexpr const char* kSaveYourProgressPopup = "SaveYourProgressPopup";
    // Set once the account was deleted: the next start wipes what the device kept.
    static constexpr const char* kAccountDeletedKey = "ACCOUNT_DELETED";

    // Handed to every level start as its fixed difficulty; no setting changes it.
    static constexpr int fixedDifficulty = ReadyPopup::kFixedDifficulty;

    host::Handle<host::Node> loginButton;
    host::Handle<host::Node> logoutButton;
    host::Handle<host::Node> noConnectButton;
    host::Handle<host::render::UiImage> logoutBadgeImage;
    host::Handle<host::text::Label> userIdText;
    host::Handle<host::Node> hapticButton;
    host::Handle<host::Node> debugRoot;
    host::Handle<host::text::Label> usedMemory;
    // Shown where personalised ads need consent; the curtain holds the popup while it is asked.
    host::Handle<host::Node> changeConsentButton;
    host::Handle<host::Node> consentCurtain;
    // The player's name, changed where teams are on.
    host::Handle<host::Node> changeNameButton;

    // The store's review page; without a network, the no-connection popup.
    static void ShowStoreRating();
    // The consent, the confirmation, the deletion under the curtain, then the completion and a
    // quit, or the failure.
    static host::Task<> ShowDeleteAccountPopupAsync();
    // Deletes the account on the services and marks the device to start afresh.
    static host::Task<foundation::ErrorReason> ProcessDeleteAccount();
    // At the earliest start: a device whose account was deleted forgets all it kept.
    static void CheckAccountDeletion();

    std::string ClassName() const override { return kName; }
    bool HandleClickOutside() const override { return true; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnWillLeave() override;
    // Which of the sign-in, sign-out and offline buttons shows, and the player id.
    void UpdateLoginUI();

    void OnClickConnect();
    void OnClickDisconnect();
    void OnClickNoConnection();
    // Copies the player id.
    void OnClickUID();
    void OnClickDeleteAccount();
    // Opens the player-name popup, with the current name when there is one.
    void OnClickChangeName();
    // Asks for the ad consent again (the consent form, or the targeting-ads window).
    void OnClickChangeConsentStatue();

    void OnClickRateUs();
    // Closes the popup without a value.
    void OnClickQuit();
    void OnClickObject() { OnClickQuit(); }
    // A tap on the background is the close button.
    void OnClickCurtain() override {
        if (CanEscape()) OnClickObject();
    }
    // Leaving the game: this popup makes way for the exit popup, which asks.
    void OnClickQuitGame();

  private:
    void InitChangeConsent();
    static host::Task<> Connect();
    static host::Task<> Disconnect();
    host::Subscriptions account_;
};

}  // namespace game
