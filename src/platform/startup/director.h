#pragma once
// The game's one-time start-up, run after the splash's opening and before the main scene: the
// frame rate, the platform's start-up in its steps, settings, caches, the rules' tables, the wait
// for the wallet, the first run's grants, and a final second. The game's own steps reach it
// through StartupHooks, which the game fills before the first scene; an empty hook is a feature
// that is not there.
//
//   co_await platform::Director::Initialize();   // a second call returns at once

#include <cstdint>
#include <functional>
#include <string>

#include "host/core/task.h"
#include "platform/core/action_runner.h"

namespace platform {

struct StartupHooks {
    static StartupHooks& Instance();

    // Director, in the order it calls them.
    std::function<void()> registerLevelFormats;    // the binary level form's records
    std::function<void()> loadScoreTables;         // the rules' score tables
    std::function<bool()> isWalletValid;           // the wallet has loaded; waited for frame by frame
    std::function<void()> initializeGameServices;  // the game's managers, once the wallet is there
    std::function<void()> grantFirstRun;           // the first run's starting coins and lives
    // Splash: the difficulty of every level of every data set.
    std::function<host::Task<>()> loadAllLevelsDifficulty;
    // Splash: starts drawing the picture of the episode behind the player, not awaited.
    std::function<void()> drawEpisodePicture;
    // An unattended run (the developer tools' solver runs): nobody answers the consent windows,
    // so the splash goes past them.
    std::function<bool()> isUnattended;
    // The splash's steps for the game's start-up funnel: the start begins (not in unattended
    // runs), the consent steps are done, the progress bar has filled.
    std::function<void()> onSessionStart;
    std::function<void()> onConsentDone;
    std::function<void()> onLoadingDone;
    // Whether the device has any network; a desktop always has one.
    std::function<bool()> isNetworkReachable = [] { return true; };
    // A timed start-up step has ended after `milliseconds`: the game sends the slow ones as it
    // sends any slow process. The crash log hears of a stall from the timer itself.
    std::function<void(const std::string& name, std::int64_t milliseconds)> onStepTimed;
};

class Director {
  public:
    static constexpr double kFinalWaitSeconds = 1.0;

    // Runs the start-up once; `progress` hears the platform start-up's fraction.
    static host::Task<> Initialize(ProgressSink directorProgressHandler = {});
    static bool IsDirectorInitialized();
    // The device reports a network (it does not probe).
    static bool IsNetworkOK();
    // Not on the first run; otherwise when the game was installed at 23.1116.00 or later.
    static bool IsInterstitialTarget();
    // Runs the ads (272 for interstitial targets: interstitials and videos; 256: videos only), or
    // stops them for a paying player.
    static void StartAdManager();
};

// Times a start-up step on the wall clock (a stall freezes the player's screen; a virtual clock
// that runs frames as fast as they come would count a short network wait many times over). A
// stall is a warning above 1250 ms and an assertion above 2500 ms; every step's time goes to
// StartupHooks::onStepTimed. Closed on every exit of its scope.
class StallTimer {
  public:
    explicit StallTimer(std::string name);
    ~StallTimer();
    StallTimer(const StallTimer&) = delete;
    StallTimer& operator=(const StallTimer&) = delete;

  private:
    std::string name_;
    double started_;
};

}  // namespace platform
