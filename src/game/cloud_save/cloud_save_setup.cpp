/*
 * Registers the sync popups' components, then tells the popup system which prefab folder they load
 * from.
 */
#include "game/cloud_save/cloud_save_setup.h"

#include "game/cloud_save/sync_popups.h"
#include "host/core/app.h"
#include "host/prefab/prefab.h"
#include "ui/popup/memory_policy.h"

namespace game {

void InstallCloudSave(host::App& app) {
    RegisterSyncPopups(app.Service<host::prefab::PrefabLibrary>().GetRegistry());
    // A new popup with its prefab in this folder must be added to this list too.
    for (const char* popup :
         {SyncDataSelectPopup::kName, DataOverwriteConfirmPopup::kName, DataSyncSuccessPopup::kName,
          LogoutConfirmPopup::kName, SaveYourProgressPopup::kName, TryAgainPopup::kName})
        ui::SetPopupPrefabFolder(popup, "cloud_save");
}

}  // namespace game
