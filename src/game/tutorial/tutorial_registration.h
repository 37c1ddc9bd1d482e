#pragma once
// The feature tutorials' place in the cloud save (see game/seams): a restored game has met the
// introductions of the features its progress opened, and meets the others when they come.

namespace host {
class App;
}

namespace game {

void RegisterTutorials(host::App& app);

}  // namespace game
