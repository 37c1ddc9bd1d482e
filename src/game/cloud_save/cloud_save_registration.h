#pragma once
// The cloud save's places in the game (see game/seams): the document's own slices (the wallet, boosters,
// progress, lives, the mails and the daily gift, with the dragons and the boosters' tutorial set after them),
// and the offer to keep progress with a social account on the main page's entry.

namespace host {
class App;
}

namespace game {

void RegisterCloudSave(host::App& app);

}  // namespace game
