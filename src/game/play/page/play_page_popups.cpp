/*
 * Tells whether a popup or page can be shown, so that callers can take another way when it cannot.
 * The managers are asked first, and only a name they do not know costs a look on disk.
 */
#include "game/play/page/play_page_popups.h"

#include <filesystem>

#include "host/core/app.h"
#include "host/prefab/prefab.h"
#include "ui/page/page_manager.h"
#include "ui/popup/memory_policy.h"
#include "ui/popup/popup_manager.h"

namespace game {

namespace {

bool PrefabFileExists(const std::string& name) {
    const auto& library = host::App::Get().Service<host::prefab::PrefabLibrary>();
    std::error_code code;
    // With the error code passed in, a failed lookup gives false instead of throwing.
    return std::filesystem::exists(std::filesystem::path(library.Folder()) / (name + ".xml"), code);
}

}  // namespace

bool PopupAvailable(const std::string& popupName) {
    return ui::PopupManager::Instance().Contains(popupName) ||
           PrefabFileExists(ui::PopupPrefabPath(popupName));
}

bool PageAvailable(const std::string& pageName) {
    return ui::PageManager::Instance().Find(pageName) || PrefabFileExists(pageName);
}

}  // namespace game
