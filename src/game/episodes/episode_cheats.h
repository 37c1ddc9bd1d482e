#pragma once
// The cheat panel's renovation tab (developer mode only): the episode and task to jump to, the
// jump, and magic power fifty at a time. The main page adds the tab as it enters (the episodes'
// registration names it on the developer seam); its view is the panel's prefab
// "devtools/renovation_page_cheat_view".

#include "host/core/handle.h"
#include "host/core/signal.h"
#include "host/scene/component.h"

namespace host::controls {
class Button;
class Dropdown;
}  // namespace host::controls
namespace host::prefab {
class Registry;
}

namespace game::episode {

class RenovationPageCheatView : public host::Component {
  public:
    static constexpr int kMagicPowerStep = 50;
    host::Handle<host::controls::Dropdown> episodeDropdown, taskDropdown;
    host::Handle<host::controls::Button> moveEpisodeButton, gainMagicPowerButton;

    // The episode chosen becomes current at once; the tasks are listed anew from the first.
    void ChangeEpisode(int index);
    // The chosen episode and task become the player's place, the episode the last unlocked and
    // shown, with its story still to tell.
    void OnClickSelectEpisode();
    static void OnClickGainMagicPower();

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    void FillTasks(int selected);
    host::Subscriptions bound_;
};

void RegisterEpisodeCheatViews(host::prefab::Registry& registry);

}  // namespace game::episode
