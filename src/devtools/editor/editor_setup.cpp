/*
 * InstallEditor registers the editor's components, panels, views and pools with the app and serves
 * the edit page's prefab under its page name. AddEditorEntryKey binds E to OpenEditor, which
 * changes to that page if the present state allows it. The installation has to come before the
 * first opening, since the page is looked up by name.
 */
#include "devtools/editor/editor_setup.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "devtools/editor/edit_game_view.h"
#include "devtools/editor/edit_page.h"
#include "devtools/editor/edit_view.h"
#include "devtools/editor/editor_pickers.h"
#include "devtools/editor/editor_popups.h"
#include "devtools/editor/file_browser.h"
#include "devtools/editor/input_widgets.h"
#include "devtools/editor/modifiers/modifier_views.h"
#include "devtools/editor/panels/panel_setup.h"
#include "devtools/levels/level_export.h"
#include "foundation/config/profile.h"
#include "foundation/scene/asset_pool.h"
#include "host/core/app.h"
#include "host/core/log.h"
#include "host/prefab/prefab.h"
#include "kestrova/model/ability.h"
#include "kestrova/model/entity.h"
#include "kestrova_view/board/tile_debug_view.h"
#include "ui/developer/developer_tools.h"
#include "ui/page/page_manager.h"
#include "ui/page/page_utility.h"
#include "ui/popup/popup_manager.h"
#include "ui/toast/toast.h"

namespace devtools {

namespace {

// Compared with the current page's name and passed to the page change, so the first must be the
// same name as EditPage::kPageName.
constexpr const char* kEditPage = "EditPage";
constexpr const char* kMainPage = "MainPage";
constexpr const char* kPlayPage = "PlayPage";

}  // namespace

// True means the change of page was requested. It is refused without cheats, or from a page other
// than the main and play pages, which also covers the editor itself.
bool OpenEditor() {
    if (!foundation::Profile::Instance().IsEnableCheat()) return false;
    auto* current = ui::PageManager::Instance().CurrentPage();
    if (!current || (current->GetName() != kMainPage && current->GetName() != kPlayPage)) return false;
    // A popup or a tutorial of the page would stay over the editor and take its taps: the
    // designer answers it first.
    if (ui::PopupManager::Instance().GetPopupStackCount() > 0) {
        // The toast system may be absent; the opening is refused all the same, just without a
        // message.
        if (auto* toast = ui::ToastMessageSystem::Instance())
            toast->ShowMessage("Close the open window first, then press E for the editor", 0);
        return false;
    }
    ui::PageUtility::Change(kEditPage);
    return true;
}

void AddEditorEntryKey() {
    static const int kEntryKey = 0;  // the caller of the entry's binding
    auto& keys = ui::HotKeyHelper::Instance();
    // Removing the caller's old binding first lets this run repeatedly without one key press
    // opening the editor twice. The conditions are tested at each press, not when binding.
    keys.RemoveKeyBindings(&kEntryKey);
    keys.AddKeyBinding(&kEntryKey, {ui::KeyCode::E, {}, "레벨에디터로 진입합니다.", [] { OpenEditor(); }});
}

void InstallEditor(host::App& app) {
    auto& library = app.Service<host::prefab::PrefabLibrary>();
    auto& registry = library.GetRegistry();
    RegisterEditorPopupComponents(registry);
    RegisterFileBrowserComponents(registry);
    InstallSettingPanels(app);
    InstallModifierViews(app);
    AddLevelTableCheats();
    RegisterEditorPickerComponents(registry);
    RegisterInputWidgets(registry);
    RegisterEditPageComponents(registry);
    RegisterEditViewComponents(registry);
    // The type may already be registered, so it is added only if the registry does not know it.
    if (!registry.Find("TileDebugView")) registry.Add<kestrova::view::TileDebugView>("TileDebugView");
    foundation::Pool::RegisterPrefabPool(kestrova::view::TileDebugView::kPoolName, "editor/tile_debug_view",
                                         "Editor");
    foundation::Pool::RegisterPrefabPool(CameraView::kPoolName, "editor/camera_view", "Editor");
    // Pages are found by name: the page's prefab is served under it as it stands.
    const std::string file = std::string(EditPage::kPrefab) + ".xml";
    // Opened as binary so that the text arrives byte for byte, without newline translation.
    std::ifstream in(std::filesystem::path(library.Folder()) / file, std::ios::binary);
    // Only the page is lost here: the components and pools registered above remain.
    if (!in) {
        host::LogError("Editor", "The editor page's prefab {} is missing", file);
        return;
    }
    library.AddText(EditPage::kPageName, std::string(std::istreambuf_iterator<char>(in), {}));
}

}  // namespace devtools
