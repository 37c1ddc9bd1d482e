#pragma once
// The game's once-a-second clock tick. It raises the day signal on a new local day and on a new
// server day (both in one tick when both change, and both on the first tick after installing,
// since both stored dates start at zero), and the network signal when reachability changes. It
// does nothing until the director has finished initialising. Start-up installs it on the app's
// frames; its state is the app's, its stored dates survive restarts, so a day that changed while
// the game was closed is raised on the first tick after start.

#include "host/core/signal.h"

namespace host {
class App;
}

namespace game {

class DayCheckHelper {
  public:
    static constexpr const char* LastDateCheckKey = "LAST_DATE_CHECK_KEY";
    static constexpr const char* LastServerDateCheckKey = "LAST_SERVER_DATE_CHECK_KEY";
    static constexpr double kInterval = 1.0;

    static host::Signal<>& OnDayChanged();
    static host::Signal<bool>& OnNetworkChanged();
    // One tick: nothing within a second of the last one that ran.
    static void Check();
    // Ticks on every frame of the app from now on.
    static void Install(host::App& app);
};

}  // namespace game
