#pragma once
// The extra moves of a coin continue, and the badge that shows them.
//
// The moves grow with how often the player needed a continue since their last cleared level
// (the stored total continue count): 5, then 10 from the fifth offer, 20 from the ninth, 35
// from the thirteenth and 55 from the seventeenth on.

#include "host/core/handle.h"
#include "host/core/task.h"
#include "host/scene/component.h"

namespace host::text {
class Label;
}
namespace ui {
class EffectHandler;
}

namespace game {

struct AddMovesHelper {
    static constexpr int kMoves[] = {5, 10, 20, 35, 55};

    // The moves of the next coin continue.
    static int AddMoves();
    // The moves for a given total continue count.
    static int MovesFor(int totalContinueCount);
    // The first offer at a new step: the count is 5, 9, 13 or 17.
    static bool NeedChangeMove();
    // The step before the current one, never below the first: 5 for both 5 and 10.
    static int GetPrevMoves();
};

// "+N" on the continue's moves; when the step has just gone up, it first shows the old step and
// counts up to the new one with a bounce. It starts each time it is shown.
class AddMovesBadgeHandler : public host::Component {
  public:
    host::Handle<host::text::Label> moveText;
    bool animation = false;
    host::Handle<host::Node> gainEffect;  // played with the bounce; may be absent

    virtual host::Task<> IconAnimation();

  protected:
    void OnEnable() override;

  private:
    host::Task<> Run();
    void Draw(int moves);
};

}  // namespace game
