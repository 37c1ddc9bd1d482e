#pragma once
// The league's registration, and the events' group list it shares with the star rush: the
// prefab tags, the popups' folder, the row pool, the league's event user (registered at
// start-up, before the account's login that the event service listens to), the button in the
// main page's right side bar, and the finish of a season paid but not yet confirmed.

namespace host {
class App;
}
namespace host::prefab {
class Registry;
}

namespace game {

// The group list's tags, shared by the events that show one.
void RegisterEventLeaderboardComponents(host::prefab::Registry& registry);
void RegisterLeagueComponents(host::prefab::Registry& registry);
void RegisterLeagueUser();
void RegisterLeague(host::App& app);

}  // namespace game
