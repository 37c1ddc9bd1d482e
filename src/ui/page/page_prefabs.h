#pragma once
// Prefab tags of pages, overlays, the curtain and the small widgets:
//   <PageParent/>, <OverlayParent/>,
//   <BackgroundTransition fadeCanvas="FadeCanvas" backgroundCurtain="..." loading="..."/>,
//   <Badge type="RedDot" size="Small" isShownCount="true" paths="inbox,team/send_heart"/>,
//   <NumberBadge badgeRoot="Dot" numberText="Dot/Count"/>,
//   <ButtonGraphics fadeDuration="0.1" .../> (and every field of a Button),
//   <SelectableEffectShadow/>.

namespace host::prefab {
class Registry;
}

namespace ui {

void RegisterPageComponents(host::prefab::Registry& registry);

}  // namespace ui
