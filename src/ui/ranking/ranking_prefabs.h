#pragma once
// The prefab tags of the ranking screens' helpers: "HoverBubble", "MinMaxSafeArea",
// "RankingStateIndicator" (a list's loading and disconnected overlays) and
// "ElasticButtonTweener" (the springing press, apart from the kit's own "ButtonTweener").
// Registering twice changes nothing.

namespace host::prefab {
class Registry;
}

namespace ui::ranking {

void RegisterRankingComponents(host::prefab::Registry& registry);

}  // namespace ui::ranking
