#pragma once
// The clip events of the episodes' scenes and effects: on the node of an animator, this turns the
// events its clips raise by name into sounds ("PlayBoxDrop" plays "box_drop"), asks the scene to
// redraw itself ("OnRenovationDraw", raised as `OnRenovationEvent` with no state), and hands
// "OnAnimationEvent" and "OnComplete" to the scene object on the same node.

#include <optional>
#include <string>
#include <string_view>

#include "host/core/signal.h"
#include "host/scene/component.h"

namespace host::animation {
class Animator;
}

namespace game::episode {

class EpisodeAnimationEventHandler : public host::Component {
  public:
    // Raised by "OnRenovationDraw" with no state name, while anyone listens.
    host::Signal<const std::optional<std::string>&> OnRenovationEvent;

    // The sound of a sound event and its volume; none for a name that is no sound event.
    struct Sound {
        std::string name;
        float volume = 1;
    };
    static std::optional<Sound> SoundOf(std::string_view eventName);
    // Plays the event's sound, redraws or relays it; false for an event it does not know.
    bool HandleEvent(const std::string& eventName);
    void OnRenovationDraw();

  protected:
    // The animator component makes a new animator whenever it is enabled; follow the current one.
    void Update() override;
    void OnDisable() override;

  private:
    const host::animation::Animator* watched_ = nullptr;
    host::Subscription events_;
};

}  // namespace game::episode
