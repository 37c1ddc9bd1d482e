#pragma once
// The popup as the popup manager sees it, and the component base that every popup derives from.
//
// A popup is a prefab under content/prefabs/popups whose root carries a component of a
// PopupHandler subclass. While the popup is stacked, every canvas and sorting group inside it is
// shifted by one offset, so that a popup opened later draws above it; closing puts each back at
// the order its prefab gave it. At most one component on the root implements IPopupAnimation;
// without one the popup opens and closes at once.
//
// A scene may keep ready-made popups under a PopupParent, which registers them by node name
// when it wakes and unregisters them when it goes.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/scene/escape_button.h"
#include "host/core/handle.h"
#include "host/scene/component.h"
#include "ui/page/handler.h"

namespace host::render {
class Canvas;
class SortingGroup;
}  // namespace host::render

namespace ui {

class IPopupAnimation;

class IPopupHandler : public IHandler, public foundation::IEscapeListener {
  public:
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual std::string GetName() const = 0;
    virtual bool IsActivePopup() const = 0;
    // The highest current order of the popup's canvases and sorting groups, never below 0.
    virtual int GetSortingOrder() = 0;
    // Sets every element to its prefab order plus `order`; a second call replaces the first.
    virtual void AddSortingOrder(int order) = 0;
    virtual void ResetSortingOrder() = 0;
    virtual IPopupAnimation* GetAnimation() = 0;
};

class PopupHandler : public host::Component, public IPopupHandler {
  public:
    // For subclasses; the framework neither reads nor writes it.
    bool isPlayingAnimation = false;

    void OnWillEnter(const HandlerParam& param) override {}
    void OnDidEnter(const HandlerParam& param) override {}
    void OnWillLeave() override {}
    void OnDidLeave() override {}
    // A plain popup ignores the back key.
    void OnEscape() override {}
    // Whether a back key pressed while the popup was opening closes it once it has opened. A
    // popup that shows what came before it (a level's results) answers false: that key was meant
    // for the screen it replaced.
    virtual bool TakesBackKeyFromOpening() const { return true; }
    // Activate and deactivate the popup's node.
    void Show() override;
    void Hide() override;
    bool IsActivePopup() const override;

    // The popup's node name; empty once the component has been torn down.
    std::string GetName() const final;
    int GetSortingOrder() final;
    void AddSortingOrder(int order) final;
    void ResetSortingOrder() final;
    IPopupAnimation* GetAnimation() final;

  private:
    // One canvas or sorting group with the order it had when the popup first sorted. One that has
    // been destroyed reports that order and ignores changes.
    struct SortingObject {
        host::Handle<host::render::Canvas> canvas;
        host::Handle<host::render::SortingGroup> group;
        int initialValue = 0;
        int GetSortingOrder() const;
        void SetSortingOrder(int order) const;
    };
    // Made at the first sorting call; elements added to the popup later are not managed.
    std::vector<SortingObject>& SortingObjects();

    std::optional<std::vector<SortingObject>> sortingObjects_;
    host::Handle<host::Component> animation_;
};

// Shows and hides by switching the popup's canvases rather than its node, so that its components
// keep running while it is hidden.
class CanvasPopupHandler : public PopupHandler {
  public:
    void Show() override;
    void Hide() override;
    bool IsActivePopup() const override;

  protected:
    void Awake() override;

  private:
    void SetVisible(bool visible);
    std::vector<host::Handle<host::render::Canvas>> canvases_;
};

// The parent of a scene's ready-made popups.
class PopupParent : public host::Component {
  public:
    const std::vector<host::Handle<PopupHandler>>& Popups() const noexcept { return popups_; }

  protected:
    // Hides every popup under it, inactive ones included, and registers each by its node name.
    void Awake() override;
    void OnDestroy() override;

  private:
    std::vector<host::Handle<PopupHandler>> popups_;
    // The names each was registered under, kept since the popups go before this node does.
    std::vector<std::string> names_;
};

}  // namespace ui
