#pragma once
// The help desk: the support screens a player opens (with the details the device sends along),
// the device's push token, the help desk's own pushes handed to it, and the count of support
// replies the player has not read. The FAQ is a page it serves.

#include "local_services/core/routes.h"

namespace local_services::helpdesk {

inline constexpr const char* kRoot = "/helpdesk";

extern const char* const kTables;

void AddRoutes(core::Router& router);

}  // namespace local_services::helpdesk
