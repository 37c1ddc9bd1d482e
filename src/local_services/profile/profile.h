#pragma once
// The player profile: one record per account and app, with the purchases the app reported, a
// payer flag, a map of the app's own data and time stamps. A record can be linked to a social id
// that is linked to the same account, and the social id then reads the records of every account
// it was linked with: the statistics of one person across installs.

#include "local_services/core/routes.h"

namespace local_services::profile {

inline constexpr const char* kRoot = "/tibbet/user";

extern const char* const kTables;

void AddRoutes(core::Router& router);

}  // namespace local_services::profile
