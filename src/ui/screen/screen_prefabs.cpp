/*
 * Ties prefab tags to the screen, sorting and snapshot components and says how each attribute's
 * text becomes a member's value. References are bound to handles by the registry, while lists of
 * node paths are kept as text and looked up later by the component itself, when its children
 * exist.
 */
#include "ui/screen/screen_prefabs.h"

#include <string>
#include <vector>

#include "foundation/utility/text.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "ui/screen/screen_helpers.h"
#include "ui/screen/snapshots.h"

namespace ui {

namespace {

using host::prefab::Attribute;

std::vector<std::string> Paths(std::string_view text) {
    return foundation::SplitList(text, ',');
}

}  // namespace

void RegisterScreenComponents(host::prefab::Registry& registry) {
    registry.Add<CustomSafeArea>("CustomSafeArea")
        .Field("top", [](CustomSafeArea& c, const Attribute& a) { c.top = a.Bool(); })
        .Field("bottom", [](CustomSafeArea& c, const Attribute& a) { c.bottom = a.Bool(); });
    registry.Add<SimpleSafeArea>("SimpleSafeArea")
        .Field("sensitivity",
               [](SimpleSafeArea& c, const Attribute& a) {
                   c.sensitivity = a.Float();
                   // Both ends pass: 0 and 2 are accepted, 2.5 is reported against the attribute.
                   if (c.sensitivity < 0 || c.sensitivity > 2) a.Fail("is outside 0 to 2");
               })
        .Field("move",
               [](SimpleSafeArea& c, const Attribute& a) {
                   c.move = a.Enum<SimpleSafeArea::Direction>(
                       {{"Down", SimpleSafeArea::Direction::Down}, {"Up", SimpleSafeArea::Direction::Up}});
               })
        .Field("type", [](SimpleSafeArea& c, const Attribute& a) {
            c.type = a.Enum<SimpleSafeArea::Type>({{"Move", SimpleSafeArea::Type::Move},
                                                   {"Expand", SimpleSafeArea::Type::Expand},
                                                   {"Shrink", SimpleSafeArea::Type::Shrink}});
        });
    registry.Add<CanvasUpdateChildrenOrder>("CanvasUpdateChildrenOrder")
        .Field("orderStep", [](CanvasUpdateChildrenOrder& c, const Attribute& a) { c.orderStep = a.Int(); })
        .Field("orderedChildren", [](CanvasUpdateChildrenOrder& c, const Attribute& a) {
            // Replaces the path list, in the order written: with a step of 10 over a canvas at 0,
            // "Front,Glow" sorts Front at 10 and Glow at 20, provided no handles are listed before
            // them.
            c.orderedChildPaths = Paths(a.Text());
        });
    // The component's own canvas has no attribute: it is looked up on the same object.
    registry.Add<CanvasUpdateSortingOrder>("CanvasUpdateSortingOrder")
        .Reference<host::render::Canvas>("parentCanvas", &CanvasUpdateSortingOrder::parentCanvas)
        .Field("additionalSortingOrder",
               [](CanvasUpdateSortingOrder& c, const Attribute& a) { c.additionalSortingOrder = a.Int(); });
    registry.Add<SortingOrderAutoUpdate>("SortingOrderAutoUpdate");
    // The attribute fills the paths, not the handles of the same name; RebuildWhenActive turns the
    // paths into handles and empties the list.
    registry.Add<LayoutSizeUpdater>("LayoutSizeUpdater")
        .Field("layouts", [](LayoutSizeUpdater& c, const Attribute& a) { c.layoutPaths = Paths(a.Text()); });
    registry.Add<SpriteMaskScaler>("SpriteMaskScaler")
        .Field("maskSize", [](SpriteMaskScaler& c, const Attribute& a) { c.maskSize = a.Float(); });
    registry.Add<TransformTracer>("TransformTracer")
        .Reference<host::Node>("target", &TransformTracer::target);
    // TakeScreenshot checks each of these before use, so a prefab may leave some out; without
    // renderCam the target is returned undrawn.
    registry.Add<ScreenshotManager>("ScreenshotManager")
        .Reference<host::render::Camera>("renderCam", &ScreenshotManager::renderCam)
        .Reference<host::render::Canvas>("canvas", &ScreenshotManager::canvas)
        .Reference<host::Node>("blurCurtain", &ScreenshotManager::blurCurtain)
        .Reference<host::Node>("blackCurtain", &ScreenshotManager::blackCurtain);
}

}  // namespace ui
