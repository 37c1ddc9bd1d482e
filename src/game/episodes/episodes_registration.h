#pragma once
// The episodes' places in the game (see game/seams): a won level's magic power and its row on the clear
// popup, the home tab's scene, the unlock popup and the episode button's tutorial on the main page, the
// episode's progress in the cloud save, and their cheats and cheat panel tab.

namespace host {
class App;
}

namespace game {

void RegisterEpisodes(host::App& app);

}  // namespace game
