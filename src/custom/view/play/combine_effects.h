#pragma once
// The components of the merge and beam effects: the sound and shake of two bombs merged, the
// spin of a line piece merged with a bomb (the two piece views hang on the effect's anchors), a
// board shake an effect's animation can ask for, and the sound and buzz of a line's beam.

#include "host/core/handle.h"
#include "host/core/task.h"
#include "host/scene/component.h"
#include "kestrova/contracts/values.h"

namespace host {
class Node;
}
namespace kestrova::view {
class EntityView;
}

namespace custom::view {

// Piece views that take part in the spin: their main sprite and the sticker over it.
class ICombineAnimatable {
  public:
    virtual ~ICombineAnimatable() = default;
    virtual host::Node& GetSpriteTransform() = 0;
    virtual void SetSpecialBlockSticker(bool active) = 0;
};

class BombBombCombinationHandler : public host::Component {
  public:
    void Setup(kestrova::ColorIndex color);
    // Animation event.
    void PlaySound();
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

class BoardShakeHandler : public host::Component {
  public:
    // Animation event: shakes the board being played, if any.
    void ShakeBoard();
};

class LinePieceEffectHandler : public host::Component {
  public:
    void PlaySound();
    void PlayHaptic();
};

}  // namespace custom::view
