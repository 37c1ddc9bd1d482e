#pragma once
// The realtime database: JSON values at slash-separated paths of one tree. A player writes and
// reads only their own branch, "user_root/<their user id>"; every other path is refused.

#include "local_services/core/routes.h"

namespace local_services::realtime {

inline constexpr const char* kRoot = "/realtime";

extern const char* const kTables;

void AddRoutes(core::Router& router);

}  // namespace local_services::realtime
