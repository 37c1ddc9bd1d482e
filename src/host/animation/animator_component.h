#pragma once
// The animator on a node: plays its controller every frame (also with no window, since game
// logic awaits its events) and writes the pose onto the node and its children.

#include <memory>
#include <string>

#include "host/animation/animator.h"
#include "host/scene/component.h"

namespace host::render {
class SpriteLibrary;
}

namespace host::animation {

class AnimatorComponent : public Component, public AnimationTarget {
  public:
    // Controllers are shared data; load one with ParseController or Controllers::Get.
    void SetController(std::shared_ptr<const ControllerData> controller);
    Animator* GetAnimator() noexcept { return animator_.get(); }

    // Convenience forwards; without a controller they do nothing.
    bool Play(const std::string& state, float normalizedTime = 0);
    void SetTrigger(const std::string& trigger);
    Task<> WaitForEvent(std::string name);
    Task<> WaitForEnd();

    // Sprite names of SetSprite are looked up here.
    const render::SpriteLibrary* sprites = nullptr;
    bool unscaledTime = false;

    void SetFloat(const std::string& path, const std::string& property, float value) override;
    void SetSprite(const std::string& path, const std::string& sprite) override;

  protected:
    void Update() override;
    // Re-enabling restarts the default state, as a pooled effect expects.
    void OnEnable() override;

  private:
    Node* Target(const std::string& path);
    std::shared_ptr<const ControllerData> controller_;
    std::unique_ptr<Animator> animator_;
};

// Controllers by name from content/animators/<name>.json, loaded once. A service of the app.
class Controllers {
  public:
    std::shared_ptr<const ControllerData> Get(const std::string& name, std::string* error = nullptr);

  private:
    std::map<std::string, std::shared_ptr<const ControllerData>> loaded_;
};

}  // namespace host::animation
