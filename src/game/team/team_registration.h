#pragma once
// Teams in the game: their screens and popups, the main page's Team tab with its badge and
// tutorial, the score sent after a won level, what an empty inbox offers, and the cloud save's
// slice.

namespace host {
class App;
}

namespace game {

void RegisterTeam(host::App& app);

}  // namespace game
