#pragma once
// The leaderboard's registration: its screen's tags, the popup's folder and the row pools, its
// button in the main page's left side bar, the game's hooks of the leaderboard service (installed
// at start-up with the service, before the account's login it waits for), the first upload of an
// earlier player's level once the service is ready, and the upload after every won level.

namespace host {
class App;
}
namespace host::prefab {
class Registry;
}

namespace game {

void RegisterLeaderboardComponents(host::prefab::Registry& registry);
void RegisterLeaderboard(host::App& app);

}  // namespace game
