#pragma once
// The setting panels' prefab tags, and which panel edits each global setting.

namespace host {
class App;
namespace prefab {
class Registry;
}
}  // namespace host

namespace devtools {

void RegisterPanelComponents(host::prefab::Registry& registry);
// The tags, and the inspector's map from global setting to panel.
void InstallSettingPanels(host::App& app);

}  // namespace devtools
