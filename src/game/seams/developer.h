#pragma once
// Where features meet the developer tools: their cheats on the main page's cheat panel and hot
// keys (the main page walks it, in developer mode only).
//
// A cheat is a button of the panel (`button`, empty for none), a shortcut (`hotKey`), or both,
// in the order of the list, after the page's own. `run` is handed the page as an ICheatPage, for
// what a cheat asks of it afterwards.
//
// A feature's tab of the cheat panel (`panelTabs`: its title and the view it shows, a prefab of
// the panel's views) joins the panel after the page's own tabs each time the page enters, and
// goes with them when it leaves.

#include <functional>
#include <string>

#include "game/seams/seam.h"
#include "host/core/app.h"
#include "ui/developer/developer_tools.h"

namespace host {
class Node;
}

namespace game {

// What the page does for a cheat.
class ICheatPage {
  public:
    virtual ~ICheatPage() = default;
    // The page's own node, to find a feature's button on it.
    virtual host::Node& PageNode() = 0;
    // The page enters again (the panel closes first), so that its entry shows what the cheat
    // changed, gains and all.
    virtual void Reenter() = 0;
    // Every side-bar icon shown exactly while it can be, redrawn.
    virtual void RedrawSideBars() = 0;
    // The play button names the player's next level again.
    virtual void RedrawPlayButton() = 0;
};

struct Cheat {
    std::string feature;
    int order = 0;
    std::string button;
    ui::HotKey hotKey;
    std::function<void(ICheatPage&)> run;
};

struct CheatPanelTab {
    std::string feature;
    int order = 0;
    ui::CheatPadViewCreator view;
};

struct DeveloperSeam {
    Seam<Cheat> cheats;
    Seam<CheatPanelTab> panelTabs;

    static DeveloperSeam& Get() { return host::App::Get().Service<DeveloperSeam>(); }
};

}  // namespace game
