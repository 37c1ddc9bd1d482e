#pragma once
// The consent module's screens are not popups: each is a prefab placed at the top of the screen
// over the screen lock (which the steps hold while they wait) and kept across scene loads.

#include <string_view>

namespace host {
class Node;
}

namespace platform::consent {

// The consent screens sort over the screen lock and under the ads.
inline constexpr int kConsentSortingOrder = 32200;

// An instance of `prefab` over everything, taking presses while the screen lock holds; null
// (with the prefab's errors logged) when it does not load.
host::Node* ShowOverLock(std::string_view prefab, std::string_view name);

}  // namespace platform::consent
