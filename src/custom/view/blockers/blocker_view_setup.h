#pragma once
// The prefab tags of the blocker and special-piece views, and the prefab of each entity class
// they draw (the pool item is named after the entity class), and the effects they make.

#include <span>

#include "custom/view/view_setup.h"

namespace custom::view {

void RegisterBlockerComponents(host::prefab::Registry& registry);
std::span<const ViewPrefab> BlockerViewPrefabs();
// The names of the pooled effects they make.
std::span<const char* const> BlockerEffects();

}  // namespace custom::view
