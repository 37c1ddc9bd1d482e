#pragma once
// Accounts: a device makes an account once and logs in with it at every later start; social
// ids link to an account so that another device can reach it.

#include "local_services/core/routes.h"

namespace local_services::accounts {

inline constexpr const char* kLoginRoot = "/orlim/login";
inline constexpr const char* kSocialRoot = "/orlim/social";

extern const char* const kTables;

void AddRoutes(core::Router& router);

}  // namespace local_services::accounts
