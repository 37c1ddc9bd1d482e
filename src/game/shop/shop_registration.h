#pragma once
// The shop's places in the game (see game/seams): the payer flag in the cloud save, and its cheat.

namespace host {
class App;
}

namespace game {

void RegisterShop(host::App& app);

}  // namespace game
