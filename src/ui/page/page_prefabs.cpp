/*
 * Tells the prefab registry which tags build the page, overlay, curtain, badge and button
 * components, and how their attributes reach the fields. References bind an attribute to a member
 * by pointer, while the other fields go through small lambdas that convert the attribute first.
 */
#include "ui/page/page_prefabs.h"

#include "host/prefab/prefab.h"
#include "host/text/label.h"
#include "ui/badge/badge.h"
#include "ui/page/overlay.h"
#include "ui/page/page_utility.h"
#include "ui/widgets/button_helpers.h"

namespace ui {

namespace {

// Splits at commas and drops empty items without trimming spaces: "a,,b," gives "a" and "b", and
// an empty text gives an empty list.
std::vector<std::string> ListOf(std::string_view text) {
    std::vector<std::string> items;
    std::size_t start = 0;
    while (start <= text.size()) {
        // With no comma left, find returns npos and the minimum turns it into the text's length;
        // start then becomes length + 1, which ends the loop.
        const std::size_t end = std::min(text.find(',', start), text.size());
        if (end > start) items.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return items;
}

}  // namespace

void RegisterPageComponents(host::prefab::Registry& registry) {
    using host::prefab::Attribute;
    registry.Add<PageParent>("PageParent");
    registry.Add<OverlayParent>("OverlayParent");
    registry.Add<BackgroundTransition>("BackgroundTransition")
        .Reference<host::Node>("fadeCanvas", &BackgroundTransition::fadeCanvas)
        .Reference<host::Node>("backgroundCurtain", &BackgroundTransition::backgroundCurtain)
        .Reference<host::Node>("loading", &BackgroundTransition::loading);

    registry.Add<Badge>("Badge")
        .Field("type", [](Badge& c, const Attribute& a) { c.type = BadgeType::Named(a.Text()); })
        .Field("size", [](Badge& c, const Attribute& a) { c.size = BadgeSize::Named(a.Text()); })
        .Field("isShownCount", [](Badge& c, const Attribute& a) { c.isShownCount = a.Bool(); })
        .Field("paths", [](Badge& c, const Attribute& a) { c.paths = ListOf(a.Text()); });
    registry.Add<NumberBadge>("NumberBadge")
        .Reference<host::Node>("badgeRoot", &NumberBadge::badgeRoot)
        .Reference<host::text::Label>("numberText", &NumberBadge::numberText);

    registry.Add<ButtonGraphics>("ButtonGraphics")
        .Field("fadeDuration", [](ButtonGraphics& c, const Attribute& a) { c.fadeDuration = a.Float(); });
    // Lets the ButtonGraphics tag take the attributes of its Button base too, so only its own
    // field is listed above.
    registry.Inherit<host::controls::Button, ButtonGraphics>("Button", "ButtonGraphics");
    registry.Add<SelectableEffectShadow>("SelectableEffectShadow");
}

}  // namespace ui
