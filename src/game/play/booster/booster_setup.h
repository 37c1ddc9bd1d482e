#pragma once
// Installing the boosters in an app: the prefab tags of the booster buttons, holders, hit
// animations and the booster store popup, the pools of the hit animations, and where the popup's
// prefab lives. Start-up calls InstallBoosters once, after the interface kit's components.

namespace host {
class App;
}
namespace host::prefab {
class Registry;
}

namespace game {

void RegisterBoosterComponents(host::prefab::Registry& registry);
void InstallBoosters(host::App& app);

}  // namespace game
