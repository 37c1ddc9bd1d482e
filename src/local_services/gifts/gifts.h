#pragma once
// Gifts held for a player until received: each is listed until the player's device says it has
// received it, and is received once. A device may name its receipt (a token of its own making):
// the same receipt sent again, after a kill or a lost answer, is answered as taken, so the device
// learns that the gifts are its to grant; any other receipt of a received gift is refused.

#include "local_services/core/routes.h"

namespace local_services::gifts {

inline constexpr const char* kRoot = "/wendrow";

extern const char* const kTables;
// The receipt each received gift was taken under.
extern const char* const kReceiptTables;

void AddRoutes(core::Router& router);

}  // namespace local_services::gifts
