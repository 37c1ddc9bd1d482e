#pragma once
// The competitive events' start-up: the race's and the star rush's event users (the rush first,
// then the race; the league's user goes between them once it exists), their prefab tags, popup
// folder and pools, and their places in the game's seams.

namespace host {
class App;
}
namespace host::prefab {
class Registry;
}

namespace game {

void RegisterCompetitiveComponents(host::prefab::Registry& registry);
// Registers the rush user and then the race user with the event service.
void RegisterCompetitiveUsers();
void InstallCompetitive(host::App& app);

}  // namespace game
