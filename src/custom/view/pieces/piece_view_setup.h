#pragma once
// The prefab tags, view prefabs and pooled effects of the special, goal, jelly, lamp and creator
// views (folders pieces/, goals/, growth/, shaped/ and creators/).

#include <vector>

#include "custom/view/view_setup.h"

namespace host::prefab {
class Registry;
}

namespace custom::view {

void RegisterPieceViews(host::prefab::Registry& registry);
const std::vector<ViewPrefab>& PieceViewPrefabs();
// The effects these views take from the pool by name.
const std::vector<const char*>& PieceViewEffects();

}  // namespace custom::view
