#pragma once
// The competitive events: seasons of the race, the star rush and the league, whose players are
// ranked in groups filled up with simulated rivals. A device takes part under the account that
// first named it; the season documents' jobs run on the services' clock, caught up whenever a
// group or season is read, so moving the clock forward plays out whatever time has passed.

#include "local_services/core/routes.h"

namespace local_services::ranking {

inline constexpr const char* kRoot = "/varda";

extern const char* const kTables;

void AddRoutes(core::Router& router);

}  // namespace local_services::ranking
