#pragma once
// Black Friday's place in the game (see game/seams): its offer on the main page's entry.

namespace host {
class App;
}

namespace game {

void RegisterBlackFriday(host::App& app);

}  // namespace game
