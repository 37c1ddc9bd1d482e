#pragma once
// The economy's screens: the status overlay with its counters, the double-score badge, reward
// drawers, gauges and the reward-received popup. Start-up calls InstallEconomyViews(app) once;
// the tools and tests that only build prefabs register the tags with RegisterEconomyViewComponents.

namespace host {
class App;
}
namespace host::prefab {
class Registry;
}

namespace game {

void RegisterEconomyViewComponents(host::prefab::Registry& registry);
// The tags, the reward drawers' pool and where the economy's popups live.
void InstallEconomyViews(host::App& app);

}  // namespace game
