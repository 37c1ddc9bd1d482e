#pragma once
// The daily spin's places in the game (see game/seams): its announcement and tutorial on the main page.

namespace host {
class App;
}

namespace game {

void RegisterDailySpin(host::App& app);

}  // namespace game
