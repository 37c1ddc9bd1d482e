/*
 * PopupUtility tracks the one open editor popup through a handle: creating a popup closes the old
 * one and remembers the new, and a closing popup asks to be forgotten. The message box is a
 * coroutine on top of that. Its buttons and the back key only set flags; Show waits for them,
 * works out the answer and destroys the box. AskMessageBox then turns the flags into one of three
 * answers, and ShowMessageBox narrows these to yes or no.
 */
#include "devtools/editor/editor_popups.h"

#include <algorithm>
#include <cctype>

#include "host/core/app.h"
#include "host/core/log.h"
#include "host/core/scheduler.h"
#include "host/input/input.h"
#include "host/prefab/prefab.h"
#include "host/text/label.h"

namespace devtools {

namespace {

bool IsBlank(const std::string& text) {
    // Empty text counts as blank too, so an empty cancel text hides the button. The unsigned char
    // matters: isspace is undefined for negative values, which bytes of non-ASCII text can be.
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

void SetText(const host::Handle<host::text::Label>& label, std::string text) {
    if (auto* shown = label.Get()) shown->SetText(std::move(text));
}

}  // namespace

PopupUtility& PopupUtility::Instance() {
    return host::App::Get().Service<PopupUtility>();
}

ILevelEditorPopup* PopupUtility::CurrentPopup() const {
    // The handle is to a component, so the popup interface is reached by a cast across; an empty
    // handle gives null.
    return dynamic_cast<ILevelEditorPopup*>(current_.Get());
}

host::Node* PopupUtility::MakePopup(const std::string& prefab) {
    if (auto* open = CurrentPopup()) {
        // Cleared before the close, because a picker's close runs its caller's action, and that
        // code must not find the closing popup still listed as open.
        current_.Reset();
        open->ClosePopup();
    }
    auto& library = host::App::Get().Service<host::prefab::PrefabLibrary>();
    std::vector<host::prefab::PrefabError> errors;
    auto node = library.Instantiate(prefab, root_.Get(), &errors);
    if (!node) {
        host::LogError("Editor", "The editor popup {} does not load: {}", prefab,
                       errors.empty() ? std::string("no such prefab") : errors.front().ToString());
        return nullptr;
    }
    return node.Get();
}

void PopupUtility::Remember(ILevelEditorPopup* popup) {
    // A null popup, from a prefab that failed or lacks the component, leaves no current popup.
    current_ = host::Handle<host::Component>(dynamic_cast<host::Component*>(popup));
}

void PopupUtility::Forget(ILevelEditorPopup* popup) {
    // Only the current popup can clear the entry, so one that closes late does not wipe out its
    // successor.
    if (popup && CurrentPopup() == popup) current_.Reset();
}

host::Task<bool> PopupUtility::ShowMessageBox(std::string title, std::string message, std::string ok,
                                              std::string cancel) {
    co_return co_await AskMessageBox(std::move(title), std::move(message), std::move(ok),
                                     std::move(cancel)) == Answer::Ok;
}

host::Task<PopupUtility::Answer> PopupUtility::AskMessageBox(std::string title, std::string message,
                                                             std::string ok, std::string cancel) {
    auto* box = Instance().CreatePopup<MessageBoxPopup>(MessageBoxPopup::kPrefab);
    // A box that cannot be made answers Cancel, so callers go on as if the user had declined.
    if (!box) co_return Answer::Cancel;
    // Show destroys the box's node before returning, yet the flags are read afterwards; this
    // reference keeps the component for that.
    host::Ref<MessageBoxPopup> keep(box);
    const bool answer =
        co_await box->Show(std::move(title), std::move(message), std::move(ok), std::move(cancel));
    Instance().Forget(box);
    co_return answer ? Answer::Ok : box->dismissed ? Answer::Dismissed : Answer::Cancel;
}

void PopupUtility::PlaceAtMouse(ILevelEditorPopup& popup) {
    auto* root = popup.GetRootTransform();
    auto* body = popup.GetPopupTransform();
    if (!root || !body) return;
    auto& input = host::App::Get().Service<host::input::InputSystem>();
    const glm::vec2 screen{input.Renderer().ScreenWidth(), input.Renderer().ScreenHeight()};
    if (screen.x <= 0 || screen.y <= 0) return;
    const glm::vec2 rootSize = root->LocalRect().size;
    const glm::vec2 bodySize = body->LocalRect().size;
    const glm::vec2 mouse = input.MousePosition();  // y down, as the fraction below wants
    // Scales window pixels to the root's units. On a 1920x1080 screen with a 960x540 root, the
    // mouse at (1800, 1000) becomes (900, 500). A 200x100 body is then held to x = 760 and y =
    // -440, y being negated because it runs upwards here. The max and min with zero keep the clamp
    // limits in order when the body is larger than the root.
    const float x = mouse.x / screen.x * rootSize.x;
    const float y = mouse.y / screen.y * rootSize.y;
    // The body's top-left corner at the pointer, pushed back inside the root.
    const glm::vec2 placed{std::clamp(x, 0.0f, std::max(0.0f, rootSize.x - bodySize.x)),
                           std::clamp(-y, std::min(0.0f, bodySize.y - rootSize.y), 0.0f)};
    body->EnsureRect().anchoredPosition = placed;
    host::LogInfo("Editor", "PopupUtility.CreatePopup: ({}, {}), mouse: ({}, {}), rect: {}x{}", placed.x,
                  placed.y, x, y, bodySize.x, bodySize.y);
}

host::Task<bool> MessageBoxPopup::Show(std::string titleText, std::string messageText, std::string okText,
                                       std::string cancelText) {
    SetText(title, std::move(titleText));
    SetText(message, std::move(messageText));
    SetText(okButtonText, std::move(okText));
    const bool withCancel = !IsBlank(cancelText);
    SetText(cancelButtonText, std::move(cancelText));
    if (auto* button = cancelButton.Get()) button->SetActive(withCancel);
    // A lone OK stands in the middle.
    if (auto* label = okButtonText.Get(); label && label->HasNode()) {
        // The label's parent is taken to be the button itself, so the prefab has to keep the text
        // directly under it.
        if (host::Node* ok = label->GetNode().Parent(); ok && ok->rect) {
            if (!withCancel) ok->rect->anchoredPosition.x = 0;
        }
    }
    try {
        co_await host::WaitUntil([this] { return closed || IsExpired(); });
        // Read before Destroy, which could make the box count as expired and turn an OK into a
        // refusal.
        const bool answer = okSelected && !IsExpired();
        if (HasNode() && !IsExpired()) GetNode().Destroy();
        co_return answer;
    } catch (const host::Cancelled&) {
        // Cancellation of the task must reach whoever awaits it; the handler below would turn it
        // into an ordinary false.
        throw;
    } catch (const std::exception& error) {
        host::LogInfo("Editor", "MessageBoxPopup.Show Exception: {}", error.what());
        co_return false;
    }
}

void MessageBoxPopup::OnEnable() {
    foundation::EscapeButtonHandler::Instance().PushListener(*this);
}

void MessageBoxPopup::OnDisable() {
    foundation::EscapeButtonHandler::Instance().RemoveListener(*this);
}

void MessageBoxPopup::OnClickOk() {
    // The node stays until Show resumes and removes it.
    closed = true;
    okSelected = true;
}

void MessageBoxPopup::OnClickCancel() {
    closed = true;
    okSelected = false;
}

void MessageBoxPopup::ClosePopup() {
    closed = true;
    okSelected = false;
    // Dismissed is not set here, so a box pushed out by another popup answers Cancel. Show wakes
    // on the closed flag, and its own expiry check keeps it from destroying an expired node again.
    PopupUtility::Instance().Forget(this);
    if (HasNode() && !IsExpired()) GetNode().Destroy();
}

void RegisterEditorPopupComponents(host::prefab::Registry& registry) {
    // Prefab buttons reach the two click handlers by these action names.
    registry.Add<MessageBoxPopup>("MessageBoxPopup")
        .Reference<host::Node>("popupTfm", &MessageBoxPopup::popupTfm)
        .Reference<host::text::Label>("title", &MessageBoxPopup::title)
        .Reference<host::text::Label>("message", &MessageBoxPopup::message)
        .Reference<host::text::Label>("okButtonText", &MessageBoxPopup::okButtonText)
        .Reference<host::text::Label>("cancelButtonText", &MessageBoxPopup::cancelButtonText)
        .Reference<host::Node>("cancelButton", &MessageBoxPopup::cancelButton)
        .Action("OnClickOk", [](MessageBoxPopup& popup) { popup.OnClickOk(); })
        .Action("OnClickCancel", [](MessageBoxPopup& popup) { popup.OnClickCancel(); });
}

}  // namespace devtools
