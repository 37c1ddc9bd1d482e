#pragma once

namespace host {
class App;
}

namespace game {

// The tags and prefab folder of cloud save's popups. Start-up calls it once.
void InstallCloudSave(host::App& app);

}  // namespace game
