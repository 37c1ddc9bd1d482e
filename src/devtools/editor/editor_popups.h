#pragma once
// The level editor's own small popups, apart from the game's popup manager: a message box with
// OK and cancel, a colour picker for a collect-colour piece and the spawn list of a creator. At
// most one is open at a time: making one closes the one before (a picker's close reports its
// edits, a message box's close answers cancel). They are made from prefabs under the editor's
// popup layer, which the editor page names when it enters.

#include <functional>
#include <string>
#include <vector>

#include "foundation/scene/escape_button.h"
#include "host/core/handle.h"
#include "host/core/task.h"
#include "host/scene/component.h"
#include "host/scene/node.h"

namespace host::text {
class Label;
}
namespace host::prefab {
class Registry;
}
namespace kestrova {
class Creator;
class Entity;
}  // namespace kestrova

namespace devtools {

class ILevelEditorPopup {
  public:
    virtual ~ILevelEditorPopup() = default;
    // The popup's body, placed inside the popup's own root rectangle.
    virtual host::Node* GetPopupTransform() = 0;
    virtual host::Node* GetRootTransform() = 0;
    virtual void ClosePopup() = 0;
};

// Opens the pickers of the board's pieces; the action runs when the picker closes.
class IPopupCreator {
  public:
    virtual ~IPopupCreator() = default;
    virtual void CreateCollectColorPopup(kestrova::Entity& collectColorPiece,
                                         std::function<void()> action) = 0;
    virtual void CreateSelectionPopup(kestrova::Creator& creator, std::function<void()> action) = 0;
};

class PopupUtility {
  public:
    static PopupUtility& Instance();

    // The open editor popup, or null.
    ILevelEditorPopup* CurrentPopup() const;
    // Where popups are made: the editor page's popup layer.
    void SetRoot(host::Node* root) { root_ = root; }
    host::Node* Root() const { return root_.Get(); }

    // Closes the open popup, makes the named prefab under the root and remembers it; null (with
    // a logged error) when the prefab or its component is missing.
    template <class T>
    T* CreatePopup(const std::string& prefab) {
        auto* node = MakePopup(prefab);
        T* popup = node ? node->GetComponent<T>() : nullptr;
        Remember(popup);
        return popup;
    }
    void Forget(ILevelEditorPopup* popup);

    // OK answers true; cancel, a close or any failure false.
    static host::Task<bool> ShowMessageBox(std::string title, std::string message, std::string ok,
                                           std::string cancel);
    // The same, telling a box the back key put away unanswered from one cancelled.
    enum class Answer { Ok, Cancel, Dismissed };
    static host::Task<Answer> AskMessageBox(std::string title, std::string message, std::string ok,
                                            std::string cancel);
    void ShowCollectColorPopup(kestrova::Entity& piece, std::function<void()> action);
    void ShowCreatorSelectionPopup(kestrova::Creator& creator, std::function<void()> action);
    // Puts the popup's body with its top-left corner at the mouse, kept inside its root.
    void PlaceAtMouse(ILevelEditorPopup& popup);

  private:
    host::Node* MakePopup(const std::string& prefab);
    void Remember(ILevelEditorPopup* popup);
    host::Handle<host::Node> root_;
    host::Handle<host::Component> current_;  // the open popup's component
};

// The question box of the inspector: a title, a message, OK and (when its text is not blank)
// cancel.
class MessageBoxPopup : public host::Component, public ILevelEditorPopup, public foundation::IEscapeListener {
  public:
    static constexpr const char* kPrefab = "editor/message_box_popup";

    host::Handle<host::Node> popupTfm;
    host::Handle<host::text::Label> title;
    host::Handle<host::text::Label> message;
    host::Handle<host::text::Label> okButtonText;
    host::Handle<host::text::Label> cancelButtonText;
    host::Handle<host::Node> cancelButton;
    bool closed = false;
    bool okSelected = false;
    bool dismissed = false;  // closed by the back key, neither button pressed

    host::Task<bool> Show(std::string titleText, std::string messageText, std::string okText,
                          std::string cancelText);
    void OnClickOk();
    void OnClickCancel();

    host::Node* GetPopupTransform() override { return popupTfm.Get(); }
    host::Node* GetRootTransform() override { return HasNode() ? &GetNode() : nullptr; }
    void ClosePopup() override;
    // The back key answers cancel, and the box remembers it was put away unanswered.
    void OnEscape() override {
        OnClickCancel();
        dismissed = true;
    }

  protected:
    void OnEnable() override;
    void OnDisable() override;
};

void RegisterEditorPopupComponents(host::prefab::Registry& registry);

}  // namespace devtools
