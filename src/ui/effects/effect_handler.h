#pragma once
// Short-lived effects and animator hooks:
// - EffectHandler: a pooled effect that plays its particles and animator state when it is handed
//   out and goes back to the pool by itself after `effectSecond` (or when its caller says).
// - AnimateHandler: the same for an animator alone, with no timer.
// - AnimatorSound: a sound effect of the game's catalogue for an animation event.
// - AnimatorExtension: whether an animator is still in its pass.
// - AnimatorPlayHandler: starts its animator a little late, so that copies of one looping
//   animation do not move in step.
// - TextEffectHandler: an image that swaps its sprite by name.
//
//   auto* burst = ui::EffectHandler::CreateEffect("StarBurst", &tileNode, "play");
//
// An effect plays the state it was created with: CreateEffect stores the state and then plays,
// so a reused object never plays the state of its previous use. (The pool enables an object
// before handing it over, and a new one is enabled while its settings are still being filled;
// so while an effect is being created, enabling plays nothing and CreateEffect plays at the end.)
// An effect enabled in any other way plays when enabled.

#include <string>
#include <string_view>

#include "host/core/handle.h"
#include "host/core/signal.h"
#include "host/core/task.h"
#include "host/scene/component.h"

namespace host {
class Node;
}
namespace host::animation {
class Animator;
class AnimatorComponent;
}  // namespace host::animation
namespace host::render {
class ParticleSystem;
class UiImage;
}  // namespace host::render

namespace ui {

// Whether the tutorial popup is on top (and no popup change is under way).
bool IsTutorialShowing();

class EffectHandler : public host::Component {
  public:
    host::Handle<host::render::ParticleSystem> particle;
    host::Handle<host::animation::AnimatorComponent> animator;
    float effectSecond = 1;  // 0 or less: stays until its caller destroys it
    bool destroyed = false;
    std::string stateName;

    // An effect of the pool item `effectName` under `parent` (null: the scene's top), at the
    // parent's origin with unit scale, playing `stateName`. Null when the pool has no such item
    // or the item has no EffectHandler.
    static EffectHandler* CreateEffect(const std::string& effectName, host::Node* parent,
                                       const std::string& stateName);
    // Back to the pool once; later calls do nothing.
    void DestroyEffect();
    // Particles, the stored state and the lifetime timer, from the start.
    void Play();

  protected:
    void OnEnable() override;
    void Update() override;

  private:
    void PlayState();
    host::Task<> DestroyLater(float seconds);
    bool playPending_ = false;
};

class AnimateHandler : public host::Component {
  public:
    host::Handle<host::animation::AnimatorComponent> animator;
    bool destroyed = false;
    std::string stateName;

    static AnimateHandler* CreateAnimator(const std::string& effectName, host::Node* parent,
                                          const std::string& stateName);
    void DestroyEffect();
    void Play() { PlayState(); }

  protected:
    void OnEnable() override;
    void Update() override;

  private:
    void PlayState();
    bool playPending_ = false;
};

// Clip events of the animator on the same node named "PlaySound:<clip>" play that clip.
class AnimatorSound : public host::Component {
  public:
    static constexpr std::string_view kEventPrefix = "PlaySound:";
    // No loop, 0.02 s apart at least, volume and pitch 1.
    void PlaySound(const std::string& clipName);

  protected:
    // The animator component makes a new animator whenever it is enabled; follow the current one.
    void Update() override;
    void OnDisable() override;

  private:
    const host::animation::Animator* watched_ = nullptr;
    host::Subscription events_;
};

struct AnimatorExtension {
    // The current pass has not run past its end (with a little slack).
    static bool IsPlaying(const host::animation::Animator& animator);
    // In `stateName` and not past the end of its pass.
    static bool IsPlaying(const host::animation::Animator& animator, const std::string& stateName);
};

class AnimatorPlayHandler : public host::Component {
  public:
    bool random = true;  // a delay drawn from 0 to 0.5 s
    float delaySec = 0;  // the delay when not random
    host::Handle<host::animation::AnimatorComponent> animator;

    void PlayAnimation();

  protected:
    void OnEnable() override;
    // A prefab adds the animator, and sets the delay, after this component first wakes.
    void Start() override;

  private:
    bool Hold();
    host::Task<> PlayLater(float seconds);
    bool held_ = false;
};

class TextEffectHandler : public host::Component {
  public:
    host::Handle<host::render::UiImage> textImage;

    // The sprite of that name from the sprite cache; none when the cache lacks it.
    void SetSpriteName(const std::string& spriteName);
    void SetNativeSize();
};

}  // namespace ui
