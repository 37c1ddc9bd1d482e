#pragma once
// The offer bundles' places in the game (see game/seams): the offer the main page pops on entry, the buy
// counters in the cloud save, and their cheats.

namespace host {
class App;
}

namespace game {

void RegisterBundles(host::App& app);

}  // namespace game
