/*
 * Registers the six account popups with the prefab registry and connects them to the services that
 * open them. InstallAccountScreens runs first to last: component types, prefab folders, then the
 * entry points. From there control comes back through three routes: the social sign-in asks for a
 * name, an expired session starts the popup that quits the game, and the settings run the deletion
 * from consent to result. The popups' own behaviour is declared in account_popups.h; here they are
 * only bound by name and by static function.
 */
#include "game/account/account_popups.h"
#include "game/seams/settings.h"
#include "host/controls/selectable.h"
#include "host/core/app.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/text/label.h"
#include "platform/accounts/orlim_helper.h"
#include "platform/accounts/social_sign_in.h"
#include "ui/popup/memory_policy.h"
#include "ui/popup/popup_prefabs.h"

namespace game {
namespace {

constexpr const char* kPopupFolder = "account";

// The start-up's listener of an expired session, for the app's life.
struct SessionExpiryWatch {
    host::Subscription expired;
};

}  // namespace

// Only the concrete popup types are registered, each under its own kName; the shared bases have no
// entry. The quoted names are plain strings that the compiler can't check against the members, so
// a renamed field or action has to be kept in step by hand.
void RegisterAccountComponents(host::prefab::Registry& registry) {
    using host::controls::Button;
    using host::controls::TextField;
    using host::controls::Toggle;
    using host::render::UiImage;
    using host::text::Label;
    ui::AddPopupType<SocialSignInPopup>(registry, SocialSignInPopup::kName)
        .Reference<Label>("title", &SocialSignInPopup::title)
        .Reference<TextField>("nameField", &SocialSignInPopup::nameField)
        .Reference<Button>("signInButton", &SocialSignInPopup::signInButton)
        .Reference<UiImage>("signInImage", &SocialSignInPopup::signInImage)
        .Action("OnClickSignIn", [](SocialSignInPopup& c) { c.OnClickSignIn(); });
    ui::AddPopupType<SessionExpiredPopup>(registry, SessionExpiredPopup::kName)
        .Action("OnClickOk", [](SessionExpiredPopup& c) { c.OnClickOk(); });
    // Only OnClickAgree needs an action here. OnClickClose and OnClickCurtain are overrides of the
    // base popup's virtual methods.
    ui::AddPopupType<AccountDeletionConsentPopup>(registry, AccountDeletionConsentPopup::kName)
        .Reference<Toggle>("dataNoticeToggle", &AccountDeletionConsentPopup::dataNoticeToggle)
        .Reference<Toggle>("subscribeNoticeToggle", &AccountDeletionConsentPopup::subscribeNoticeToggle)
        .Reference<Button>("agreeBtn", &AccountDeletionConsentPopup::agreeBtn)
        .Reference<UiImage>("agreeBtnImage", &AccountDeletionConsentPopup::agreeBtnImage)
        .Action("OnClickAgree", [](AccountDeletionConsentPopup& c) { c.OnClickAgree(); });
    ui::AddPopupType<AccountDeletionConfirmPopup>(registry, AccountDeletionConfirmPopup::kName)
        .Reference<TextField>("inputField", &AccountDeletionConfirmPopup::inputField)
        .Reference<Button>("agreeBtn", &AccountDeletionConfirmPopup::agreeBtn)
        .Reference<UiImage>("agreeBtnImage", &AccountDeletionConfirmPopup::agreeBtnImage)
        .Reference<Label>("confirmAnswer", &AccountDeletionConfirmPopup::confirmAnswer)
        .Action("OnClickAgree", [](AccountDeletionConfirmPopup& c) { c.OnClickAgree(); });
    // OnClickOk is declared once, in AccountDeletionResultPopup, but the action is added for each
    // concrete type because its lambda takes that type.
    ui::AddPopupType<AccountDeletionFailPopup>(registry, AccountDeletionFailPopup::kName)
        .Action("OnClickOk", [](AccountDeletionFailPopup& c) { c.OnClickOk(); });
    ui::AddPopupType<AccountDeletionCompletePopup>(registry, AccountDeletionCompletePopup::kName)
        .Action("OnClickOk", [](AccountDeletionCompletePopup& c) { c.OnClickOk(); });
}

void InstallAccountScreens(host::App& app) {
    RegisterAccountComponents(app.Service<host::prefab::PrefabLibrary>().GetRegistry());
    // These are the same six names that RegisterAccountComponents uses. A new popup has to be
    // added in both places.
    for (const char* popup : {SocialSignInPopup::kName, SessionExpiredPopup::kName,
                              AccountDeletionConsentPopup::kName, AccountDeletionConfirmPopup::kName,
                              AccountDeletionFailPopup::kName, AccountDeletionCompletePopup::kName})
        ui::SetPopupPrefabFolder(popup, kPopupFolder);
    // AskName is static, so the hook needs no popup instance. It answers an empty optional when
    // the player closes the prompt.
    platform::orlim::SocialSignInHooks::Instance().askName = &SocialSignInPopup::AskName;
    // The subscription is stored in an app service so that it outlives this function. The handler
    // only starts the task and returns, so whoever emits the signal does not wait for the player
    // to press OK.
    app.Service<SessionExpiryWatch>().expired =
        platform::orlim::OrlimHelper::Instance().OnSessionExpired.Connect(
            [] { host::App::Get().Tasks().Start(SessionExpiredHelper::Show()); });
    // The settings' account deletion walks these screens around the deletion it asks for.
    app.Service<SettingsSeam>().deletion = {.confirm = &AccountDeletionHelper::Show,
                                            .begin = &AccountDeletionHelper::BeginDeletion,
                                            .end = &AccountDeletionHelper::EndDeletion,
                                            .completed = &AccountDeletionHelper::ShowCompleteAndQuitPopup,
                                            .failed = &AccountDeletionHelper::ShowFailPopup};
}

}  // namespace game
