#pragma once
// The prefab tags of the dragon screens and where their popups live. Start-up calls
// InstallDragonScreens once; tools that only draw prefabs call RegisterDragonComponents.

namespace host {
class App;
}
namespace host::prefab {
class Registry;
}

namespace game {

void RegisterDragonComponents(host::prefab::Registry& registry);
void InstallDragonScreens(host::App& app);

}  // namespace game
