#pragma once
// The social sign-in: a person signs in to a provider by the name they go by there and gets the
// provider's id of them and a token that vouches for it. The account service links a social id
// to an account, or hands out the account it is linked to, only with a live token of that id,
// so a device cannot name somebody else's id. A token lives for 60 days or until its sign-out.
// The provider's graph answers the signed-in person, their friends, the friends who do not play
// yet, and the requests friends send each other.

#include <cstdint>
#include <string_view>

#include "local_services/core/routes.h"

namespace local_services::social {

inline constexpr const char* kRoot = "/signin";
// How long a token vouches for its person, in seconds.
inline constexpr std::int64_t kTokenLifetime = std::int64_t{60} * 24 * 3600;

extern const char* const kTables;
// The requests people send their friends (invitations and presents), a later schema step.
extern const char* const kRequestTables;

void AddRoutes(core::Router& router);

// True when `token` is a live token that the provider issued for `socialId`.
bool Vouches(core::Db& db, std::string_view provider, std::string_view socialId, std::string_view token,
             std::int64_t now);

}  // namespace local_services::social
