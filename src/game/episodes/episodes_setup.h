#pragma once
// Start-up's hook for the episodes: the prefab tags of the scenes, pages and popups, the
// renovation page served as "RenovationPage", and the popups' prefab folder.

namespace host {
class App;
}
namespace host::prefab {
class Registry;
}

namespace game::episode {

void RegisterEpisodeComponents(host::prefab::Registry& registry);
void InstallEpisodes(host::App& app);

}  // namespace game::episode
