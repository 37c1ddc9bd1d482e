#pragma once
// The star rush's screens: their prefab tags, the popups' folder, the row pool and the side bar's
// "Rush" button in the right bar.

namespace host {
class App;
}
namespace host::prefab {
class Registry;
}

namespace game {

void RegisterRushScreenComponents(host::prefab::Registry& registry);
void RegisterRushScreens(host::App& app);

}  // namespace game
