#pragma once
// The sinks of the game's analytics: the in-house log endpoint (a GET whose query holds one
// record), the cloud analytics events and user properties, and the attribution service's
// starts and in-app events. Each accepted record is appended as one JSON line to a file of its
// sink in the services' data folder ("analytics/<sink>.jsonl"): {"sink", "received" (seconds
// since 1970), "record"}. A record is taken once: its id (the log's "log_guid", a posted
// record's "id") is remembered for a week, and a record sent again is answered as taken and not
// written twice.
//
// The sinks take records without a key, so what they keep is bounded as a whole rather than per
// client: a sink's file that grows past `keptBytes` drops its oldest lines, down to the newest
// half of that, and the newest ids are remembered, one for every 512 bytes of the bound (an id
// sent again after that many newer ones is written again). Records are answered as taken all the
// same, so that a sender goes on to its next one and never sends the same again in a loop.

#include <httplib.h>

#include <cstdint>
#include <string>

#include "local_services/core/routes.h"

namespace local_services::analytics {

extern const char* const kTables;

// The sinks' files lie under `dataDir` (none are written when it is empty).
void AddRoutes(core::Router& router, std::string dataDir, std::int64_t keptBytes);

}  // namespace local_services::analytics
