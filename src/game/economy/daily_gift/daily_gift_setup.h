#pragma once
// The daily gift, the welcome-back popup and the day check: their prefab tags, where their
// prefabs live (content/prefabs/daily_gift/), the day check on the app's frames and the record of
// being online. Start-up calls InstallDailyGift(app) once.

namespace host {
class App;
}
namespace host::prefab {
class Registry;
}

namespace game {

void RegisterDailyGiftComponents(host::prefab::Registry& registry);
void InstallDailyGift(host::App& app);

}  // namespace game
