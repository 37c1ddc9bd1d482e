#pragma once
// The piggy bank's places in the game (see game/seams): a won level's coins go in, its popup greets the
// player on the main page, its coins follow the cloud save, and its cheat.

namespace host {
class App;
}

namespace game {

void RegisterPiggyBank(host::App& app);

}  // namespace game
