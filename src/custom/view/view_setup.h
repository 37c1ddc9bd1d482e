#pragma once
// What the game's board views add to an app: their prefab tags, the pool items of the entity
// views (each entity class to the prefab of its view), and the views' move strategies as the
// rules' initializers make them. The game, glimmerfall-drive and the tests call each once.

namespace host::prefab {
class Registry;
}

namespace custom::view {

// The prefab tags of the game's board views and effects.
void RegisterComponents(host::prefab::Registry& registry);

// Registers, for every entity class the game draws, the pool item named after that class with
// the view's prefab under content/prefabs/board/, and the board's effects under board/effects/.
// Items already registered are kept.
void RegisterViewPools();

// The prefab of each entity class's view, in registration order.
struct ViewPrefab {
    const char* entityClass;
    const char* prefab;
};
const ViewPrefab* ViewPrefabs(int& count);

}  // namespace custom::view
