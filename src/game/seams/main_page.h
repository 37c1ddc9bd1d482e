#pragma once
// Where features meet the main page (the main page walks it).
//
// - `entryChecks`: the popups that greet the player, one check each, walked after every entry of
//   the page (see game/main_page/entry_popups.h). `make` gives a fresh check for each walk.
// - `entered`: each entry of the page, once its side bars' gain animations have begun and before
//   the entry's popups: what a feature does on the page (the win streak's hanging bag), handed the
//   page's node.
// - `tutorials`: the main page's tutorial chain after the entry's walk. A step whose popup is
//   due shows it and the chain goes on; the first due step that cannot show ends the chain.
//   `due` is asked when the chain reaches the step, so a tutorial may change the ones after it;
//   a step whose answer must be fetched (an event's season) gives `dueAsync`, which the chain
//   awaits there instead. `seen` runs once the step's popup has shown and closed (what the
//   feature keeps of it).
// - `sideBar`: the side bars' buttons. `column` names the column ("Left", the left bar under the
//   star chest; "Event", the week's banner over the play button; "Right", the offers' bar); the
//   page puts `prefab` there as the node `name`, in order, when it is built. The button's
//   component derives from SideBarIcon (game/seams/side_bar_icon.h).
// - `tabs`: tabs of features in the page's strip, at the place their type gives (MainPageTabType,
//   by name): `prefab` goes into the strip as the node `tab`, `button` into the row of tab buttons.
// - `tabBadges`: a tab button's node "Badge" shows while any badge of its tab shows; the page asks
//   on each entry, after each redraw of its side bars, and when a feature whose badges changed
//   asks it to (IMainPageView::RedrawTabBadges).
// - `sideBarRedraws`: what else redraws both side bars while they are shown (a bundle bought):
//   `connect` subscribes the bars' redraw to the feature's own signal.
// - `playOffers`: what a tap on the play button shows before the ready popup, which waits behind
//   it (the hard level's bundle), handed the level about to be played (its index from 0).
// - `shopChangeOffers`: what a change of a shop item (a purchase) offers while the page is shown
//   and online (to keep progress with a social account): the first entry whose `due` holds queues
//   its `popup` once no popup is up, and a true answer closes the popup on top. One offer at most
//   is made for the life of the page.
// - `homeScenes`: the scene behind the home tab's play button (the scene of the episode before
//   the current one), in the tab's slot. As the page is about to be shown the tab asks each
//   entry's `load` in order to put its scene under the slot, until one answers that it shows
//   one; `unload` gives every entry's scene back once the page has been left. The tab switched
//   off (or destroyed with its page) hands back what still stands under it (`giveBack`, handed
//   the tab's node), and switched on again takes the scene it showed back under the slot
//   (`borrow`). `completed` subscribes the page to the feature's signal that its scene moved on
//   (an episode completed): the page loads its slot again and shows `completedPopup`, handed
//   true (the popup's flight ends on the main page). `completedAway` says the scene moved on
//   while the page was away: the page then shows the same popup once its bars are in, and its
//   entry waits for it.
// - `transit`: what the transit page ("EmptyPage", through which a page is drawn anew) starts
//   on the way, before its pause (the team's refresh of the player's own member record, then the
//   leaderboard's lists fetched anew); it waits for none of it.
//
// MainPageVisits is what the page tells the features of itself: how often it has entered in this
// run of the app (a check may wait for the second entry).

#include <functional>
#include <string>

#include "game/seams/seam.h"
#include "host/core/app.h"
#include "host/core/counted.h"
#include "host/core/signal.h"
#include "host/core/task.h"
#include "ui/popup/base_popup.h"

namespace host {
class Node;
}

namespace game {

struct EntryCheck {
    std::string feature;
    int order = 0;
    std::function<host::Ref<ui::BaseCheckablePopup>()> make;
};

struct EntryStep {
    std::string feature;
    int order = 0;
    std::function<void(host::Node& page)> run;
};

struct TutorialStep {
    std::string feature;
    int order = 0;
    std::function<bool()> due;
    std::function<host::Task<bool>()> dueAsync;
    std::string popup;
    std::function<void()> seen;
};

struct SideBarButton {
    std::string feature;
    int order = 0;
    std::string column;
    std::string name;
    std::string prefab;
};

struct MainPageTab {
    std::string feature;
    int order = 0;
    std::string tab;  // the tab type's name, as "Team"
    std::string prefab;
    std::string button;
};

struct TabBadge {
    std::string feature;
    int order = 0;
    std::string tab;
    std::function<bool()> shows;
};

struct SideBarRedraw {
    std::string feature;
    int order = 0;
    std::function<host::Subscription(std::function<void()> redraw)> connect;
};

struct PlayOffer {
    std::string feature;
    int order = 0;
    std::function<void(int levelIndex)> offer;
};

struct ShopChangeOffer {
    std::string feature;
    int order = 0;
    std::function<bool()> due;
    std::string popup;
};

struct HomeScene {
    std::string feature;
    int order = 0;
    std::function<bool(host::Node& slot)> load;
    std::function<void()> unload;
    std::function<void(host::Node& slot)> borrow;
    std::function<void(const host::Node& tab)> giveBack;
    std::function<host::Subscription(std::function<void()> reload)> completed;
    std::string completedPopup;
    std::function<bool()> completedAway;
};

struct TransitStep {
    std::string feature;
    int order = 0;
    std::function<void()> start;
};

struct MainPageSeam {
    Seam<EntryCheck> entryChecks;
    Seam<EntryStep> entered;
    Seam<TutorialStep> tutorials;
    Seam<SideBarButton> sideBar;
    Seam<MainPageTab> tabs;
    Seam<TabBadge> tabBadges;
    Seam<SideBarRedraw> sideBarRedraws;
    Seam<PlayOffer> playOffers;
    Seam<ShopChangeOffer> shopChangeOffers;
    Seam<HomeScene> homeScenes;
    Seam<TransitStep> transit;

    static MainPageSeam& Get() { return host::App::Get().Service<MainPageSeam>(); }
};

struct MainPageVisits {
    int entries = 0;

    static int Count() { return host::App::Get().Service<MainPageVisits>().entries; }
};

}  // namespace game
