#include "ui/effects/effect_handler.h"

#include <optional>

#include "foundation/scene/asset_pool.h"
#include "foundation/scene/resource_caches.h"
#include "host/animation/animator_component.h"
#include "host/core/app.h"
#include "host/core/entropy.h"
#include "host/core/log.h"
#include "host/render/graphics.h"
#include "host/render/particles.h"
#include "host/scene/node.h"
#include "ui/popup/popup_handler.h"
#include "ui/popup/popup_manager.h"
#include "ui/screen/extensions.h"

namespace ui {

EffectHooks& EffectHooks::Get() {
    return host::App::Get().Service<EffectHooks>();
}

bool IsTutorialShowing() {
    const PopupManager& popups = PopupManager::Instance();
    if (popups.IsChanging()) return false;
    const IPopupHandler* top = popups.CurrentPopup();
    return top && top->GetName() == "TutorialPopup";
}

namespace {

// The state of the effect being handed out, read by its handler when the pool enables it. The
// pool enables an object before answering, so the state must be known before the call.
struct PendingState {
    std::optional<std::string> state;
};

PendingState& Pending() {
    return host::App::Get().Service<PendingState>();
}

class PendingScope {
  public:
    explicit PendingScope(const std::string& state) : previous_(std::move(Pending().state)) {
        Pending().state = state;
    }
    ~PendingScope() { Pending().state = std::move(previous_); }
    PendingScope(const PendingScope&) = delete;
    PendingScope& operator=(const PendingScope&) = delete;
    // True once a handler has taken the state.
    static bool Taken() { return !Pending().state; }

  private:
    std::optional<std::string> previous_;
};

// Takes the pending state, if any, into `stateName`.
void TakePending(std::string& stateName, bool& destroyed) {
    auto& pending = Pending().state;
    if (!pending) return;
    stateName = std::move(*pending);
    pending.reset();
    destroyed = false;
}

// Hands out a pooled item with `state` stored in its handler first, and places it.
template <class Handler>
Handler* HandOut(const std::string& effectName, host::Node* parent, const std::string& state) {
    Handler* handler = nullptr;
    bool taken = false;
    {
        PendingScope scope(state);
        handler = foundation::Pool::GetItem<Handler>(effectName, parent);
        taken = PendingScope::Taken();
    }
    if (!handler) {
        host::LogError("EffectHandler", "{} has no effect of its kind", effectName);
        return nullptr;
    }
    host::Node& node = handler->GetNode();
    node.SetLocalPosition(glm::vec3(0));
    node.SetLocalScale(glm::vec3(1));
    handler->destroyed = false;
    if (!taken) {
        // The object was live already, so no enabling saw the state: play it now.
        handler->stateName = state;
        handler->Replay();
    }
    return handler;
}

}  // namespace

// ---- EffectHandler

EffectHandler* EffectHandler::CreateEffect(const std::string& effectName, host::Node* parent,
                                           const std::string& stateName) {
    return HandOut<EffectHandler>(effectName, parent, stateName);
}

void EffectHandler::OnEnable() {
    TakePending(stateName, destroyed);
    if (auto* system = particle.Get()) system->Play();
    PlayState();
    if (effectSecond > 0) StartRoutine(DestroyLater(effectSecond));
}

void EffectHandler::Replay() {
    if (IsActiveAndEnabled()) PlayState();
}

void EffectHandler::Update() {
    if (playPending_) PlayState();
}

void EffectHandler::PlayState() {
    auto* component = animator.Get();
    if (!component || stateName.empty()) return;
    // An animator that is enabled after this component restarts its default state, so the state
    // waits for the first update then.
    playPending_ = !component->IsActiveAndEnabled();
    if (!playPending_) component->Play(stateName);
}

host::Task<> EffectHandler::DestroyLater(float seconds) {
    co_await YieldInstructionCache::WaitForSeconds(seconds).Wait();
    DestroyEffect();
}

void EffectHandler::DestroyEffect() {
    if (destroyed) return;
    destroyed = true;
    foundation::Pool::Abandon(GetNode());
}

// ---- AnimateHandler

AnimateHandler* AnimateHandler::CreateAnimator(const std::string& effectName, host::Node* parent,
                                               const std::string& stateName) {
    return HandOut<AnimateHandler>(effectName, parent, stateName);
}

void AnimateHandler::OnEnable() {
    TakePending(stateName, destroyed);
    PlayState();
}

void AnimateHandler::Replay() {
    if (IsActiveAndEnabled()) PlayState();
}

void AnimateHandler::Update() {
    if (playPending_) PlayState();
}

void AnimateHandler::PlayState() {
    auto* component = animator.Get();
    if (!component || stateName.empty()) return;
    // An animator that is enabled after this component restarts its default state, so the state
    // waits for the first update then.
    playPending_ = !component->IsActiveAndEnabled();
    if (!playPending_) component->Play(stateName);
}

void AnimateHandler::DestroyEffect() {
    if (destroyed) return;
    destroyed = true;
    foundation::Pool::Abandon(GetNode());
}

// ---- AnimatorSound, AnimatorExtension

void AnimatorSound::PlaySound(const std::string& clipName) {
    if (const auto& play = EffectHooks::Get().playSound) play(clipName);
}

bool AnimatorExtension::IsPlaying(const host::animation::Animator& animator) {
    return animator.NormalizedTime() <= 1.01f;
}

bool AnimatorExtension::IsPlaying(const host::animation::Animator& animator, const std::string& stateName) {
    return animator.IsInState(stateName) && animator.NormalizedTime() <= 1.0f;
}

// ---- AnimatorPlayHandler

void AnimatorPlayHandler::Awake() {
    if (!animator) animator = GetComponent<host::animation::AnimatorComponent>();
}

void AnimatorPlayHandler::OnEnable() {
    auto* component = animator.Get();
    if (!component) return;
    component->SetEnabled(false);
    float delay = delaySec;
    if (random) delay = static_cast<float>(host::Entropy() % 50001u) / 100000.0f;  // 0 to 0.5 s
    StartRoutine(PlayLater(delay));
}

host::Task<> AnimatorPlayHandler::PlayLater(float seconds) {
    co_await YieldInstructionCache::WaitForSeconds(seconds).Wait();
    PlayAnimation();
}

void AnimatorPlayHandler::PlayAnimation() {
    if (auto* component = animator.Get()) component->SetEnabled(true);
}

// ---- TextEffectHandler

void TextEffectHandler::SetSpriteName(const std::string& spriteName) {
    if (auto* image = textImage.Get()) image->sprite = foundation::SpriteCacheHelper::Get(spriteName);
}

void TextEffectHandler::SetNativeSize() {
    auto* image = textImage.Get();
    if (!image || !image->sprite) return;
    image->GetNode().EnsureRect().sizeDelta = image->sprite->size;
}

}  // namespace ui
