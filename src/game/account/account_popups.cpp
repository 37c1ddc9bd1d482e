/*
 * Runs the account popups: asking a name for the provider's sign-in, telling of an expired
 * session, and taking the player through consent, confirmation and result of an account deletion.
 * Helpers open a popup by name and suspend until its answer comes back as a HandlerParam; the
 * click handlers close the popup with that answer. AccountScreensState joins the expiry and
 * deletion flows, so a session that ends during a deletion is reported if the deletion fails and
 * passed over if it succeeds. BeginDeletion must therefore be matched by EndDeletion, or the
 * expiry flow keeps waiting.
 */
#include "game/account/account_popups.h"

#include <cctype>

#include "foundation/scene/screen_lock.h"
#include "game/economy/popups/popup_parts.h"
#include "host/controls/selectable.h"
#include "host/core/app.h"
#include "host/core/completion.h"
#include "host/core/log.h"
#include "host/core/scheduler.h"
#include "host/render/graphics.h"
#include "platform/startup/delayed_quit.h"
#include "ui/page/page_manager.h"
#include "ui/popup/popup_manager.h"

namespace game {
namespace {

using foundation::Debugger;
using platform::orlim::LoginBridgeType;

constexpr const char* kEnabledButton = "button_green";
constexpr const char* kDisabledButton = "acc_button_gray";
constexpr const char* kDeleteButton = "mp_button_red";

// What the account screens keep for the run.
struct AccountScreensState {
    bool sessionExpiryShown = false;
    bool deleting = false;
    bool deleted = false;
    std::optional<host::CompletionSource<bool>> completeTapped;
};
AccountScreensState& State() {
    return host::App::Get().Service<AccountScreensState>();
}

bool IsTrue(const ui::HandlerParam& answer) {
    // An empty answer or one of another type counts as no, so a popup closed without a bool does
    // not pass for consent.
    const bool* value = std::any_cast<bool>(&answer);
    return value && *value;
}

void CloseNamed(const char* name, ui::HandlerParam result) {
    ui::PopupManager::Instance().CloseByName(name, std::move(result), true);
}

// A button that can be pressed, and looks it, only while `enabled`.
void SetPressable(const host::Handle<host::controls::Button>& button,
                  const host::Handle<host::render::UiImage>& image, bool enabled,
                  const char* enabledSprite = kEnabledButton) {
    if (auto* control = button.Get()) control->SetInteractable(enabled);
    SetSprite(image, FindSprite(enabled ? enabledSprite : kDisabledButton));
}

// Waits until a page shows: the popups of the game open over a page, never over the splash.
host::Task<> WaitForAPage() {
    if (!ui::PageManager::Instance().CurrentPage())
        co_await host::WaitUntil([] { return ui::PageManager::Instance().CurrentPage() != nullptr; });
}

// Opens the popup over whatever is up, once no popup opens or closes.
host::Task<ui::HandlerParam> OpenOnTop(std::string name, ui::HandlerParam param = {}) {
    auto& popups = ui::PopupManager::Instance();
    if (popups.IsChanging())
        co_await host::WaitUntil([] { return !ui::PopupManager::Instance().IsChanging(); });
    co_return co_await popups.ShowAsync(std::move(name), std::move(param));
}

}  // namespace

void AboveLockPopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    if (auto* canvas = Canvas()) {
        canvas->sortingLayer = host::render::SortingLayer::Front;
        canvas->sortingOrder = kSortingOrder;
    }
    // The same node can enter again, so the component is added just when it is absent.
    if (HasNode() && !GetNode().GetComponent<foundation::AboveScreenLock>())
        GetNode().AddComponent<foundation::AboveScreenLock>();
}

// ---- the provider's sign-in

std::string SocialSignInPopup::Filtered(const std::string& typed) {
    std::string kept;
    for (const char c : typed) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == ' ' || c == '.' || c == '-' || c == '_') kept.push_back(c);
    }
    // The cut comes after the filter, so dropped characters do not use up the length.
    return kept.substr(0, kMaxNameLength);
}

bool SocialSignInPopup::IsValidName(const std::string& name) {
    // A name must come through the filter unchanged and hold something other than spaces: "Ann!"
    // fails the first test, a row of spaces the second.
    return !name.empty() && name.size() <= kMaxNameLength && Filtered(name) == name &&
           name.find_first_not_of(' ') != std::string::npos;
}

host::Task<std::optional<std::string>> SocialSignInPopup::AskName(LoginBridgeType provider) {
    co_await WaitForAPage();
    const ui::HandlerParam answer = co_await OpenOnTop(kName, provider);
    // The answer is checked again here; closing without a name, or with one that fails the check,
    // gives nullopt.
    if (const auto* name = std::any_cast<std::string>(&answer); name && IsValidName(*name)) co_return *name;
    co_return std::nullopt;
}

void SocialSignInPopup::OnWillEnter(const ui::HandlerParam& param) {
    AboveLockPopup::OnWillEnter(param);
    const auto* provider = std::any_cast<LoginBridgeType>(&param);
    const bool google = provider && *provider == LoginBridgeType::GOOGLE;
    SetText(title, google ? "Google" : "Facebook");
    // Connections from an earlier opening are dropped, and the field is emptied before the new
    // ones are made, so the reset does not run OnNameChanged.
    typing_.Clear();
    if (auto* field = nameField.Get()) {
        field->SetText("");
        typing_ += field->onValueChanged.Connect([this](const std::string& typed) { OnNameChanged(typed); });
        typing_ += field->onEndEdit.Connect([this](const std::string&) {
            if (IsValidName(nameField->Text())) OnClickSignIn();
        });
    }
    SetPressable(signInButton, signInImage, false);
}

void SocialSignInPopup::OnDidEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnDidEnter(param);
    if (auto* field = nameField.Get()) field->Focus();
}

void SocialSignInPopup::OnNameChanged(const std::string& typed) {
    const std::string kept = Filtered(typed);
    // Typing "Ann!" sets the field to "Ann", whose change event calls this again; filtering kept
    // text changes nothing, so the second call goes on to the button.
    if (kept != typed) {
        nameField->SetText(kept);  // comes back here with what is kept
        return;
    }
    SetPressable(signInButton, signInImage, IsValidName(kept));
}

void SocialSignInPopup::OnClickSignIn() {
    const std::string name = nameField ? nameField->Text() : std::string();
    if (!IsValidName(name)) return;
    ButtonFeedback();
    // Cut off first, so that an end-of-edit event while the popup closes cannot submit the name
    // twice.
    typing_.Clear();
    CloseNamed(kName, name);
}

// ---- the expired session

void SessionExpiredPopup::OnClickOk() {
    ButtonFeedback();
    CloseNamed(kName, true);
}

host::Task<> SessionExpiredHelper::Show() {
    auto& state = State();
    if (state.sessionExpiryShown) co_return;
    // Set before any co_await and not reset, so a second call returns at once, even during the
    // waits below.
    state.sessionExpiryShown = true;
    Debugger::Verbose("------ OrlimHelper :: SessionExpired !!!!!!!!!!!");
    // The account deleted from these settings ends its own session: the deletion's notice says
    // so, and the game quits after it.
    co_await host::WaitUntil([] { return !State().deleting; });
    if (State().deleted) co_return;
    co_await WaitForAPage();
    co_await OpenOnTop(SessionExpiredPopup::kName);
    // Nothing else may happen before the game ends: the screen stays locked as it quits.
    if (!foundation::ScreenLock::IsLock()) foundation::ScreenLock::Lock(false);
    platform::DelayedQuitHelper::QuitApplication();
}

// ---- the account deletion

void AccountDeletionConsentPopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    confirming_ = false;
    toggles_.Clear();
    for (const auto& toggle : {dataNoticeToggle, subscribeNoticeToggle}) {
        if (auto* control = toggle.Get()) {
            control->SetIsOn(false, false);
            toggles_ += control->onValueChanged.Connect([this](bool) { Refresh(); });
        }
    }
    // The toggles start off, so this leaves the button disabled until both are on.
    Refresh();
}

bool AccountDeletionConsentPopup::CanAgree() const {
    return dataNoticeToggle && subscribeNoticeToggle && dataNoticeToggle->IsOn() &&
           subscribeNoticeToggle->IsOn();
}

void AccountDeletionConsentPopup::Refresh() {
    SetPressable(agreeBtn, agreeBtnImage, CanAgree());
}

void AccountDeletionConsentPopup::OnClickAgree() {
    // confirming_ keeps a second press from opening another confirmation while the first is
    // awaited.
    if (!CanAgree() || confirming_) return;
    ButtonFeedback();
    host::App::Get().Tasks().Start(Confirm());
}

host::Task<> AccountDeletionConsentPopup::Confirm() {
    confirming_ = true;
    // Suspends while the confirmation lies over the consent. A true answer closes the consent with
    // true, which AccountDeletionHelper::Show passes on; any other leaves the consent open for
    // another try.
    const ui::HandlerParam answer = co_await OpenOnTop(AccountDeletionConfirmPopup::kName);
    confirming_ = false;
    // Closed without the word: the consent is there again.
    if (IsTrue(answer)) CloseNamed(kName, true);
}

void AccountDeletionConsentPopup::OnClickClose() {
    ButtonFeedback();
    CloseNamed(kName, false);
}

void AccountDeletionConsentPopup::OnClickCurtain() {
    // Counts as a refusal, and does nothing while CanEscape is false.
    if (CanEscape()) CloseNamed(kName, false);
}

std::string AccountDeletionConfirmPopup::LettersOnly(const std::string& typed) {
    std::string kept;
    // Case is kept, so the word must be typed in the same case as kConfirmWord.
    for (const char c : typed)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) kept.push_back(c);
    return kept;
}

void AccountDeletionConfirmPopup::OnWillEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnWillEnter(param);
    SetText(confirmAnswer, kConfirmWord);
    typing_.Clear();
    if (auto* field = inputField.Get()) {
        field->SetText("");
        typing_ += field->onValueChanged.Connect([this](const std::string& typed) { OnTyped(typed); });
    }
    SetPressable(agreeBtn, agreeBtnImage, false, kDeleteButton);
}

void AccountDeletionConfirmPopup::OnDidEnter(const ui::HandlerParam& param) {
    BasePopupHandler::OnDidEnter(param);
    if (auto* field = inputField.Get()) field->Focus();
}

bool AccountDeletionConfirmPopup::CanAgree() const {
    return inputField && inputField->Text() == kConfirmWord;
}

void AccountDeletionConfirmPopup::OnTyped(const std::string& typed) {
    const std::string kept = LettersOnly(typed);
    // Same round trip as for the sign-in name: the corrected text raises the event again, and that
    // call sets the button.
    if (kept != typed) {
        inputField->SetText(kept);  // comes back here with the letters
        return;
    }
    SetPressable(agreeBtn, agreeBtnImage, CanAgree(), kDeleteButton);
}

void AccountDeletionConfirmPopup::OnClickAgree() {
    if (!CanAgree()) return;
    ButtonFeedback();
    typing_.Clear();
    CloseNamed(kName, true);
}

void AccountDeletionConfirmPopup::OnClickClose() {
    ButtonFeedback();
    CloseNamed(kName, false);
}

void AccountDeletionConfirmPopup::OnClickCurtain() {
    if (CanEscape()) CloseNamed(kName, false);
}

void AccountDeletionResultPopup::OnClickOk() {
    ButtonFeedback();
    // One handler serves both result popups, told apart by class name. The completion popup
    // completes the task that ShowCompleteAndQuitPopup awaits; the failure popup closes and so
    // ends ShowFailPopup.
    if (ClassName() == AccountDeletionCompletePopup::kName) {
        // The completion stays: the game quits over it.
        if (auto& tapped = State().completeTapped) tapped->TrySetResult(true);
        return;
    }
    CloseNamed(AccountDeletionFailPopup::kName, true);
}

host::Task<bool> AccountDeletionHelper::Show() {
    const ui::HandlerParam answer = co_await OpenOnTop(AccountDeletionConsentPopup::kName);
    co_return IsTrue(answer);
}

host::Task<> AccountDeletionHelper::ShowFailPopup(foundation::ErrorReason error) {
    Debugger::Verbose("AccountDeletionHelper :: the deletion failed : " + error.reason);
    co_await OpenOnTop(AccountDeletionFailPopup::kName);
}

host::Task<> AccountDeletionHelper::ShowCompleteAndQuitPopup() {
    // A new source is in place before the popup opens, so its OK finds something to complete.
    auto& tapped = State().completeTapped.emplace();
    // The wait uses a local copy, not the optional in the shared state, which a later call would
    // replace.
    const host::CompletionSource<bool> source = tapped;
    // Started on its own and not awaited: the OK does not close this popup, so waiting for its
    // answer would hold the method here.
    host::App::Get().Tasks().Start(OpenOnTop(AccountDeletionCompletePopup::kName));
    co_await source.GetTask();
    // Ends with the screen locked and returns; the quit itself is not made here.
    if (!foundation::ScreenLock::IsLock()) foundation::ScreenLock::Lock(false);
}

void AccountDeletionHelper::BeginDeletion() {
    State().deleting = true;
}

void AccountDeletionHelper::EndDeletion(bool deleted) {
    // A refusal heard while a deletion that then failed was running is told now.
    auto& state = State();
    state.deleting = false;
    // Once true it stays true, so a later failed deletion does not bring the expiry notice back.
    state.deleted = state.deleted || deleted;
}

void AccountDeletionHelper::ClosePopup() {
    auto* top = dynamic_cast<ui::BasePopupHandler*>(ui::PopupManager::Instance().CurrentPopup());
    if (!top) return;
    const std::string name = top->ClassName();
    // Looks at the top popup alone. The consent and the confirmation close as refused, so closing
    // the confirmation leaves the consent beneath it open; the failure notice closes as
    // acknowledged, and the completion popup is left alone.
    if (name == AccountDeletionConsentPopup::kName || name == AccountDeletionConfirmPopup::kName)
        CloseNamed(name.c_str(), false);
    else if (name == AccountDeletionFailPopup::kName)
        CloseNamed(name.c_str(), true);
}

}  // namespace game
