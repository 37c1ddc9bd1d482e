#pragma once
// Cloud save: a player's save slices (JSON texts under data keys) kept whole on the services,
// with a mark that every write renews. A device that sends back the mark of the newest save it
// wrote or took hears that nothing changed; any other device is handed the save to compare.

#include "local_services/core/routes.h"

namespace local_services::cloud_save {

inline constexpr const char* kRoot = "/plessary";

extern const char* const kTables;

void AddRoutes(core::Router& router);

}  // namespace local_services::cloud_save
