#pragma once
// The prefab tags of the page, popup and widget kit. The game registers them once at start-up,
// before the first prefab of the kit is built; so do the tools and the tests that build them.

namespace host::prefab {
class Registry;
}

namespace ui {

void RegisterComponents(host::prefab::Registry& registry);

}  // namespace ui
