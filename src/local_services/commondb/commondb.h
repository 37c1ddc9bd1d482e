#pragma once
// The shared key-value store: one copy per player of three maps (whole numbers, decimals and
// texts, each its own name space), read whole, updated by key or replaced whole.

#include "local_services/core/routes.h"

namespace local_services::commondb {

inline constexpr const char* kRoot = "/commondb";

extern const char* const kTables;

void AddRoutes(core::Router& router);

}  // namespace local_services::commondb
