#include "game/startup/features.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/main_page/entry_popups.h"
#include "game/seams/cloud_save.h"
#include "game/seams/developer.h"
#include "game/seams/level_end.h"
#include "game/seams/level_start.h"
#include "game/seams/main_page.h"
#include "game/seams/seam.h"
#include "game/seams/settings.h"
#include "game/seams/store.h"
#include "host/core/app.h"
#include "support/game_app.h"
#include "support/temp_folder.h"

namespace {

using Names = std::vector<std::string>;

struct Step {
    std::string feature;
    int order = 0;
};

TEST(Seam, WalksByOrderAndKeepsTheOrderOfAdditionWithinOne) {
    struct Case {
        std::vector<Step> added;
        Names walked;
    };
    const Case cases[] = {
        {{{"a", 100}, {"b", 200}, {"c", 300}}, {"a", "b", "c"}},
        {{{"c", 300}, {"a", 100}, {"b", 200}}, {"a", "b", "c"}},
        {{{"a", 100}, {"b", 100}, {"c", 50}, {"d", 100}}, {"c", "a", "b", "d"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        game::Seam<Step> seam;
        for (const Step& step : c.added)
            seam.Add(step);
        EXPECT_EQ(seam.Features(), c.walked);
    }
}

// Each place walks the features in the order the game has always run them.
TEST(RegisterFeatures, FillsEachSeamInTheGamesOrderOnce) {
    host::App app(host::AppOptions{.virtualClock = true});  // registering reads nothing stored
    game::RegisterFeatures(app);
    game::RegisterFeatures(app);  // a second call adds nothing

    const auto& page = game::MainPageSeam::Get();
    EXPECT_EQ(page.entryChecks.Features(),
              (Names{"season_pass",  "competitive", "competitive", "piggy_bank",    "bundles",
                     "black_friday", "main_page",   "main_page",   "collect_block", "collect_block",
                     "win_streak",   "season_pass", "competitive", "competitive",   "daily_mission",
                     "main_page",    "episodes",    "main_page",   "daily_spin",    "cloud_save"}));
    EXPECT_EQ(page.tutorials.Features(), (Names{"episodes", "collect_block", "win_streak", "team",
                                                "season_pass", "competitive", "competitive", "daily_spin"}));
    EXPECT_EQ(page.sideBar.Features(),
              (Names{"collect_block", "competitive", "competitive", "competitive", "leaderboard"}));
    EXPECT_EQ(page.tabs.Features(), (Names{"team"}));
    EXPECT_EQ(page.tabBadges.Features(), (Names{"team"}));
    EXPECT_EQ(page.entered.Features(), (Names{"win_streak"}));
    EXPECT_EQ(page.sideBarRedraws.Features(), (Names{"bundles"}));
    EXPECT_EQ(page.playOffers.Features(), (Names{"bundles"}));
    EXPECT_EQ(page.shopChangeOffers.Features(), (Names{"cloud_save"}));
    EXPECT_EQ(page.homeScenes.Features(), (Names{"episodes"}));
    EXPECT_EQ(page.transit.Features(), (Names{"team", "leaderboard"}));
    const auto& settings = game::SettingsSeam::Get();
    EXPECT_TRUE(settings.confirmSignOut && settings.signedOut);

    const auto& end = game::LevelEndSeam::Get();
    EXPECT_EQ(end.reported.Features(), (Names{"team", "leaderboard", "competitive"}));
    EXPECT_EQ(end.won.Features(), (Names{"main_page", "daily_mission", "piggy_bank", "episodes",
                                         "season_pass", "collect_block", "competitive"}));
    EXPECT_EQ(end.clear.Features(), (Names{"win_streak", "collect_block", "episodes", "competitive"}));
    EXPECT_EQ(end.fail.Features(), (Names{"collect_block", "win_streak", "competitive"}));
    EXPECT_EQ(end.stakes.Features(), (Names{"collect_block", "win_streak"}));
    EXPECT_EQ(end.quit.Features(), (Names{"win_streak"}));
    EXPECT_EQ(end.continueOffers.Features(), (Names{"season_pass", "bundles"}));

    const auto& start = game::LevelStartSeam::Get();
    EXPECT_EQ(start.started.Features(), (Names{"collect_block"}));
    EXPECT_EQ(start.presents.Features(), (Names{"win_streak"}));
    EXPECT_EQ(start.readyOffers.Features(), (Names{"bundles"}));

    EXPECT_EQ(game::StoreSeam::Get().items.Features(), (Names{"season_pass", "piggy_bank", "black_friday"}));
    EXPECT_EQ(game::CloudSaveSeam::Get().slices.Features(),
              (Names{"cloud_save", "cloud_save", "main_page", "cloud_save", "cloud_save", "shop", "bundles",
                     "cloud_save", "cloud_save", "cloud_save", "piggy_bank", "collect_block", "win_streak",
                     "season_pass", "episodes", "collect_block", "competitive", "tutorial", "team"}));

    // The panel's tabs and buttons after the page's own, in the order they have always stood.
    EXPECT_EQ(game::DeveloperSeam::Get().panelTabs.Features(), (Names{"episodes"}));
    Names buttons;
    for (const game::Cheat& cheat : game::DeveloperSeam::Get().cheats.Entries())
        buttons.push_back(cheat.button);
    EXPECT_EQ(buttons, (Names{"ShowRenovationTutorial",
                              "Show Episode Unlock",
                              "Race Level Clear +1",
                              "Reset SeasonPass",
                              "Reset SeasonPass with Tutorial",
                              "Add StarRush 1",
                              "Add SeasonPass 3",
                              "Add SeasonPass Full",
                              "Add Collect Block 100",
                              "Add Collect Block 100000",
                              "Collect Block Complete",
                              "Reset Collect Block Level",
                              "Reset Lucky Bundle",
                              "Reset Collect Block",
                              "Reset Beginner Flag",
                              "Reset Dont give up",
                              "Reset Hard Level",
                              "Reset & Show Tutorial",
                              "Reset DailyGift Flag",
                              "DailyGift All Achieve",
                              "Show DragonUnlockPopup",
                              "Add 400 coin into Piggy And Banner Active",
                              "Reset StoreData.IsRich",
                              "Start Glimmer Pass Now"}));
}

// The entry walk opens the features' popups in the order the page has always shown them: the
// season's end first of all, the welcome back just before the day's gift. (Before a season is
// seen, both of the pass's checks name its opening popup.)
TEST(RegisterFeatures, TheEntryWalkNamesThePopupsInTheirOrder) {
    const test::TempFolder folder("features");
    const auto app = test::AppOnFolder(folder.Path());
    game::RegisterFeatures(*app);
    Names popups;
    for (const auto& check : game::CheckablePopupHelper::GetAllPopupCheckList())
        popups.push_back(check->PopupName());
    EXPECT_EQ(popups, (Names{"SeasonPassOpenPopup",
                             "RushPopup",
                             "VardaRaceProgressPopup",
                             "PiggyBankPopup",
                             "BundlePopup",
                             "BlackFridayPopup",
                             "DragonUnlockPopup",
                             "HavingFunPopup",
                             "CollectBlockPopup",
                             "CollectBlockOpenPopup",
                             "WinStreakPopup",
                             "SeasonPassOpenPopup",
                             "RushJoinPopup",
                             "VardaRaceEnterPopup",
                             "DailyMissionPopup",
                             "WelcomeBackPopup",
                             "EpisodeUnlockPopup",
                             "DailyGiftPopup",
                             "DailySpinOpenPopup",
                             "SaveYourProgressPopup"}));
}

}  // namespace
