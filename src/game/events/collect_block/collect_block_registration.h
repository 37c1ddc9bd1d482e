#pragma once
// The collect-block week's places in the game (see game/seams): the level's count starts afresh, the clear
// popup shows what the level gathered, a loss takes it, the continue popup shows it at stake, its popups and
// tutorial greet the player on the main page, its tutorial mark follows the cloud save, and its cheats.

namespace host {
class App;
}

namespace game {

void RegisterCollectBlock(host::App& app);

}  // namespace game
