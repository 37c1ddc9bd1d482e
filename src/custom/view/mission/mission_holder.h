#pragma once
// The goal panel above the board: the goals during play, the bonus-coin counter once the level
// has been won, and the short flash a goal gives when something lands on it.
//
// The panel's "change" animation swaps the goals for the coin counter: its clip sends the event
// "OnChangeParent" at the moment the two groups trade places. There is no way back within a
// level; the next level's Init shows the goals again.

#include <glm/vec3.hpp>

#include "host/core/handle.h"
#include "host/core/task.h"
#include "host/scene/component.h"

namespace host::animation {
class AnimatorComponent;
}
namespace host::render {
class UiImage;
}
namespace host::text {
class Label;
}
namespace ui {
struct Theme;
}

namespace custom::view {

class MissionHolder : public host::Component {
  public:
    static constexpr const char* kChangeState = "change";
    static constexpr const char* kChangeEvent = "OnChangeParent";

    // The group of goal views shown during play.
    host::Handle<host::Node> missionParent;
    // The group of the bonus-coin counter shown during bonus time.
    host::Handle<host::Node> bonusCoinParent;
    // Where the bonus coins fly.
    host::Handle<host::Node> bonusCoinRoot;
    host::Handle<host::text::Label> bonusCoinCountText;
    // The panel's background, dressed in the level's theme.
    host::Handle<host::render::UiImage> bg;

    // Goals shown, coins hidden, and the current level's theme on the panel.
    void Init();
    // Shows the starting coins and plays the change to the coin counter.
    void ReadyBonusTime(int initialCoinCount);
    void SetCoin(int coinCount);
    // Goals away, coins in; the change animation's event calls it.
    void OnChangeParent();
    host::Node* BonusCoinRoot() const { return bonusCoinRoot.Get(); }

  protected:
    void OnDropped() override { tasks_.Close(); }
    void OnDestroy() override { tasks_.Close(); }

  private:
    // The animator of the panel's own node, looked up at first use (it is set up after waking).
    host::animation::AnimatorComponent* Animator();
    void SetupTheme(const ui::Theme* theme);
    void ChangeParentAnimation();
    host::Task<> ChangeParentOnEvent();

    host::TaskScope tasks_{"MissionHolder"};
};

// The flash on a goal when a flight lands on it. One at a time: landings within its half second
// add no second flash and no second sound.
struct MissionGetEffectHandler {
    static constexpr const char* kEffect = "MissionGet";
    static constexpr double kShownSeconds = 0.5;

    // Fire and forget, at a world position.
    static void Create(glm::vec3 position);
    // A flash is showing.
    static bool IsShowing();
};

}  // namespace custom::view
