#include "game/startup/features.h"

#include "game/bundles/bundles_registration.h"
#include "game/cloud_save/cloud_save_registration.h"
#include "game/competitive/competitive_registration.h"
#include "game/competitive/league_registration.h"
#include "game/competitive/race_rules.h"
#include "game/competitive/rush_rules.h"
#include "game/competitive/rush_screens_registration.h"
#include "game/episodes/episodes_registration.h"
#include "game/events/black_friday/black_friday_registration.h"
#include "game/events/collect_block/collect_block_registration.h"
#include "game/events/daily_mission/daily_mission_registration.h"
#include "game/events/daily_spin/daily_spin_registration.h"
#include "game/events/piggy_bank/piggy_bank_registration.h"
#include "game/events/season_pass/season_pass_registration.h"
#include "game/events/win_streak/win_streak_registration.h"
#include "game/leaderboard/leaderboard_registration.h"
#include "game/main_page/main_page_registration.h"
#include "game/seams/team_screens.h"
#include "game/shop/shop_registration.h"
#include "game/team/team_registration.h"
#include "game/tutorial/tutorial_registration.h"
#include "host/core/app.h"

namespace game {

namespace {
struct FeaturesRegistered {
    bool done = false;
};

// A new player name reaches the groups of the events the player is in: the star rush first, then
// the race. Their scores are sent again as they stand.
void SendRenameToEvents(host::App& app) {
    app.Service<TeamScreensSeam>().renamed.Add(
        {.feature = "competitive", .order = 100, .tell = [] {
             auto& tasks = host::App::Get().Tasks();
             if (VardaRushHelper::GetMyData()) tasks.Start(VardaRushHelper::SubmitWithoutIncreaseScore());
             if (VardaRaceHelper::GetMyData()) tasks.Start(VardaRaceHelper::SubmitWithoutIncreaseScore());
         }});
}
}  // namespace

void RegisterFeatures(host::App& app) {
    bool& done = app.Service<FeaturesRegistered>().done;
    if (done) return;
    done = true;
    RegisterCloudSave(app);
    RegisterShop(app);
    RegisterBundles(app);
    RegisterEpisodes(app);
    RegisterTutorials(app);
    RegisterCollectBlock(app);
    RegisterDailyMission(app);
    RegisterDailySpin(app);
    RegisterBlackFriday(app);
    RegisterPiggyBank(app);
    RegisterSeasonPass(app);
    RegisterWinStreak(app);
    // The star rush's event user, then the league's, then the race's: the order the event
    // service walks them in.
    RegisterCompetitive(app);
    RegisterLeague(app);
    RegisterRushScreens(app);
    SendRenameToEvents(app);
    RegisterLeaderboard(app);
    RegisterTeam(app);
    RegisterMainPage(app);
}

}  // namespace game
