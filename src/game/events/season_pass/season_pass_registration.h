#pragma once
// The season pass's places in the game (see game/seams): a won level's keys, its popups and tutorial on the
// main page, its state in the cloud save, and its cheats.

namespace host {
class App;
}

namespace game {

void RegisterSeasonPass(host::App& app);

}  // namespace game
