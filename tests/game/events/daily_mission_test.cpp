// The daily quest on the whole game, by taps: its button from its level, the first opening, the
// quest fed by won levels and committed on the main page, the claim by itself once the goal is
// reached, paid once across a relaunch, and a past day's claim that starts today's quest.
#include "game/events/daily_mission/daily_mission.h"

#include "game/events/event_setup.h"
#include "game/events/events_run.h"
#include "platform/startup/director.h"

namespace {

using events_test::kLeftBar;
using Status = game::CollectEventController::Status;

const std::string kButton = std::string(kLeftBar) + "DailyMission";
constexpr const char* kPopup = "DailyMissionPopup";

class DailyMissionTest : public events_test::EventsRun {
  protected:
    static game::DailyMissionManager& Mission() { return game::DailyMissionManager::Instance(); }
};

TEST_F(DailyMissionTest, TheButtonComesAtItsLevel) {
    // One level short; 42 below is the first that shows the button.
    Launch(41);
    EXPECT_FALSE(Shown(kButton));
    game::PlayerInfo::SetHighestClearedLevelIndex(42);
    // Raising the level draws nothing by itself; the quest starts when the page is entered.
    Reenter();
    ASSERT_TRUE(WaitForPage());
    EXPECT_TRUE(Shown(kButton)) << "the page's entry starts the day's quest";
    EXPECT_EQ(Text(kButton + "/Gauge/Value"), "0/5") << "Tuesday: five first-try clears";
}

TEST_F(DailyMissionTest, WonLevelsFeedTheQuestWhoseClaimPaysOnceAcrossARelaunch) {
    Launch(42);
    ASSERT_TRUE(Tap(kButton + "/Bg"));
    ASSERT_TRUE(WaitForPopup(kPopup));
    EXPECT_EQ(Text("PopupParent/DailyMissionPopup/Root/Ribbon/Title"), "Daily Quest has Opened!");
    EXPECT_TRUE(Shown("PopupParent/DailyMissionPopup/Root/Play")) << "the new quest is drawn by its status";
    EXPECT_EQ(Text("PopupParent/DailyMissionPopup/Root/Description"), "Complete 5 levels on your first try!");
    Shot("daily_mission_open.png");
    ASSERT_TRUE(TapPopup("DailyMissionPopup/Root/Close"));
    ASSERT_TRUE(AllClosed());

    // Five first-try wins reach the goal of 5 exactly. They gather in the in-game count, and the
    // quest's own progress stays at 0 until the page is entered.
    for (int level = 0; level < 5; ++level)
        game::CountLevelWon(true, 2);
    EXPECT_EQ(Mission().CurrentProgressInGame, 5);
    EXPECT_EQ(Mission().CurrentProgress(), 0) << "committed only on the main page";
    // Read before the claim can open, so the difference below is the claim's 30 alone.
    const int coins = Coins();
    Reenter();
    ASSERT_TRUE(WaitForPopup(kPopup, 10)) << "the goal reached opens the claim by itself";
    EXPECT_EQ(Mission().CurrentProgress(), 5);
    EXPECT_TRUE(Shown("PopupParent/DailyMissionPopup/Root/Claim"));
    EXPECT_EQ(Text("PopupParent/DailyMissionPopup/Root/Description"), "You made it! Congratulation!");
    Shot("daily_mission_claim.png");
    ASSERT_TRUE(Unlocked());
    ASSERT_TRUE(TapPopup("DailyMissionPopup/Root/Claim"));
    // Killed while the coins fly: they and the record of them are on the disk already.
    Driver().Frames(3);
    EXPECT_EQ(Coins(), coins + 30);
    Drop();
    // The coins and the cleared status have to come back together: coins without the status would
    // let the quest be claimed again.
    Launch(-1, -1);
    EXPECT_EQ(Coins(), coins + 30);
    EXPECT_EQ(Mission().GetCurrentStatus(), Status::CLEAR);
    EXPECT_FALSE(Shown(kButton)) << "a claimed quest hides its button until tomorrow";
    Driver().Seconds(2);
    EXPECT_NE(TopPopup(), kPopup);
}

TEST_F(DailyMissionTest, APastDaysClaimPaysAndStartsTodaysQuestInThePopup) {
    Launch(42);
    // Tuesday's goal is reached directly, without playing for it.
    Mission().SetCurrentProgress(5);
    // A popup seen before is titled with the quest's day; unseen, it would announce the opening,
    // as in the test above.
    ui::BasePopupHandler::SetHaveEverSeen(kPopup, true);
    clock.Pass(24 * 3600);  // Wednesday
    const int coins = Coins();
    Reenter();
    ASSERT_TRUE(WaitForPopup(kPopup, 10)) << "yesterday's reached goal opens its claim by itself";
    // Told apart from an ordinary claim because the reached quest is Tuesday's while the day is
    // already Wednesday.
    EXPECT_EQ(Mission().GetCurrentStatus(), Status::CLAIM_PAST);
    // A claim waiting from a past day replaces the gauge's numbers.
    EXPECT_EQ(Text(kButton + "/Gauge/Full"), "OPEN");
    ASSERT_TRUE(Unlocked());
    EXPECT_EQ(Text("PopupParent/DailyMissionPopup/Root/Ribbon/Title"), "Tuesday Quest");
    ASSERT_TRUE(TapPopup("DailyMissionPopup/Root/Claim"));
    // The change to the new quest happens inside the open popup, so the wait is for its animation,
    // not for a close.
    Driver().Seconds(2);
    EXPECT_EQ(Coins(), coins + 30);
    EXPECT_EQ(TopPopup(), kPopup) << "the popup stays, on today's quest";
    EXPECT_EQ(Text("PopupParent/DailyMissionPopup/Root/Ribbon/Title"), "Wednesday Quest");
    EXPECT_EQ(Text("PopupParent/DailyMissionPopup/Root/Description"), "Collect a total of 45 Bombs!");
    // The claim did not carry Tuesday's progress over: today's quest starts open, neither reached
    // nor claimed.
    EXPECT_EQ(Mission().GetCurrentStatus(), Status::NORMAL);
}

TEST_F(DailyMissionTest, ATapInTheSecondBeforeAHiddenStatusIsDrawnRedrawsTheButton) {
    Launch(42);
    ASSERT_TRUE(Shown(kButton));
    // Without a network the quest's status is hidden, but the button is still drawn from before.
    // The tap arrives in that gap.
    platform::StartupHooks::Instance().isNetworkReachable = [] { return false; };
    ASSERT_TRUE(Tap(kButton + "/Bg"));
    Driver().Seconds(1);
    // The hook sits on a shared instance and is put back before the checks. The button is still
    // hidden right after, since no redraw has run yet.
    platform::StartupHooks::Instance().isNetworkReachable = [] { return true; };
    EXPECT_FALSE(Shown(kButton));
    // The tap was used up by the redraw and opened nothing.
    EXPECT_EQ(TopPopup(), "");
}

}  // namespace

namespace {

// The quest is chosen by the weekday, so this fixture starts on another day to reach the weekend's
// two quests.
class WeekendQuestTest : public events_test::EventsRun {
  protected:
    // 2030-06-08 is a Saturday.
    WeekendQuestTest() : EventsRun({2030, 6, 8, 12, 0, 0, host::DateTimeKind::Utc}) {}
    static game::DailyMissionManager& Mission() { return game::DailyMissionManager::Instance(); }
};

TEST_F(WeekendQuestTest, SaturdayCountsThreeStarWinsAndSundayRainbowPairs) {
    Launch(42);
    ASSERT_EQ(Mission().GetTodayQuest().type, game::DailyMissionType::CLEAR_3STAR);
    // The last argument is the number of stars: 2 does not count for Saturday's quest, 3 on the
    // next line does.
    game::CountLevelWon(false, 0, 2);
    game::CountLevelWon(false, 0, 3);
    Mission().CountSpecialPiece(custom::SpecialPieceKind::RainbowPair);
    EXPECT_EQ(Mission().CurrentProgressInGame, 1) << "only the three-star win";
    // Emptied by hand, so that Saturday's win is not still pending when the page is entered on
    // Sunday.
    Mission().CurrentProgressInGame = 0;

    clock.Pass(24 * 3600);  // Sunday
    game::DailyGiftHelper::SetDidToday();
    // The new day's quest is taken up on entering the page.
    Reenter();
    ASSERT_EQ(Mission().GetTodayQuest().type, game::DailyMissionType::RAINBOWRAINBOW);
    Mission().CountSpecialPiece(custom::SpecialPieceKind::RainbowPair);
    // A single rainbow is a different kind from the pair, and a three-star win was Saturday's
    // matter; neither adds to the count.
    Mission().CountSpecialPiece(custom::SpecialPieceKind::Rainbow);
    game::CountLevelWon(false, 0, 3);
    EXPECT_EQ(Mission().CurrentProgressInGame, 1) << "only the pair";
}

}  // namespace
