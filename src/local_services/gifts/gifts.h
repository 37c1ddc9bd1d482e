#pragma once
// Gifts held for a player until received: each is listed until the player's device says it has
// received it, and is received once.

#include "local_services/core/routes.h"

namespace local_services::gifts {

inline constexpr const char* kRoot = "/wendrow";

extern const char* const kTables;

void AddRoutes(core::Router& router);

}  // namespace local_services::gifts
