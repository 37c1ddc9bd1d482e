#pragma once
// Prefab tags of the level themes and the title block:
//   <TitleHolder levelIndexText="Title" bg="Back" hardLevelBG="HardBack" fireHolder="Fire"/>,
//   <FireHolder hardFire="Hard" superHardFire="VeryHard"/>,
//   <ThemeApplier images="..." texts="..." objects="..." transforms="..." rects="..."/> (see
//   theme_applier.h).

namespace host::prefab {
class Registry;
}

namespace ui {

void RegisterThemeComponents(host::prefab::Registry& registry);

}  // namespace ui
