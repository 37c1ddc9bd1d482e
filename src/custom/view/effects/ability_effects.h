#pragma once
// The pooled effects that the ability handlers show, each from
// content/prefabs/board/effects/<name>.xml, and the prefab tags those effects carry.

#include <vector>

namespace host::prefab {
class Registry;
}

namespace custom::view {

const std::vector<const char*>& AbilityEffects();
void RegisterAbilityEffectComponents(host::prefab::Registry& registry);

}  // namespace custom::view
