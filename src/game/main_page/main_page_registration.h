#pragma once
// The main page's own places among the features (see game/seams): the star chest's star for a won level, the
// popups of the wallet's features on its entry (the dragons, the rating, the welcome back, the daily gift),
// and the cheats of its tutorial, the daily gift and the dragons.

namespace host {
class App;
}

namespace game {

void RegisterMainPage(host::App& app);

}  // namespace game
