#pragma once
// The block of the ready, continue and fail popups that lists a level's goals: each goal with
// what is left of it, or a tick once it is reached.

#include <vector>

#include "host/core/handle.h"
#include "host/scene/component.h"

namespace host::render {
class UiImage;
}
namespace kestrova {
class IPlayGameController;
class Mission;
class IGameController;
}  // namespace kestrova
namespace ui {
struct Theme;
}

namespace game {

class MissionsHolder : public host::Component {
  public:
    host::Handle<host::render::UiImage> missionHolderBG;  // may be absent
    host::Handle<host::Node> missionsParent;

    // Lists the controller's goals in its order; without a controller the holder keeps what it
    // showed (a level file that would not load).
    void UpdateMissions(kestrova::IGameController* controller, const ui::Theme* theme);
    // The goals of the board in play, in the theme of its level.
    void UpdatePlayingMissions();
    void SetupTheme(const ui::Theme* theme);
    void DestroyMissions();

    // What a goal shows: its count (the tick hidden) or the tick alone.
    struct Shown {
        int count = 0;
        bool success = false;
    };
    // Decided from the remaining count: a goal left at 0 or less shows the tick, except a goal
    // whose related kind is still a goal of its own, which keeps its count.
    static Shown ShownFor(kestrova::Mission& mission, kestrova::IGameController& controller);
    int MissionViewCount() const;
};

}  // namespace game
