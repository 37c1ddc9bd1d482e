/*
 * Plays an event badge's gain in a fixed order: the gauge is set one step back, the "+N" badge
 * pops and jumps into the icon, the icon punches, the gauge fills, and the handler hears that it
 * is over. GainWithAnimation runs these steps through virtual methods, so a derived badge can
 * replace one without touching the order. A missing node or gauge just drops its step.
 */
#include "game/economy/reward_view/event_gain_handler.h"

#include <fmt/format.h>

#include <algorithm>

#include "game/economy/reward_view/gauges.h"
#include "host/animation/tween.h"
#include "host/render/particles.h"
#include "host/scene/node.h"
#include "host/text/label.h"
#include "ui/sound/haptics.h"
#include "ui/sound/sound_catalogue.h"

namespace game {

void EventGainHandler::InitGague() {
    if (!gauge || !gainHandler) return;
    const int progress = gainHandler->GetCurrentProgress();
    // A progress of 4 starts the gauge at 3, ready for the fill to 4. The clamp keeps a progress
    // of 0 from starting at -1.
    gauge->UpdateGauge(std::max(progress - 1, 0), gainHandler->GetMaxProgress(), true);
}

void EventGainHandler::InitGainIcon() {
    if (!gain) return;
    host::Node& badge = *gain;
    badge.SetLocalScale(glm::vec3(0));
    badge.EnsureRect().anchoredPosition = {isLeft ? 120.0f : -120.0f, 0};
    if (gainCountText && gainHandler)
        gainCountText->SetText(fmt::format("+{}", gainHandler->GetCurrentProgressInGame()));
}

host::Task<> EventGainHandler::GainAnimation() {
    if (!gain) co_return;
    InitGainIcon();
    host::Node& badge = *gain;
    // The badge may be destroyed while the sequence plays. The reference cannot tell, so this
    // handle is checked before the badge is touched again.
    host::Handle<host::Node> life(&badge);
    badge.SetActive(true);
    // Read after InitGainIcon has put the badge beside the icon, so the dip below goes straight
    // down from there.
    const glm::vec3 rest = badge.LocalPosition();
    host::Sequence pop;
    pop.Insert(0.0, host::Tween::Scale(badge, 1.1f, 0.15).Ease(host::Ease::OutQuad));
    pop.Insert(0.15, host::Tween::Scale(badge, 0.9f, 0.1).Ease(host::Ease::Linear));
    pop.Insert(0.25, host::Tween::Scale(badge, 1.05f, 0.1).Ease(host::Ease::Linear));
    pop.Insert(0.35, host::Tween::Scale(badge, 1.0f, 0.1).Ease(host::Ease::Linear));
    pop.Insert(0.5, host::Tween::Scale(badge, glm::vec3(1.2f, 0.8f, 1), 0.1).Ease(host::Ease::Linear));
    pop.Insert(0.5, host::Tween::LocalMove(badge, {rest.x, -0.3f, rest.z}, 0.1).Ease(host::Ease::Linear));
    pop.Insert(0.6, host::Tween::Scale(badge, glm::vec3(0.8f, 1.2f, 1), 0.1).Ease(host::Ease::Linear));
    // Starts as the squash ends and lands at 1.0 s, which is also when the whole sequence ends.
    pop.Insert(0.6, host::Tween::Jump(badge, {0, 0, 0}, 100, 1, 0.4).Ease(host::Ease::Linear));
    pop.Insert(0.7, host::Tween::Scale(badge, 1.0f, 0.2).Ease(host::Ease::Linear));
    co_await pop;
    if (life) badge.SetActive(false);
}

void EventGainHandler::IconAnimation() {
    ui::SimpleSound::Instance().Play("coin_get");
    ui::HapticHelper::PlayPreset(ui::HapticHelper::PresetType::CoinGet);
    RedrawIcon();
    if (icon) {
        host::Node& node = *icon;
        const glm::vec3 rest = node.LocalScale();
        host::Tween::CompleteTarget(node);
        host::Sequence punch;
        punch.Append(host::Tween::Scale(node, rest * 1.25f, 0.15).Ease(host::Ease::OutQuad));
        punch.Append(host::Tween::Scale(node, rest, 0.12));
        punch.Append(host::Tween::Scale(node, rest * 1.05f, 0.12));
        punch.Append(host::Tween::Scale(node, rest, 0.1));
        punch.Target(node);
    }
    if (gainEffect) gainEffect->Play();
}

host::Task<> EventGainHandler::GainWithAnimation() {
    InitIcon();
    InitGague();
    if (gain) co_await GainAnimation();
    // Returns at once, so the punch plays while the gauge fills.
    IconAnimation();
    if (gauge && gainHandler)
        co_await gauge->UpdateGauge(gainHandler->GetCurrentProgress(), gainHandler->GetMaxProgress());
    // Comes last, after the fill, and is also reached when there is no badge or gauge to animate.
    if (gainHandler) gainHandler->OnComplete();
}

}  // namespace game
