#pragma once
// The live events' start-up: their prefab tags, popup folders and the hooks through which the
// rest of the game reaches them. A new event's button and popup register the shared fields of
// their bases with QuestButtonFields and CollectEventPopupFields.

#include "game/economy/reward_view/gauges.h"
#include "game/events/quest_button.h"
#include "host/controls/selectable.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/render/particles.h"
#include "host/text/label.h"
#include "ui/popup/base_popup.h"
#include "ui/theme/title_holder.h"
#include "ui/widgets/small_widgets.h"

namespace host {
class App;
}

namespace game {

template <class C>
host::prefab::Registry::Builder<C>& QuestButtonFields(host::prefab::Registry::Builder<C>& type) {
    type.Field("isLeft", [](C& c, const host::prefab::Attribute& a) { c.isLeft = a.Bool(); })
        .template Reference<host::controls::Button>("button", &C::button)
        .template Reference<host::text::Label>("normalText", &C::normalText)
        .template Reference<host::text::Label>("fullText", &C::fullText)
        .template Reference<host::render::UiImage>("background", &C::background)
        .template Reference<host::render::UiImage>("icon", &C::icon)
        .template Reference<GaugeWithText>("gauge", &C::gauge)
        .template Reference<ui::TimerHolder>("timerHolder", &C::timerHolder)
        .template Reference<host::Node>("gain", &C::gain)
        .template Reference<host::render::UiImage>("gainIcon", &C::gainIcon)
        .template Reference<host::text::Label>("gainCountText", &C::gainCountText)
        .template Reference<host::render::ParticleSystem>("gainEffect", &C::gainEffect);
    return type;
}

template <class C>
host::prefab::Registry::Builder<C>& CollectEventPopupFields(host::prefab::Registry::Builder<C>& type) {
    type.template Reference<ui::TitleHolder>("titleHolder", &C::titleHolder)
        .template Reference<ui::TimerHolder>("timerHolder", &C::timerHolder)
        .template Reference<GaugeWithText>("gauge", &C::gauge)
        .template Reference<host::Node>("okButton", &C::okButton)
        .template Reference<host::Node>("claimButton", &C::claimButton)
        .template Reference<host::Node>("playButton", &C::playButton)
        .Action("OnClickClaim", [](C& c) { c.OnClickClaim(); })
        .Action("OnClickPlay", [](C& c) { c.OnClickPlay(); });
    return type;
}

void RegisterEventComponents(host::prefab::Registry& registry);
// The events' views that build on the main page's and the economy's types (the win streak's and
// the piggy bank's), for tools that draw prefabs; InstallEvents registers them itself.
void RegisterEventViewComponents(host::prefab::Registry& registry);
// The main page's entry: every event whose quest ended on one of its days starts its next one.
void ResetDueEvents();
// What a won level counts toward the events; the main page commits it. `firstTry`: the level's
// first clear, with no loss and no continue on the way; `stars`: its grade, 0 to 3.
void CountLevelWon(bool firstTry, int remainMove, int stars = 0);

// The daily quest's claim, by itself, once its goal is reached.
class DailyMissionPopupCheck : public ui::BaseCheckablePopup {
  public:
    std::string PopupName() const override;
    bool CanShow() override;
};

// The collect-block event's popup when its track is complete and unclaimed, or once a run when
// the week ended.
class CollectBlockEndCheck : public ui::BaseCheckablePopup {
  public:
    std::string PopupName() const override;
    bool CanShow() override;
};

// The week's announcement, from the second entry of a run on, while the week collects.
class CollectBlockOpenCheck : public ui::BaseCheckablePopup {
  public:
    std::string PopupName() const override;
    bool CanShow() override;
};

// Once at start-up, after the main page: tags, popup folders and the events' hooks.
void InstallEvents(host::App& app);

}  // namespace game
