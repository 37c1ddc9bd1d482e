/*
 * Binds prefab tags to the ranking helper components, so that attributes written on a tag fill the
 * component's references and settings.
 */
#include "ui/ranking/ranking_prefabs.h"

#include <string>

#include "host/controls/selectable.h"
#include "host/prefab/prefab.h"
#include "ui/ranking/hover_bubble.h"
#include "ui/ranking/ranking_helpers.h"
#include "ui/ranking/ranking_list.h"

namespace ui::ranking {

void RegisterRankingComponents(host::prefab::Registry& registry) {
    using host::prefab::Attribute;
    // One tag stands for the whole set: HoverBubble is added first, so finding it shows that an
    // earlier call ran. Adding it elsewhere would make this call skip the others.
    if (registry.Find("HoverBubble")) return;
    registry.Add<HoverBubble>("HoverBubble")
        .Reference<host::Node>("scaleRoot", &HoverBubble::scaleRoot)
        .Reference<host::controls::Button>("button", &HoverBubble::button)
        .Field("blockerPool",
               [](HoverBubble& c, const Attribute& a) { c.blockerPool = std::string(a.Text()); });
    registry.Add<MinMaxSafeArea>("MinMaxSafeArea");
    registry.Add<RankingStateIndicator>("RankingStateIndicator")
        .Reference<host::Node>("loading", &RankingStateIndicator::loading)
        .Reference<host::Node>("disconnected", &RankingStateIndicator::disconnected);
    registry.Add<ButtonTweener>("ElasticButtonTweener")
        .Field("tweenDuration", [](ButtonTweener& c, const Attribute& a) { c.tweenDuration = a.Float(); });
}

}  // namespace ui::ranking
