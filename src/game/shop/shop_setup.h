#pragma once
// The shop's screens: the shop popup and tab, the store cells, the purchase answers and the
// inventory. Start-up calls InstallShop(app) once; tools and tests that only build prefabs
// register the tags with RegisterShopComponents.

namespace host {
class App;
}
namespace host::prefab {
class Registry;
}

namespace game {

void RegisterShopComponents(host::prefab::Registry& registry);
// The tags, the cells' pools and where the shop's popups live; the main page's installation
// calls it, since the page holds the shop tab.
void InstallShop(host::App& app);

}  // namespace game
