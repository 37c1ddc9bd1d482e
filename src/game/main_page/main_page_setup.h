#pragma once
// What the main page adds to an app: its prefab tags, the name its page prefab is found by
// ("MainPage"), and the folder of its popups (content/prefabs/main_page/). Start-up calls
// InstallMainPage once; the drawing tool and tests that only build prefabs register the tags.

namespace host {
class App;
}
namespace host::prefab {
class Registry;
}

namespace game {

void RegisterMainPageComponents(host::prefab::Registry& registry);
void InstallMainPage(host::App& app);

}  // namespace game
