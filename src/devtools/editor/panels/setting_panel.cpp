/*
 * Carries an edit from a control to the inspector and back to the screen. The connect helpers pass
 * a control's report on unless the panel is drawing, Change wraps the edit so that it can be
 * undone, and the redraw writes the stored values back with `drawing` set. Initialize must run
 * first, since it supplies the inspector and makes the connections. The title bar folds the panel
 * by switching its sibling nodes on and off.
 */
#include "devtools/editor/panels/setting_panel.h"

#include <fmt/format.h>

#include "host/controls/layout.h"
#include "host/scene/node.h"
#include "kestrova/contracts/game_controller.h"
#include "kestrova/model/tile.h"

namespace devtools {

void ShowText(host::controls::TextField* field, std::string text) {
    if (field) field->SetText(std::move(text));
}
void ShowToggle(host::controls::Toggle* toggle, bool on) {
    if (toggle) toggle->SetIsOn(on, false);
}
void ShowSlider(host::controls::Slider* slider, float value) {
    if (slider) slider->SetValue(value, false);
}
// The options are replaced before the value is set, so that the index refers to the new list and
// not to the previous one.
void ShowChoice(host::controls::Dropdown* dropdown, std::vector<std::string> options, int value) {
    if (!dropdown) return;
    dropdown->options = std::move(options);
    dropdown->SetValue(value, false);
}
void ShowLabel(host::text::Label* label, std::string text) {
    if (label) label->SetText(std::move(text));
}

// --- the title bar

void GlobalSettingUITitle::Start() {
    if (foldButton) clicks_ += foldButton->onClick.Connect([this] { OnClickFold(); });
    if (unfoldButton) clicks_ += unfoldButton->onClick.Connect([this] { OnClickUnfold(); });
    // Applies the current state once more, so a fold chosen before Start, for instance by
    // SettingPanel::Initialize, is kept.
    SetIsFolded(isFolded);
}

void GlobalSettingUITitle::SetIsFolded(bool folded) {
    isFolded = folded;
    DrawFoldButtons();
    host::Node* panel = GetNode().Parent();
    if (!panel) return;
    for (const auto& child : panel->Children())
        if (child.Get() != &GetNode()) child->SetActive(!folded);
    // The column below closes the gap in this frame, not the next.
    if (host::Node* column = panel->Parent()) host::controls::RebuildLayout(*column);
}

void GlobalSettingUITitle::DrawFoldButtons() {
    if (foldButton) foldButton->GetNode().SetActive(!isFolded);
    if (unfoldButton) unfoldButton->GetNode().SetActive(isFolded);
}

// `redraw` is copied into both closures because each needs its own, while `apply` and `revert` are
// used once and can be moved.
void EditAndRedraw(EditInspector& inspector, std::function<void()> apply, std::function<void()> revert,
                   std::function<void()> redraw) {
    inspector.Edit(
        [apply = std::move(apply), redraw] {
            apply();
            redraw();
        },
        [revert = std::move(revert), redraw] {
            revert();
            redraw();
        });
}

// --- the panel base

void SettingPanel::Initialize(EditInspector& inspector, kestrova::GlobalSetting* globalSetting) {
    GlobalSettingEditorUI::Initialize(inspector, globalSetting);
    if (title) title->DrawFoldButtons();
    // Drops the connections of an earlier Initialize before Prepare makes new ones. Without this,
    // one edit would be reported twice after a second call.
    controls.Clear();
    Prepare();
    if (const auto folded = StartFolded(); folded && title) title->SetIsFolded(*folded);
    drawing = true;
    DrawEditorUI();
    drawing = false;
}

kestrova::IEditGameController* SettingPanel::Level() const {
    return Inspector() ? Inspector()->EditGameController() : nullptr;
}

// Without an inspector nothing happens, and `apply` is not run either. `apply` and `revert` may
// run on undo or redo after the panel is gone, so they must not rely on the panel still existing.
void SettingPanel::Change(std::function<void()> apply, std::function<void()> revert) {
    auto* inspector = Inspector();
    if (!inspector) return;
    // The undo history can outlive the panel. The handle turns empty then, and the redraw is
    // skipped while the edit itself still takes effect.
    host::Handle<SettingPanel> self(this);
    EditAndRedraw(*inspector, std::move(apply), std::move(revert), [self] {
        if (!self) return;
        self->drawing = true;
        self->DrawEditorUI();
        self->drawing = false;
    });
}

void SettingPanel::OnEndEdit(const host::Handle<host::controls::TextField>& field,
                             std::function<void(const std::string&)> changed) {
    if (!field) return;
    controls += field->onEndEdit.Connect([this, changed = std::move(changed)](const std::string& text) {
        // The flag is tested when the report arrives, not when the connection is made, so one
        // connection serves both user edits and redraws.
        if (!drawing) changed(text);
    });
}

void SettingPanel::OnToggle(const host::Handle<host::controls::Toggle>& toggle,
                            std::function<void(bool)> changed) {
    if (!toggle) return;
    controls += toggle->onValueChanged.Connect([this, changed = std::move(changed)](bool on) {
        if (!drawing) changed(on);
    });
}

void SettingPanel::OnSlide(const host::Handle<host::controls::Slider>& slider,
                           std::function<void(float)> changed) {
    if (!slider) return;
    controls += slider->onValueChanged.Connect([this, changed = std::move(changed)](float value) {
        if (!drawing) changed(value);
    });
}

void SettingPanel::OnChoose(const host::Handle<host::controls::Dropdown>& dropdown,
                            std::function<void(int)> changed) {
    if (!dropdown) return;
    controls += dropdown->onValueChanged.Connect([this, changed = std::move(changed)](int value) {
        if (!drawing) changed(value);
    });
}

}  // namespace devtools
