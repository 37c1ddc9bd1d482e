#pragma once
// Content storage: the objects of downloadable bundles and the documents that list their
// versions, as the game's content delivery reads them. What it holds is the game's content, the
// same for every player, so reading takes no key; only the developer routes publish.

#include "local_services/core/routes.h"

namespace local_services::storage {

inline constexpr const char* kRoot = "/storage";
// The largest object the developer route publishes (its Base64 stays within the body bound).
inline constexpr std::size_t kMaxObjectBytes = 700 << 10;

extern const char* const kTables;

void AddRoutes(core::Router& router);

}  // namespace local_services::storage
