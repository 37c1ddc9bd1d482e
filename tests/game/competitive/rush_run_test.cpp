// The star rush against the services' real process: its tutorial on the first entry of the main
// page once the rush opens, played by taps through the season's door; the close of
// a season: the final rank paid once with its mark, a confirm that fails kept for later without a
// second pay, and a kill between the pay and the confirm settled at the next start; a won level's
// points count only in the event they were won in.
#include "game/competitive/rush_manager.h"
#include "game/competitive/rush_rules.h"
#include "game/competitive/rush_screens.h"
#include "game/economy/store/wallet.h"
#include "game/tutorial/event_tutorials.h"
#include "race_run.h"
#include "support/commit_cuts.h"
#include "support/services_stage.h"
#include "ui/popup/popup_manager.h"

namespace {

using game::VardaRushHelper;
using game::VardaRushManager;

class RushOnServices : public race_test::RaceRun {
  protected:
    // The season of the test's own opens on any day; the services' weekly one takes no players
    // on its last day.
    RushOnServices() { LoadRush(); }
    // Joined the season alone, three levels cleared, and the season over on the services.
    void PlayAFinishedSeason() {
        Launch(31);
        ASSERT_TRUE(ServiceReady()) << Why();
        ASSERT_EQ(Await(VardaRushHelper::Join()), game::JoinResultType::Success);
        for (int level = 0; level < 3; ++level)
            ASSERT_TRUE(Await(VardaRushHelper::Submit()));
        ASSERT_EQ(VardaRushHelper::GetMyData()->score, 3);
        AdvanceServices(8 * 24 * 3600);
    }
    static int Coins() { return game::Wallet::GetItemCount("coin"); }
    void RestartServices() {
        std::string error;
        ASSERT_TRUE(
            services.Launch(GF_SERVICES_PROGRAM, &error, 10,
                            {"--port", std::to_string(port), "--data-dir", data.String(), "--developer"}))
            << error;
    }
    int port = 0;
};

// The rush opens with level 31 cleared. The main page's first entry after it points at the rush's
// star, whose own tap opens the season's door; then at the door's how-to-play button, whose tap
// explains the rush; once the player is back on the page the tutorial is over for good, the door
// counts as seen and the next cleared level joins the season.
TEST_F(RushOnServices, TheTutorialShowsOnTheFirstEntryOnceTheRushOpensAndLeadsToTheDoor) {
    const std::string star = "PageParent/MainPage/Swiper/Tabs/Home/RightUIRoot/Banners/Rush/Icon/Bg";
    beforeScene = [earlier = beforeScene] {
        earlier();
        ui::BasePopupHandler::SetHaveEverSeen(game::RushTutorialPopup::kName, false);
    };
    Launch(31, 5, false);
    ASSERT_TRUE(ServiceReady()) << Why();
    ASSERT_TRUE(WaitForPopup(game::RushTutorialPopup::kName, 20)) << TopPopup() << " " << Why();
    EXPECT_TRUE(game::RushTutorialPopup::IsRunning());
    Settle();
    ASSERT_TRUE(Driver().TapAt(Driver().ScreenPoint(*Driver().Find(star)))) << Driver().Error();
    ASSERT_TRUE(FramesUntil([] { return ui::PopupManager::Instance().Find(game::RushJoinPopup::kName); }, 5))
        << "the star's own tap opens the season's door";
    // The door's how-to-play button, once the tutorial points at it.
    const std::string howToPlay = "PopupParent/RushJoinPopup/Root/HowToPlay";
    ASSERT_TRUE(FramesUntil(
        [&] {
            for (const auto& item : ui::PopupManager::Instance().Stack()) {
                const auto* tutorial = dynamic_cast<const game::BaseTutorialPopup*>(&item->Popup());
                if (!tutorial || !item->IsPopupAlive()) continue;
                for (host::Node* node : tutorial->LiftedNodes())
                    if (node == Driver().Find(howToPlay)) return true;
            }
            return false;
        },
        5))
        << Why();
    ASSERT_TRUE(Driver().TapAt(Driver().ScreenPoint(*Driver().Find(howToPlay)))) << Driver().Error();
    ASSERT_TRUE(WaitForPopup(game::HowToPlayRushPopup::kName)) << TopPopup();
    ASSERT_TRUE(FramesUntil([] { return !foundation::ScreenMultiLock::IsLock(); })) << "the pictures pop in";
    ASSERT_TRUE(TapPopup("HowToPlayRushPopup/Root/Ok"));
    ASSERT_TRUE(WaitForPopup(game::RushJoinPopup::kName)) << TopPopup();
    EXPECT_TRUE(game::RushTutorialPopup::IsRunning()) << "out of sight until the door closes";
    ASSERT_TRUE(TapPopup("RushJoinPopup/Root/Close"));
    ASSERT_TRUE(FramesUntil([] { return !game::RushTutorialPopup::IsRunning(); }, 5));
    ASSERT_TRUE(
        FramesUntil([] { return !ui::PopupManager::Instance().Find(game::RushTutorialPopup::kName); }, 5));
    ASSERT_TRUE(FramesUntil([] { return game::VardaRushManager::HaveEverSeenTutorialPopup(); }, 2));

    // Seen, with the door: the next entry shows neither again, and a cleared level joins.
    Relaunch();
    ASSERT_TRUE(ServiceReady()) << Why();
    ASSERT_TRUE(WaitForPage()) << TopPopup() << " " << Why();
    Driver().Seconds(2);
    EXPECT_EQ(TopPopup(), "");
    EXPECT_TRUE(Await(game::VardaRushManager::Instance().IsJoinable()));
    Await(game::VardaRushManager::Instance().Submit());
    EXPECT_NE(VardaRushHelper::GetMyData(), nullptr);
}

TEST_F(RushOnServices, TheFinalRankIsPaidOnceAndTheSeasonCloses) {
    ASSERT_NO_FATAL_FAILURE(PlayAFinishedSeason());
    const int coins = Coins();
    const game::RushClaim claim = Await(VardaRushManager::Instance().ClaimReward());
    EXPECT_EQ(claim.granted.size(), 5u);  // first of a group of one
    EXPECT_TRUE(claim.confirmed);
    EXPECT_EQ(Coins(), coins + 200);
    EXPECT_FALSE(VardaRushManager::Instance().PaidMark());
    EXPECT_EQ(VardaRushHelper::GetMyData(), nullptr);
    // Nothing is left to claim.
    const game::RushClaim again = Await(VardaRushManager::Instance().ClaimReward());
    EXPECT_TRUE(again.granted.empty());
    EXPECT_EQ(Coins(), coins + 200);
}

TEST_F(RushOnServices, AConfirmThatFailsIsTriedAgainWithoutASecondPay) {
    ASSERT_NO_FATAL_FAILURE(PlayAFinishedSeason());
    const int coins = Coins();
    port = services.Port();
    services.Terminate();
    const game::RushClaim offline = Await(VardaRushManager::Instance().ClaimReward(), 40);
    EXPECT_EQ(offline.granted.size(), 5u);
    EXPECT_FALSE(offline.confirmed);
    EXPECT_TRUE(VardaRushManager::Instance().PaidMark());
    EXPECT_NE(VardaRushHelper::GetMyData(), nullptr);  // the season stays to be closed
    ASSERT_NO_FATAL_FAILURE(RestartServices());
    const game::RushClaim online = Await(VardaRushManager::Instance().ClaimReward());
    EXPECT_TRUE(online.granted.empty());
    EXPECT_TRUE(online.confirmed);
    EXPECT_EQ(Coins(), coins + 200);
    EXPECT_FALSE(VardaRushManager::Instance().PaidMark());
}

TEST_F(RushOnServices, AKillAfterThePayIsSettledAtTheNextStart) {
    ASSERT_NO_FATAL_FAILURE(PlayAFinishedSeason());
    const int coins = Coins();
    port = services.Port();
    services.Terminate();
    const game::RushClaim offline = Await(VardaRushManager::Instance().ClaimReward(), 40);
    ASSERT_EQ(offline.granted.size(), 5u);
    Drop();  // killed before any confirm went through
    ASSERT_NO_FATAL_FAILURE(RestartServices());
    Launch(-1, -1);
    ASSERT_TRUE(ServiceReady()) << Why();
    ASSERT_TRUE(FramesUntil([] { return !VardaRushManager::Instance().PaidMark(); }, 20)) << Why();
    EXPECT_EQ(Coins(), coins + 200);
    EXPECT_EQ(VardaRushHelper::GetMyData(), nullptr);
}

// The claim of a finished season cut at each commit it makes: the next start finds the season
// paid and closed, or its reward still waiting, never paid twice nor paid without its mark.
// Before each run the services' store goes back to the finished season.
TEST_F(RushOnServices, TheClaimIsWholeOrNotBegunAtEachCommit) {
    ASSERT_NO_FATAL_FAILURE(PlayAFinishedSeason());
    // The season ended days later: the first start of that day does its own writes first.
    Drop();
    Launch(-1, -1);
    ASSERT_TRUE(ServiceReady()) << Why();
    ExpectSeasonClaimWholeAtEachCut(
        services, data.Path(), [this] { return ServiceReady(); },
        // A start closes a season that was paid but not confirmed.
        [] { return !VardaRushManager::Instance().PaidMark(); },
        [&] { (void)Await(VardaRushManager::Instance().ClaimReward()); },
        // The unlimited lives paid run from the moment of the claim: what every run shares is that
        // they were started, and for how many minutes.
        {{"TIMER_INFINITE_HEART", race_test::RunMinutes},
         {"TIMER_INFINITE_HEART_START", race_test::Started},
         {"VardaMyDataStorage_production", race_test::WithoutLocalEndTimes}});
}

// The points a won level left waiting: the race's and the rush's (none, where none wait).
struct Waiting {
    std::string race, rush;
    static Waiting Now() {
        const auto& prefs = foundation::StoredPreferences();
        return {prefs.AsText(game::VardaRaceManager::WonLevelPointsKey),
                prefs.AsText(VardaRushManager::WonLevelPointsKey)};
    }
    bool None() const { return race.empty() && rush.empty(); }
};

// Stars kept for the season the win joins, the app killed before they were sent: days later that
// season is over and another open, and the next start joins neither with them; they are gone.
TEST_F(RushOnServices, StarsKeptForASeasonThatEndedBeforeTheyWereSentCountInNoLaterOne) {
    Launch(31);
    ASSERT_TRUE(ServiceReady()) << Why();
    VardaRushManager::SetHaveEverSeenThisSeasonOpenPopup(true);
    ASSERT_TRUE(Await(VardaRushManager::Instance().IsJoinable()));
    VardaRushManager::KeepWonLevel();  // the win's commit
    ASSERT_FALSE(Waiting::Now().rush.empty());
    Drop();
    AdvanceServices(2 * 24 * 3600);
    const std::string next = "glimmerfall-rush-" + std::to_string(race_test::kSeason + 1);
    Developer("LoadRankingDocument",
              {{"document", test::RushDocument(next, race_test::kSeason + 1, AdvanceServices(0))}});
    Launch(-1, -1);
    ASSERT_TRUE(ServiceReady()) << Why();
    ASSERT_TRUE(FramesUntil([] { return Waiting::Now().None(); })) << Why();
    Driver().Seconds(2);
    if (!VardaRushHelper::GetMyData())
        ASSERT_EQ(Await(VardaRushHelper::Join()), game::JoinResultType::Success);
    const platform::varda::VardaMyData* mine = VardaRushHelper::GetMyData();
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->rankingUniqueId, next + "-" + std::to_string(race_test::kSeason + 1));
    EXPECT_EQ(mine->score, 0);
    const auto board = Await(VardaRushHelper::GetLeaderboardData());
    ASSERT_TRUE(board);
    for (const auto& row : board->itemDatas)
        if (row && row->UserId() == game::VardaRaceDataHelper::UserId()) EXPECT_EQ(row->Score(), 0);
}

// Stars kept for the season the win joins, the join cut off by the services being away: they
// wait, and the next start joins that season with them, once.
TEST_F(RushOnServices, StarsKeptToJoinASeasonWaitThroughAJoinThatFails) {
    Launch(31);
    ASSERT_TRUE(ServiceReady()) << Why();
    VardaRushManager::SetHaveEverSeenThisSeasonOpenPopup(true);
    ASSERT_TRUE(Await(VardaRushManager::Instance().IsJoinable()));
    const int stars = VardaRushHelper::User()->SubmitScoreDelta();
    ASSERT_GT(stars, 0);
    port = services.Port();
    services.Terminate();
    Await(VardaRushManager::Instance().Submit(), 40);  // the win, and its join that fails
    ASSERT_EQ(VardaRushHelper::GetMyData(), nullptr);
    EXPECT_FALSE(Waiting::Now().rush.empty());
    EXPECT_EQ(VardaRushManager::Instance().CurrentProgressInGame, 0);
    ASSERT_TRUE(foundation::StoredPreferences().Save());
    Drop();
    ASSERT_NO_FATAL_FAILURE(RestartServices());
    for (int start = 0; start < 2; ++start) {
        Launch(-1, -1);
        ASSERT_TRUE(ServiceReady()) << Why();
        ASSERT_TRUE(FramesUntil([] { return Waiting::Now().None(); })) << Why();
        Driver().Seconds(2);
        const platform::varda::VardaMyData* mine = VardaRushHelper::GetMyData();
        ASSERT_NE(mine, nullptr);
        EXPECT_EQ(mine->score, stars);
        const auto board = Await(VardaRushHelper::GetLeaderboardData());
        ASSERT_TRUE(board);
        int score = -1;
        for (const auto& row : board->itemDatas)
            if (row && row->UserId() == game::VardaRaceDataHelper::UserId()) score = row->Score();
        EXPECT_EQ(score, stars);
        ASSERT_TRUE(foundation::StoredPreferences().Save());
        Drop();
    }
}

// A level won in no race and no season (the rush's door not seen), its points still waiting
// when the player joins both: the race's and the rush's scores are only what was won in them.
TEST_F(RushOnServices, AWinOutOfAnyEventCountsInNoneJoinedAfterIt) {
    LoadRace({1, 1, 1, 1}, 3600);
    Launch(31);
    ASSERT_TRUE(ServiceReady()) << Why();
    game::VardaRaceManager::KeepWonLevel();
    VardaRushManager::KeepWonLevel();
    EXPECT_TRUE(Waiting::Now().None());
    ASSERT_EQ(Await(game::VardaRaceHelper::JoinAsync()), game::JoinResultType::Success);
    ASSERT_EQ(Await(VardaRushHelper::Join()), game::JoinResultType::Success);
    ClearLevels(1);
    Await(VardaRushManager::Instance().Submit());
    EXPECT_EQ(game::VardaRaceHelper::GetMyData()->score, 1);
    EXPECT_EQ(VardaRushHelper::GetMyData()->score, 1);
    const game::VardaRaceItemData* race = Mine(Fetch());
    ASSERT_NE(race, nullptr);
    EXPECT_EQ(race->Score(), 1);
}

// The points a previous build kept, a bare number, go once to the race and the season the player
// is in at the next start.
TEST_F(RushOnServices, PointsKeptAsABareNumberGoOnceToTheEventsThePlayerIsIn) {
    LoadRace({1, 1, 1, 1}, 3600);
    Launch(31);
    ASSERT_TRUE(ServiceReady()) << Why();
    ASSERT_EQ(Await(game::VardaRaceHelper::JoinAsync()), game::JoinResultType::Success);
    ASSERT_EQ(Await(VardaRushHelper::Join()), game::JoinResultType::Success);
    const std::filesystem::path file = foundation::StoredPreferences().Path();
    ASSERT_TRUE(foundation::StoredPreferences().Save());
    Drop();
    {
        host::Preferences stored(file);
        stored.SetInt(game::VardaRaceManager::WonLevelPointsKey, 2);
        stored.SetInt(VardaRushManager::WonLevelPointsKey, 3);
        ASSERT_TRUE(stored.Save());
    }
    for (int start = 0; start < 2; ++start) {
        Launch(-1, -1);
        ASSERT_TRUE(ServiceReady()) << Why();
        ASSERT_TRUE(FramesUntil([] { return Waiting::Now().None(); })) << Why();
        Driver().Seconds(2);
        EXPECT_EQ(game::VardaRaceHelper::GetMyData()->score, 2);
        EXPECT_EQ(VardaRushHelper::GetMyData()->score, 3);
        const game::VardaRaceItemData* race = Mine(Fetch());
        ASSERT_NE(race, nullptr);
        EXPECT_EQ(race->Score(), 2);
        ASSERT_TRUE(foundation::StoredPreferences().Save());
        Drop();
    }
}

}  // namespace
