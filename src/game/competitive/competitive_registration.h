#pragma once
// The competitive events' one registration: the race's and the star rush's event users (the rush
// first, then the race; the league's user goes between them once it exists), their prefab tags,
// popup folder and pools, the managers' start, and their places in the game's seams: a won
// level's submits, the clear and fail popups' race banner, the main page's race button and entry
// checks.

namespace host {
class App;
}
namespace host::prefab {
class Registry;
}

namespace game {

void RegisterCompetitiveComponents(host::prefab::Registry& registry);
void RegisterCompetitive(host::App& app);

}  // namespace game
