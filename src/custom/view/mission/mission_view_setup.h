#pragma once
// The goal display's prefab tags and pooled effects.

#include <vector>

namespace host::prefab {
class Registry;
}

namespace custom::view {

void RegisterMissionComponents(host::prefab::Registry& registry);
// The effects of the goal display, each from content/prefabs/board/effects/<name>.xml.
const std::vector<const char*>& MissionViewEffects();

}  // namespace custom::view
