#pragma once
// The whole game from a later level on, for the events that count won levels: started on the main
// page with some levels behind the player, levels entered by the play button (past a hard level's
// bundle offer and the ready popup) and won by taps.

#include <cstdlib>
#include <functional>
#include <string>

#include "custom/rules/entities/pieces.h"
#include "foundation/storage/player_prefs.h"
#include "foundation/support/device_clock.h"
#include "game/economy/daily_gift/daily_gift_manager.h"
#include "game/economy/progress/player_info.h"
#include "game/events/win_streak/win_streak.h"
#include "game/road/road_run.h"
#include "game/tutorial/feature_tutorials.h"
#include "host/core/date_time.h"
#include "kestrova/model/tile.h"
#include "ui/popup/base_popup.h"

namespace events_test {

class LevelsRun : public road_test::RoadRun {
  protected:
    // The weekly events read the day, so the run sets the wall clock's date and lets its time of
    // day and the stopwatch run: by default 2030-06-04, a Tuesday and a day of the collect-block
    // week, whose colour and steps then stay the same whatever day the test runs on.
    explicit LevelsRun(host::DateTime day = {2030, 6, 4, 12, 0, 0, host::DateTimeKind::Utc}) : day_(day) {}

    // Starts on the main page with `cleared` levels behind the player, the day's greetings seen
    // and the win streak at `streak`, shown as it is; `seen` marks what else an earlier run saw.
    void StartAt(int cleared, int streak = 0, const std::function<void()>& seen = {}) {
        Launch();
        ASSERT_TRUE(WaitForTaps());
        game::PlayerInfo::SetHighestClearedLevelIndex(cleared);
        game::PlayerInfo::SetHighestAttemptedLevelIndex(cleared);
        game::DailyGiftHelper::SetDidToday();
        ui::BasePopupHandler::SetHaveEverSeen("EpisodeUnlockPopup", true);
        ui::BasePopupHandler::SetHaveEverSeen("PiggyBankPopup", true);
        game::WinStreakController::OnFinishTutorial();
        game::TeamTutorialPopup::SetIsClear(true);
        game::WinStreakController::OnShowOpenPopup();
        game::WinStreakController::SetCurrentWinStreak(streak);
        foundation::IntPlayerPrefs{"WIN_STREAK_LAST_SHOWN_PROGRESS_ON_BUTTON"}.Set(streak);
        foundation::IntPlayerPrefs{"WIN_STREAK_LAST_SHOWN_PROGRESS_ON_POPUP"}.Set(streak);
        if (seen) seen();
        Relaunch();
        ASSERT_TRUE(FramesUntil([this] { return MainPageReady(); })) << TopPopup();
    }
    static bool IsSpecial(const kestrova::Entity* piece) {
        return dynamic_cast<const custom::CustomLinePiece*>(piece) ||
               dynamic_cast<const custom::CustomBombPiece*>(piece);
    }
    int Specials() {
        int count = 0;
        for (const auto& tile : Controller()->PlayingTiles()) {
            count += tile && IsSpecial(tile->GetEntity(kestrova::Layer::PIECE));
        }
        return count;
    }
    // The play button, past a hard level's bundle offer, to the ready popup's play; once the level
    // takes taps its start show is over.
    ::testing::AssertionResult TapPlay() {
        if (!FramesUntil([this] { return MainPageReady(); }))
            return ::testing::AssertionFailure() << "not home";
        if (!Driver().Tap(road_test::kPlayButton)) return ::testing::AssertionFailure() << Driver().Error();
        if (!FramesUntil([] { return TopPopup() == "ReadyPopup" || TopPopup() == "BundlePopup"; }, 10))
            return ::testing::AssertionFailure() << "no ready popup: " << TopPopup();
        if (TopPopup() == "BundlePopup")
            if (auto closed = TapPopup("BundlePopup", "Root/Close"); !closed) return closed;
        if (!WaitForPopup("ReadyPopup"))
            return ::testing::AssertionFailure() << "no ready popup: " << TopPopup();
        Driver().Seconds(0.5);
        if (host::Node* card = Driver().Find("PopupParent/ReadyPopup/Tutorial");
            card && card->IsActiveInHierarchy())
            Driver().Tap("PopupParent/ReadyPopup/Tutorial/Card/Ok");
        return TapPopup("ReadyPopup", "Root/Play");
    }
    ::testing::AssertionResult StartNext(int level) {
        if (auto tapped = TapPlay(); !tapped) return tapped;
        if (auto ready = WaitForTaps(); !ready) return ready;
        if (Play()->CurrentLevelIndex() != level)
            return ::testing::AssertionFailure() << "level " << Play()->CurrentLevelIndex() << " opened";
        return ::testing::AssertionSuccess();
    }
    // Greedy taps cannot win every level from 20 on: the level gets moves enough for them, topped
    // up while they play (a goal out of the big groups' way, such as a chest, can take many).
    ::testing::AssertionResult Win() {
        Controller()->AddAllowedMove(60);
        for (int tap = 0; tap < 400 && !Ended(); ++tap) {
            if (Controller()->AllowedMove() < 5) Controller()->AddAllowedMove(20);
            if (auto ready = WaitForTaps(20, true); !ready) {
                if (Ended()) break;
                return ready;
            }
            // The largest group, else a special piece, which goes off on a tap of its own.
            kestrova::Tile* tile = ChooseTile(true);
            for (const auto& candidate : Controller()->PlayingTiles())
                if (!tile && candidate && IsSpecial(candidate->GetEntity(kestrova::Layer::PIECE)))
                    tile = candidate.Get();
            if (!tile) return ::testing::AssertionFailure() << "nothing to tap";
            if (auto tapped = TapTile(*tile); !tapped) return tapped;
            Driver().Frames(2);
        }
        return Ended() ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "not over";
    }
    // From the end of a won level: the clear popup's Next, home.
    ::testing::AssertionResult ClearAndGoHome() {
        if (!WaitForPopup("ClearPopup", 40))
            return ::testing::AssertionFailure() << "no clear popup: " << TopPopup();
        if (auto tapped = TapPopup("ClearPopup", "Root/Next"); !tapped) return tapped;
        if (!FramesUntil([this] { return MainPageReady(); }, 30))
            return ::testing::AssertionFailure() << "never home: " << TopPopup();
        return ::testing::AssertionSuccess();
    }
    // GF_SHOTS=<folder> keeps a picture of the screen there, drawn offscreen.
    void Shot(const std::string& name) {
        const char* folder = std::getenv("GF_SHOTS");
        if (!folder) return;
        if (!Driver().GetWindow() && !Driver().OpenWindow({.width = 720, .height = 1280, .offscreen = true}))
            return;
        Driver().Frames(2);
        Driver().Screenshot(std::string(folder) + "/" + name);
    }
    ::testing::AssertionResult WinAndGoHome() {
        if (auto won = Win(); !won) return won;
        return ClearAndGoHome();
    }

  private:
    test::RunningDay day_;
};

}  // namespace events_test
