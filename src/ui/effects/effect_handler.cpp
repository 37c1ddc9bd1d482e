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
#include "ui/sound/sound_catalogue.h"

namespace ui {

bool IsTutorialShowing() {
    const PopupManager& popups = PopupManager::Instance();
    if (popups.IsChanging()) return false;
    const IPopupHandler* top = popups.CurrentPopup();
    return top && top->GetName() == "TutorialPopup";
}

namespace {

// Effects being handed out by CreateEffect: their enabling leaves the playing to it.
struct Creating {
    int depth = 0;
};

bool IsCreating() {
    return host::App::Get().Service<Creating>().depth > 0;
}

// Hands out a pooled item and places it; the caller then stores the state and plays.
template <class Handler>
Handler* HandOut(const std::string& effectName, host::Node* parent) {
    auto& creating = host::App::Get().Service<Creating>();
    ++creating.depth;
    Handler* handler = foundation::Pool::GetItem<Handler>(effectName, parent);
    --creating.depth;
    if (!handler) {
        host::LogError("EffectHandler", "{} has no effect of its kind", effectName);
        return nullptr;
    }
    host::Node& node = handler->GetNode();
    node.SetLocalPosition(glm::vec3(0));
    node.SetLocalScale(glm::vec3(1));
    handler->destroyed = false;
    return handler;
}

// Handlers further down the item play their own states with it.
template <class Handler>
void PlayAll(Handler& root) {
    for (Handler* handler : root.GetNode().template GetComponentsInChildren<Handler>())
        handler->Play();
}

}  // namespace

// ---- EffectHandler

EffectHandler* EffectHandler::CreateEffect(const std::string& effectName, host::Node* parent,
                                           const std::string& state) {
    EffectHandler* effect = HandOut<EffectHandler>(effectName, parent);
    if (!effect) return nullptr;
    effect->stateName = state;
    PlayAll(*effect);
    return effect;
}

void EffectHandler::OnEnable() {
    if (!IsCreating()) Play();
}

void EffectHandler::Play() {
    if (!IsActiveAndEnabled()) return;
    if (auto* system = particle.Get()) system->Play();
    PlayState();
    // One lifetime per use. The timer is a routine of this component, so a node dropped without
    // being destroyed (the app ending mid-effect) ends it too instead of being kept alive by it.
    Tasks().Close();
    if (effectSecond > 0) StartRoutine(DestroyLater(effectSecond));
}

void EffectHandler::Update() {
    if (playPending_) PlayState();
}

void EffectHandler::PlayState() {
    auto* component = animator.Get();
    // An animator that is not bound or not live yet would drop the state (enabling restarts
    // its default one), so the state waits for the next update then.
    playPending_ = !stateName.empty() && (!component || !component->IsActiveAndEnabled());
    if (component && !playPending_ && !stateName.empty()) component->Play(stateName);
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
                                               const std::string& state) {
    AnimateHandler* effect = HandOut<AnimateHandler>(effectName, parent);
    if (!effect) return nullptr;
    effect->stateName = state;
    PlayAll(*effect);
    return effect;
}

void AnimateHandler::OnEnable() {
    if (!IsCreating()) PlayState();
}

void AnimateHandler::Update() {
    if (playPending_) PlayState();
}

void AnimateHandler::PlayState() {
    auto* component = animator.Get();
    // An animator that is not bound or not live yet would drop the state (enabling restarts
    // its default one), so the state waits for the next update then.
    playPending_ = !stateName.empty() && (!component || !component->IsActiveAndEnabled());
    if (component && !playPending_ && !stateName.empty()) component->Play(stateName);
}

void AnimateHandler::DestroyEffect() {
    if (destroyed) return;
    destroyed = true;
    foundation::Pool::Abandon(GetNode());
}

// ---- AnimatorSound, AnimatorExtension

void AnimatorSound::Update() {
    auto* component = GetComponent<host::animation::AnimatorComponent>();
    host::animation::Animator* current = component ? component->GetAnimator() : nullptr;
    if (current == watched_) return;
    watched_ = current;
    events_ = {};
    if (!current) return;
    events_ = current->onEvent.Connect([this](const std::string& name) {
        if (name.starts_with(kEventPrefix)) PlaySound(name.substr(kEventPrefix.size()));
    });
}

void AnimatorSound::OnDisable() {
    events_ = {};
    watched_ = nullptr;
}

void AnimatorSound::PlaySound(const std::string& clipName) {
    SimpleSound::Instance().Play(clipName, false, 0.02f, 1, 1);
}

// A state that does not loop holds its last pose at the end (its time stops there), so its end is
// the animator's own; a looping one has ended its first pass once its time runs past one.
bool AnimatorExtension::IsPlaying(const host::animation::Animator& animator) {
    return animator.IsPlaying() && animator.NormalizedTime() <= 1.01f;
}

bool AnimatorExtension::IsPlaying(const host::animation::Animator& animator, const std::string& stateName) {
    return animator.IsInState(stateName) && animator.IsPlaying() && animator.NormalizedTime() <= 1.0f;
}

// ---- AnimatorPlayHandler

void AnimatorPlayHandler::OnEnable() {
    held_ = Hold();
}

void AnimatorPlayHandler::Start() {
    if (!held_) held_ = Hold();
}

bool AnimatorPlayHandler::Hold() {
    if (!animator) animator = GetComponent<host::animation::AnimatorComponent>();
    auto* component = animator.Get();
    if (!component) return false;
    component->SetEnabled(false);
    float delay = delaySec;
    if (random) delay = static_cast<float>(host::Entropy() % 50001u) / 100000.0f;  // 0 to 0.5 s
    StartRoutine(PlayLater(delay));
    return true;
}

host::Task<> AnimatorPlayHandler::PlayLater(float seconds) {
    co_await YieldInstructionCache::WaitForSeconds(seconds).Wait();
    PlayAnimation();
}

void AnimatorPlayHandler::PlayAnimation() {
    held_ = false;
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
