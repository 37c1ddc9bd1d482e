#include "devtools/editor/editor_setup.h"

#include "devtools/editor/editor_popups.h"
#include "devtools/editor/modifiers/modifier_views.h"
#include "devtools/editor/panels/panel_setup.h"
#include "foundation/config/profile.h"
#include "host/core/app.h"
#include "host/prefab/prefab.h"
#include "ui/developer/developer_tools.h"
#include "ui/page/page_manager.h"
#include "ui/page/page_utility.h"

namespace devtools {

namespace {

constexpr const char* kEditPage = "EditPage";
constexpr const char* kMainPage = "MainPage";
constexpr const char* kPlayPage = "PlayPage";

}  // namespace

bool OpenEditor() {
    if (!foundation::Profile::Instance().IsEnableCheat()) return false;
    auto* current = ui::PageManager::Instance().CurrentPage();
    if (!current || (current->GetName() != kMainPage && current->GetName() != kPlayPage)) return false;
    ui::PageUtility::Change(kEditPage);
    return true;
}

void AddEditorEntryKey() {
    static const int kEntryKey = 0;  // the caller of the entry's binding
    auto& keys = ui::HotKeyHelper::Instance();
    keys.RemoveKeyBindings(&kEntryKey);
    keys.AddKeyBinding(&kEntryKey, {ui::KeyCode::E, {}, "레벨 에디터 열기", [] { OpenEditor(); }});
}

void InstallEditor(host::App& app) {
    auto& registry = app.Service<host::prefab::PrefabLibrary>().GetRegistry();
    RegisterEditorPopupComponents(registry);
    InstallSettingPanels(app);
    InstallModifierViews(app);
}

}  // namespace devtools
