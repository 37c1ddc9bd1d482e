#pragma once
// Cloud save: a player's save slices (JSON texts under data keys) kept whole on the services,
// with a mark that every write renews. A device that sends back the mark of the newest save it
// wrote or took hears that nothing changed; any other device is handed the save to compare.
// Only the account's current device (the one that last registered) may add to the save, so an
// older copy on another device never overwrites a newer one unasked. Refusals carry the reason
// texts the game's cloud-save client maps ("Invalid input", "Unauthorized device", ...).

#include "local_services/core/routes.h"

namespace local_services::cloud_save {

inline constexpr const char* kRoot = "/plessary";

extern const char* const kTables;
// Each account's current device: the one that last registered, the only one that may upload.
extern const char* const kCurrentDeviceTables;

void AddRoutes(core::Router& router);

}  // namespace local_services::cloud_save
