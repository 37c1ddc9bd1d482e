// The game's main road, played through the pointer from a fresh install: the splash, level 1
// with the starting coins, a win with bonus time and the clear popup, the next level, the main
// page after a relaunch; a lost level paid for and played on, declined, failed and retried; and
// a kill at any moment of it, after which nothing saved is lost and nothing is granted twice.

#include "foundation/config/game_constants.h"
#include "game/play/popups/continue_popup.h"
#include "host/text/label.h"
#include "local_services/local_services.h"
#include "platform/accounts/orlim_helper.h"
#include "road_run.h"
#include "support/temp_folder.h"

namespace {

using kestrova::GameStateIndex;
using road_test::RoadRun;

class RoadTest : public RoadRun {
  protected:
    void PlaysLevelOneToAWinAndKeepsItAcrossARelaunch();
};

// The same road with the game's own services up: the start-up signs in, and nothing online
// stands in the player's way.
class RoadWithServicesTest : public RoadTest {
  protected:
    RoadWithServicesTest() {
        std::string error;
        EXPECT_TRUE(services.Launch(GF_SERVICES_PROGRAM, &error, 10, {"--data-dir", data.String()})) << error;
        servicesUrl = services.BaseUrl();
    }
    test::TempFolder data{"gf-road-services"};
    local_services::ChildProcess services;
};

TEST_F(RoadTest, AFreshInstallPlaysLevelOneToAWinAndKeepsItAcrossARelaunch) {
    PlaysLevelOneToAWinAndKeepsItAcrossARelaunch();
    ExpectNoErrors();
}

TEST_F(RoadWithServicesTest, AFreshInstallPlaysLevelOneToAWinAndKeepsItAcrossARelaunch) {
    PlaysLevelOneToAWinAndKeepsItAcrossARelaunch();
    EXPECT_EQ(platform::orlim::OrlimHelper::Instance().CurrentState(),
              platform::orlim::LoginState::Connected);
    EXPECT_FALSE(platform::orlim::OrlimHelper::Instance().SessionKey().empty()) << "never signed in";
    ExpectNoErrorsButSlowness();
}

void RoadTest::PlaysLevelOneToAWinAndKeepsItAcrossARelaunch() {
    Launch();
    ASSERT_TRUE(WaitForTaps());
    EXPECT_EQ(Play()->CurrentLevelIndex(), 0);
    EXPECT_EQ(Coins(), foundation::InventoryInitialInfo::kCoin);

    const host::Handle<custom::CustomPlayGameController> first(Controller());
    ASSERT_TRUE(PlayToEnd(true));
    ASSERT_TRUE(FramesUntil([] {
        return Controller() && Controller()->GetCurrentStateIndex() == GameStateIndex::BONUS;
    })) << "no bonus time";
    ASSERT_TRUE(WaitForPopup("ClearPopup", 30));
    EXPECT_GT(Coins(), foundation::InventoryInitialInfo::kCoin) << "bonus time paid nothing";
    const int coins = Coins();
    ASSERT_TRUE(TapPopup("ClearPopup", "Root/Next"));

    // The next level: straight on in the first levels, else from the main page.
    ASSERT_TRUE(
        FramesUntil([&] { return (Controller() && Controller() != first.Get()) || MainPageReady(); }));
    if (MainPageReady()) {
        ASSERT_TRUE(PlayFromMainPage(1));
    } else {
        ASSERT_TRUE(WaitForTaps());
    }
    EXPECT_EQ(Play()->CurrentLevelIndex(), 1);
    EXPECT_EQ(Cleared(), 1);

    // A later run opens the main page on level 2, with the wallet as it was.
    Relaunch();
    ASSERT_TRUE(PlayFromMainPage(1));
    EXPECT_EQ(Cleared(), 1);
    EXPECT_EQ(Coins(), coins);
}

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
    // Giving up for the first time brings the don't-give-up bundle, declined here.
    ASSERT_TRUE(WaitForPopup("BundlePopup"));
    ASSERT_TRUE(TapPopup("BundlePopup", "Root/Close"));
    ASSERT_TRUE(WaitForPopup("FailPopup"));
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

// The app is dropped at moments along the first level and its win; the next start keeps what
// had been written out and grants nothing again: neither the first run's coins nor the level, which
// a win written out before the clear popup closed leaves booked once.
TEST_F(RoadTest, AKillAtAnyMomentLosesNothingSavedAndGrantsNothingTwice) {
    enum class Moment { Splash, MidLevel, BonusTime, ClearPopup, AfterNext };
    for (const Moment moment :
         {Moment::Splash, Moment::MidLevel, Moment::BonusTime, Moment::ClearPopup, Moment::AfterNext}) {
        SCOPED_TRACE(static_cast<int>(moment));
        FreshInstall();
        Launch();
        if (moment == Moment::Splash) {
            Driver().Frames(20);
        } else {
            ASSERT_TRUE(WaitForTaps());
            if (moment == Moment::MidLevel) {
                ASSERT_TRUE(TapTile(*ChooseTile(true)));
                Driver().Frames(2);
            } else {
                ASSERT_TRUE(PlayToEnd(true));
                if (moment == Moment::BonusTime)
                    ASSERT_TRUE(FramesUntil([] {
                        return Controller() && Controller()->GetCurrentStateIndex() == GameStateIndex::BONUS;
                    }));
                else
                    ASSERT_TRUE(WaitForPopup("ClearPopup", 30));
                if (moment == Moment::AfterNext) {
                    ASSERT_TRUE(TapPopup("ClearPopup", "Root/Next"));
                    Driver().Frames(1);
                }
            }
        }
        const bool granted = game::Wallet::IsValid() && Coins() >= foundation::InventoryInitialInfo::kCoin;
        const int coins = granted ? Coins() : foundation::InventoryInitialInfo::kCoin;
        // A win written out before the kill is booked by the next start, as the clear popup's close
        // would have booked it (the fixture's kill writes out what a write batch holds, so a kill in
        // bonus time leaves the win written too).
        const bool won = moment == Moment::BonusTime || moment == Moment::ClearPopup;
        const int cleared = granted ? (won ? 1 : Cleared()) : 0;
        Kill();

        Launch();
        ASSERT_TRUE(FramesUntil([this] { return MainPageReady() || TakesTaps(); }, 30))
            << "top popup '" << TopPopup() << "'";
        EXPECT_EQ(Coins(), coins);
        EXPECT_EQ(Cleared(), cleared);
        ExpectNoErrors();
    }
}

TEST_F(RoadTest, QuittingFromTheSettingsPanelLeavesThroughTheFailPopupToTheMainPage) {
    Launch();
    ASSERT_TRUE(WaitForTaps());
    const int hearts = game::HeartManager::Instance().GetCurrentHeartCount();
    const std::string panel = "PageParent/PlayPage/UICanvas/PlaySettings/Panel/";
    ASSERT_TRUE(Driver().Tap(panel + "Gear")) << Driver().Error();
    Driver().Seconds(0.8);
    ASSERT_TRUE(Driver().Tap(panel + "Buttons/Quit")) << Driver().Error();
    // One press of quit for the question and for each bonus that the quit would lose.
    for (int press = 0; press < 4 && WaitForPopup("QuitPopup", 2); ++press)
        ASSERT_TRUE(TapPopup("QuitPopup", "Root/Quit"));
    ASSERT_TRUE(TapPopup("FailPopup", "Root/Close"));
    ASSERT_TRUE(FramesUntil([this] { return MainPageReady(); })) << "top popup '" << TopPopup() << "'";
    EXPECT_EQ(Cleared(), 0);
    EXPECT_EQ(game::HeartManager::Instance().GetCurrentHeartCount(), hearts - 1);
    ExpectNoErrors();
}

// Bonus time skipped early, late, or tapped in the frame in which it ended by itself: the wallet
// grows by the coins the clear popup shows, once.
TEST_F(RoadTest, SkippingBonusTimeAtAnyMomentPaysWhatTheClearPopupShowsOnce) {
    for (const double after : {0.0, 1.0, -1.0}) {
        SCOPED_TRACE(after);
        FreshInstall();
        Launch();
        ASSERT_TRUE(WaitForTaps());
        ASSERT_TRUE(PlayToEnd(true));
        ASSERT_TRUE(TapPopup("ClearPopup", "Root/Next"));
        ASSERT_TRUE(FramesUntil(
            [this] { return MainPageReady() || (Controller() && Play()->CurrentLevelIndex() == 1); }));
        if (MainPageReady()) ASSERT_TRUE(PlayFromMainPage(1));
        ASSERT_TRUE(WaitForTaps());
        const int coins = Coins();
        ASSERT_TRUE(PlayToEnd(true));
        const auto inBonus = [] {
            return Controller() && Controller()->GetCurrentStateIndex() == GameStateIndex::BONUS;
        };
        ASSERT_TRUE(FramesUntil([&] { return inBonus() && Play()->tapToSkipButton->IsActiveInHierarchy(); }));
        if (after >= 0) {
            Driver().Seconds(after);
            if (inBonus())
                ASSERT_TRUE(Driver().Tap("PageParent/PlayPage/UICanvas/TapToSkip")) << Driver().Error();
        } else {
            ASSERT_TRUE(FramesUntil([&] { return !inBonus(); }, 30));
            Play()->OnClickTapToSkip();
        }
        ASSERT_TRUE(WaitForPopup("ClearPopup", 30));
        Driver().Seconds(2);
        host::Node* count = Driver().Find("PopupParent/ClearPopup/Root/Well/Coins/Count");
        auto* label = count ? count->GetComponent<host::text::Label>() : nullptr;
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(std::to_string(Coins() - coins), label->GetText());
        EXPECT_EQ(Cleared(), 1) << "level 2 is booked by the popup's answer, not before";
    }
    ExpectNoErrors();
}

}  // namespace
