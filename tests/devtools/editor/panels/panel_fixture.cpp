/*
 * Builds a running app with the developer tools installed, one inspector and its column of panels,
 * and drives them the way a user would. The constructor wires the scene once; Open then loads a
 * level and gives the panels something to show. The actions build on each other: TypeInto and
 * Choose start with Tap, Tap starts with Reveal, and they address nodes by a path below
 * Canvas/Column. An action that fails returns false and leaves its reason in error. Undo, Redo and
 * Edits work on the RellunHelper singleton, whose history is shared by the whole process.
 */
#include "panel_fixture.h"

#include <fmt/format.h>

#include <fstream>

#include "custom/rules/config/rules_data.h"
#include "devtools/devtools.h"
#include "devtools/editor/editor_popups.h"
#include "devtools/undo/rellun_helper.h"
#include "host/controls/layout.h"
#include "host/controls/selectable.h"
#include "host/prefab/prefab.h"
#include "host/render/window.h"
#include "host/scene/node.h"
#include "ui/components.h"

namespace panels_test {

PanelFixture::PanelFixture(bool window) {
    custom::LoadRulesTables();
    if (window) driver.OpenWindow({.width = 720, .height = 1280, .offscreen = true});
    auto& library = app.Service<host::prefab::PrefabLibrary>();
    ui::RegisterComponents(library.GetRegistry());
    devtools::InstallDevTools(app, true);
    host::Node& canvas = driver.Stage();
    devtools::PopupUtility::Instance().SetRoot(&canvas);
    devtools::RellunHelper::Instance().Reset();

    auto holder = host::Node::Create("Inspector");
    canvas.AddChild(holder);
    inspector = &holder->AddComponent<devtools::EditInspector>();
    controller = host::MakeRef<custom::CustomEditGameController>(initializer, &board);
    inspector->Initialize(*controller, levelInitializer);
    // The save path is static, so it is pointed at this fixture's own temporary folder. Open
    // copies levels into the same folder, which keeps saves away from the shipped files.
    devtools::EditInspector::SetSavePath(levels.String());

    auto columnNode = host::Node::Create("Column");
    canvas.AddChild(columnNode);
    auto& rect = columnNode->EnsureRect();
    // Anchored and pivoted at the top centre, the column hangs down from the top edge, and raising
    // anchoredPosition.y scrolls it up. Reveal relies on this.
    rect.anchorMin = rect.anchorMax = {0.5f, 1};
    rect.pivot = {0.5f, 1};
    rect.sizeDelta = {420, 100};
    rect.anchoredPosition = {0, -10};
    auto& layout = columnNode->AddComponent<host::controls::VerticalLayout>();
    layout.spacing = 12;
    columnNode->AddComponent<host::controls::ContentSizeFitter>().verticalFit =
        host::controls::FitMode::PreferredSize;
    column = &holder->AddComponent<devtools::EditInspectorUI>();
    column->componentRoot = host::Handle<host::Node>(columnNode.Get());
    column->Initialize(*inspector);
    driver.Frame();
}

// The history outlives the fixture, so it is emptied here, while the controller and the
// inspector's scene still exist.
PanelFixture::~PanelFixture() {
    devtools::RellunHelper::Instance().Reset();
}

// Returns false when the level does not load, without setting error; a missing shipped file throws
// from copy_file instead. Overwriting lets a test open the same level again.
bool PanelFixture::Open(int levelNumber) {
    const auto name = fmt::format("{}.json", levelNumber);
    std::filesystem::copy_file(std::filesystem::path(GF_SOURCE_DIR) / "content" / "levels" / name,
                               levels / name, std::filesystem::copy_options::overwrite_existing);
    inspector->SetLevelIndex(levelNumber);
    if (!inspector->LoadLevel(false)) return false;
    inspector->SetSize(controller->Width(), controller->Height());
    driver.Frames(2);
    return true;
}

void PanelFixture::AddSetting(host::Ref<kestrova::GlobalSetting> setting) {
    controller->GlobalSettings().push_back(std::move(setting));
    column->CreateComponents();
    driver.Frames(2);
}

host::Node* PanelFixture::Find(const std::string& path) {
    return driver.Find("Canvas/Column/" + path);
}

bool PanelFixture::Reveal(const std::string& path) {
    auto* node = Find(path);
    auto* columnNode = driver.Find("Canvas/Column");
    if (!node || !columnNode) {
        error = "no node " + path;
        return false;
    }
    // The layout is brought up to date first, so that the measured point is where the node really
    // stands.
    host::controls::RebuildLayout(*columnNode);
    const glm::vec2 screen = driver.ScreenSize();
    // Aims for 30% of the screen height, correcting at most three times. On a screen 1280 pixels
    // high the target is 384, so a node at 1000 raises the column by 616 units.
    for (int step = 0; step < 3; ++step) {
        const glm::vec2 at = driver.ScreenPoint(*node);
        const float wanted = screen.y * 0.3f;
        // Screen pixels are y down, the canvas y up; one canvas unit is screen.y / 1280 pixels.
        const float units = (at.y - wanted) * 1280.0f / screen.y;
        if (std::abs(units) < 1) break;
        columnNode->rect->anchoredPosition.y += units;
        driver.Frame();
    }
    return true;
}

bool PanelFixture::Tap(const std::string& path) {
    if (!Reveal(path)) return false;
    if (!driver.Tap("Canvas/Column/" + path)) {
        error = driver.Error();
        return false;
    }
    return true;
}

// True means that the keys were sent, not that the panel took the value; tests check the outcome
// themselves.
bool PanelFixture::TypeInto(const std::string& path, const std::string& text) {
    auto* field = Get<host::controls::TextField>(path);
    if (!field) {
        error = "no text field at " + path;
        return false;
    }
    if (!Tap(path)) return false;
    if (!field->IsFocused()) {
        error = "the tap left " + path + " without focus";
        return false;
    }
    for (std::size_t i = field->Text().size(); i > 0; --i)
        driver.PressKey(host::render::KeyCode::Backspace);
    driver.Type(text);
    driver.Frame();
    driver.PressKey(host::render::KeyCode::Enter);
    driver.Frame();
    return true;
}

// Rows count from 0. The option is looked up only after the first tap, since its presence is the
// sign that the list opened.
bool PanelFixture::Choose(const std::string& path, int row) {
    if (!Tap(path)) return false;
    const auto option = fmt::format("{}/DropdownList/Option{}", path, row);
    if (!Find(option)) {
        error = "the drop-down did not open at " + path;
        return false;
    }
    if (!driver.Tap("Canvas/Column/" + option)) {
        error = driver.Error();
        return false;
    }
    driver.Frame();
    return true;
}

void PanelFixture::Undo() {
    devtools::RellunHelper::Instance().Undo();
    driver.Frame();
}

void PanelFixture::Redo() {
    devtools::RellunHelper::Instance().Redo();
    driver.Frame();
}

std::size_t PanelFixture::Edits() const {
    return devtools::RellunHelper::Instance().DoneCount();
}

}  // namespace panels_test
