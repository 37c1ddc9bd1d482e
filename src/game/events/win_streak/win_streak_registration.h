#pragma once
// The win streak's places in the game (see game/seams): the clear and fail popups book it, the
// continue popup shows it at stake, it is lost when the app goes mid-level, its presents go onto
// the next board, its popup and tutorial greet the player on the main page, and its count goes
// into the cloud save.

namespace host {
class App;
}

namespace game {

void RegisterWinStreak(host::App& app);

}  // namespace game
