// A level won by play and killed on its way to the clear: whatever commit the kill cuts, the next
// start finds the win counted once by every feature with its level cleared, or nothing counted and
// the level still to play; the race's and the star rush's points with the services up too.

#include <filesystem>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "foundation/storage/player_prefs.h"
#include "game/competitive/race_run.h"
#include "game/economy/progress/player_info.h"
#include "game/events/levels_run.h"
#include "game/events/piggy_bank/piggy_bank.h"
#include "game/events/win_streak/win_streak.h"
#include "game/play/popups/clear_popup.h"
#include "support/commit_cuts.h"
#include "support/services_stage.h"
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

// The race and the star rush with the services' process up, the player in both: a won level's
// points reach the services once with its clear, or not at all.
class WonLevelInEventsKillRun : public events_test::LevelsRun {
  protected:
    // The services' seasons run on their own clock, so the game's day is today's.
    WonLevelInEventsKillRun() : LevelsRun(host::DateTime::UtcNow()) {
        std::string error;
        EXPECT_TRUE(services.Launch(GF_SERVICES_PROGRAM, &error, 10,
                                    {"--port", "0", "--data-dir", data.String(), "--developer"}))
            << error;
        servicesUrl = services.BaseUrl();
    }

    template <class T>
    T Await(host::Task<T> task) {
        EXPECT_TRUE(FramesUntil([&] { return task.IsDone(); }));
        return task.Result();
    }
    bool ServiceReady() { return FramesUntil(&test::EventServicesReady); }
    // The player's score on the services: the race's, then the rush's (-1 where none is read).
    std::pair<int, int> ServicesScores() {
        const host::Ref<game::VardaRaceData> race = Await(game::VardaRaceHelper::GetVardaRaceDataAsync(true));
        const game::VardaRaceItemData* mine =
            race ? game::VardaRaceDataHelper::GetMyItemData(race->LeaderboardData) : nullptr;
        const auto rush = Await(game::VardaRushHelper::GetLeaderboardData());
        int rushScore = -1;
        if (rush)
            for (const auto& row : rush->itemDatas)
                if (row && row->UserId() == game::VardaRaceDataHelper::UserId()) rushScore = row->Score();
        return {mine ? mine->Score() : -1, rushScore};
    }

    // Past the level that opens the race and the rush, joined to a season of each.
    void Start() {
        const int port = services.Port();
        const std::int64_t now = test::AdvanceServicesClock(port, 0);
        test::DeveloperRoute(
            port, "LoadRankingDocument",
            {{"document", test::RaceDocument(
                              test::RaceSeason<nlohmann::json>{
                                  .rankingId = "glimmerfall-race-v2-" + std::to_string(race_test::kSeason),
                                  .season = race_test::kSeason,
                                  .rewards = {{"1", {{"rocket", 3}}}},
                                  .minSteps = {1, 1, 1, 1},
                                  .maxSteps = {1, 1, 1, 1},
                                  .dummyTime = 3600},
                              now)}});
        test::DeveloperRoute(
            port, "LoadRankingDocument",
            {{"document", test::RushDocument("glimmerfall-rush-" + std::to_string(race_test::kSeason),
                                             race_test::kSeason, now)}});
        // The episodes', the race's and the rush's tutorials and doors were seen on an earlier run.
        StartAt(kLevel, 1, [] {
            ui::BasePopupHandler::SetHaveEverSeen("RenovationButtonTutorialPopup", true);
            ui::BasePopupHandler::SetHaveEverSeen("RenovationPageTutorialPopup", true);
            ui::BasePopupHandler::SetHaveEverSeen("RaceTutorialPopup", true);
            ui::BasePopupHandler::SetHaveEverSeen("RushTutorialPopup", true);
            game::VardaRaceManager::SetHaveEverSeenTutorialPopup(true);
            game::VardaRaceManager::SetHaveEverSeenEnterPopup(true);
            game::VardaRushManager::SetHaveEverSeenTutorialPopup(true);
            game::VardaRushManager::SetHaveEverSeenInputNamePopup(true);
            game::VardaRushManager::SetHaveEverSeenThisSeasonOpenPopup(true);
        });
        ASSERT_TRUE(ServiceReady());
        ASSERT_EQ(Await(game::VardaRaceHelper::JoinAsync()), game::JoinResultType::Success);
        ASSERT_EQ(Await(game::VardaRushHelper::Join()), game::JoinResultType::Success);
        game::VardaRaceManager::SetCurrentSeasonNumber(race_test::kSeason);
        foundation::StoredPreferences().Save();
    }

    test::TempFolder data{"gf-won-level-services"};
    local_services::ChildProcess services;
};

TEST_F(WonLevelInEventsKillRun, AWinCutAtEachCommitGivesTheRaceAndTheRushItsPointsOnceWithItsClearOrNone) {
    ASSERT_NO_FATAL_FAILURE(Start());
    test::ServicesStage stage(services, data.Path());
    ASSERT_NO_FATAL_FAILURE(stage.Keep());
    ASSERT_TRUE(ServiceReady());
    int launches = 0;
    // What the services kept after each run: the run without the flow first, the whole one next.
    std::vector<std::pair<int, int>> kept;
    test::ExpectEachCutWholeOrNotBegun({
        .file = foundation::StoredPreferences().Path(),
        .drop =
            [&] {
                Kill();
                stage.BringBack();
            },
        // Into the level; after the cut, on the page until what the start sends has gone.
        .launch =
            [&] {
                Launch();
                ASSERT_TRUE(FramesUntil([this] { return MainPageReady(); }, 30)) << TopPopup();
                ASSERT_TRUE(ServiceReady());
                if (launches++ % 2 == 0) {
                    ASSERT_TRUE(StartNext(kLevel));
                    foundation::StoredPreferences().Save();
                } else {
                    Driver().Seconds(2);
                }
            },
        .flow =
            [&] {
                Play()->ClearGame();
                ASSERT_TRUE(ClearAndGoHome());
            },
        .reset = [&] { stage.PutBack(); },
        .cutOff = [&] { stage.TakeAway(); },
        .ignored =
            [] {
                auto keys = test::StampedEachStart();
                keys.insert("LIFETIME_PLAY_TIME_KEY");
                return keys;
            }(),
        // The daily quest's day starts at the services' time of the win.
        .canonical = {{"DailyMissionManager_DATE_CHECK_KEY", &Timeless},
                      {"DailyMissionManager_TIMER_KEY", &Timeless},
                      {"DailyMissionManager_TIMER_KEY_START", &Timeless},
                      {"WATCH_VIDEO_AD_KEY", &Timeless},
                      {"VardaMyDataStorage_production", &race_test::WithoutLocalEndTimes}},
        .outside =
            [&] {
                const auto [race, rush] = kept.emplace_back(ServicesScores());
                return fmt::format("race {}, rush {}", race, rush);
            },
    });
    // The whole win reached both events: a point for the race and the level's stars for the rush.
    ASSERT_GE(kept.size(), 2u);
    EXPECT_GE(kept[0].first, 0);
    EXPECT_EQ(kept[1].first, kept[0].first + 1);
    EXPECT_GE(kept[0].second, 0);
    EXPECT_GT(kept[1].second, kept[0].second);
}

}  // namespace
