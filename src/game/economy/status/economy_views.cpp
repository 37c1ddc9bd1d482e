/*
 * Ties the economy's component classes to the tag and attribute names that prefabs use, so that a
 * prefab can build and wire these views without code of its own. RegisterEconomyViewComponents
 * fills whichever registry it is given. InstallEconomyViews passes it the registry of the app's
 * prefab library, then sets the folder for the reward popup's prefab.
 */
#include "game/economy/status/economy_views.h"

#include "game/economy/booster/double_score.h"
#include "game/economy/reward_view/event_gain_handler.h"
#include "game/economy/reward_view/gain_item_helper.h"
#include "game/economy/reward_view/gained_reward_item.h"
#include "game/economy/reward_view/gauges.h"
#include "game/economy/reward_view/iap_reward_popup.h"
#include "game/economy/reward_view/reward_bubble.h"
#include "game/economy/reward_view/reward_drawer.h"
#include "game/economy/status/coin_status.h"
#include "game/economy/status/heart_status.h"
#include "game/economy/status/status_overlay.h"
#include "host/controls/layout.h"
#include "host/controls/selectable.h"
#include "host/core/app.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/render/particles.h"
#include "host/text/label.h"
#include "ui/popup/memory_policy.h"
#include "ui/popup/popup_prefabs.h"

namespace game {

// Each Add names a tag and the chained calls describe its attributes: Reference ties a name to a
// handle member, Field hands the attribute to a setter that parses it, and Action gives a handler
// a name. The strings are the contract with the prefabs. Renaming a member is caught by the
// compiler; changing a string is not, and a prefab that uses the old one no longer matches.
void RegisterEconomyViewComponents(host::prefab::Registry& registry) {
    using host::Node;
    using host::prefab::Attribute;
    using host::render::UiImage;
    using host::text::Label;
    // The limits are plain numbers, so they go through setters that read them as floats, while the
    // mask and the slider are references to other components.
    registry.Add<Gauge>("Gauge")
        .Reference<UiImage>("gaugeMask", &Gauge::gaugeMask)
        .Reference<host::controls::Slider>("gaugeSlider", &Gauge::gaugeSlider)
        .Field("minValue", [](Gauge& c, const Attribute& a) { c.minValue = a.Float(); })
        .Field("maxValue", [](Gauge& c, const Attribute& a) { c.maxValue = a.Float(); });
    registry.Add<GaugeWithText>("GaugeWithText")
        .Reference<host::controls::Slider>("slider", &GaugeWithText::slider)
        .Reference<Label>("gaugeText", &GaugeWithText::gaugeText)
        .Field("type", [](GaugeWithText& c, const Attribute& a) {
            // The attribute holds a name, not a number. A new GaugeWithText::Type value needs a
            // row in this table before a prefab can choose it.
            c.type = a.Enum<GaugeWithText::Type>({{"WithSlash", GaugeWithText::Type::WithSlash},
                                                  {"OnlyValue", GaugeWithText::Type::OnlyValue}});
        });
    // centerCount and infinite are optional in RewardDrawer, yet they are registered like the
    // others; nothing here marks the difference.
    registry.Add<RewardDrawer>("RewardDrawer")
        .Reference<UiImage>("rewardImage", &RewardDrawer::rewardImage)
        .Reference<Label>("rewardCount", &RewardDrawer::rewardCount)
        .Reference<Label>("centerCount", &RewardDrawer::centerCount)
        .Reference<Node>("infinite", &RewardDrawer::infinite)
        .Field("useCustomFontSize",
               [](RewardDrawer& c, const Attribute& a) { c.useCustomFontSize = a.Bool(); });
    // No attributes: the holder's drawers are private and come from SetDrawers, which takes them
    // from the pool.
    registry.Add<RewardDrawerHolder>("RewardDrawerHolder");
    // Only the press handler is named here. The list of drawers isn't an attribute; it comes from
    // the drawers below the panel unless code sets it.
    registry.Add<RewardPreviewer>("RewardPreviewer").Action("OnClick", [](RewardPreviewer& c) {
        c.OnClick();
    });
    registry.Add<RewardBundleDrawer>("RewardBundleDrawer")
        .Reference<Node>("coin", &RewardBundleDrawer::coin)
        .Reference<Node>("readyBoostersBundle", &RewardBundleDrawer::readyBoostersBundle)
        .Reference<Node>("playBoostersBundle", &RewardBundleDrawer::playBoostersBundle)
        .Reference<Label>("countText", &RewardBundleDrawer::countText);
    // The picture can be a UiImage or a SpriteRenderer, each with its own attribute. CoinStatus
    // refers to this component as coinRewardGroup, and HeartStatus looks for it on a flying heart.
    registry.Add<GainedRewardItem>("GainedRewardItem")
        .Reference<UiImage>("itemImage", &GainedRewardItem::itemImage)
        .Reference<host::render::SpriteRenderer>("itemSprite", &GainedRewardItem::itemSprite)
        .Reference<Label>("countText", &GainedRewardItem::countText)
        .Reference<Label>("timeText", &GainedRewardItem::timeText);
    registry.Add<GainItem>("GainItem")
        .Reference<host::render::SpriteRenderer>("spriteRenderer", &GainItem::spriteRenderer);
    registry.Add<EventGainHandler>("EventGainHandler")
        .Field("isLeft", [](EventGainHandler& c, const Attribute& a) { c.isLeft = a.Bool(); })
        .Reference<Node>("icon", &EventGainHandler::icon)
        .Reference<GaugeWithText>("gauge", &EventGainHandler::gauge)
        .Reference<host::render::ParticleSystem>("gainEffect", &EventGainHandler::gainEffect)
        .Reference<Node>("gain", &EventGainHandler::gain)
        .Reference<UiImage>("gainIcon", &EventGainHandler::gainIcon)
        .Reference<Label>("gainCountText", &EventGainHandler::gainCountText);
    registry.Add<RewardBubble>("RewardBubble")
        .Reference<RewardDrawerHolder>("rewardDrawerHolder", &RewardBubble::rewardDrawerHolder)
        .Reference<host::controls::GridLayout>("gridLayout", &RewardBubble::gridLayout)
        .Reference<Node>("rootRect", &RewardBubble::rootRect)
        .Reference<Node>("contentRect", &RewardBubble::contentRect)
        .Reference<Node>("arrowRect", &RewardBubble::arrowRect)
        .Reference<host::render::CanvasGroup>("canvasGroup", &RewardBubble::canvasGroup);
    // The coin pictures have no attribute: CoinStatus finds them as children of a node named
    // "Coins" under coinRewardGroup, so that node's name matters as much as the names here.
    registry.Add<CoinStatus>("CoinStatus")
        .Reference<Label>("txtCount", &CoinStatus::txtCount)
        .Reference<Node>("goPlusIcon", &CoinStatus::goPlusIcon)
        .Reference<host::render::ParticleSystem>("particle", &CoinStatus::particle)
        .Reference<GainedRewardItem>("coinRewardGroup", &CoinStatus::coinRewardGroup)
        .Reference<Node>("coinDestPos", &CoinStatus::coinDestPos)
        .Action("OnClickToCoinPopup", [](CoinStatus& c) { c.OnClickToCoinPopup(); });
    // heartAnimPrefab is kept as text and not as a reference, because HeartStatus builds hearts
    // from that prefab later, through a pool. The text is copied into a std::string that the
    // component owns. An empty one means that HeartStatus registers no pool.
    registry.Add<HeartStatus>("HeartStatus")
        .Reference<Label>("txtTime", &HeartStatus::txtTime)
        .Reference<Label>("txtCount", &HeartStatus::txtCount)
        .Reference<Node>("goInfinityIcon", &HeartStatus::goInfinityIcon)
        .Reference<Node>("goCountText", &HeartStatus::goCountText)
        .Reference<Node>("goTimeText", &HeartStatus::goTimeText)
        .Reference<Node>("goFullText", &HeartStatus::goFullText)
        .Reference<Node>("goPlusIcon", &HeartStatus::goPlusIcon)
        .Reference<host::render::ParticleSystem>("particle", &HeartStatus::particle)
        .Reference<Node>("heartAnimBase", &HeartStatus::heartAnimBase)
        .Field("heartAnimPrefab",
               [](HeartStatus& c, const Attribute& a) { c.heartAnimPrefab = std::string(a.Text()); })
        .Reference<Node>("heartDestPos", &HeartStatus::heartDestPos)
        .Reference<Node>("inboxTransform", &HeartStatus::inboxTransform)
        .Reference<Node>("badgeRoot", &HeartStatus::badgeRoot)
        .Reference<Label>("badgeText", &HeartStatus::badgeText)
        .Action("OnClickToHeartPopup", [](HeartStatus& c) { c.OnClickToHeartPopup(); });
    registry.Add<DoubleScoreHolder>("DoubleScoreHolder")
        .Reference<Label>("timerHolder", &DoubleScoreHolder::timerHolder);
    // The overlay refers to its counters by component type, so these attributes expect nodes that
    // carry the HeartStatus and CoinStatus tags registered above.
    registry.Add<StatusOverlay>("StatusOverlay")
        .Reference<HeartStatus>("heartStatus", &StatusOverlay::heartStatus)
        .Reference<CoinStatus>("coinStatus", &StatusOverlay::coinStatus)
        .Reference<host::render::Canvas>("overlayCanvas", &StatusOverlay::overlayCanvas)
        .Reference<Node>("rootTransform", &StatusOverlay::rootTransform);
    // A popup is registered through the popup helper instead of registry.Add; its result takes the
    // same chained references.
    ui::AddPopupType<IapRewardPopup>(registry, "IapRewardPopup")
        .Reference<RewardDrawerHolder>("rewardDrawerHolder", &IapRewardPopup::rewardDrawerHolder)
        .Reference<UiImage>("curtain", &IapRewardPopup::curtain)
        .Reference<host::controls::LayoutGroup>("layoutGroup", &IapRewardPopup::layoutGroup);
}

void InstallEconomyViews(host::App& app) {
    // This is the library that HeartStatus asks to instantiate its flying heart, so the tags have
    // to be registered before such a prefab is built.
    RegisterEconomyViewComponents(app.Service<host::prefab::PrefabLibrary>().GetRegistry());
    ui::SetPopupPrefabFolder(IapRewardPopup::kName, "economy");
}

}  // namespace game
