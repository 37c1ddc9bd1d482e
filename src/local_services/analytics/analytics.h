#pragma once
// The sinks of the game's analytics: the in-house log endpoint (a GET whose query holds one
// record), the cloud analytics events and user properties, and the attribution service's
// starts and in-app events. Each accepted record is appended as one JSON line to a file of its
// sink in the services' data folder ("analytics/<sink>.jsonl"): {"sink", "received" (seconds
// since 1970), "record"}. A record is taken once: its id (the log's "log_guid", a posted
// record's "id") is remembered for a week, and a record sent again is answered as taken and not
// written twice.

#include <httplib.h>

#include <string>

#include "local_services/core/routes.h"

namespace local_services::analytics {

extern const char* const kTables;

// The sinks' files lie under `dataDir` (none are written when it is empty).
void AddRoutes(core::Router& router, std::string dataDir);

}  // namespace local_services::analytics
