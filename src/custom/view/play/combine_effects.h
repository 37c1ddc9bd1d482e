#pragma once
// The components of the merge and beam effects: the sound and shake of two bombs merged, the
// spin of a line piece merged with a bomb (the two piece views hang on the effect's anchors), a
// board shake an effect's animation can ask for, and the sound and buzz of a line's beam.

#include <string>
#include <vector>

#include "host/core/handle.h"
#include "host/core/signal.h"
#include "host/core/task.h"
#include "host/scene/component.h"
#include "kestrova/contracts/values.h"

namespace host {
class Node;
}
namespace host::animation {
class Animator;
}
namespace host::prefab {
class Registry;
}
namespace kestrova::view {
class EntityView;
}

namespace custom::view {

// Follows the clip events of the animator on its node, which makes a new animator whenever it
// is enabled.
class AnimationEventComponent : public host::Component {
  protected:
    virtual void OnAnimationEvent(const std::string& name) = 0;
    void Update() override;
    void OnDisable() override;

  private:
    const host::animation::Animator* watched_ = nullptr;
    host::Subscription events_;
};

class BombBombCombinationHandler : public AnimationEventComponent {
  public:
    void Setup(kestrova::ColorIndex color);
    // Animation event "PlaySound".
    void PlaySound();

  protected:
    void OnAnimationEvent(const std::string& name) override {
        if (name == "PlaySound") PlaySound();
    }
};

class SpinCombineAnimationHandler : public host::Component {
  public:
    static constexpr double kLifetimeSeconds = 0.88;
    host::Handle<host::Node> item1;
    host::Handle<host::Node> item2;

    // Hangs the two merging piece views on the anchors; nothing when either is missing.
    void Setup(kestrova::view::EntityView* view1, kestrova::view::EntityView* view2);
    // Back to the pool once the spin has run.
    host::Task<> DestroyAsync();
};

class BoardShakeHandler : public AnimationEventComponent {
  public:
    // Animation event "ShakeBoard": shakes the board being played, if any.
    void ShakeBoard();

  protected:
    void OnAnimationEvent(const std::string& name) override {
        if (name == "ShakeBoard") ShakeBoard();
    }
};

// The play view's pooled effects, each from the board's effect prefabs.
const std::vector<const char*>& PlayViewEffects();
void RegisterPlayViewComponents(host::prefab::Registry& registry);

class LinePieceEffectHandler : public host::Component {
  public:
    void PlaySound();
    void PlayHaptic();
};

}  // namespace custom::view
