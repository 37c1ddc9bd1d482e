#pragma once
// Start-up's hook for teams: the prefab tags of the team screens and popups, their pools and
// the popups' prefab folder (content/prefabs/team/).

namespace host {
class App;
}
namespace host::prefab {
class Registry;
}

namespace game::team {

void RegisterTeamComponents(host::prefab::Registry& registry);
void InstallTeam(host::App& app);

}  // namespace game::team
