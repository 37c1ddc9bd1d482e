#pragma once
// The page on which one level is played, entered by the name "PlayPage" with a PlayPageParam.
//
// For every start of a level (entering, a retry, the next level) the page makes a new
// initializer, touch handler and controller on its board view, loads the level, slides its bars
// and board in, starts the game and runs the start popups before an after-play pass places the
// start boosters. Each frame it steps the controller and hands the taps to the touch handler.
// When the board view reports the end, the page runs the end sequence (goal icons landing,
// congratulations, bonus time), shows one end popup and goes where its answer says.
//
// The board is a world object: the page takes it out of the interface canvas when it is made, so
// that the board's own sorting layers apply, and destroys it with the page.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "custom/rules/play/play_hooks.h"
#include "custom/view/play/custom_play_game_view.h"
#include "custom/view/play/game_end_result.h"
#include "game/play/page/play_page_events.h"
#include "host/core/handle.h"
#include "host/core/signal.h"
#include "host/core/task.h"
#include "kestrova/model/util/subject.h"
#include "ui/developer/developer_tools.h"
#include "ui/page/page_manager.h"

namespace custom {
class CustomGameInitializer;
class CustomPlayGameController;
}  // namespace custom
namespace host::prefab {
class Registry;
}
namespace host::text {
class Label;
}
namespace host::render {
class UiImage;
}

namespace game {

class TouchHandler;
class BoosterHolder;
class PlayPage;
class SettingPlaySceneHandler;

// The popups that end a level; a popup closed with no answer (the back key, a tap on its
// curtain, or a popup the game does not have) is read as its close button.
enum class EndPopup { Clear, Continue, Fail };

// What the page tells features that are not part of the game yet; an empty member is that
// feature switched off. One per app.
struct PlayPageHooks {
    // Developer mode: a level starts on the page, and a move was made (the developer overlay).
    std::function<void(PlayPage&)> onDeveloperLevelStart;
    std::function<void(PlayPage&)> onDeveloperMove;
    // Play records: a level (one-based) starts by hand, and it ends with the moves it still allowed
    // before any bonus time used them.
    std::function<void(int levelNumber)> onRecordLevelStart;
    std::function<void(kestrova::IPlayGameController& controller, int movesLeft)> onRecordLevelEnd;
    static PlayPageHooks& Get();
};

class PlayPage : public ui::PageHandler,
                 public custom::view::IGameListener,
                 public IUseBoosterListener,
                 public custom::IPlayPage {
  public:
    static constexpr const char* kPageName = "PlayPage";
    static constexpr const char* kPrefab = "play/play_page";
    static inline const std::vector<std::string> playBGMNames{"bgm_play1", "bgm_play2", "bgm_play3"};
    static constexpr const char* mainBGMName = "bgm_main";
    // How long a running win streak lets the move dragon's start show hold its presents back.
    static constexpr double kStreakRibbonWaitSeconds = 1.0;

    // --- the scene's parts, bound by the prefab
    host::Handle<host::Node> uiCanvas;
    host::Handle<host::Node> gameCanvas;  // its width is the board's slide distance
    host::Handle<custom::view::CustomPlayGameView> gameView;
    host::Handle<host::Node> board;  // the world object holding the board view
    host::Handle<host::Node> topUI;
    host::Handle<host::Node> bottomUI;
    host::Handle<host::Node> tapToSkipButton;
    // The top bar's panels, which take the level's theme.
    host::Handle<host::render::UiImage> moveLeftBackground;
    host::Handle<host::render::UiImage> missionBackground;
    host::Handle<host::text::Label> levelText;
    host::Handle<BoosterHolder> boosterHolder;
    // The settings panel among the page's parts, found when the page first enters.
    host::Handle<SettingPlaySceneHandler> settingPlayScene;

    // --- the level in play
    std::unique_ptr<custom::CustomGameInitializer> initializer;
    host::Ref<custom::CustomPlayGameController> controller;
    host::Ref<TouchHandler> touchHandler;
    kestrova::Subject<IPlayPageEvent*> subject;
    custom::view::PlayPageParam param;
    int cheatClearStarCount = 3;
    int retryCount = 0;      // continues taken in this level
    bool isGameEnd = false;  // the end sequence of this level has begun

    PlayPage();
    ~PlayPage() override;

    // The live play page, or null.
    static PlayPage* Instance();
    static bool IsProcessingSolver();
    // Something was bought during a level (the main page then offers to keep the progress with a
    // social account); not stored.
    static bool BoughtDuringLevel();
    static void SetBoughtDuringLevel(bool bought);
    int CurrentLevelIndex() const { return param.oneBasedLevelIndex; }
    custom::CustomPlayGameController* GetGameController() const { return controller.Get(); }
    kestrova::IPlayGameController* Controller() const override;

    // --- page steps
    void OnWillEnter(const ui::HandlerParam& param) override;
    void OnDidEnter(const ui::HandlerParam& param) override;
    void OnWillLeave() override;
    void OnDidLeave() override;
    void OnEscape() override;

    // --- what the board view reports
    void OnGameEnd(host::Ref<custom::view::GameEndResult> result) override;
    bool IsFromEdit() const override { return param.fromEdit; }
    void OnEndMoveCamera() override {}
    void OnContinueGame(int addMoveCount) override;
    void OnMove() override;
    void OnShuffle() override {}
    void OnInitialize(kestrova::IPlayGameController&) override {}

    // --- a booster aimed at a tile
    host::Task<> UseBooster(custom::view::CustomPlayGameView& view, kestrova::Ability& ability,
                            kestrova::TileList tiles) override;

    void PlayBGM();
    // The record of the player quitting the level, logged as its end.
    // The record of a quit at this moment; a level that ends by it (a retry, the quit button)
    // also stops its music and closes the level's log.
    host::Ref<custom::view::GameEndResult> ProcessWhenGameQuit(bool endsLevel = true);
    // Acts on an end popup's answer: the next level or home, a retry, or the continue popups.
    void ClosePopupJustBeforeLeave(ui::HandlerParam closePopupParam,
                                   host::Ref<custom::view::GameEndResult> gameResult,
                                   EndPopup from = EndPopup::Fail);
    // Plays the level again on this page, with a new controller.
    void ReplayGame();
    // The skip button of bonus time.
    void OnClickTapToSkip();
    // The player gives the level up (the settings panel's quit): logged as a quit, and the fail
    // popup's answer leads on.
    void QuitLevel();

    // --- developer commands (cheat buttons and hot keys, developer mode only)
    static const std::vector<ui::DeveloperCommand<PlayPage>>& DeveloperCommands();
    // In the ready state: scores up to `cheatClearStarCount` stars and wins the level.
    void ClearGame();
    // In the ready state: books the level as cleared and plays the next one on this page at once.
    void ClearAndPlayNextGame();
    // Unless already failing: closes the popups and loses the level.
    void FailGame();
    void EditMoveCountAs1();
    void EditMoveCountAs5();
    void UpdateTimeScaleDown();
    void UpdateTimeScaleUp();
    void ResetFreeContinueButton();
    void ResetIngameBoosterUnlockKey();
    // Starts ScreenshotAsync unless a series is running.
    void TakeLevelScreenshots();
    // Tutorials off for good, then every level from kFirstScreenshotLevel to the last one (at most
    // kLastScreenshotLevel) loaded on this page in turn and its screen saved as
    // "Level_<level number>.png" in ScreenshotFolder(). Ends early when the page is left or a
    // screenshot cannot be taken (no window).
    host::Task<> ScreenshotAsync();
    static std::filesystem::path ScreenshotFolder();
    static constexpr int kFirstScreenshotLevel = 44;  // a zero-based index
    static constexpr int kLastScreenshotLevel = 3071;
    static constexpr double kScreenshotPauseSeconds = 0.1;
    static constexpr int kScreenshotSettleFrames = 3;
    bool IsTakingScreenshots() const noexcept { return takingScreenshots_; }

    // Moves the player has made since the level started.
    int MovesUsed() const { return movesUsed_; }
    bool IsEndSequenceRunning() const { return endSequences_.Count() > 0; }

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;
    void OnDropped() override;

  private:
    void PlaceBoardInWorld();
    host::Task<> EnterSequence();
    void InitializeBeforeStartGame();
    void InitializeController();
    void LoadGameData();
    host::Task<> SlideInBars();
    host::Task<> SlideInBoard();
    host::Task<> CheckAndQueueStartPopups();
    void ApplyTheme();

    host::Task<> EndGame(host::Ref<custom::view::GameEndResult> result);
    host::Task<> WaitCongrats();
    host::Task<> WaitBonusTime();
    host::Task<ui::HandlerParam> ShowPopupWhenGameEnd(host::Ref<custom::view::GameEndResult> result);
    host::Task<> DeclineContinue(host::Ref<custom::view::GameEndResult> gameResult);
    host::Task<> WatchAdContinue();
    host::Task<> FailAfterQuit(host::Ref<custom::view::GameEndResult> result);
    host::Task<> AwaitPopup(host::Task<ui::HandlerParam> shown);
    host::Task<> ReplayRoutine();
    // Books the level as cleared and goes on: home, or straight to the next level in the first
    // levels of data set "A" and while the game has no home page.
    void OnLevelCleared(int levelIndex);
    // Home, or the level again while the game has no home page.
    void LeaveToMainPage();
    void GoToLevel(int levelIndex);
    void RetireController();

    void OnFocus(bool focused);
    void OnPause(bool paused);
    void OnQuit();

    // An initializer must outlive its controller, which tasks may still hold after the page has
    // let it go; each is freed once its controller is.
    struct Retired {
        std::unique_ptr<custom::CustomGameInitializer> initializer;
        host::Handle<custom::CustomPlayGameController> controller;
    };
    std::vector<Retired> retired_;
    EndPopup endPopup_ = EndPopup::Fail;  // the end popup shown last
    int movesUsed_ = 0;
    bool takingScreenshots_ = false;
    bool won_ = false;        // this level was won; nothing is at stake when the app closes
    bool lifeTaken_ = false;  // the lost level has been booked as lost
    host::Subscriptions appEvents_;
    host::Subscription boosterSelection_;
    host::TaskScope tasks_{"PlayPage"};
    host::TaskScope endSequences_{"PlayPage.End"};
};

// The page's prefab tags, and "PlayPage" as the name its prefab is found by.
void RegisterPlayPageComponents(host::prefab::Registry& registry);
// Once per app, after the board views are installed: tags, the page's prefab name, the pool
// items the page's board needs, and what the logs ask of the level in play.
void InstallPlayPage(host::App& app);

}  // namespace game
