// A level won by play and killed on its way to the clear: whatever commit the kill cuts, the next
// start finds the win counted once by every feature with its level cleared, or nothing counted and
// the level still to play.

#include <filesystem>
#include <regex>
#include <string>

#include "foundation/storage/player_prefs.h"
#include "game/economy/progress/player_info.h"
#include "game/events/levels_run.h"
#include "game/events/piggy_bank/piggy_bank.h"
#include "game/events/win_streak/win_streak.h"
#include "game/play/popups/clear_popup.h"
#include "support/commit_cuts.h"
#include "ui/popup/base_popup.h"

namespace {

// Past the levels that open the piggy bank, the win streak and the episodes' magic power.
constexpr int kLevel = 41;

// A stored value with its dates and times ("2030/06/04 12:00:25") left out.
std::string Timeless(const std::string& value) {
    static const std::regex stamp(R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2})");
    return std::regex_replace(value, stamp, "(a time)");
}

class WonLevelKillRun : public events_test::LevelsRun {
  protected:
    // Past the level that opens the episodes, their tutorials seen.
    void Start() {
        StartAt(kLevel, 1);
        ui::BasePopupHandler::SetHaveEverSeen("RenovationButtonTutorialPopup", true);
        ui::BasePopupHandler::SetHaveEverSeen("RenovationPageTutorialPopup", true);
        game::PiggyBankManager::Instance().SetCoins(1000);
        foundation::StoredPreferences().Save();
    }
    // From the main page: the next level started, taking taps. What its start wrote is behind
    // the stage, so that a cut is the end's alone.
    void StartTheLevel() {
        ASSERT_TRUE(StartNext(kLevel));
        foundation::StoredPreferences().Save();
    }
};

TEST_F(WonLevelKillRun, AWinCutAtEachCommitIsCountedOnceWithItsClearOrNotAtAll) {
    Start();
    const std::filesystem::path file = foundation::StoredPreferences().Path();
    // Each cut run starts twice: into the level, then (after the cut) only to read what was kept.
    int launches = 0;
    test::ExpectEachCutWholeOrNotBegun({
        .file = file,
        .drop = [&] { Kill(); },
        .launch =
            [&] {
                Launch();
                ASSERT_TRUE(FramesUntil([this] { return MainPageReady(); }, 30)) << TopPopup();
                if (launches++ % 2 == 0) StartTheLevel();
            },
        // Won as by play from its last move (the developer's clear), its end sequence, the clear
        // popup's Next and the main page taking in what the level gathered.
        .flow =
            [&] {
                Play()->ClearGame();
                ASSERT_TRUE(ClearAndGoHome());
            },
        // Each start's time and the play time so far are no part of the win.
        .ignored = {"LAST_WEEKEND_BUNDLE_KEY", "LIFETIME_PLAY_TIME_KEY"},
        // Times written as the win is counted differ from run to run.
        .canonical = {{"DailyMissionManager_DATE_CHECK_KEY", &Timeless}, {"WATCH_VIDEO_AD_KEY", &Timeless}},
    });
}

// Killed while the clear popup stands: the next start has cleared the level, and the features
// have its win once.
TEST_F(WonLevelKillRun, AKillOnTheClearPopupLeavesTheLevelClearedAndCountedOnce) {
    Start();
    ASSERT_NO_FATAL_FAILURE(StartTheLevel());
    ASSERT_TRUE(Win());
    ASSERT_TRUE(WaitForPopup(game::ClearPopup::kName, 40)) << TopPopup();
    const int saved =
        game::PiggyBankManager::Instance().CoinCount() + game::PiggyBankManager::Instance().CollectCount;
    EXPECT_GT(saved, 1000);
    EXPECT_EQ(game::WinStreakController::CurrentWinStreak(), 2);
    Kill();
    Launch();
    ASSERT_TRUE(FramesUntil([this] { return MainPageReady(); }, 30)) << TopPopup();
    EXPECT_EQ(Cleared(), kLevel + 1);
    EXPECT_FALSE(game::ClearPopup::FindWonLevel());
    EXPECT_EQ(game::PiggyBankManager::Instance().CoinCount(), saved) << "taken in on the main page";
    EXPECT_EQ(game::WinStreakController::CurrentWinStreak(), 2);
    // The play button leads to the level after it.
    EXPECT_TRUE(StartNext(kLevel + 1));
}

}  // namespace
