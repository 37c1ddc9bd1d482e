#pragma once
// Every feature plugged into the places where features meet (game/seams), once per app. The
// order of the calls below is only the order within one order value of a seam: each entry
// carries its own place in its list.

namespace host {
class App;
}

namespace game {

// Fills the app's seams; a second call on the same app does nothing.
void RegisterFeatures(host::App& app);

}  // namespace game
