// The race played on the whole game against the services' real process: the enter popup's join,
// the lanes as rivals move with the services' clock, a second place paid once through the claim
// and the chest, the same reward neither lost nor repeated when the app is killed between the
// claim's writes, the tutorial's mask never stranded by the back key, a new player name that
// reaches the group, the end popups' banner drawn again by a won level's submit, the race
// screen's fetch and a won level's submits reported by name when they stall, and two games that
// race in one group.
#include "race_run.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>

#include "game/competitive/race_entry.h"
#include "game/competitive/race_popups.h"
#include "game/competitive/race_progress.h"
#include "game/competitive/rush_rules.h"
#include "game/economy/status/coin_status.h"
#include "game/economy/status/heart_status.h"
#include "game/events/collect_block/collect_block_manager.h"
#include "game/events/win_streak/win_streak.h"
#include "game/logs/recorded_logs.h"
#include "game/main_page/main_page.h"
#include "game/main_page/main_page_widgets.h"
#include "game/play/tutorial/feature_tutorial.h"
#include "game/seams/level_end.h"
#include "game/team/team_edit.h"
#include "host/prefab/prefab.h"
#include "support/commit_cuts.h"
#include "support/game_app.h"
#include "support/screen_boxes.h"
#include "ui/page/page_cover.h"
#include "ui/page/page_manager.h"
#include "ui/page/page_utility.h"
#include "ui/popup/popup_manager.h"

namespace {

using game::LeaderBoardState;
using game::VardaRaceDataHelper;
using game::VardaRaceManager;
using race_test::RaceRun;

constexpr const char* kProgress = "VardaRaceProgressPopup";
constexpr const char* kLane = "VardaRaceProgressPopup/Root/Bottom/RaceArea/Lane";

class RaceOnServices : public RaceRun {
  protected:
    // Rival 1 finishes at the services' first minute, the others take a level a minute.
    void LaunchInRace() {
        LoadRace({15, 1, 1, 1});
        Launch(31);
        ASSERT_TRUE(ServiceReady()) << Why();
        ASSERT_EQ(Await(game::VardaRaceHelper::JoinAsync()), game::JoinResultType::Success);
        // The season as the race's screens note it when they first show it.
        VardaRaceManager::SetCurrentSeasonNumber(race_test::kSeason);
    }
    // The rivals take their places, rival 1 finishes, the player clears the goal second, and the
    // services' clock runs on until the third finisher ends the race.
    void FinishSecond() {
        AdvanceServices(15);
        AdvanceServices(60);
        ClearLevels(15);
        AdvanceServices(15 * 60);
        host::Ref<game::VardaRaceData> data = Fetch();
        ASSERT_EQ(VardaRaceDataHelper::GetLeaderBoardState(data->LeaderboardData),
                  LeaderBoardState::Finished);
        ASSERT_NE(Mine(data), nullptr);
        ASSERT_EQ(Mine(data)->Rank(), 2);
        ASSERT_TRUE(VardaRaceDataHelper::HasRewardWaiting(*data));
    }
    // In the race with the bag of three at stake (its word drops in as the page enters), and
    // passed by the rivals.
    void LaunchOvertakenWithTheBagAtStake() {
        beforeScene = [earlier = beforeScene] {
            earlier();
            game::WinStreakController::SetCurrentWinStreak(3);
            game::WinStreakController::OnAfterShowButton();
            game::WinStreakController::OnAfterUpdatePopup();
            game::WinStreakController::OnFinishTutorial();
            game::WinStreakController::OnShowOpenPopup();
        };
        LaunchInRace();
        AdvanceServices(15);
        AdvanceServices(60);
        ASSERT_GT(Mine(Fetch())->Rank(), 1) << "the rivals have passed the player";
    }
    void OpenProgress() {
        ui::PopupManager::Instance().Show(kProgress, ui::HandlerParam(VardaRaceManager::Instance().Data));
        ASSERT_TRUE(WaitForPopup(kProgress)) << Why();
    }
};

TEST_F(RaceOnServices, TheEnterPopupJoinsAndTheLanesFollowTheRivals) {
    LoadRace({2, 1, 1, 1});
    Launch(31);
    ASSERT_TRUE(ServiceReady()) << Why();
    // The event service walks the events in this order.
    std::vector<std::string> keys;
    for (const auto& user : platform::varda::VardaHelper::VardaUsers())
        keys.push_back(user->Key());
    EXPECT_EQ(keys, (std::vector<std::string>{"VardaRush", "VardaLeague", "glimmerfall-race-v2"}));
    host::Ref<game::VardaRaceData> data = Fetch();
    ASSERT_EQ(VardaRaceDataHelper::GetLeaderBoardState(data->LeaderboardData), LeaderBoardState::NotJoined);
    ASSERT_TRUE(VardaRaceDataHelper::IsJoinAble(data->RankingDocument));

    ui::PopupManager::Instance().Show(
        game::VardaRaceEnterPopup::kName,
        ui::HandlerParam(game::VardaRaceEnterPopup::Parameter{data, "open_popup"}));
    ASSERT_TRUE(WaitForPopup(game::VardaRaceEnterPopup::kName)) << Why();
    EXPECT_EQ(Text("PopupParent/VardaRaceEnterPopup/Root/Line1"), "The Ririv Uvez has started!");
    Shot("race_enter.png");
    // Its info button explains the race over it; OK goes back to the door.
    ASSERT_TRUE(TapPopup("VardaRaceEnterPopup/Root/HowToPlay"));
    ASSERT_TRUE(WaitForPopup(game::HowToPlayRacePopup::kName)) << Why();
    ASSERT_TRUE(FramesUntil([] { return !foundation::ScreenMultiLock::IsLock(); })) << "the pictures pop in";
    ASSERT_TRUE(TapPopup("HowToPlayRacePopup/Root/Ok"));
    ASSERT_TRUE(FramesUntil([&] { return TopPopup() == game::VardaRaceEnterPopup::kName; }, 5)) << Why();
    TapPopup("VardaRaceEnterPopup/Root/Confirm");
    // Alone in a new group: no search, straight to the race.
    ASSERT_TRUE(WaitForPopup(kProgress, 10)) << Why();
    ASSERT_TRUE(FramesUntil([] { return !foundation::ScreenLock::IsLock(); })) << Why();
    EXPECT_EQ(VardaRaceManager::Instance().State(), LeaderBoardState::Progressing);
    EXPECT_EQ(Text(std::string("PopupParent/") + kLane + "0/Name"),
              game::ExternalFunctionsDelegate::MyName());
    TapPopup("VardaRaceProgressPopup/Root/TopUi/Close");
    ASSERT_TRUE(FramesUntil([this] { return TopPopup().empty(); })) << Why();
    Driver().Seconds(1);
    Shot("race_button.png");

    // The rivals come in; after three minutes rival 1 (two a minute) leads with 6, the others have 3.
    AdvanceServices(15);
    AdvanceServices(3 * 60);
    ClearLevels(4);
    data = Fetch();
    ASSERT_EQ(data->LeaderboardData->itemDatas.size(), 5u);
    EXPECT_EQ(data->LeaderboardData->itemDatas[0]->Score(), 6);
    EXPECT_EQ(Mine(data)->Rank(), 2);  // four clears pass the three of the others
    OpenProgress();
    // The lanes fly and store the scores they showed: the player's own lane first.
    ASSERT_TRUE(FramesUntil([] {
        return foundation::StoredPreferences().GetInt(VardaRaceManager::CachedRacerScoreKeyOf(0), 0) == 4;
    })) << Why();
    for (int lane = 1; lane < 5; ++lane)
        EXPECT_TRUE(FramesUntil([lane] {
            return foundation::StoredPreferences().GetInt(VardaRaceManager::CachedRacerScoreKeyOf(lane), 0) >
                   0;
        })) << lane;
    TapPopup("VardaRaceProgressPopup/Root/TopUi/Close");
    ASSERT_TRUE(FramesUntil([this] { return TopPopup().empty(); }));

    // Six more minutes: rival 1 has 18 (finished), and the player is overtaken back to third place
    // unless more levels are cleared.
    AdvanceServices(6 * 60);
    data = Fetch();
    EXPECT_EQ(data->LeaderboardData->itemDatas[0]->Score(), 15);
    EXPECT_EQ(Mine(data)->Rank(), 5);
    OpenProgress();
    FramesUntil([] { return false; }, 3);
    Shot("race_overtaken.png");
}

// Back on the page with the bag of three at stake (its word drops in under it) just as a rival
// passes the player (the race icon says so), with the week's potion banner beside the icon: both
// words show whole, on the screen, neither over the other nor over the banner.
TEST_F(RaceOnServices, TheOvertakenLineAndTheBagsWordShowSideBySide) {
    ASSERT_NO_FATAL_FAILURE(LaunchOvertakenWithTheBagAtStake());

    constexpr const char* kHome = "PageParent/MainPage/Swiper/Tabs/Home/";
    ui::PageUtility::Change(game::EmptyPage::kName, std::string(game::MainPage::kName));
    ASSERT_TRUE(
        FramesUntil([] { return ui::PageManager::Instance().CurrentPage()->GetName() == "EmptyPage"; }));
    ASSERT_TRUE(WaitForPage()) << Why();
    host::Node* race = Driver().Find(std::string(kHome) + "RightUIRoot/Banners/Race");
    ASSERT_TRUE(race && race->IsActiveInHierarchy());
    auto* button = race->GetComponent<game::VardaRaceButton>();
    ASSERT_TRUE(FramesUntil([&] { return button->iconRoot->IsActiveSelf(); }, 10)) << "drawn from a fetch";
    // The rank the player held before the level, as the gain's end sees it.
    VardaRaceManager::Instance().PrevRank = 1;
    button->SetTalkbox(Mine(VardaRaceManager::Instance().Data)->Rank(), 0);
    host::Node* line = Driver().Find(std::string(kHome) + "RightUIRoot/Banners/Race/Icon/Talk");
    host::Node* word = Driver().Find(std::string(kHome) + "WinStreakBadge/Row/Bubble");
    host::Node* potion = Driver().Find(std::string(kHome) + "EventBanners/CollectBlock/Banner/Frame");
    ASSERT_TRUE(line && word && potion);
    // The banner shows from Tuesday to Friday on the services' clock, which runs on the real date.
    if (!game::CollectBlockManager::Instance().IsAvailableDay())
        GTEST_SKIP() << "the week's banner is down today (it shows from Tuesday to Friday)";
    ASSERT_TRUE(potion->IsActiveInHierarchy()) << "the week's banner stands beside the icon";
    EXPECT_EQ(Text(line->Find("Text")->Path()), game::VardaRaceButton::kOvertakenText);
    const auto up = [](host::Node* bubble) {
        return bubble->IsActiveInHierarchy() && bubble->LocalScale().x > 0.99f;
    };
    ASSERT_TRUE(FramesUntil([&] { return up(line) && up(word); }, 3)) << "both words up at once";
    Shot("race_overtaken_and_bag_word.png");
    const test::Box screen = test::BoxOf(*Driver().Find("PageParent/MainPage"));
    EXPECT_FALSE(test::BoxOf(*line).Overlaps(test::BoxOf(*word)))
        << test::BoxOf(*line) << " over " << test::BoxOf(*word);
    EXPECT_FALSE(test::BoxOf(*line).Overlaps(test::BoxOf(*potion)))
        << test::BoxOf(*line) << " over " << test::BoxOf(*potion);
    EXPECT_TRUE(test::BoxOf(*line).Inside(screen)) << test::BoxOf(*line) << " in " << screen;
    EXPECT_TRUE(test::BoxOf(*word).Inside(screen)) << test::BoxOf(*word) << " in " << screen;

    // Once the bag's word has folded, the icon's next line stands beside it under the banner, and
    // high beside it, as it always does, once the banner has gone.
    ASSERT_TRUE(FramesUntil([&] { return !word->IsActiveInHierarchy() && !line->IsActiveInHierarchy(); }, 6));
    VardaRaceManager::Instance().PrevRank = 1;
    button->SetTalkbox(Mine(VardaRaceManager::Instance().Data)->Rank(), 0);
    ASSERT_TRUE(FramesUntil([&] { return up(line); }, 2));
    EXPECT_EQ(line->rect->anchoredPosition, glm::vec2(-150, -132));
    EXPECT_FALSE(test::BoxOf(*line).Overlaps(test::BoxOf(*potion)));
    Shot("race_overtaken_beside_the_banner.png");
    ASSERT_TRUE(FramesUntil([&] { return !line->IsActiveInHierarchy(); }, 4));
    Driver().Find(std::string(kHome) + "EventBanners/CollectBlock")->SetActive(false);
    VardaRaceManager::Instance().PrevRank = 1;
    button->SetTalkbox(Mine(VardaRaceManager::Instance().Data)->Rank(), 0);
    ASSERT_TRUE(FramesUntil([&] { return up(line); }, 2));
    EXPECT_EQ(line->rect->anchoredPosition, glm::vec2(-150, 64));
    Shot("race_overtaken_alone.png");
}

// Back from a cleared level with an ad over the page (an ad covers it from the call that shows
// it): the page keeps its entry, the bag neither drops nor speaks and the race icon's line waits
// until the ad has gone; then both words come up, each for its whole time.
TEST_F(RaceOnServices, UnderAnAdThePagesEntryAndWordsWaitUntilThePageIsSeen) {
    ASSERT_NO_FATAL_FAILURE(LaunchOvertakenWithTheBagAtStake());

    auto ad = std::make_optional(ui::PageCover::Hold());
    constexpr const char* kHome = "PageParent/MainPage/Swiper/Tabs/Home/";
    ui::PageUtility::Change(game::EmptyPage::kName, std::string(game::MainPage::kName));
    ASSERT_TRUE(FramesUntil([] {
        const auto* page = ui::PageManager::Instance().CurrentPage();
        return page && page->GetName() == game::MainPage::kName && !ui::PageManager::Instance().IsChanging();
    })) << Why();
    FramesUntil([] { return false; }, 1);  // the page has entered and waits
    host::Node* race = Driver().Find(std::string(kHome) + "RightUIRoot/Banners/Race");
    ASSERT_TRUE(race);
    auto* button = race->GetComponent<game::VardaRaceButton>();
    ASSERT_TRUE(FramesUntil([&] { return button->iconRoot->IsActiveSelf(); }, 10)) << "drawn from a fetch";
    VardaRaceManager::Instance().PrevRank = 1;
    button->SetTalkbox(Mine(VardaRaceManager::Instance().Data)->Rank(), 0);
    host::Node* line = Driver().Find(std::string(kHome) + "RightUIRoot/Banners/Race/Icon/Talk");
    host::Node* word = Driver().Find(std::string(kHome) + "WinStreakBadge/Row/Bubble");
    ASSERT_TRUE(line && word);
    bool shownUnderTheAd = false;
    FramesUntil(
        [&] {
            shownUnderTheAd |= line->IsActiveInHierarchy() || word->IsActiveInHierarchy();
            return false;
        },
        5);
    EXPECT_FALSE(shownUnderTheAd);

    ad.reset();
    const auto up = [](host::Node* bubble) {
        return bubble->IsActiveInHierarchy() && bubble->LocalScale().x > 0.99f;
    };
    ASSERT_TRUE(FramesUntil([&] { return up(line) && up(word); }, 3)) << "both words up once the ad has gone";
    FramesUntil([] { return false; }, 1.5);
    EXPECT_TRUE(line->IsActiveInHierarchy() && word->IsActiveInHierarchy()) << "each up for its time";
    EXPECT_TRUE(WaitForPage()) << Why();
}

// A line that comes up as the page leaves goes with the page: the main page entered again over
// itself (as its cheats and the title scene do) keeps no line up, and its next line comes up and
// goes for its time as ever.
TEST_F(RaceOnServices, ALineStartedAsThePageLeavesGoesWithThePage) {
    ASSERT_NO_FATAL_FAILURE(LaunchOvertakenWithTheBagAtStake());
    ASSERT_TRUE(WaitForPage()) << Why();

    constexpr const char* kRace = "PageParent/MainPage/Swiper/Tabs/Home/RightUIRoot/Banners/Race";
    host::Node* race = Driver().Find(kRace);
    ASSERT_TRUE(race && race->IsActiveInHierarchy());
    const host::Handle<game::VardaRaceButton> button(race->GetComponent<game::VardaRaceButton>());
    ASSERT_TRUE(FramesUntil([&] { return button->iconRoot->IsActiveSelf(); }, 10)) << "drawn from a fetch";
    const host::Handle<host::Node> line(Driver().Find(std::string(kRace) + "/Icon/Talk"));
    ASSERT_TRUE(line);
    const auto say = [&] {
        VardaRaceManager::Instance().PrevRank = 1;
        button->SetTalkbox(Mine(VardaRaceManager::Instance().Data)->Rank(), 0);
    };

    say();
    ASSERT_TRUE(line->IsActiveInHierarchy()) << "nothing covers the page: the line is up at once";
    ui::PageUtility::Change(game::MainPage::kName);
    ASSERT_TRUE(FramesUntil([&] { return !line->IsActiveInHierarchy(); })) << "the page leaves";
    EXPECT_FALSE(line->IsActiveSelf()) << "the line left with the page";
    ASSERT_TRUE(WaitForPage()) << Why();
    ASSERT_TRUE(button && line) << "the page entered again is the same page";
    FramesUntil([] { return false; }, game::VardaRaceButton::kTalkSeconds + 0.5);
    EXPECT_FALSE(line->IsActiveInHierarchy()) << "no line is left up on the page";

    say();
    ASSERT_TRUE(FramesUntil([&] { return line->IsActiveInHierarchy() && line->LocalScale().x > 0.99f; }, 2));
    EXPECT_TRUE(
        FramesUntil([&] { return !line->IsActiveInHierarchy(); }, game::VardaRaceButton::kTalkSeconds + 1));
}

// The icon has one bubble: a line said while another is waiting or up takes it over and stays up
// for its own whole time, so the earlier line's time up no longer cuts it short.
TEST_F(RaceOnServices, ALaterLineTakesTheBubbleForItsWholeTime) {
    ASSERT_NO_FATAL_FAILURE(LaunchOvertakenWithTheBagAtStake());
    ASSERT_TRUE(WaitForPage()) << Why();
    constexpr const char* kRace = "PageParent/MainPage/Swiper/Tabs/Home/RightUIRoot/Banners/Race";
    host::Node* race = Driver().Find(kRace);
    ASSERT_TRUE(race);
    auto* button = race->GetComponent<game::VardaRaceButton>();
    ASSERT_TRUE(FramesUntil([&] { return button->iconRoot->IsActiveSelf(); }, 10)) << "drawn from a fetch";
    host::Node* line = Driver().Find(std::string(kRace) + "/Icon/Talk");
    ASSERT_TRUE(line && button->talkboxText);
    const int rank = Mine(VardaRaceManager::Instance().Data)->Rank();
    const auto sayClose = [&] {
        VardaRaceManager::Instance().PrevRank = rank;
        button->SetTalkbox(rank, 12);
    };
    const auto sayOvertaken = [&] {
        VardaRaceManager::Instance().PrevRank = 1;
        button->SetTalkbox(rank, 0);
    };
    const auto saying = [&](const char* text) {
        return line->IsActiveInHierarchy() && button->talkboxText->GetText() == text;
    };
    constexpr double kTime = game::VardaRaceButton::kTalkSeconds;

    // Both said under an ad: once it has gone, the later line is up for its whole time.
    {
        auto ad = std::make_optional(ui::PageCover::Hold());
        sayClose();
        FramesUntil([] { return false; }, 0.5);
        sayOvertaken();
        FramesUntil([] { return false; }, 0.5);
        EXPECT_FALSE(line->IsActiveInHierarchy());
    }
    ASSERT_TRUE(FramesUntil([&] { return saying(game::VardaRaceButton::kOvertakenText); }, 2));
    EXPECT_FALSE(FramesUntil([&] { return !saying(game::VardaRaceButton::kOvertakenText); }, kTime - 0.5))
        << "up for its whole time";
    EXPECT_TRUE(FramesUntil([&] { return !line->IsActiveInHierarchy(); }, 1.5));

    // The later said while the earlier is up.
    sayClose();
    ASSERT_TRUE(FramesUntil([&] { return saying(game::VardaRaceButton::kCloseText); }, 2));
    FramesUntil([] { return false; }, kTime - 1);
    sayOvertaken();
    ASSERT_TRUE(FramesUntil([&] { return saying(game::VardaRaceButton::kOvertakenText); }, 2));
    EXPECT_FALSE(FramesUntil([&] { return !saying(game::VardaRaceButton::kOvertakenText); }, kTime - 0.5))
        << "up past the earlier line's time";
    EXPECT_TRUE(FramesUntil([&] { return !line->IsActiveInHierarchy(); }, 1.5));
}

// The door and its how-to-play tell the goal of the season on offer, not the usual fifteen.
TEST_F(RaceOnServices, TheDoorAndItsHowToPlayTellTheSeasonsGoal) {
    LoadRace({1, 1, 1, 1}, 10, 6);
    Launch(31);
    ASSERT_TRUE(ServiceReady()) << Why();
    host::Ref<game::VardaRaceData> data = Fetch();
    ASSERT_TRUE(VardaRaceDataHelper::IsJoinAble(data->RankingDocument));
    ui::PopupManager::Instance().Show(
        game::VardaRaceEnterPopup::kName,
        ui::HandlerParam(game::VardaRaceEnterPopup::Parameter{data, "open_popup"}));
    ASSERT_TRUE(WaitForPopup(game::VardaRaceEnterPopup::kName)) << Why();
    EXPECT_EQ(Text("PopupParent/VardaRaceEnterPopup/Root/Line2"),
              "Clear 6 levels before other\nmagicians to get amazing rewards!");
    ASSERT_TRUE(TapPopup("VardaRaceEnterPopup/Root/HowToPlay"));
    ASSERT_TRUE(WaitForPopup(game::HowToPlayRacePopup::kName)) << Why();
    EXPECT_EQ(Text("PopupParent/HowToPlayRacePopup/Root/Pictures/Finish/Text"),
              "Clear 6 levels before the other four magicians reach the finish.");
}

// The race's tutorial by taps: while it points at the door's how-to-play button (and in the
// moment before), the back key leaves the door and the tutorial as they are; the tap on that
// button ends the tutorial, and the back key then closes the how-to-play popup and the door and
// leaves the page without a mask, taking taps.
TEST_F(RaceOnServices, TheBackKeyNeverStrandsTheTutorialsMaskOnThePage) {
    constexpr const char* kTutorial = "RaceTutorialPopup";
    const std::string raceButton = "PageParent/MainPage/Swiper/Tabs/Home/RightUIRoot/Banners/Race/Icon/Bg";
    const std::string howToPlay = "PopupParent/VardaRaceEnterPopup/Root/HowToPlay";
    auto onStack = [](const char* name) { return ui::PopupManager::Instance().Find(name) != nullptr; };
    auto pointsAt = [&](const std::string& path) {
        auto* tutorial = dynamic_cast<game::BaseTutorialPopup*>(ui::PopupManager::Instance().Find(kTutorial));
        host::Node* target = Driver().Find(path);
        if (!tutorial || !target) return false;
        const std::vector<host::Node*> lifted = tutorial->LiftedNodes();
        return std::find(lifted.begin(), lifted.end(), target) != lifted.end();
    };
    beforeScene = [earlier = beforeScene] {
        earlier();
        game::VardaRushManager::SetHaveEverSeenTutorialPopup(true);
        game::VardaRushManager::SetHaveEverSeenThisSeasonOpenPopup(true);
    };
    LoadRace({2, 1, 1, 1});
    Launch(31);
    ASSERT_TRUE(ServiceReady()) << Why();
    ASSERT_TRUE(VardaRaceDataHelper::IsJoinAble(Fetch()->RankingDocument));
    // A player who has not seen the tutorial meets it on the page's next entry.
    VardaRaceManager::SetHaveEverSeenTutorialPopup(false);
    ui::BasePopupHandler::SetHaveEverSeen(kTutorial, false);
    ui::PageUtility::Change(game::EmptyPage::kName, std::string(game::MainPage::kName));
    ASSERT_TRUE(FramesUntil([&] { return pointsAt(raceButton); }, 10)) << Why();
    Settle();

    ASSERT_TRUE(Tap(raceButton));
    ASSERT_TRUE(FramesUntil([&] { return onStack(game::VardaRaceEnterPopup::kName); }, 5)) << Why();
    Driver().Back();
    ASSERT_TRUE(FramesUntil([&] { return pointsAt(howToPlay); }, 5)) << "the tutorial's second step";
    Settle();
    Driver().Back();
    Settle();
    EXPECT_EQ(TopPopup(), game::VardaRaceEnterPopup::kName) << "the door refuses the back key";
    EXPECT_TRUE(pointsAt(howToPlay));

    ASSERT_TRUE(Tap(howToPlay));
    ASSERT_TRUE(WaitForPopup(game::HowToPlayRacePopup::kName)) << Why();
    EXPECT_TRUE(FramesUntil([&] { return !onStack(kTutorial); }, 1)) << "the tap ends the tutorial";
    EXPECT_TRUE(FramesUntil([] { return VardaRaceManager::HaveEverSeenTutorialPopup(); }, 1));
    ASSERT_TRUE(FramesUntil([] { return !foundation::ScreenMultiLock::IsLock(); })) << "the pictures pop in";
    Driver().Back();
    ASSERT_TRUE(WaitForPopup(game::VardaRaceEnterPopup::kName)) << Why();
    Driver().Back();
    ASSERT_TRUE(FramesUntil([this] { return TopPopup().empty() && PageReady(); })) << Why();

    // Nothing dims the page: the race button's tap opens the door again.
    ASSERT_TRUE(Tap(raceButton));
    EXPECT_TRUE(WaitForPopup(game::VardaRaceEnterPopup::kName)) << Why();
    EXPECT_FALSE(onStack(kTutorial));
}

TEST_F(RaceOnServices, ASecondPlaceIsPaidOnceThroughTheClaimAndItsChest) {
    ASSERT_NO_FATAL_FAILURE(LaunchInRace());
    ASSERT_NO_FATAL_FAILURE(FinishSecond());
    ASSERT_EQ(RocketMinutes(), 0);
    const int restarts = VardaRaceManager::CurrentSeasonRestartCount();

    OpenProgress();
    const std::string claim = "VardaRaceProgressPopup/Root/Bottom/ClaimHolder/Claim";
    ASSERT_TRUE(FramesUntil([&] { return Shown("PopupParent/" + claim); }, 10)) << Why();
    Settle();  // it slides in
    Shot("race_claim.png");
    EXPECT_EQ(Text("PopupParent/VardaRaceProgressPopup/Root/Bottom/Description"),
              game::VardaRaceProgressPopup::DescriptionFinishRewardText);
    TapPopup(claim);
    ASSERT_TRUE(FramesUntil([this] { return Shown("PopupParent/VardaRaceProgressPopup/Root/Chest"); }, 5));
    ASSERT_TRUE(FramesUntil([] { return !foundation::ScreenMultiLock::IsLock(); }, 5));
    Settle();  // the chest lands
    Shot("race_chest.png");
    TapPopup("VardaRaceProgressPopup/Root/Chest/Tap");
    ASSERT_TRUE(WaitForPopup(game::VardaRaceRewardChestPopup::kName, 10)) << Why();
    // Paid as the chest came: 15 minutes of unlimited rockets, marked for this race; the counters
    // show the lives as they were until the reward flies to them.
    EXPECT_NEAR(RocketMinutes(), 15, 0.5);
    EXPECT_FALSE(game::HeartStatus::AutoUpdate());
    EXPECT_FALSE(game::CoinStatus::AutoUpdate());
    const host::DateTime paidUntil = RocketsUntil();

    // The chest opens and its claim closes it; the race is confirmed and reset.
    ASSERT_TRUE(FramesUntil([] { return !foundation::ScreenMultiLock::IsLock(); }, 10));
    TapPopup("VardaRaceRewardChestPopup/Root/Chest2/Tap");
    ASSERT_TRUE(
        FramesUntil([this] { return Shown("PopupParent/VardaRaceRewardChestPopup/Root/Chest2/Claim"); }, 5));
    TapPopup("VardaRaceRewardChestPopup/Root/Chest2/Claim");
    ASSERT_TRUE(FramesUntil([] { return !VardaRaceManager::Instance().PaidMark(); }, 20)) << Why();
    EXPECT_EQ(VardaRaceManager::CurrentSeasonRestartCount(), restarts + 1);
    EXPECT_EQ(VardaRaceManager::FinishedRank(), 2);
    EXPECT_TRUE(
        FramesUntil([] { return game::HeartStatus::AutoUpdate() && game::CoinStatus::AutoUpdate(); }, 20))
        << "the counters follow the wallet again after the flight";
    // The confirm's fetch, on its way once the mark has gone, brings the race back to its door.
    EXPECT_TRUE(FramesUntil([] {
        return VardaRaceManager::Instance().State() == LeaderBoardState::NotJoined;
    })) << Why();

    // Reopened, the race offers a new start and pays nothing more.
    ASSERT_TRUE(FramesUntil([this] { return TopPopup().empty(); }, 20)) << Why();
    host::Ref<game::VardaRaceData> data = Fetch();
    EXPECT_EQ(VardaRaceDataHelper::GetLeaderBoardState(data->LeaderboardData), LeaderBoardState::NotJoined);
    Relaunch();
    ASSERT_TRUE(ServiceReady()) << Why();
    FramesUntil([] { return false; }, 2);
    EXPECT_NEAR((RocketsUntil() - paidUntil).TotalSeconds(), 0, 1);
}

// Where the app is killed during a claim: after the paid mark and the grant went out together,
// after the services took the confirm, or after the local reset.
enum class KilledAfter { Paid, Confirmed, Reset };

class RaceClaimKilled : public RaceOnServices, public ::testing::WithParamInterface<KilledAfter> {};

TEST_P(RaceClaimKilled, TheRewardIsPaidExactlyOnceAfterTheRelaunch) {
    ASSERT_NO_FATAL_FAILURE(LaunchInRace());
    ASSERT_NO_FATAL_FAILURE(FinishSecond());
    VardaRaceManager& race = VardaRaceManager::Instance();
    const int restarts = VardaRaceManager::CurrentSeasonRestartCount();
    ASSERT_TRUE(race.PayReward(*race.Data, 2));
    const host::DateTime paidUntil = RocketsUntil();
    EXPECT_NEAR(RocketMinutes(), 15, 0.5);
    EXPECT_FALSE(race.PayReward(*race.Data, 2));  // marked: a second claim pays nothing
    if (GetParam() == KilledAfter::Confirmed) EXPECT_TRUE(Await(game::VardaRaceHelper::ConfirmAsync()));
    if (GetParam() == KilledAfter::Reset) Await(race.ConfirmRace());
    Drop();  // killed: nothing more is written

    Launch(-1, -1);
    ASSERT_TRUE(ServiceReady()) << Why();
    ASSERT_TRUE(FramesUntil([] { return !VardaRaceManager::Instance().PaidMark(); }, 20)) << Why();
    EXPECT_NEAR((RocketsUntil() - paidUntil).TotalSeconds(), 0, 1);
    EXPECT_EQ(VardaRaceManager::CurrentSeasonRestartCount(), restarts + 1);
    host::Ref<game::VardaRaceData> data = Fetch();
    EXPECT_EQ(VardaRaceDataHelper::GetLeaderBoardState(data->LeaderboardData), LeaderBoardState::NotJoined);

    // The race screen opened now finds nothing to pay.
    OpenProgress();
    FramesUntil([] { return false; }, 3);
    EXPECT_NEAR((RocketsUntil() - paidUntil).TotalSeconds(), 0, 1);
}

INSTANTIATE_TEST_SUITE_P(EachWrite, RaceClaimKilled,
                         ::testing::Values(KilledAfter::Paid, KilledAfter::Confirmed, KilledAfter::Reset));

using race_test::RunMinutes;
using race_test::Started;
using race_test::WithoutLocalEndTimes;

// The claim of a second place cut at each commit it makes: the next start finds the race paid,
// confirmed and reset, or its reward still waiting, never paid without its mark. Before each run
// the services' store goes back to the finished race.
TEST_F(RaceOnServices, TheClaimIsWholeOrNotBegunAtEachCommit) {
    ASSERT_NO_FATAL_FAILURE(LaunchInRace());
    ASSERT_NO_FATAL_FAILURE(FinishSecond());
    const int port = services.Port();
    const test::TempFolder finished{"gf-race-finished"};
    bool away = false;
    const auto start = [&] {
        std::string error;
        ASSERT_TRUE(
            services.Launch(GF_SERVICES_PROGRAM, &error, 10,
                            {"--port", std::to_string(port), "--data-dir", data.String(), "--developer"}))
            << error;
        away = false;
    };
    const auto restartOn = [&](const std::filesystem::path& from, const std::filesystem::path& to) {
        services.Terminate();
        std::filesystem::remove_all(to);
        std::filesystem::copy(from, to, std::filesystem::copy_options::recursive);
        start();
    };
    ASSERT_NO_FATAL_FAILURE(restartOn(data.Path(), finished.Path()));
    ASSERT_TRUE(ServiceReady()) << Why();
    // Each start stamps these with the services' time, which runs on between the runs.
    std::set<std::string> ignored = {"CollectBlockManager_TIMER_KEY_START",
                                     "GAP_TOTAL_SECONDS",
                                     "LAST_WEEKEND_BUNDLE_KEY",
                                     "MOST_RECENT_START_SERVER_TIME",
                                     "SeasonPassController_TIMER_KEY_START",
                                     "TIMER_HEART_START",
                                     "lastPlayed"};
    // The scores the race screen's lanes last showed: the screen that a start opens over the
    // finished race writes them as its lanes fly, before or after the claim's reset as the
    // services' answers fall. What the next lanes start from, never what the claim pays or marks.
    for (int lane = 0; lane < VardaRaceManager::MaxLaneCount; ++lane)
        ignored.insert(VardaRaceManager::CachedRacerScoreKeyOf(lane));
    test::ExpectEachCutWholeOrNotBegun({
        .file = PrefsFile(),
        .drop =
            [&] {
                Drop();
                if (away) start();
            },
        // A start finishes a claim that was paid but not confirmed.
        .launch =
            [&] {
                Launch(-1, -1);
                ASSERT_TRUE(ServiceReady()) << Why();
                ASSERT_TRUE(FramesUntil([] { return !VardaRaceManager::Instance().PaidMark(); }, 20))
                    << Why();
            },
        .flow =
            [&] {
                ASSERT_TRUE(Fetch());
                VardaRaceManager& race = VardaRaceManager::Instance();
                ASSERT_TRUE(race.Data);
                ASSERT_TRUE(race.PayReward(*race.Data, 2));
                Await(race.ConfirmRace());
            },
        .reset = [&] { restartOn(finished.Path(), data.Path()); },
        // The killed app sends no confirm.
        .cutOff =
            [&] {
                services.Terminate();
                away = true;
            },
        .ignored = ignored,
        // The unlimited boosters paid run from the moment of the claim: what every run shares is
        // that they were started, and for how many minutes.
        .canonical = {{"TIMER_INFINITE_BOMB", RunMinutes},
                      {"TIMER_INFINITE_HEART", RunMinutes},
                      {"TIMER_INFINITE_ROCKET", RunMinutes},
                      {"TIMER_INFINITE_BOMB_START", Started},
                      {"TIMER_INFINITE_HEART_START", Started},
                      {"TIMER_INFINITE_ROCKET_START", Started},
                      {"VardaMyDataStorage_production", WithoutLocalEndTimes}},
    });
}

TEST_F(RaceOnServices, AFailedConfirmKeepsTheRaceMarkedAndTheNextLookConfirmsWithoutPaying) {
    ASSERT_NO_FATAL_FAILURE(LaunchInRace());
    ASSERT_NO_FATAL_FAILURE(FinishSecond());
    VardaRaceManager& race = VardaRaceManager::Instance();
    ASSERT_TRUE(race.PayReward(*race.Data, 2));
    const host::DateTime paidUntil = RocketsUntil();
    const int port = services.Port();
    services.Terminate();
    Await(race.ConfirmRace(), 40);
    EXPECT_TRUE(race.PaidMark());
    std::string error;
    ASSERT_TRUE(services.Launch(GF_SERVICES_PROGRAM, &error, 10,
                                {"--port", std::to_string(port), "--data-dir", data.String(), "--developer"}))
        << error;
    host::Ref<game::VardaRaceData> finished = Fetch();
    ASSERT_EQ(VardaRaceDataHelper::GetLeaderBoardState(finished->LeaderboardData),
              LeaderBoardState::Finished);
    EXPECT_TRUE(race.IsPaid(*finished));
    // The race screen sees the paid race: no claim button, the confirm again, no second pay.
    OpenProgress();
    ASSERT_TRUE(FramesUntil([] { return !VardaRaceManager::Instance().PaidMark(); }, 20)) << Why();
    EXPECT_FALSE(Shown("PopupParent/VardaRaceProgressPopup/Root/Bottom/ClaimHolder/Claim"));
    EXPECT_NEAR((RocketsUntil() - paidUntil).TotalSeconds(), 0, 1);
}

TEST_F(RaceOnServices, ANewNameReachesTheRaceAndRushGroupsWithoutAddingALevel) {
    // The services' weekly star rush stops taking players on its last day, a Sunday.
    LoadRush();
    ASSERT_NO_FATAL_FAILURE(LaunchInRace());
    ASSERT_EQ(Await(game::VardaRushHelper::Join()), game::JoinResultType::Success);
    ClearLevels(2);
    ASSERT_NE(Mine(Fetch())->Name(), "Mira");
    ui::PopupManager::Instance().Show(game::team::InputNamePopup::kName);
    ASSERT_TRUE(WaitForPopup(game::team::InputNamePopup::kName)) << Why();
    ASSERT_TRUE(TapPopup(std::string(game::team::InputNamePopup::kName) + "/Root/Input"));
    Driver().Type("Mira");
    ASSERT_TRUE(TapPopup(std::string(game::team::InputNamePopup::kName) + "/Root/Ok"));
    ASSERT_TRUE(FramesUntil([this] { return TopPopup().empty(); }, 10)) << Why();
    Driver().Seconds(1);
    host::Ref<game::VardaRaceData> data = Fetch();
    ASSERT_NE(Mine(data), nullptr);
    EXPECT_EQ(Mine(data)->Name(), "Mira");
    EXPECT_EQ(Mine(data)->Score(), 2);
    // The star rush's group as the services hold it.
    game::VardaRushHelper::ReserveUpdateCache();
    const auto rush = Await(game::VardaRushHelper::GetLeaderboardData());
    ASSERT_TRUE(rush.has_value());
    const auto& rows = rush->itemDatas;
    const std::string mine = game::VardaRaceDataHelper::UserId();
    const auto row = std::ranges::find_if(rows, [&](const auto& item) { return item->UserId() == mine; });
    ASSERT_NE(row, rows.end());
    EXPECT_EQ((*row)->Name(), "Mira");
    EXPECT_EQ((*row)->Score(), 0);
}

// The end popups' race banner reads the race as last read when it opens, which can be before the
// won level's submit has begun; the submit's answer draws the won level there.
TEST_F(RaceOnServices, TheEndPopupsRaceBannerDrawsTheWonLevelOnceItsSubmitAnswers) {
    ASSERT_NO_FATAL_FAILURE(LaunchInRace());
    ASSERT_EQ(Mine(Fetch())->Score(), 0);
    host::Ref<host::Node> banner = host::App::Get().Service<host::prefab::PrefabLibrary>().Instantiate(
        "competitive/varda_race_popup_banner", &Driver().Stage());
    ASSERT_TRUE(banner);
    const auto mineShows = [&](const std::string& score) {
        for (auto* user : banner->GetComponentsInChildren<game::VardaRacePopupBannerUser>(true))
            if (user->me && user->me->IsActiveSelf() && user->GetNode().IsActiveSelf())
                return user->scoreText && user->scoreText->GetText() == score;
        return false;
    };
    ASSERT_TRUE(FramesUntil([&] { return mineShows("0/15"); })) << Why();
    Await(VardaRaceManager::Instance().Submit());
    EXPECT_TRUE(FramesUntil([&] { return mineShows("1/15"); }, 5)) << Why();
}

// The race with a main-thread clock that the test can push forward while a call is on its way.
class RaceStalls : public RaceOnServices {
  protected:
    // Where each slow-process record so far came from.
    std::vector<std::string> Slow() const {
        std::vector<std::string> found;
        for (const auto& values : logs->Events("custom_assert"))
            if (values.at(0).starts_with("ANRLoggingTimeTracker_")) found.push_back(values.at(0));
        return found;
    }

    std::optional<logs_test::RecordedLogs> logs;
    std::atomic<double> stalled{0};  // seconds added to the monotonic clock
    host::Clock::Override clock{{.monotonicSeconds = [this] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count() +
               stalled.load();
    }}};
};

TEST_F(RaceStalls, TheRaceScreensFetchAndAWonLevelsSubmitsThatStallAreReportedByTheirNames) {
    LoadRace({15, 1, 1, 1});
    LoadRush();
    Launch(32);
    ASSERT_TRUE(ServiceReady()) << Why();
    ASSERT_EQ(Await(game::VardaRaceHelper::JoinAsync()), game::JoinResultType::Success);
    ASSERT_EQ(Await(game::VardaRushHelper::Join()), game::JoinResultType::Success);
    logs.emplace();
    // The race screen holds the screen's lock while it fetches.
    ui::PopupManager::Instance().Show(kProgress, ui::HandlerParam(VardaRaceManager::Instance().Data));
    ASSERT_TRUE(FramesUntil([] { return foundation::ScreenLock::IsLock(); })) << Why();
    stalled = stalled + 2;
    ASSERT_TRUE(FramesUntil([this] { return !Slow().empty(); })) << Why();
    EXPECT_EQ(
        Slow(),
        (std::vector<std::string>{"ANRLoggingTimeTracker_VardaRaceHelper.GetVardaRaceDataAsync_SecondWarn"}));
    ASSERT_TRUE(FramesUntil([] {
        return !foundation::ScreenLock::IsLock() && !foundation::ScreenMultiLock::IsLock();
    })) << Why();
    TapPopup("VardaRaceProgressPopup/Root/TopUi/Close");
    ASSERT_TRUE(FramesUntil([this] { return TopPopup().empty(); })) << Why();

    // A won level's step starts both submits and awaits neither.
    logs->Clear();
    for (const game::WinStep& step : game::LevelEndSeam::Get().won.Entries())
        if (step.feature == "competitive") Await(step.run(game::LevelWin{.levelIndex = 32}));
    stalled = stalled + 3;
    ASSERT_TRUE(FramesUntil([this] { return Slow().size() == 2; })) << Why();
    std::vector<std::string> slow = Slow();
    std::ranges::sort(slow);
    EXPECT_EQ(slow,
              (std::vector<std::string>{"ANRLoggingTimeTracker_VardaRaceManager.Instance.Submit_FistWarn",
                                        "ANRLoggingTimeTracker_VardaRushManager.Instance.Submit_FistWarn"}));
    EXPECT_EQ(game::VardaRaceHelper::GetMyData()->score, 1);
}

// A second device of the test's own on the same services, played while the first is away.
class OtherGame : public main_page_test::MainPageRun {
  public:
    OtherGame(const std::string& servicesUrl, std::function<void()> seen) {
        beforeStartup = [servicesUrl] { foundation::ServiceEndpoints::Instance().apiBaseUrl = servicesUrl; };
        beforeScene = std::move(seen);
    }
    void TestBody() override {}
    using MainPageRun::Drop;
    using MainPageRun::FramesUntil;
    using MainPageRun::Launch;
};

TEST_F(RaceOnServices, TwoGamesInOneGroupSeeEachOtherMove) {
    // No rivals come for ten minutes, so the two players fill the group's first places.
    LoadRace({1, 1, 1, 1}, 600);
    Launch(31);
    ASSERT_TRUE(ServiceReady()) << Why();
    ASSERT_EQ(Await(game::VardaRaceHelper::JoinAsync()), game::JoinResultType::Success);
    ClearLevels(2);
    const std::string mine = game::VardaRaceDataHelper::UserId();
    Drop();

    OtherGame other(services.BaseUrl(), beforeScene);
    other.Launch(31);
    const auto ready = [] {
        return platform::orlim::OrlimHelper::Instance().IsReady() &&
               platform::varda::VardaHelper::Instance().CurrentState() == platform::varda::VardaState::Ready;
    };
    ASSERT_TRUE(other.FramesUntil(ready));
    host::Task<game::JoinResultType> join = game::VardaRaceHelper::JoinAsync();
    ASSERT_TRUE(other.FramesUntil([&] { return join.IsDone(); }));
    ASSERT_EQ(join.Result(), game::JoinResultType::Success);
    for (int level = 0; level < 5; ++level) {
        host::Task<> submit = VardaRaceManager::Instance().Submit();
        ASSERT_TRUE(other.FramesUntil([&] { return submit.IsDone(); }));
    }
    host::Task<host::Ref<game::VardaRaceData>> seen = game::VardaRaceHelper::GetVardaRaceDataAsync(true);
    ASSERT_TRUE(other.FramesUntil([&] { return seen.IsDone(); }));
    const auto& rows = seen.Result()->LeaderboardData->itemDatas;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1]->UserId(), mine);  // the first game's two levels, behind the other's five
    EXPECT_EQ(rows[1]->Score(), 2);
    EXPECT_EQ(rows[0]->Score(), 5);
    other.Drop();

    Launch(-1, -1);
    ASSERT_TRUE(ServiceReady()) << Why();
    host::Ref<game::VardaRaceData> back = Fetch();
    ASSERT_EQ(back->LeaderboardData->itemDatas.size(), 2u);
    EXPECT_EQ(back->LeaderboardData->itemDatas[0]->Score(), 5);
    EXPECT_EQ(Mine(back)->Rank(), 2);
}

}  // namespace
