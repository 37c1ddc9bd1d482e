#pragma once
// Crash reports: what a device's crash reporter sends (its user id, custom keys, log lines and
// non-fatal errors), kept per device. It reports before any sign-in, so it takes no key; nothing
// it keeps is answered to a device. A device keeps its newest entries, and since a device id is
// whatever a client names, the entries of all devices together are bounded too: past
// `keptBytes` of their ids, names, texts and stacks the oldest entries, of any device, make room.
// A report is answered as taken either way, so a reporter never sends it again.

#include <cstdint>

#include "local_services/core/routes.h"

namespace local_services::crash {

inline constexpr const char* kRoot = "/crash";

extern const char* const kTables;
// The bytes the entries hold, kept up to date by the database itself.
extern const char* const kUsageTables;

void AddRoutes(core::Router& router, std::int64_t keptBytes);

}  // namespace local_services::crash
