#pragma once
// What the game's cloud SDK reaches on a desktop: its start-up check (which also hands out the
// remote configuration), the push token registry, and the push messages an operator sends to a
// player, delivered once to each of the player's registered devices.

#include "local_services/core/routes.h"

namespace local_services::cloudsdk {

inline constexpr const char* kRoot = "/cloudsdk";
inline constexpr const char* kPushRoot = "/push";

extern const char* const kTables;

void AddRoutes(core::Router& router);

}  // namespace local_services::cloudsdk
