#pragma once
// What the game's board views add to an app: their prefab tags, the pool items of the entity
// views (each entity class to the prefab of its view) and of the board's effects and frame, and
// the views' move strategies as the rules' initializers make them.

namespace host {
class App;
}
namespace host::prefab {
class Registry;
}

namespace custom::view {

// All three below, once per app before the first board: what the game's start-up calls.
void InstallBoardViews(host::App& app);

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
