#pragma once
// What the inspector's setting panels share: the foldable title bar, the panel kinds, the base
// that writes every change through the inspector's undoable edit and redraws the panel on undo
// and redo, and the number fields' reading rules.
//
// A panel's text fields answer when an edit ends (Enter, or the field losing focus); toggles,
// sliders and drop-downs as they change.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "devtools/editor/edit_inspector.h"
#include "devtools/text_numbers.h"
#include "host/controls/selectable.h"
#include "host/core/handle.h"
#include "host/core/signal.h"
#include "host/text/label.h"

namespace devtools {

enum class ComponentIndex : std::int32_t {
    None = 0,
    Overview = 1,
    Resize = 2,
    ClearInfo = 3,
    Score = 4,
    Difficulty = 5,
    Mystery = 6,
    Spawn = 7,
    TimeBomb = 8,
    Color = 9,
    Camera = 10,
    GlobalSetting = 11,
};

// One undoable edit through the inspector that draws `redraw` after it is done, undone or redone.
void EditAndRedraw(EditInspector& inspector, std::function<void()> apply, std::function<void()> revert,
                   std::function<void()> redraw);

// The title bar of a panel: folding hides everything else in the panel and closes the column's
// gap at once.
class GlobalSettingUITitle : public host::Component {
  public:
    host::Handle<host::controls::Button> foldButton;
    host::Handle<host::controls::Button> unfoldButton;
    host::Handle<host::Node> scrollView;  // kept for the layout, not read here
    host::Handle<host::text::Label> label;
    bool isFolded = false;

    bool IsFolded() const noexcept { return isFolded; }
    void SetIsFolded(bool folded);
    void DrawFoldButtons();
    void OnClickFold() { SetIsFolded(true); }
    void OnClickUnfold() { SetIsFolded(false); }
    void RefreshContents() {}

  protected:
    void Start() override;

  private:
    host::Subscriptions clicks_;
};

class SettingPanel : public GlobalSettingEditorUI {
  public:
    host::Handle<GlobalSettingUITitle> title;

    void Initialize(EditInspector& inspector, kestrova::GlobalSetting* globalSetting) override;
    virtual ComponentIndex GetIndex() const = 0;
    // Writes the stored values into the controls.
    virtual void DrawEditorUI() {}

    // One undoable change: `apply` now and on redo, `revert` on undo; the inspector marks the
    // level modified each time and the panel, while it lives, draws again.
    void Change(std::function<void()> apply, std::function<void()> revert);

    kestrova::IEditGameController* Level() const;

  protected:
    // The panel's own start, after the base step: connect its controls, option lists, start fold.
    virtual void Prepare() {}
    // The fold the panel opens with; none keeps what the prefab sets.
    virtual std::optional<bool> StartFolded() const { return std::nullopt; }

    // Calls `changed` with the text whenever an edit of the field ends.
    void OnEndEdit(const host::Handle<host::controls::TextField>& field,
                   std::function<void(const std::string&)> changed);
    void OnToggle(const host::Handle<host::controls::Toggle>& toggle, std::function<void(bool)> changed);
    void OnSlide(const host::Handle<host::controls::Slider>& slider, std::function<void(float)> changed);
    void OnChoose(const host::Handle<host::controls::Dropdown>& dropdown, std::function<void(int)> changed);

    host::Subscriptions controls;
    // Set while the panel writes its controls, so that what the drawing sets is not an edit.
    bool drawing = false;
};

// Writes control values without their change reports reaching the panel.
void ShowText(host::controls::TextField* field, std::string text);
void ShowToggle(host::controls::Toggle* toggle, bool on);
void ShowSlider(host::controls::Slider* slider, float value);
void ShowChoice(host::controls::Dropdown* dropdown, std::vector<std::string> options, int value);
void ShowLabel(host::text::Label* label, std::string text);

}  // namespace devtools
