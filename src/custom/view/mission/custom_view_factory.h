#pragma once
// Goal views for the interface outside the board, and the icon of a goal that asks for two
// special pieces merged together.

#include <string>

#include "kestrova/contracts/fwd.h"

namespace host {
class Node;
}
namespace host::render {
struct Sprite;
}

namespace custom::view {

class CustomMissionView;

struct CustomViewFactory {
    // A pooled goal view under `parent`, its icon sorted with the interface; null when the pool
    // has no game goal view or the goal has no icon.
    static CustomMissionView* CreateMissionViewForUI(kestrova::IGameController* controller,
                                                     kestrova::Mission& mission, host::Node* parent);
    // Every goal view in use on `missionsParent` or below it goes back to its pool.
    static void ResetMissionsParent(host::Node& missionsParent);
    // The icon of a two-special merge goal (first piece, then the one to merge with); empty for
    // any other goal and for a pair in the other order.
    static std::string GoalSpriteName(const kestrova::Mission& mission);
    // The sprite of that name; null for the empty name.
    static const host::render::Sprite* GetGoalSprite(const kestrova::Mission& mission);
};

}  // namespace custom::view
