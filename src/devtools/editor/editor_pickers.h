#pragma once
// The board's two piece pickers, opened with C over a tile: the spawn list of a creator (a
// toggle for each entity it may drop) and the colour list of a collect-colour piece (a button
// per colour adds it; each chosen colour has a row to change or remove it). Edits go into the
// entity as they are made; closing (its button, the back key, or another editor popup opening)
// reports them, and the board then marks the level modified.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "devtools/editor/editor_popups.h"
#include "foundation/scene/escape_button.h"
#include "host/core/handle.h"
#include "host/core/signal.h"
#include "host/scene/component.h"
#include "host/scene/node.h"

namespace host::text {
class Label;
}
namespace host::controls {
class Dropdown;
class Toggle;
}  // namespace host::controls
namespace host::prefab {
class Registry;
}
namespace kestrova {
class BaseCollectColorPiece;
class Creator;
class Entity;
struct CreatorSelectionParameter;
}  // namespace kestrova

namespace devtools {

// The closing of a picker, shared by both.
class PickerPopup : public host::Component, public ILevelEditorPopup, public foundation::IEscapeListener {
  public:
    host::Handle<host::Node> popupTfm;
    std::function<void()> action;

    host::Node* GetPopupTransform() override { return popupTfm.Get(); }
    host::Node* GetRootTransform() override { return HasNode() ? &GetNode() : nullptr; }
    void ClosePopup() override { OnClickSaveAndClose(); }
    void OnClickSaveAndClose();
    void OnEscape() override { OnClickSaveAndClose(); }

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    bool closed_ = false;
};

class CreatorSelectionPopup : public PickerPopup {
  public:
    static constexpr const char* kPrefab = "editor/creator_selection_popup";
    host::Handle<host::Node> toggleRoot;
    void Initialize(kestrova::Creator& creator, std::function<void()> onClose);
    std::size_t RowCount() const;

  private:
    host::Ref<kestrova::Entity> creator_;
};

// One row of the creator's list: the entity it names, and whether the creator may drop it.
class CreatorSelectToggle : public host::Component {
  public:
    static constexpr const char* kPrefab = "editor/creator_select_toggle";
    host::Handle<host::text::Label> label;
    host::Handle<host::controls::Toggle> toggle;
    void Initialize(kestrova::CreatorSelectionParameter& selection);
    static std::string LabelOf(const kestrova::CreatorSelectionParameter& selection);

  private:
    kestrova::CreatorSelectionParameter* selection_ = nullptr;  // the creator's, which outlives the row
    host::Subscription changes_;
};

class CollectColorPopup : public PickerPopup {
  public:
    static constexpr const char* kPrefab = "editor/collect_color_popup";
    host::Handle<host::Node> selectedColorRoot;
    host::Handle<host::Node> colorButtonRoot;

    void Initialize(kestrova::BaseCollectColorPiece& piece, std::function<void()> onClose);
    void OnClickColorButton(int colorIndex);
    // Takes the entry of a row out of the piece's list; the rows behind it move up one.
    void RemoveRow(int index);
    void SetRowColour(int index, int colorIndex);
    const std::vector<std::int32_t>& Colours() const;

  private:
    void Redraw();
    host::Ref<kestrova::Entity> piece_;
    host::Subscriptions clicks_;
};

// One chosen colour of a collect-colour piece.
class SelectedColorDropDown : public host::Component {
  public:
    static constexpr const char* kPrefab = "editor/selected_color_row";
    host::Handle<host::controls::Dropdown> dropdown;
    host::Handle<host::Node> removeButton;
    int index = 0;
    std::function<void(int)> onValueChanged;
    std::function<void()> onRemove;

    void Initialize(int rowIndex, int colorIndex, const std::vector<std::string>& colorNames,
                    std::function<void(int)> changed, std::function<void()> removed);
    void OnClickRemove();

  private:
    host::Subscription changes_;
};

class LevelEditorPopupCreator : public IPopupCreator {
  public:
    void CreateCollectColorPopup(kestrova::Entity& collectColorPiece, std::function<void()> action) override;
    void CreateSelectionPopup(kestrova::Creator& creator, std::function<void()> action) override;
};

void RegisterEditorPickerComponents(host::prefab::Registry& registry);

}  // namespace devtools
