#pragma once
// Prefab tags of the screen, safe-area and sorting helpers:
//   <CustomSafeArea top="true" bottom="true"/>, <SimpleSafeArea type="Move" move="Down" sensitivity="1"/>,
//   <CanvasUpdateChildrenOrder orderStep="10" orderedChildren="Front,Glow"/>,
//   <CanvasUpdateSortingOrder parentCanvas="Board" additionalSortingOrder="5"/>, <SortingOrderAutoUpdate/>,
//   <LayoutSizeUpdater layouts="List"/>, <SpriteMaskScaler maskSize="100"/>, <TransformTracer
//   target="Anchor"/>, <ScreenshotManager renderCam="Camera" canvas="Canvas" blurCurtain="Blur"
//   blackCurtain="Black"/>.
// Lists of paths are comma separated and lead from the component's node.

namespace host::prefab {
class Registry;
}

namespace ui {

void RegisterScreenComponents(host::prefab::Registry& registry);

}  // namespace ui
