#pragma once
// Where features meet the end of a level (the play page and its end popups walk it), in the
// order each place runs its steps:
//
// - `reported`: the online services told of a level won, as soon as its play has ended (not for
//   the solver's plays): one background chain, each step awaited before the next, so the team's
//   score reaches its service before the leaderboard's upload and both before the league's
//   crown. Nothing in the end sequence waits for the chain. A step is handed the level the
//   player has now reached (the won level's zero-based index plus 2), sent as both scores.
// - `won`: the play page's end sequence of a level won by play (not forced), after the
//   congratulation and bonus time and before the clear popup: counters, and a popup of their own
//   that the sequence waits for (the piggy bank's save). A step is a task started by a plain
//   function, taking what it needs by value. What the steps save goes out in one commit with the
//   bonus coins and the note that the level waits for its clear, once the clear popup is queued
//   (see `clear_popup.h`); a step that leaves something in memory for the main page to take in
//   stores it there too, so that a kill before the main page loses none of the win; what it tells
//   the services goes once that commit is made (the race's and the star rush's points).
// - `clear`: the clear popup opens. `book` runs where the popup books the clear (`firstClear`:
//   the level was not cleared before), `show` once the popup is filled, for a feature's row or
//   banner; the race banner is hidden before the shows. A start after a kill on the popup runs
//   the `book` steps the popup had not, with its answer, and no `show`.
// - `fail`: the fail popup opens. `book` runs after the life and the fail counts are taken
//   (what the loss takes from the feature), `show` once the popup is filled; the race banner is
//   hidden and the body centred before the shows.
// - `stakes`: the continue popup's pages of what giving up costs. A page (`page`, "Quest" or
//   "Race") applies while any of its entries is at stake, and each of its entries then fills it
//   before it shows.
// - `continueOffers`: the features' offers on the continue popup. `entered` runs once the popup
//   has entered (a strip of offers under its panel); `buys` is asked, in order, for an item bought
//   from such a strip until one takes it; `givingUp` runs, in order, as the player gives up: each
//   is a last offer, and the first that answers true (taken: the player may still play on) keeps
//   the popup up.
// - `quit`: the player left the app in the middle of a level, after a move.

#include <functional>
#include <string>

#include "game/seams/seam.h"
#include "host/core/app.h"
#include "host/core/task.h"

namespace game {

class ClearPopup;
class ContinuePopup;
class FailPopup;
class FailInfoBase;
class ShopItem;

// A level won by play, as the end sequence saw it.
struct LevelWin {
    int levelIndex = 0;  // zero-based
    int remainMove = 0;  // before bonus time spent them
    bool firstTry = false;
    int grade = 0;  // against the score thresholds, 0 to 3
};

struct ReportStep {
    std::string feature;
    int order = 0;
    std::function<host::Task<>(int reachedLevel)> run;
};

struct WinStep {
    std::string feature;
    int order = 0;
    std::function<host::Task<>(LevelWin)> run;
};

struct ClearStep {
    std::string feature;
    int order = 0;
    std::function<void(bool firstClear)> book;
    std::function<void(ClearPopup&)> show;
};

struct FailStep {
    std::string feature;
    int order = 0;
    std::function<void()> book;
    std::function<void(FailPopup&)> show;
};

struct StakeStep {
    std::string feature;
    int order = 0;
    std::string page;
    std::function<bool()> atStake;
    std::function<void(FailInfoBase&)> show;
};

struct ContinueOffer {
    std::string feature;
    int order = 0;
    std::function<void(ContinuePopup&)> entered;
    std::function<bool(ContinuePopup&, ShopItem&)> buys;
    std::function<host::Task<bool>()> givingUp;
};

struct QuitStep {
    std::string feature;
    int order = 0;
    std::function<void()> run;
};

struct LevelEndSeam {
    Seam<ReportStep> reported;
    Seam<WinStep> won;
    Seam<ClearStep> clear;
    Seam<FailStep> fail;
    Seam<StakeStep> stakes;
    Seam<ContinueOffer> continueOffers;
    Seam<QuitStep> quit;

    static LevelEndSeam& Get() { return host::App::Get().Service<LevelEndSeam>(); }
};

}  // namespace game
