/*
 * Tells whether a popup or page can be opened, asking its manager first and the prefab library
 * only when the manager does not have it.
 */
#include "game/economy/popups/popup_names.h"

#include "host/core/app.h"
#include "host/prefab/prefab.h"
#include "ui/page/page_manager.h"
#include "ui/popup/memory_policy.h"
#include "ui/popup/popup_manager.h"

namespace game {

namespace {

bool HasPrefab(const std::string& name) {
    return host::App::Get().Service<host::prefab::PrefabLibrary>().Contains(name);
}

}  // namespace

bool PopupAvailable(const std::string& popupName) {
    return ui::PopupManager::Instance().Contains(popupName) || HasPrefab(ui::PopupPrefabPath(popupName));
}

bool PageAvailable(const std::string& pageName) {
    // A page's prefab goes by the bare name, with no path built as for popups.
    return ui::PageManager::Instance().Find(pageName) || HasPrefab(pageName);
}

}  // namespace game
