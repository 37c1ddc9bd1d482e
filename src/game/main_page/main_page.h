#pragma once
// The main page ("MainPage"): the screen the player comes back to between levels. Each entry
// plays the main theme, starts on the home tab with the play button on the next level, shows the
// coin and heart counters, and slides the bars in from the edges; the play button takes taps
// again once the counters' coin jar has paid out and no screen lock is held. The back key on the
// bare page (no popup, no screen lock) asks whether to leave the game.
//
// Entered while something covers it (a popup, an ad after a cleared level; ui::PageCover), the
// page keeps its bars out until it is uncovered and only then plays its entry.
//
// Once the bars are in, the side bars play their icons' pending gains and the page walks its
// entry popups (entry_popups.h); the play button takes taps again when the walk has ended.
//
// After the walk the page runs its tutorial chain (tutorial_chain.h) on this entry's tutorial
// cancellation, which each entry replaces and going to a level cancels; the play button takes
// taps once the chain has ended or been cancelled.
//
// The home tab shows the episode before the current one behind the play button, as the features
// put it into the tab's slot (game/seams/main_page.h, `homeScenes`), and again when they say it
// moved on. Features that are not in the game yet are not called; the page behaves as with them
// switched off.

#include <optional>
#include <string>
#include <vector>

#include "game/economy/status/status_listeners.h"
#include "game/main_page/entry_popups.h"
#include "game/main_page/main_page_tabs.h"
#include "game/main_page/side_bar.h"
#include "game/seams/developer.h"
#include "host/core/cancellation.h"
#include "host/core/handle.h"
#include "host/core/task.h"
#include "ui/developer/developer_tools.h"
#include "ui/page/page_manager.h"

namespace game {

class MainPage : public ui::PageHandler,
                 public IMainCoinStatusListener,
                 public ICheatPage,
                 public IMainPageView {
  public:
    static constexpr const char* kName = "MainPage";
    static constexpr const char* kPrefab = "main_page/main_page";
    static constexpr const char* kBgm = "bgm_main";
    static constexpr const char* kExitPopup = "ExitPopup";
    static constexpr const char* kOverlay = "MainPageOverlay";
    // How far the bars start off screen before they slide in.
    static constexpr float kTopBarsOffset = 300;
    static constexpr float kTabsOffset = -200;
    static constexpr double kShowUIDelaySeconds = 0.3;
    static constexpr float kSlideSeconds = 0.2f;

    host::Handle<TabSwiperMainPage> MainTab;
    host::Handle<HomeTab> homeTab;
    host::Handle<host::Node> tabsRoot;

    // How many times the page has entered in this run.
    static int PageEnterCount();
    static void SetPageEnterCount(int count);
    // The current tab of the main page; Home, with a logged assertion, when the main page is not
    // the current page.
    static std::optional<MainPageTabType> GetTabType();
    static bool IsOnShopTab();

    // The coin counter's tap: the shop tab, once the game has one.
    void GoToShopTab() override;

    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnDidEnter(const ui::HandlerParam& param) override;
    void OnWillLeave() override;
    void OnDidLeave() override;
    void OnEscape() override;
    // A home scene moved on over the page (a jigsaw finished): the home tab loads its scene again
    // and `popup` shows, handed true (the finished episode's picture flies in).
    void OnCompleteEpisode(const std::string& popup);

    // --- developer commands (cheat buttons and hot keys, developer mode only): the page's own,
    // then the features' (game/seams/developer.h)
    static const std::vector<ui::DeveloperCommand<MainPage>>& DeveloperCommands();
    void SetFaster();
    void SetSlower();
    void ShowStoreUpdate();
    // The nest's tutorial played again, and left uncleared so that it can be played once more.
    host::Task<> ReplayPageTutorial();
    // What a cheat asks of the page.
    host::Node& PageNode() override { return GetNode(); }
    // A cheat's change shown: the panel closed, the page entered again.
    void Reenter() override { RedrawAfterCheat(); }
    void RedrawSideBars() override;
    void RedrawPlayButton() override;

    void PlayBGM(const std::string& name);
    // Places the bars off screen.
    void InitUI();
    // Slides them in under the counted screen lock.
    host::Task<> ShowUIAnimation();
    // Waits until no counted screen lock is held, then walks the entry popups.
    host::Task<> DoProcessWithPopup();
    // Walks the checks (the game's list by default) for this entry of the page.
    host::Task<> QueueOnEnterPagePopupsAsync(
        PopupCheckList checks = CheckablePopupHelper::GetAllPopupCheckList());
    // This entry's tutorial chain; completes when it has ended or been cancelled.
    host::Task<> DoProcessWithTutorial();
    // Cancels the current main page's tutorial chain: no further tutorial of it shows.
    static void CancelTutorial();

    // --- what features ask of the page (game/seams/main_page_tabs.h)
    std::optional<MainPageTabType> CurrentTab() const override;
    bool GoToTab(const MainPageTabType& type) override;
    bool SetTabsEnabled(bool enabled) override;
    void HideBars() override;
    void ShowBars() override;
    void CancelTutorials() override { tutorialCancellation.Cancel(); }
    // Enters the page again through the transit page, so that everything is drawn from the
    // current data and the entry's gain animations and popups run; the entry is not counted.
    host::Task<> RedrawScene();
    // A cloud sync that brought data in: the page is drawn again from it once no popup is open.
    void OnDataSyncSuccess();
    // A purchase or another change of a shop item: the first due offer of the features (to keep
    // progress with a social account) is made, once.
    void OnShopItemChanged();
    host::Task<> RedrawAfterSync();
    host::Task<> OfferAfterShopChange(std::string popup);
    static constexpr double kRedrawSeconds = 1.1;
    // The side bars under the page, found at the first use.
    const std::vector<host::Handle<PageBannerHandler>>& PageBannerHandlers();

    // Each tab button's "Badge" shown while one of its tab's badges shows.
    void RedrawTabBadges() override;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    void PlaceSideBarButtons();
    void PlaceTabs();
    host::Task<> DidEnterSequence();
    void RedrawAfterCheat();
    void AddCheats();
    // The bars that slide in, with where each rests; found once, when the page first enters.
    struct Bar {
        host::Handle<host::Node> node;
        glm::vec2 rest{0, 0};
        glm::vec2 offset{0, 0};
    };
    std::vector<Bar>& Bars();
    std::vector<Bar> bars_;
    // The home tab's widgets that HideBars took off its scene, back at the next entry or ShowBars.
    std::vector<host::Handle<host::Node>> hiddenFromScene_;
    void ShowHiddenWidgets();
    std::vector<host::Handle<PageBannerHandler>> bannerHandlers_;
    bool bannersFound_ = false;
    bool featuresPlaced_ = false;
    int entry_ = 0;                                 // counts the page's entries, redraws too
    host::CancellationSource tutorialCancellation;  // replaced on every entry
    std::vector<host::Subscription> homeScenesCompleted_;
    host::Subscription dataSynced_;
    host::Subscription shopItemChanged_;
    // The offer after a shop change is made at most once for the life of the page.
    bool shopOfferMade_ = false;
};

}  // namespace game
