// Seeded random taps and back keys on each of the level's popups: every one is answered in the
// end, nothing is logged as an error, and no lock is left behind.

#include <gtest/gtest.h>

#include <random>

#include "custom/view/play/game_end_result.h"
#include "game/play/popups/clear_popup.h"
#include "game/play/popups/continue_popup.h"
#include "game/play/popups/continue_reward_popup.h"
#include "game/play/popups/fail_popup.h"
#include "game/shop/shop_setup.h"
#include "kestrova/model/mission.h"
#include "kestrova/model/settings/global_settings.h"
#include "level_popups_fixture.h"

namespace {

class RandomTapsTest : public popups_test::LevelPopupsTest {
  protected:
    // Taps reach the offers' video buttons, whose failures lead to the shop's popups.
    RandomTapsTest() { game::InstallShop(app); }
};

TEST_F(RandomTapsTest, EveryPopupIsAnsweredWhateverIsPressed) {
    Play(2);
    // Set once before the loops, so coins spent in one opening are missing from the later ones.
    Coins(1500);
    custom::view::PlayPageParam param;
    param.oneBasedLevelIndex = 1;
    auto end = host::MakeRef<custom::view::GameEndResult>(param, 0, nullptr,
                                                          std::vector<host::Ref<kestrova::Mission>>{},
                                                          custom::view::GameEndReason::MOVE, false, 0);
    // Each entry holds a function, not a task, so its popup opens only when the loop calls it, and
    // afresh in each round.
    struct Opening {
        const char* name;
        std::function<host::Task<ui::HandlerParam>()> open;
    };
    const std::vector<Opening> openings = {
        {"continue", [] { return game::ContinuePopup::QueueContinuePopup({}); }},
        {"fail", [end] { return game::FailPopup::QueueFailPopup(end); }},
        {"clear", [this, end] { return Manager().QueueAsync(game::ClearPopup::kName, end); }},
        {"congratulation", [this] { return Manager().ShowAsync(game::LevelCompletePopup::kName); }},
        {"coin continue",
         [] {
             return game::ContinueWatchADRewardPopup::ShowCoinContinue(
                 game::ContinuePopup::ContinueRewards()[1]);
         }},
        {"video steps", [this] { return Manager().ShowAsync(game::ContinueWatchADPopup::kName); }},
    };
    // The fixed seed makes a failing run repeatable. One generator serves all rounds, so each
    // round presses differently, and adding an opening or a draw shifts every press after it.
    std::mt19937 draw(20261228);
    for (int round = 0; round < 3; ++round) {
        for (const auto& opening : openings) {
            SCOPED_TRACE(opening.name);
            auto answer = opening.open();
            // The bound turns a popup that never answers into a failed check below instead of an
            // endless loop.
            for (int step = 0; step < 600 && !answer.IsDone(); ++step) {
                // About one step in ten is a back key: a draw of 20 presses back, 21 goes on to a
                // tap.
                if (draw() % 10 == 0) {
                    driver.Back();
                } else {
                    const float x = static_cast<float>(draw() % 720);
                    const float y = static_cast<float>(draw() % 1280);
                    driver.TapAt({x, y});
                }
                // Waits one to six frames; a draw of 11 leaves 5 and so waits 6.
                driver.Frames(1 + static_cast<int>(draw() % 6));
            }
            EXPECT_TRUE(answer.IsDone());
            Settle();
            EXPECT_FALSE(Manager().CurrentPopup()) << TopName();
            EXPECT_FALSE(InputLocked());
            // Comes after the checks, since closing earlier would hide a leftover popup; here it
            // only keeps one from spoiling the next opening.
            Manager().CloseAll();
            Settle();
        }
    }
    ExpectNoErrors();
}

}  // namespace
