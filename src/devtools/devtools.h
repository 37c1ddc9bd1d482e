#pragma once
// The developer tools in a build that carries them. InstallDevTools hooks them on an app before
// its start-up: the prefab tags of the tools' screens, and a watch on the player's user level.
// Whenever the level enables cheats (the operator service sets it, or the desktop's developer
// flag does) the shortcut list and the cheat panel are made, once each; the play page's
// developer overlay follows each level. A run without the flag shows and reacts to none of them.

#include <vector>

#include "ui/developer/developer_tools.h"

namespace host {
class App;
}

namespace devtools {

// `developerFlag`: a desktop run started for developers (cheats on whatever the user level).
void InstallDevTools(host::App& app, bool developerFlag = false);

// Makes the shortcut list (and with it switches the shortcuts on) once cheats are enabled; the
// user-level watch calls it, and it does nothing a second time.
void CreateDeveloperViews();

// The cheat panel's tabs of its first opening, in order (the cheat buttons first); tools add
// theirs at start-up.
std::vector<ui::CheatPadViewCreator>& DefaultCheatPadCreators();
inline const ui::CheatPadViewCreator kCheatViewCreator{"Cheat", "CheatView"};

}  // namespace devtools
