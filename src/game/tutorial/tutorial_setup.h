#pragma once
// Start-up of the tutorials: the level tutorial's and the feature tutorials' tags and prefab folder.

namespace host {
class App;
}

namespace game {

void InstallTutorials(host::App& app);

}  // namespace game
