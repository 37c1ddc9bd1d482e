#pragma once
// Crash reports: what a device's crash reporter sends (its user id, custom keys, log lines and
// non-fatal errors), kept per device. It reports before any sign-in, so it takes no key; nothing
// it keeps is answered to a device.

#include "local_services/core/routes.h"

namespace local_services::crash {

inline constexpr const char* kRoot = "/crash";

extern const char* const kTables;

void AddRoutes(core::Router& router);

}  // namespace local_services::crash
