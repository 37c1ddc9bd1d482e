#pragma once
// The level's popups, the play mask and the play scene's settings panel: their prefab tags, where
// their prefabs live (content/prefabs/popups/play/), the effects they take by name, and what the
// heart store asks of the continue offer. Start-up calls it once, with the app running, before the
// first level popup opens; so do the tools and tests that build them.

namespace host::prefab {
class Registry;
}

namespace game {

void InstallPlayPopups(host::prefab::Registry& registry);
// The prefab tags alone: for a scene that holds the settings panel or the play mask, without the
// popups themselves.
void RegisterPlayPopupComponents(host::prefab::Registry& registry);

}  // namespace game
