/*
 * Binds the prefab tags and attributes of the scrolling lists, pagers and drag handlers to their
 * components. One call fills the registry it is given, tag by tag, with functions that parse an
 * attribute and store it through a member or a setter. The three components that are themselves
 * kinds of scroll view are then linked to the "ScrollView" tag, while the rest stand on their own.
 * Nothing here builds a list or a grid; it just hands the components their settings.
 */
#include "ui/list/list_prefabs.h"

#include "host/prefab/prefab.h"
#include "ui/list/level_grid.h"
#include "ui/list/scroll_page.h"
#include "ui/list/scroll_snap.h"
#include "ui/list/tab_swiper.h"
#include "ui/list/table_view.h"

namespace ui {

// Each tag and attribute string is what prefabs spell, so changing one breaks them, whereas the
// C++ names behind the strings are free to change.
void RegisterListComponents(host::prefab::Registry& registry) {
    using host::prefab::Attribute;
    registry.Add<TableView>("TableView")
        .Field("itemAlign",
               [](TableView& c, const Attribute& a) {
                   // Prefabs use the spellings in this table, which begin in lower case, not the
                   // enumerator names. A new alignment needs a row here before a prefab can ask
                   // for it.
                   c.itemAlign = a.Enum<ItemAlign>(
                       {{"leftOrTop", ItemAlign::LeftOrTop}, {"rightOrBottom", ItemAlign::RightOrBottom}});
               })
        .Field("spacing", [](TableView& c, const Attribute& a) { c.spacing = a.Vec2(); });
    // Ties the tag to "ScrollView" by both type and name, so the second string has to match the
    // one given to Add above.
    registry.Inherit<host::controls::ScrollView, TableView>("ScrollView", "TableView");

    // The alignment, interval and offset of the indicators go through the component's setters; the
    // other attributes of this tag are written straight to its members.
    registry.Add<HorizontalScrollRectSnap>("HorizontalScrollRectSnap")
        .Reference<host::Node>("eventListener", &HorizontalScrollRectSnap::eventListener)
        .Field("activeIcon",
               [](HorizontalScrollRectSnap& c, const Attribute& a) { c.activeIcon = a.Sprite(); })
        .Field("deactiveIcon",
               [](HorizontalScrollRectSnap& c, const Attribute& a) { c.deactiveIcon = a.Sprite(); })
        .Field(
            "itemIndicatorAlign",
            [](HorizontalScrollRectSnap& c, const Attribute& a) {
                // "disable" is a value like the other two, so a prefab can ask for no indicators
                // explicitly.
                c.SetItemIndicatorAlign(a.Enum<ItemIndicatorAlign>({{"disable", ItemIndicatorAlign::Disable},
                                                                    {"top", ItemIndicatorAlign::Top},
                                                                    {"bottom", ItemIndicatorAlign::Bottom}}));
            })
        .Field("indicatorInterval",
               [](HorizontalScrollRectSnap& c, const Attribute& a) { c.SetIndicatorInterval(a.Float()); })
        .Field("indicatorOffset",
               [](HorizontalScrollRectSnap& c, const Attribute& a) { c.SetIndicatorOffset(a.Float()); })
        .Field("useScreenSpacing",
               [](HorizontalScrollRectSnap& c, const Attribute& a) { c.useScreenSpacing = a.Bool(); })
        .Field("snapSpeed", [](HorizontalScrollRectSnap& c, const Attribute& a) { c.snapSpeed = a.Float(); })
        .Field("useSwipeBySpeed",
               [](HorizontalScrollRectSnap& c, const Attribute& a) { c.useSwipeBySpeed = a.Bool(); })
        .Field("swipeThresholdTime",
               [](HorizontalScrollRectSnap& c, const Attribute& a) { c.swipeThresholdTime = a.Float(); })
        .Field("swipeSensitivity",
               [](HorizontalScrollRectSnap& c, const Attribute& a) { c.swipeSensitivity = a.Float(); });
    registry.Inherit<host::controls::ScrollView, HorizontalScrollRectSnap>("ScrollView",
                                                                           "HorizontalScrollRectSnap");

    // Has no link to "ScrollView": it is a plain component that looks for a
    // HorizontalScrollRectSnap on its own node. The two templates are kept as prefab names and
    // first instantiated during a rebuild. The three counts use setters that raise negatives to 0,
    // so width="-2" is stored as 0 and Rebuild() then shows no pages. Setting them does not
    // rebuild the grid.
    registry.Add<ScrollRectLevel>("ScrollRectLevel")
        .Reference<host::Node>("eventListener", &ScrollRectLevel::eventListener)
        .Field("pageTemplate", [](ScrollRectLevel& c, const Attribute& a) { c.pageTemplate = a.Text(); })
        .Field("levelTemplate", [](ScrollRectLevel& c, const Attribute& a) { c.levelTemplate = a.Text(); })
        .Field("pageCount", [](ScrollRectLevel& c, const Attribute& a) { c.SetPageCount(a.Int()); })
        .Field("width", [](ScrollRectLevel& c, const Attribute& a) { c.SetWidth(a.Int()); })
        .Field("height", [](ScrollRectLevel& c, const Attribute& a) { c.SetHeight(a.Int()); });

    // The page gap is read as a whole number, unlike the indicator gap and the thresholds, which
    // may have fractions.
    registry.Add<ScrollPage>("ScrollPage")
        .Field("contentSize",
               [](ScrollPage& c, const Attribute& a) {
                   // Chooses between two named size sources; the text is matched against this
                   // table, so the lower-case words are part of the prefab format.
                   c.contentSize = a.Enum<PageContentSize>(
                       {{"local", PageContentSize::Local}, {"viewport", PageContentSize::Viewport}});
               })
        .Field("pageGap", [](ScrollPage& c, const Attribute& a) { c.pageGap = a.Int(); })
        .Field("transferSpeed", [](ScrollPage& c, const Attribute& a) { c.transferSpeed = a.Float(); })
        .Field("swipeMoveThreshold",
               [](ScrollPage& c, const Attribute& a) { c.swipeMoveThreshold = a.Float(); })
        .Field("swipeTimeThreshold",
               [](ScrollPage& c, const Attribute& a) { c.swipeTimeThreshold = a.Float(); })
        .Field("useIndicator", [](ScrollPage& c, const Attribute& a) { c.useIndicator = a.Bool(); })
        .Field("indicatorGap", [](ScrollPage& c, const Attribute& a) { c.indicatorGap = a.Float(); })
        .Field("indicatorFromScroll",
               [](ScrollPage& c, const Attribute& a) { c.indicatorFromScroll = a.Float(); })
        .Field("indicatorPosition",
               [](ScrollPage& c, const Attribute& a) {
                   c.indicatorPosition = a.Enum<IndicatorPosition>(
                       {{"top", IndicatorPosition::Top}, {"bottom", IndicatorPosition::Bottom}});
               })
        .Field("indicatorSelected",
               [](ScrollPage& c, const Attribute& a) { c.indicatorSelected = a.Sprite(); })
        .Field("indicatorUnselected",
               [](ScrollPage& c, const Attribute& a) { c.indicatorUnselected = a.Sprite(); });
    registry.Inherit<host::controls::ScrollView, ScrollPage>("ScrollView", "ScrollPage");

    // The other scroll view is referenced by its base type, so it can be any component derived
    // from ScrollView. The drag threshold is a whole number.
    registry.Add<SecondScrollRect>("SecondScrollRect")
        .Reference<host::controls::ScrollView>("otherScrollRect", &SecondScrollRect::otherScrollRect)
        .Field("orderScrollDragThreshold",
               [](SecondScrollRect& c, const Attribute& a) { c.orderScrollDragThreshold = a.Int(); });
    // Its one setting is a fraction-capable number, and it needs no reference to another component
    // in the prefab.
    registry.Add<SwipeConflictHandler>("SwipeConflictHandler")
        .Field("dragSensitivity",
               [](SwipeConflictHandler& c, const Attribute& a) { c.dragSensitivity = a.Float(); });
}

}  // namespace ui
