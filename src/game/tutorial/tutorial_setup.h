#pragma once
// Start-up of the level tutorials: the tutorial popup's tag and its prefab folder.

namespace host {
class App;
}

namespace game {

void InstallTutorials(host::App& app);

}  // namespace game
