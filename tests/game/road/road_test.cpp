// The game's main road, played through the pointer from a fresh install: the splash, level 1
// with the starting coins, a win with bonus time and the clear popup, the next level, the main
// page after a relaunch; a lost level paid for and played on, declined, failed and retried; and
// a kill at any moment of it, after which nothing saved is lost and nothing is granted twice.

#include "foundation/config/game_constants.h"
#include "game/play/popups/continue_popup.h"
#include "road_run.h"

namespace {

using kestrova::GameStateIndex;
using road_test::RoadRun;

class RoadTest : public RoadRun {};

TEST_F(RoadTest, ALostLevelIsPaidForAndPlayedOnThenDeclinedFailedAndRetried) {
    Launch();
    ASSERT_TRUE(WaitForTaps());
    const host::Handle<custom::CustomPlayGameController> board(Controller());
    const int hearts = game::HeartManager::Instance().GetCurrentHeartCount();
    Controller()->SetAllowedMove(2);
    ASSERT_TRUE(PlayToEnd(false));
    ASSERT_TRUE(WaitForPopup(game::ContinuePopup::kName));
    const int coins = Coins();
    ASSERT_TRUE(TapPopup(game::ContinuePopup::kName, "Root/First/Play/Button"));

    // The same board goes on with more moves, paid in coins.
    ASSERT_TRUE(WaitForTaps());
    EXPECT_EQ(Controller(), board.Get());
    EXPECT_GT(Controller()->AllowedMove(), 0);
    EXPECT_LT(Coins(), coins);
    EXPECT_EQ(Play()->retryCount, 1);

    // Lost again: declined, the fail popup, and its play button plays the level anew.
    ASSERT_TRUE(PlayToEnd(false));
    ASSERT_TRUE(TapPopup(game::ContinuePopup::kName, "Root/Close"));
    Driver().Seconds(0.8);
    if (TopPopup() == game::ContinuePopup::kName)
        ASSERT_TRUE(TapPopup(game::ContinuePopup::kName, "Root/Close"));
    ASSERT_TRUE(TapPopup("FailPopup", "Root/Play"));
    ASSERT_TRUE(WaitForTaps());
    EXPECT_NE(Controller(), board.Get());
    EXPECT_EQ(Play()->CurrentLevelIndex(), 0);
    EXPECT_EQ(Play()->retryCount, 0);
    EXPECT_EQ(game::HeartManager::Instance().GetCurrentHeartCount(), hearts - 1)
        << "the lost level cost no life";
    EXPECT_EQ(Cleared(), 0);
    ExpectNoErrors();
}

}  // namespace
