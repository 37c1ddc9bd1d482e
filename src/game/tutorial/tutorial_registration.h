#pragma once
// The feature tutorials' place in the cloud save (see game/seams): a restored game leaves the teams' tutorial
// to come.

namespace host {
class App;
}

namespace game {

void RegisterTutorials(host::App& app);

}  // namespace game
