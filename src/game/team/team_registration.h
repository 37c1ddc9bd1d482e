#pragma once
// Teams in the game: their screens and popups, the main page's Team tab with its badge and
// tutorial, the score sent after a won level, the cloud save's slice, and the developer cheats.

namespace host {
class App;
}

namespace game {

void RegisterTeam(host::App& app);

}  // namespace game
