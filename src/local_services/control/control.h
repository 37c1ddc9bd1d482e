#pragma once
// The control center: per player the device's user level and the operator's messages, answered
// to the profile request. The request's parameters come as one encrypted query value and the
// answer goes back encrypted, under the key and IV the services were started with; without them
// the profile answers 503. Messages stay listed: the device marks what it has used.

#include "local_services/core/cipher.h"
#include "local_services/core/routes.h"

namespace local_services::control {

inline constexpr const char* kRoot = "/control";
// The user level of a player the operator has not set one for.
inline constexpr int kDefaultUserLv = 1024;

extern const char* const kTables;
// The used mark of each message, kept per account.
extern const char* const kUsedMarkTables;

void AddRoutes(core::Router& router, core::CipherKey key);

}  // namespace local_services::control
