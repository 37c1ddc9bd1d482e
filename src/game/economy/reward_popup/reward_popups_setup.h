#pragma once
// The reward popup, the reward chest and the chest popup: their prefab tags and where their
// prefabs live (content/prefabs/reward_popup/). Start-up calls InstallRewardPopups(app) once.

namespace host {
class App;
}
namespace host::prefab {
class Registry;
}

namespace game {

void RegisterRewardPopupComponents(host::prefab::Registry& registry);
void InstallRewardPopups(host::App& app);

}  // namespace game
