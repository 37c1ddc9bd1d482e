#pragma once
// The account's popups (prefabs in content/prefabs/account/):
//
// - "SocialSignInPopup": the provider's sign-in on the desktop, asking the name the player goes
//   by there; it answers the name, or nothing when closed. The account service asks it through
//   `platform::orlim::SocialSignInHooks`.
// - "SessionExpiredPopup": the login is no longer valid; OK is the only way on, and it quits the
//   game. `SessionExpiredHelper::Show()` opens it once a run.
// - The account deletion: "AccountDeletionConsentPopup" (two notices, both to accept),
//   "AccountDeletionConfirmPopup" over it (the confirmation word typed exactly), then, once the
//   caller has tried the deletion, "AccountDeletionCompletePopup" or "AccountDeletionFailPopup".
//   `AccountDeletionHelper` shows them and reports the player's decision; the caller deletes.

#include <optional>
#include <string>

#include "foundation/diagnostics/debugger.h"
#include "host/core/handle.h"
#include "host/core/task.h"
#include "platform/accounts/orlim_types.h"
#include "ui/popup/base_popup.h"

namespace host {
class App;
}
namespace host::prefab {
class Registry;
}
namespace host::controls {
class Button;
class TextField;
class Toggle;
}  // namespace host::controls
namespace host::render {
class UiImage;
}
namespace host::text {
class Label;
}

namespace game {

// Drawn over the screen lock and taking its presses: the sign-in it asks for may run under a lock
// that waits for it, and an expired session ends whatever held one.
class AboveLockPopup : public ui::BasePopupHandler {
  public:
    // Above the lock's overlay.
    static constexpr int kSortingOrder = 32100;
    bool AutoSetSortingOrder() const override { return false; }
    void OnWillEnter(const ui::HandlerParam& param) override;
};

class SocialSignInPopup : public AboveLockPopup {
  public:
    static constexpr const char* kName = "SocialSignInPopup";
    static constexpr std::size_t kMaxNameLength = 32;

    host::Handle<host::text::Label> title;
    host::Handle<host::controls::TextField> nameField;
    host::Handle<host::controls::Button> signInButton;
    host::Handle<host::render::UiImage> signInImage;

    // Asks for the name; none when the player closes the prompt.
    static host::Task<std::optional<std::string>> AskName(platform::orlim::LoginBridgeType provider);
    // What a name may hold: letters, digits, spaces, dots, dashes and underscores, not blank.
    static std::string Filtered(const std::string& typed);
    static bool IsValidName(const std::string& name);

    std::string ClassName() const override { return kName; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnDidEnter(const ui::HandlerParam& param) override;
    // Closes with the name typed, when it is one.
    void OnClickSignIn();

  private:
    void OnNameChanged(const std::string& typed);
    host::Subscriptions typing_;
};

class SessionExpiredPopup : public AboveLockPopup {
  public:
    static constexpr const char* kName = "SessionExpiredPopup";

    std::string ClassName() const override { return kName; }
    // Neither the back key nor the curtain dismisses it.
    bool CanEscape() const override { return false; }
    void OnClickOk();
};

class SessionExpiredHelper {
  public:
    // Shows the popup (once a run; a later call ends at once) and quits in order once
    // the player presses OK. Completes as the quit begins.
    static host::Task<> Show();
};

class AccountDeletionConsentPopup : public ui::BasePopupHandler {
  public:
    static constexpr const char* kName = "AccountDeletionConsentPopup";

    host::Handle<host::controls::Toggle> dataNoticeToggle;
    host::Handle<host::controls::Toggle> subscribeNoticeToggle;
    host::Handle<host::controls::Button> agreeBtn;
    host::Handle<host::render::UiImage> agreeBtnImage;

    std::string ClassName() const override { return kName; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    // Opens the confirmation once both notices are accepted; closes with true when it agrees.
    void OnClickAgree();
    // Closes with false.
    void OnClickClose() override;
    void OnClickCurtain() override;
    ui::HandlerParam DefaultCloseParam() const override { return false; }
    bool CanAgree() const;

  private:
    void Refresh();
    host::Task<> Confirm();
    host::Subscriptions toggles_;
    bool confirming_ = false;
};

class AccountDeletionConfirmPopup : public ui::BasePopupHandler {
  public:
    static constexpr const char* kName = "AccountDeletionConfirmPopup";
    // The word the player types to confirm.
    static constexpr const char* kConfirmWord = "DELETE";

    host::Handle<host::controls::TextField> inputField;
    host::Handle<host::controls::Button> agreeBtn;
    host::Handle<host::render::UiImage> agreeBtnImage;
    host::Handle<host::text::Label> confirmAnswer;

    // Only ASCII letters stay of what is typed.
    static std::string LettersOnly(const std::string& typed);

    std::string ClassName() const override { return kName; }
    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnDidEnter(const ui::HandlerParam& param) override;
    // Closes with true when the word matches exactly.
    void OnClickAgree();
    void OnClickClose() override;
    void OnClickCurtain() override;
    ui::HandlerParam DefaultCloseParam() const override { return false; }
    bool CanAgree() const;

  private:
    void OnTyped(const std::string& typed);
    host::Subscriptions typing_;
};

// The result popups: OK closes them with true.
class AccountDeletionResultPopup : public ui::BasePopupHandler {
  public:
    void OnClickOk();
};
class AccountDeletionFailPopup : public AccountDeletionResultPopup {
  public:
    static constexpr const char* kName = "AccountDeletionFailPopup";
    std::string ClassName() const override { return kName; }
};
class AccountDeletionCompletePopup : public AccountDeletionResultPopup {
  public:
    static constexpr const char* kName = "AccountDeletionCompletePopup";
    std::string ClassName() const override { return kName; }
    // It stays until the game quits.
    bool CanEscape() const override { return false; }
};

class AccountDeletionHelper {
  public:
    // The consent and the confirmation; true when the player agreed to delete.
    static host::Task<bool> Show();
    // The failure, until the player presses OK; `error` is for the logs.
    static host::Task<> ShowFailPopup(foundation::ErrorReason error);
    // The completion, until OK; the popup stays up and the screen locked, as the game quits next.
    static host::Task<> ShowCompleteAndQuitPopup();
    // The back action on the topmost deletion popup.
    static void ClosePopup();
    // Around the deletion on the services: while it runs, and once it has succeeded, a session
    // refused by the services is the deletion's doing, and its notice is the only one shown.
    static void BeginDeletion();
    static void EndDeletion(bool deleted);
};

void RegisterAccountComponents(host::prefab::Registry& registry);
// Tags, the popups' folder, the name prompt of the social sign-in and the popup on an expired
// session. Start-up calls it once.
void InstallAccountScreens(host::App& app);

}  // namespace game
