#pragma once
// Start-up's hook for the episodes: the prefab tags of the scenes, pages and popups, the
// renovation page served as "RenovationPage", the popups' prefab folder and the picture the
// splash draws; and the keeper of the episode scene in the main scene.

namespace host {
class App;
class Scene;
}  // namespace host
namespace host::prefab {
class Registry;
}

namespace game::episode {

void RegisterEpisodeComponents(host::prefab::Registry& registry);
void InstallEpisodes(host::App& app);
// The root "RenovationManager" of `scene`: the keeper of the episode scene that the home tab and
// the renovation page borrow, kept for the whole run.
void AddSceneKeeper(host::Scene& scene);

}  // namespace game::episode
