#pragma once
// The daily quest's places in the game (see game/seams): what a won level counts toward it, and its claim on
// the main page's entry.

namespace host {
class App;
}

namespace game {

void RegisterDailyMission(host::App& app);

}  // namespace game
