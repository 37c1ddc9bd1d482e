#include "custom/view/mission/mission_holder.h"

#include <fmt/format.h>

#include <stdexcept>

#include "custom/rules/play/play_hooks.h"
#include "host/animation/animator_component.h"
#include "host/core/app.h"
#include "host/core/counted.h"
#include "host/core/log.h"
#include "host/core/scheduler.h"
#include "host/render/graphics.h"
#include "host/text/label.h"
#include "ui/effects/effect_handler.h"
#include "ui/sound/sound_catalogue.h"
#include "ui/theme/theme.h"

namespace custom::view {

// ---- the panel

host::animation::AnimatorComponent* MissionHolder::Animator() {
    return GetNode().GetComponent<host::animation::AnimatorComponent>();
}

void MissionHolder::Init() {
    // A change still under way from the last level must not swap the groups of this one.
    tasks_.Close();
    if (host::Node* goals = missionParent.Get()) goals->SetActive(true);
    if (host::Node* coins = bonusCoinParent.Get()) coins->SetActive(false);
    if (!bg) return;
    const PlayServices* services = FindPlayServices();
    const int levelIndex = services && services->levelRecord ? services->levelRecord->LevelIndex() : 0;
    try {
        SetupTheme(ui::ThemeHelper::GetTheme(levelIndex));
    } catch (const std::out_of_range& error) {
        host::LogError("custom_view", "MissionHolder::Init: no theme for level {}: {}", levelIndex + 1,
                       error.what());
    }
}

void MissionHolder::SetupTheme(const ui::Theme* theme) {
    if (!theme || !theme->playMissionBG) return;
    if (host::render::UiImage* image = bg.Get()) image->sprite = theme->playMissionBG;
}

void MissionHolder::ReadyBonusTime(int initialCoinCount) {
    SetCoin(initialCoinCount);
    ChangeParentAnimation();
}

void MissionHolder::ChangeParentAnimation() {
    host::animation::AnimatorComponent* animator = Animator();
    if (!animator || !animator->GetAnimator() || !animator->GetAnimator()->HasState(kChangeState)) {
        // Nothing to play it: the counter takes the goals' place at once.
        OnChangeParent();
        return;
    }
    tasks_.Start(ChangeParentOnEvent());
    animator->Play(kChangeState);
}

host::Task<> MissionHolder::ChangeParentOnEvent() {
    host::animation::AnimatorComponent* animator = Animator();
    if (!animator) co_return;
    try {
        co_await animator->WaitForEvent(kChangeEvent);
    } catch (const host::Cancelled&) {
        // The animator restarted (its node was switched off and on) before the swap: swap now,
        // so that the coins are never left hidden.
    }
    OnChangeParent();
}

void MissionHolder::SetCoin(int coinCount) {
    if (host::text::Label* text = bonusCoinCountText.Get()) text->SetText(fmt::to_string(coinCount));
}

void MissionHolder::OnChangeParent() {
    if (host::Node* goals = missionParent.Get()) goals->SetActive(false);
    if (host::Node* coins = bonusCoinParent.Get()) coins->SetActive(true);
}

// ---- the goal flash

namespace {

// What the flash remembers between landings; the app's, so that a relaunch starts idle.
struct GoalFlash : host::Counted {
    bool showing = false;
};

struct GoalFlashState {
    host::Ref<GoalFlash> flash = host::MakeRef<GoalFlash>();
    host::TaskScope timers{"MissionGetEffect"};
};

host::Task<> EndFlashLater(host::Ref<GoalFlash> flash) {
    struct EndOnExit {
        GoalFlash& flash;
        ~EndOnExit() { flash.showing = false; }
    } end{*flash};
    co_await host::Delay(MissionGetEffectHandler::kShownSeconds, host::TimeKind::Scaled);
}

}  // namespace

void MissionGetEffectHandler::Create(glm::vec3 position) {
    if (!host::App::Exists()) return;
    auto& state = host::App::Get().Service<GoalFlashState>();
    if (state.flash->showing) return;
    ui::SimpleSound::Instance().Play("mission_collect");
    if (ui::EffectHandler* effect = ui::EffectHandler::CreateEffect(kEffect, nullptr, "play"))
        effect->GetNode().SetWorldPosition(position);
    // The effect goes back to its pool on its own timer; this one only ends the guard.
    state.flash->showing = true;
    state.timers.Start(EndFlashLater(state.flash));
}

bool MissionGetEffectHandler::IsShowing() {
    if (!host::App::Exists()) return false;
    const auto* state = host::App::Get().FindService<GoalFlashState>();
    return state && state->flash->showing;
}

}  // namespace custom::view
