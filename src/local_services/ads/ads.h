#pragma once
// The house-ad network: interstitial, rewarded and banner ads made of the game's own art. A
// request names its format, ad unit and whether the ad may be personalised ("npa" 1: it may
// not); the answer is an ad to show (its creative, how long its creative takes to load, how long
// a rewarded ad plays, whether it closes itself early, and what the impression earned) or no
// fill. Every request is recorded with its "npa" value. Developer switches make the network
// fill nothing, load slowly, fail, or cut videos short.

#include "local_services/core/routes.h"

namespace local_services::ads {

inline constexpr const char* kRoot = "/ads";

extern const char* const kTables;
// The running counts of what the network served.
extern const char* const kCountTables;

void AddRoutes(core::Router& router);

}  // namespace local_services::ads
