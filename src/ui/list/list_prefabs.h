#pragma once
// The prefab tags of lists and pagers. The tab swiper's bases are left to the game's screens,
// which register their own subclasses.

namespace host::prefab {
class Registry;
}

namespace ui {

void RegisterListComponents(host::prefab::Registry& registry);

}  // namespace ui
