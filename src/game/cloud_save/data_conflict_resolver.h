#pragma once
// The game's choice between the device's save and the account's: saves at the same level with
// the same coins are the same to the player and the device's is kept; otherwise, once the player
// is on the main page, "SyncDataSelectPopup" lets them pick.

#include "platform/cloud_save/data_converter.h"

namespace game {

class DataConflictResolver : public platform::cloud_save::IDataConflictResolver {
  public:
    // No page or popup is changing and the platform has started.
    bool IsReadyToResolve() override;
    host::Task<platform::cloud_save::ResolveDataConflictResult> Execute(
        std::string clientLastUpdatedAt, platform::cloud_save::DataObjects clientData,
        std::string serverLastUpdatedAt, platform::cloud_save::DataObjects serverData) override;
};

}  // namespace game
