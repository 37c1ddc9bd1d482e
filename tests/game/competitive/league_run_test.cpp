// The crown league by taps against the services' real process: hidden while the services offer no
// league season, offered once the developer route loads one, its button kept on the right bar
// with the other events' and the offers', joined from its door, the group's standings with the
// player's own row pinned, and a finished season's reward paid exactly once, also when the app is
// killed between the payment and the confirm.

#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

#include "game/competitive/league_popups.h"
#include "game/competitive/league_rules.h"
#include "game/competitive/league_screens.h"
#include "game/competitive/race_manager.h"
#include "game/competitive/rush_manager.h"
#include "game/economy/store/item_ids.h"
#include "game/economy/store/wallet.h"
#include "game/main_page/main_page_run.h"
#include "game/seams/level_end.h"
#include "game/team/team_rules.h"
#include "local_services/local_services.h"
#include "platform/accounts/orlim_helper.h"
#include "platform/events/varda_helper.h"
#include "race_run.h"
#include "support/commit_cuts.h"
#include "support/ranking_services.h"
#include "support/screen_boxes.h"
#include "support/services_stage.h"
#include "ui/list/table_view.h"

namespace {

using nlohmann::json;
using namespace game::league;

constexpr const char* kButton = "PageParent/MainPage/Swiper/Tabs/Home/RightUIRoot/Banners/League";
constexpr const char* kList = "LeaguePopup/Root/Board/List";
constexpr int kRivals = 9;

class LeagueRun : public main_page_test::MainPageRun {
  protected:
    LeagueRun() {
        std::string error;
        EXPECT_TRUE(services.Launch(GF_SERVICES_PROGRAM, &error, 10,
                                    {"--port", "0", "--data-dir", data.String(), "--developer"}))
            << error;
        beforeStartup = [this] { foundation::ServiceEndpoints::Instance().apiBaseUrl = services.BaseUrl(); };
        // Each start is on a day whose gift was taken.
        beforeScene = [] { game::DailyGiftHelper::SetDidToday(); };
        // The race's and the star rush's tutorials and doors were seen on an earlier run.
        beforeScene = [earlier = beforeScene] {
            if (earlier) earlier();
            ui::BasePopupHandler::SetHaveEverSeen("RaceTutorialPopup", true);
            game::VardaRaceManager::SetHaveEverSeenTutorialPopup(true);
            game::VardaRaceManager::SetHaveEverSeenEnterPopup(true);
            game::VardaRushManager::SetHaveEverSeenTutorialPopup(true);
            game::VardaRushManager::SetHaveEverSeenThisSeasonOpenPopup(true);
        };
    }

    json Developer(const std::string& route, const json& body) {
        return test::DeveloperRoute(services.Port(), route, body);
    }
    std::int64_t AdvanceServices(std::int64_t seconds) {
        return test::AdvanceServicesClock(services.Port(), seconds);
    }
    static json Date(std::int64_t seconds) { return test::RankingDate(seconds); }

    // One tier, groups of ten: nine rivals holding 5, 10 ... 45 crowns, a day long; every rank
    // is rewarded, the tenth with 30 coins.
    void LoadLeague() {
        const std::int64_t now = AdvanceServices(0);
        json rewards = json::object();
        for (int rank = 1; rank <= 10; ++rank)
            rewards[std::to_string(rank)] = {{"coin", 300 - (rank - 1) * 30}};
        json scores = json::array();
        for (int i = 1; i <= kRivals; ++i)
            scores.push_back(5 * i);
        const json document = {{"rankingId", "glimmerfall-league-1"},
                               {"seasonNumber", 1},
                               {"rankingType", "league"},
                               {"rewardInfo", rewards},
                               {"groupSizeInfo", {{"1", 10}}},
                               {"tierGroupMap", json::object()},
                               {"tierGroupCapacityMap", json::object()},
                               {"tierClassificationInfo", json::array()},
                               {"startTime", Date(now - 600)},
                               {"endTime", Date(now + 24 * 3600)},
                               {"dummyTime", 0},
                               {"lastTimeToJoin", Date(now + 23 * 3600)},
                               {"lastTimeToCreateTable", Date(now + 23 * 3600)},
                               {"metaData", json::object()},
                               {"isAlive", false},
                               {"isJoinable", false},
                               {"scheduler",
                                {{{"name", "setRushDummies"}, {"tick", 1000}},
                                 {{"name", "updateRushDummies"}, {"tick", 60000}}}},
                               {"dummyStartScores", {{"1", scores}}},
                               {"dummyEndScores", {{"1", scores}}},
                               {"dummyCounts", {kRivals}},
                               {"dummyUpdateSteps", json::array()}};
        Developer("LoadRankingDocument", {{"document", document}});
    }

    template <class T>
    T Await(host::Task<T> task, double seconds = 20) {
        EXPECT_TRUE(FramesUntil([&] { return task.IsDone(); }, seconds)) << Why();
        return task.Result();
    }
    bool ServiceReady() {
        return FramesUntil([] {
            return platform::orlim::OrlimHelper::Instance().IsReady() &&
                   platform::varda::VardaHelper::Instance().CurrentState() ==
                       platform::varda::VardaState::Ready;
        });
    }
    LeagueButton* Button() {
        host::Node* node = Driver().Find(kButton);
        return node ? node->GetComponent<LeagueButton>() : nullptr;
    }
    bool ButtonIs(LeagueButton::State state) {
        return FramesUntil(
            [&] {
                return Button() && Button()->ButtonState == state && Shown(std::string(kButton) + "/Icon");
            },
            10);
    }
    static int Coins() { return game::Wallet::GetItemCount(std::string(game::item::kCoin)); }
    // What the competitive events do for a won level, as the play page's end reports it.
    void WinLevel() {
        for (const game::ReportStep& step : game::LevelEndSeam::Get().reported.Entries())
            if (step.feature == "competitive" && step.run) {
                host::Task<> run = step.run(42);
                EXPECT_TRUE(FramesUntil([&] { return run.IsDone(); })) << Why();
            }
    }
    // The rows the list holds and whether the pinned copies of the player's row show.
    int Rows() {
        host::Node* list = Driver().Find("PopupParent/" + std::string(kList));
        auto* table = list ? list->GetComponent<LeagueTableView>() : nullptr;
        return table ? static_cast<int>(table->itemDatas.size()) : -1;
    }
    bool PinnedBottomShown() {
        host::Node* pinned = Driver().Find("PopupParent/LeaguePopup/Root/Board/PinnedBottom");
        return pinned && pinned->ChildCount() > 0 && pinned->Child(0)->IsActiveSelf();
    }
    bool Connected() {
        host::Node* list = Driver().Find("PopupParent/" + std::string(kList));
        auto* handler = list ? list->GetComponent<game::VardaRushHandler>() : nullptr;
        return handler && handler->State() == game::VardaRushState::Connected;
    }
    // The services' clock past the season's end, and the game started again to read it; the
    // new day's greetings are put away.
    void EndSeason() {
        AdvanceServices(25 * 3600);
        Relaunch();
        ASSERT_TRUE(ServiceReady()) << Why();
        for (int i = 0; i < 6; ++i) {
            ASSERT_TRUE(WaitForPageOrGreeting()) << Why();
            const std::string top = TopPopup();
            if (top.empty()) break;
            ASSERT_TRUE(TapPopup(top + "/Root/Close")) << top;
            Settle();
        }
    }

    test::TempFolder data{"gf-league-services"};
    local_services::ChildProcess services;
};

TEST_F(LeagueRun, OfferedOnceASeasonIsLoadedThenJoinedByTapsWithTheOwnRowPinned) {
    Launch(40);
    ASSERT_TRUE(ServiceReady()) << Why();
    Driver().Seconds(2);
    ASSERT_TRUE(Button());
    EXPECT_EQ(Button()->ButtonState, LeagueButton::State::None);
    EXPECT_FALSE(Shown(std::string(kButton) + "/Icon")) << "the shipped seasons hold no league";

    LoadLeague();
    Relaunch();
    ASSERT_TRUE(ServiceReady()) << Why();
    ASSERT_TRUE(ButtonIs(LeagueButton::State::Joinable)) << Why();
    EXPECT_EQ(Text(std::string(kButton) + "/Icon/Label/Text"), "OPEN!");

    ASSERT_TRUE(Tap(std::string(kButton) + "/Icon/Bg"));
    ASSERT_TRUE(WaitForPopup(LeagueJoinPopup::kName)) << Why();
    ASSERT_TRUE(TapPopup("LeagueJoinPopup/Root/Continue"));
    ASSERT_TRUE(WaitForPopup(LeaguePopup::kName, 10)) << Why();
    ASSERT_TRUE(FramesUntil([&] { return Connected(); }, 10)) << Why();
    EXPECT_GE(Rows(), 1) << "a new group, the player in it; its rivals come a moment after it opens";
    ASSERT_TRUE(TapPopup("LeaguePopup/Root/Continue"));
    ASSERT_TRUE(FramesUntil([&] { return TopPopup().empty(); }, 5));
    AdvanceServices(5);

    // Opened again: the rivals have come, and the standings are read afresh.
    ASSERT_TRUE(ButtonIs(LeagueButton::State::InProgress)) << Why();
    ASSERT_TRUE(Tap(std::string(kButton) + "/Icon/Bg"));
    ASSERT_TRUE(WaitForPopup(LeaguePopup::kName, 10)) << Why();
    ASSERT_TRUE(FramesUntil([&] { return Connected() && Rows() == kRivals + 1; }, 10)) << Why();
    EXPECT_TRUE(Shown("PopupParent/LeaguePopup/Root/Continue"));
    EXPECT_FALSE(Shown("PopupParent/LeaguePopup/Root/Claim"));
    // Last with no crowns yet: the own row stands below the list's view, so its copy is pinned
    // at the bottom; a tap on the copy scrolls to the real one and the copy goes.
    ASSERT_TRUE(FramesUntil([&] { return PinnedBottomShown(); }, 3));
    host::Node* pinned = Driver().Find("PopupParent/LeaguePopup/Root/Board/PinnedBottom");
    ASSERT_TRUE(pinned && pinned->ChildCount() > 0);
    ASSERT_TRUE(Tap(pinned->Child(0)->Path()));
    Driver().Seconds(1);
    EXPECT_FALSE(PinnedBottomShown());
    EXPECT_TRUE(Shown("PopupParent/LeaguePopup/Root/Head/Rewarded/Crown"))
        << "every rank of the season is rewarded";
    EXPECT_EQ(Text("PopupParent/LeaguePopup/Root/Head/Rewarded/Trophy/Rank"), "10");

    ASSERT_TRUE(TapPopup("LeaguePopup/Root/Continue"));
    ASSERT_TRUE(FramesUntil([&] { return TopPopup().empty(); }, 5));
    EXPECT_TRUE(ButtonIs(LeagueButton::State::InProgress)) << Why();
}

// With every event's button up beside the offers', the right bar keeps them all down the right
// edge: each whole on the screen and right of its middle, apart from one another and from the
// left bar, the week's banner, the play button and the tabs.
TEST_F(LeagueRun, TheRightBarHoldsEveryEventsButtonAlongTheRightEdge) {
    LoadLeague();
    // A race and a star rush of the test's own put their buttons up on any day: the services'
    // weekly seasons take no players on their last day.
    const std::int64_t now = AdvanceServices(0);
    Developer("LoadRankingDocument",
              {{"document", test::RaceDocument(test::RaceSeason<json>{.rankingId = "glimmerfall-race-v2-1",
                                                                      .season = 1,
                                                                      .rewards = json::object(),
                                                                      .minSteps = {1, 1, 1, 1},
                                                                      .maxSteps = {1, 1, 1, 1}},
                                               now)}});
    Developer("LoadRankingDocument", {{"document", test::RushDocument("glimmerfall-rush-1", 1, now)}});
    Launch(40);
    ASSERT_TRUE(ServiceReady()) << Why();
    ASSERT_TRUE(ButtonIs(LeagueButton::State::Joinable)) << Why();
    const std::string home = "PageParent/MainPage/Swiper/Tabs/Home/";
    const std::string bar = home + "RightUIRoot/Banners/";
    for (const char* button : {"Race/Icon", "Rush/Icon", "Leaderboard"})
        ASSERT_TRUE(FramesUntil([&] { return Shown(bar + button); }, 10)) << button << " " << Why();
    Driver().Seconds(1);

    // The icons shown under a bar's node, by name.
    const auto shownUnder = [this](const std::string& path) {
        std::vector<std::pair<std::string, test::Box>> shown;
        if (host::Node* root = Driver().Find(path))
            for (const auto& child : root->Children())
                if (child->IsActiveInHierarchy()) shown.emplace_back(child->name, test::BoxOf(*child));
        return shown;
    };
    const auto right = shownUnder(home + "RightUIRoot/Banners");
    ASSERT_GE(right.size(), 6u) << "the offers' buttons and the four events'";
    std::vector<std::pair<std::string, test::Box>> others = shownUnder(home + "LeftUIRoot/Banners");
    // A week's banner by its frame, which the banner's node pads on each side.
    if (host::Node* banners = Driver().Find(home + "EventBanners"))
        for (const auto& banner : banners->Children()) {
            const host::Node* frame = banner->Find("Banner/Frame");
            if (banner->IsActiveInHierarchy())
                others.emplace_back(banner->name, test::BoxOf(frame ? *frame : *banner));
        }
    for (const char* path : {"PlayButtonRoot/PlayButton", "LeftUIRoot/Settings"})
        if (host::Node* node = Driver().Find(home + path)) others.emplace_back(path, test::BoxOf(*node));
    host::Node* screen = Driver().Find(home.substr(0, home.size() - 1));
    host::Node* tabs = Driver().Find("PageParent/MainPage/TabsRoot");
    ASSERT_TRUE(screen && tabs);
    others.emplace_back("TabsRoot", test::BoxOf(*tabs));
    const test::Box page = test::BoxOf(*screen);
    const float middle = (page.left + page.right) / 2;
    for (std::size_t i = 0; i < right.size(); ++i) {
        const auto& [name, box] = right[i];
        EXPECT_TRUE(box.Inside(page)) << name << " " << box << " off the screen " << page;
        EXPECT_GE(box.left, middle) << name << " " << box << " stands in the middle of the page";
        for (std::size_t j = i + 1; j < right.size(); ++j)
            EXPECT_FALSE(box.Overlaps(right[j].second)) << name << " over " << right[j].first;
        for (const auto& [other, otherBox] : others)
            EXPECT_FALSE(box.Overlaps(otherBox))
                << name << " " << box << " over " << other << " " << otherBox;
    }
}

TEST_F(LeagueRun, AWonLevelEarnsACrownOnlyWhileThePlayerHoldsAGroup) {
    LoadLeague();
    Launch(40);
    ASSERT_TRUE(ServiceReady()) << Why();
    WinLevel();
    Driver().Seconds(1);
    EXPECT_EQ(VardaLeagueHelper::GetMyData(), nullptr) << "a win does not join the league";

    ASSERT_EQ(Await(VardaLeagueHelper::Join()), platform::varda::JoinResultType::Success);
    WinLevel();
    WinLevel();
    ASSERT_TRUE(FramesUntil([] {
        const auto* mine = VardaLeagueHelper::GetMyData();
        return mine && mine->score == 2 && mine->lastSubmittedScore == 2;
    })) << "one crown a won level, taken by the services";
}

// A crown a kill left unsent goes up in the next start's first refresh of the events, before the
// main page's team tab hands the team controller its rules, and nothing sends the player's row
// again before the next win: it reaches the group under the name the player was given, not the
// temporary one.
TEST_F(LeagueRun, ACrownLeftUnsentGoesUpAtTheNextStartUnderThePlayersName) {
    beforeScene = [earlier = beforeScene] {
        earlier();
        game::team::BandCustom::SetMyUserNameCached("Mira");
    };
    LoadLeague();
    Launch(40);
    ASSERT_TRUE(ServiceReady()) << Why();
    ASSERT_EQ(Await(VardaLeagueHelper::Join()), platform::varda::JoinResultType::Success);

    // The services are out of reach when a won level earns its crown: the crown is kept.
    services.Terminate();
    bool answered = false;
    const host::Subscription submitted = VardaLeagueHelper::OnReceiveSubmitResponse().Connect(
        [&](const std::optional<platform::varda::LeaderboardData>&) { answered = true; });
    WinLevel();
    ASSERT_TRUE(FramesUntil([&] { return answered; })) << Why();
    ASSERT_TRUE(VardaLeagueHelper::GetMyData());
    ASSERT_EQ(VardaLeagueHelper::GetMyData()->score, 1);
    ASSERT_EQ(VardaLeagueHelper::GetMyData()->lastSubmittedScore, 0);

    // Killed so, and started again with the services back, at a device's pace: the events'
    // refresh has its answers before the main page comes.
    Drop();
    std::string error;
    ASSERT_TRUE(services.Launch(GF_SERVICES_PROGRAM, &error, 10,
                                {"--port", "0", "--data-dir", data.String(), "--developer"}))
        << error;
    paced = true;
    Launch(40);
    ASSERT_TRUE(ServiceReady()) << Why();
    ASSERT_TRUE(FramesUntil([] {
        const auto* mine = VardaLeagueHelper::GetMyData();
        return mine && mine->lastSubmittedScore == 1;
    })) << "the start sends the kept crown";
    // The group as the services keep it, read afresh once the team tab has started.
    Driver().Seconds(1);
    VardaLeagueHelper::ReserveUpdateCache();
    const auto group = Await(VardaLeagueHelper::GetLeaderboardData());
    const auto* mine = VardaLeagueHelper::GetMyData();
    ASSERT_TRUE(group && mine && mine->myItemData) << Why();
    EXPECT_EQ(mine->myItemData->Name(), "Mira");
    EXPECT_EQ(mine->myItemData->Score(), 1);
}

TEST_F(LeagueRun, AFinishedSeasonPaysItsRewardOnceAlsoWhenKilledBeforeTheConfirm) {
    LoadLeague();
    Launch(40);
    ASSERT_TRUE(ServiceReady()) << Why();
    ASSERT_EQ(Await(VardaLeagueHelper::Join()), platform::varda::JoinResultType::Success);
    for (int i = 0; i < 3; ++i) {
        VardaLeagueHelper::Submit();
        Driver().Seconds(0.5);
    }
    ASSERT_TRUE(FramesUntil(
        [] { return VardaLeagueHelper::GetMyData() && VardaLeagueHelper::GetMyData()->score == 3; }));

    EndSeason();
    ASSERT_TRUE(ButtonIs(LeagueButton::State::Claim)) << Why();
    EXPECT_EQ(Text(std::string(kButton) + "/Icon/Label/Text"), "Claim!");
    const int before = Coins();

    ASSERT_TRUE(Tap(std::string(kButton) + "/Icon/Bg"));
    ASSERT_TRUE(WaitForPopup(LeaguePopup::kName)) << Why();
    ASSERT_TRUE(FramesUntil([&] { return Shown("PopupParent/LeaguePopup/Root/Claim"); }, 10)) << Why();
    EXPECT_FALSE(Shown("PopupParent/LeaguePopup/Root/Continue"));
    ASSERT_TRUE(TapPopup("LeaguePopup/Root/Claim"));
    ASSERT_TRUE(WaitForPopup(LeagueGainRewardPopup::kName, 10)) << Why();
    EXPECT_EQ(Coins(), before + 30) << "paid with the reveal, rank 10";
    EXPECT_TRUE(LeagueRewards::PaidMark().has_value());

    // Killed before the tap that confirms: the next start confirms and pays nothing more.
    Drop();
    Launch(-1, -1);
    ASSERT_TRUE(ServiceReady()) << Why();
    ASSERT_TRUE(FramesUntil([] { return !LeagueRewards::PaidMark().has_value(); }, 10)) << Why();
    EXPECT_EQ(Coins(), before + 30);
    Driver().Seconds(1);
    EXPECT_EQ(VardaLeagueHelper::GetMyData(), nullptr);

    // The server holds the season as claimed: nothing to claim again.
    const auto again = Await(VardaLeagueHelper::ReceiveReward());
    EXPECT_TRUE(!again || again->result != platform::varda::ReceiveRewardResultType::Success);
    EXPECT_EQ(Coins(), before + 30);
}

// The claim of a finished season cut at each commit it makes: the next start finds the reward
// paid and the season confirmed, or the reward still waiting, never paid twice. Before each run
// the services' store goes back to the finished season.
TEST_F(LeagueRun, TheClaimIsWholeOrNotBegunAtEachCommit) {
    LoadLeague();
    Launch(40);
    ASSERT_TRUE(ServiceReady()) << Why();
    ASSERT_EQ(Await(VardaLeagueHelper::Join()), platform::varda::JoinResultType::Success);
    ASSERT_NO_FATAL_FAILURE(EndSeason());
    ExpectSeasonClaimWholeAtEachCut(
        services, data.Path(), [this] { return ServiceReady(); },
        // A start confirms a season that was paid but not confirmed.
        [] { return !LeagueRewards::PaidMark().has_value(); },
        [&] {
            const auto result = Await(VardaLeagueHelper::ReceiveReward());
            ASSERT_TRUE(result && result->result == platform::varda::ReceiveRewardResultType::Success);
            (void)Await(LeagueRewards::PayOnce(LeagueRewards::ToRewardList(result->rewardInfo)));
            (void)Await(LeagueRewards::ConfirmPaid());
        },
        // The season's stored record without the end time each fetch works out afresh.
        {{"VardaMyDataStorage_production", race_test::WithoutLocalEndTimes}});
}

TEST_F(LeagueRun, TheRevealsTapConfirmsAndFliesThePaidCoins) {
    LoadLeague();
    Launch(40);
    ASSERT_TRUE(ServiceReady()) << Why();
    ASSERT_EQ(Await(VardaLeagueHelper::Join()), platform::varda::JoinResultType::Success);
    EndSeason();
    const int before = Coins();
    ASSERT_TRUE(ButtonIs(LeagueButton::State::Claim)) << Why();
    ASSERT_TRUE(Tap(std::string(kButton) + "/Icon/Bg"));
    ASSERT_TRUE(WaitForPopup(LeaguePopup::kName)) << Why();
    ASSERT_TRUE(FramesUntil([&] { return Shown("PopupParent/LeaguePopup/Root/Claim"); }, 10)) << Why();
    ASSERT_TRUE(TapPopup("LeaguePopup/Root/Claim"));
    ASSERT_TRUE(WaitForPopup(LeagueGainRewardPopup::kName, 10)) << Why();
    ASSERT_TRUE(TapPopup("LeagueGainRewardPopup/TapArea"));
    ASSERT_TRUE(FramesUntil([&] { return TopPopup() != LeagueGainRewardPopup::kName; }, 10)) << Why();
    EXPECT_FALSE(LeagueRewards::PaidMark().has_value());
    EXPECT_EQ(Coins(), before + 30);
    EXPECT_EQ(VardaLeagueHelper::GetMyData(), nullptr);
    Driver().Seconds(2);
    EXPECT_FALSE(Shown(std::string(kButton) + "/Icon")) << "the season is over and claimed";
}

}  // namespace
