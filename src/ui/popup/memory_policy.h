#pragma once
// Where popups that no scene holds come from, and what freeing one means.
//
// - PopupInstantiatePolicy builds the popup from its prefab: a popup named "NoticePopup" is
//   content/prefabs/popups/notice_popup.xml (PopupPrefabPath). The copy is placed inactive under
//   the policy's parent and carries the popup's name exactly; freeing destroys it.
// - PopupPoolPolicy takes the popup from the asset pool by name and gives it back when freed.
//
// A policy owns only what it loaded: a popup that a scene's PopupParent registered is never
// freed by it. The manager owns its policy through a host::Ref.

#include <map>
#include <string>

#include "host/core/counted.h"
#include "host/core/handle.h"
#include "host/core/task.h"

namespace host {
class Node;
}

namespace ui {

class PopupHandler;

class IPopupMemoryPolicy : public host::Counted {
  public:
    // The popup of that name, or an empty handle when nothing could be made.
    virtual host::Task<host::Handle<PopupHandler>> LoadPopup(std::string popupName) = 0;
    // True when the policy owned a popup of that name and freed it.
    virtual bool DestroyPopup(const std::string& popupName) = 0;
};

// "popups/" and the name in snake case: "NoticePopup" -> "popups/notice_popup"; a popup whose
// feature keeps its prefabs in a folder of its own is found there once that folder is set.
std::string PopupPrefabPath(const std::string& popupName);
// Where the named popup's prefab lives from now on, for the app's run: with "popups/play",
// "ReadyPopup" is "popups/play/ready_popup".
void SetPopupPrefabFolder(const std::string& popupName, std::string folder);

class PopupInstantiatePolicy : public IPopupMemoryPolicy {
  public:
    // With `willUseExistingParent` popups go under the scene's PopupParent (one must exist), and
    // go with that scene; otherwise under a canvas of the policy's own, "Popup Parent", kept
    // across scene loads.
    explicit PopupInstantiatePolicy(bool willUseExistingParent = false);
    ~PopupInstantiatePolicy() override;

    host::Task<host::Handle<PopupHandler>> LoadPopup(std::string popupName) override;
    bool DestroyPopup(const std::string& popupName) override;

    host::Node* Parent() const noexcept { return parent_.Get(); }
    bool Owns(const std::string& popupName) const { return popupInstances_.contains(popupName); }

  private:
    // The copy, inactive and named `popupName`, or null with the reason logged.
    host::Node* Instantiate(const std::string& popupName);

    host::Handle<host::Node> parent_;
    host::Ref<host::Node> owned_;  // the parent of its own, when it made one
    std::map<std::string, host::Handle<host::Node>, std::less<>> popupInstances_;
};

class PopupPoolPolicy : public IPopupMemoryPolicy {
  public:
    host::Task<host::Handle<PopupHandler>> LoadPopup(std::string popupName) override;
    bool DestroyPopup(const std::string& popupName) override;

  private:
    std::map<std::string, host::Handle<host::Node>, std::less<>> popupInstances_;
};

}  // namespace ui
