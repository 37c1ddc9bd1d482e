// The leaderboard by taps against the services' real process, with more than a thousand players:
// the player's own row pinned at the list's foot while it is out of view, rows that recycle while
// the list scrolls, the team badges and the team bubble, the teams' ranking, the lists fetched
// anew on the way through the transit page, and a fetch that stalls reported by its name.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>

#include "foundation/storage/player_prefs.h"
#include "game/competitive/race_manager.h"
#include "game/competitive/rush_manager.h"
#include "game/competitive/rush_rules.h"
#include "game/leaderboard/leaderboard_data.h"
#include "game/leaderboard/leaderboard_screen.h"
#include "game/leaderboard/leaderboard_seed.h"
#include "game/logs/recorded_logs.h"
#include "game/main_page/main_page.h"
#include "game/main_page/main_page_run.h"
#include "game/main_page/main_page_widgets.h"
#include "game/seams/team_screens.h"
#include "local_services/local_services.h"
#include "platform/leaderboard/quorrel_helper.h"
#include "ui/list/table_view.h"
#include "ui/page/page_manager.h"
#include "ui/page/page_utility.h"
#include "ui/ranking/hover_bubble.h"

namespace {

using namespace game::leaderboard;

constexpr const char* kButton = "PageParent/MainPage/Swiper/Tabs/Home/RightUIRoot/Banners/Leaderboard/Bg";
constexpr const char* kPopup = "PopupParent/LeaderboardPopup";
constexpr int kPlayers = 1200;

class LeaderboardRun : public main_page_test::MainPageRun {
  protected:
    LeaderboardRun() {
        std::string error;
        EXPECT_TRUE(
            services.Launch(GF_SERVICES_PROGRAM, &error, 10, {"--port", "0", "--data-dir", data.String()}))
            << error;
        seeded = leaderboard_test::SeedLeaderboard(services.Port(), kPlayers, 3, 4);
        EXPECT_EQ(seeded.error, "");
        beforeStartup = [this] { foundation::ServiceEndpoints::Instance().apiBaseUrl = services.BaseUrl(); };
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

    LeaderboardHandler* Handler() {
        host::Node* board = Driver().Find(std::string(kPopup) + "/Root/Board");
        return board ? board->GetComponent<LeaderboardHandler>() : nullptr;
    }
    LeaderboardTableView* Front() { return Handler() ? Handler()->FrontTable() : nullptr; }
    bool Showing(Group group) {
        return FramesUntil(
            [&] {
                LeaderboardTableView* table = Front();
                return Handler() && Handler()->State() == LeaderboardState::Connected && table &&
                       table->groupType == group && !table->itemDatas.empty();
            },
            15);
    }
    int LiveRows() {
        LeaderboardTableView* table = Front();
        return table && table->tableView && table->tableView->content
                   ? static_cast<int>(table->tableView->content->ChildCount())
                   : 0;
    }
    // Drags the list up by `pixels`, then lets it come to rest.
    void Scroll(float pixels) {
        Driver().Drag({360, 900}, {360, 900 - pixels}, 6);
        Driver().Seconds(1.5);
    }
    // The sprite names of the team bubble's badge and of a team's badge.
    std::string BubbleBadge() {
        host::Node* badge =
            Driver().Find(std::string(kPopup) + "/Root/Board/TeamBubble/ScaleRoot/Face/Badge");
        const auto* image = badge ? badge->GetComponent<host::render::UiImage>() : nullptr;
        return image && image->sprite ? image->sprite->name : std::string();
    }
    static std::string BadgeSprite(int badge) {
        const host::render::Sprite* sprite = ExternalFunctionsDelegate::GetTeamBadgeSprite(badge);
        return sprite ? sprite->name : std::string();
    }
    void Open() {
        ASSERT_TRUE(Tap(kButton));
        ASSERT_TRUE(WaitForPopup(LeaderboardPopup::kName)) << Why();
    }

    test::TempFolder data{"gf-leaderboard-services"};
    local_services::ChildProcess services;
    leaderboard_test::Seeded seeded;
};

TEST_F(LeaderboardRun, AThousandPlayersScrollWithTheOwnRowPinnedAndTeamsShowTheirBubble) {
    std::vector<std::string> opened;
    beforeScene = [&, earlier = beforeScene] {
        earlier();
        game::TeamScreensSeam::Get().openTeamInfo = [&](const std::string& teamId, const std::string& where,
                                                        std::function<void(game::TeamJoinAnswer)>) {
            opened.push_back(teamId + " " + where);
        };
    };
    Launch(40);
    ASSERT_TRUE(FramesUntil([] { return platform::quorrel::QuorrelHelper::IsReady(); })) << Why();
    // The player's own level went up at the start: it is a row of the ranking too.
    ASSERT_TRUE(FramesUntil([] { return !platform::quorrel::QuorrelHelper::IsFirstUpload(); }, 10)) << Why();
    platform::quorrel::QuorrelHelper::ReserveUpdateAllCaches();

    Open();
    ASSERT_TRUE(Showing(Group::Players)) << Why();
    LeaderboardTableView* table = Front();
    ASSERT_EQ(static_cast<int>(table->itemDatas.size()), kPlayers + 1);
    ASSERT_TRUE(LeaderboardDataHelper::HasRank());
    EXPECT_EQ(RankOf(*LeaderboardDataHelper::MyLeaderboardItemData()), kPlayers - 40 + 1)
        << "level 41 among levels 1 to 1,200";
    EXPECT_TRUE(table->MyItemShown()) << "far below the first rows: pinned at the foot";
    EXPECT_LT(LiveRows(), 20) << "only the rows in view are made";
    host::Node* top = table->tableView->GetListItem(0);
    ASSERT_TRUE(top);
    EXPECT_TRUE(top->FindChild("Medal")->IsActiveSelf()) << "the first rows show their medals";
    EXPECT_EQ(top->Find("Rank")->GetComponent<host::text::Label>()->GetText(), "");

    // Scrolled well down the list, rows are given back and made anew, never more than a view's.
    for (int i = 0; i < 6; ++i) {
        Scroll(700);
        EXPECT_LT(LiveRows(), 20);
    }
    EXPECT_TRUE(table->MyItemShown());

    // The best players are in teams: a tap on one of their rows shows the bubble, a tap on the
    // bubble opens the team's details.
    Driver().Drag({360, 400}, {360, 1200}, 4);
    Driver().Seconds(0.2);
    table->tableView->FocusItem(0, 0, 0);
    Driver().Seconds(0.5);
    host::Node* first = table->tableView->GetListItem(0);
    ASSERT_TRUE(first);
    ASSERT_TRUE(Tap(first->Path()));
    auto* bubble = Driver()
                       .Find(std::string(kPopup) + "/Root/Board/TeamBubble")
                       ->GetComponent<ui::ranking::HoverBubble>();
    ASSERT_TRUE(FramesUntil([&] { return bubble->IsShown(); }, 2));
    EXPECT_EQ(BubbleBadge(), BadgeSprite(seeded.teams.back().badge))
        << "the bubble carries the row's team badge";
    Driver().Seconds(0.3);
    ASSERT_TRUE(Tap(std::string(kPopup) + "/Root/Board/TeamBubble/ScaleRoot/Face"));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], seeded.teams.back().teamId + " ByLeaderboard") << "the best players' team";

    // The teams' ranking: three teams, the best first, with their members of the capacity.
    ASSERT_TRUE(Tap(std::string(kPopup) + "/Root/Tabs/Teams"));
    ASSERT_TRUE(Showing(Group::Team)) << Why();
    table = Front();
    ASSERT_EQ(table->itemDatas.size(), 3u);
    Driver().Seconds(0.3);
    host::Node* best = table->tableView->GetListItem(0);
    ASSERT_TRUE(best);
    EXPECT_EQ(best->Find("Members/Text")->GetComponent<host::text::Label>()->GetText(), "5/50");
    EXPECT_EQ(best->Find("Name")->GetComponent<host::text::Label>()->GetText(), seeded.teams.back().name);
    // The second team's row shows the bubble with that team's own badge.
    host::Node* second = table->tableView->GetListItem(1);
    ASSERT_TRUE(second);
    ASSERT_TRUE(Driver().TapAt(Driver().ScreenPoint(*second))) << "rows share a name: tapped where it stands";
    ASSERT_TRUE(FramesUntil([&] { return bubble->IsShown(); }, 2));
    const leaderboard_test::SeededTeam& runnerUp = seeded.teams[seeded.teams.size() - 2];
    ASSERT_NE(runnerUp.badge, seeded.teams.back().badge);
    EXPECT_EQ(BubbleBadge(), BadgeSprite(runnerUp.badge));
}

// The lists are kept for an hour; the way through the transit page fetches them anew, so a
// player who joined meanwhile is ranked when the main page is drawn again.
TEST_F(LeaderboardRun, TheTransitPageFetchesTheListsAnew) {
    using platform::quorrel::QuorrelHelper;
    Launch(40);
    ASSERT_TRUE(FramesUntil([] { return QuorrelHelper::IsReady(); })) << Why();
    ASSERT_TRUE(FramesUntil([] { return !QuorrelHelper::IsFirstUpload(); }, 10)) << Why();
    auto globalPlayers = [this] {
        auto read = QuorrelHelper::GetGlobalPlayerItemDataCollection();
        EXPECT_TRUE(FramesUntil([&] { return read.IsDone(); }, 10)) << Why();
        const auto* players = read.IsDone() ? read.Result() : nullptr;
        return players ? players->Datas().size() : 0u;
    };
    QuorrelHelper::ReserveUpdateAllCaches();
    Driver().Frames(2);
    ASSERT_EQ(globalPlayers(), static_cast<std::size_t>(kPlayers + 1));

    ASSERT_EQ(leaderboard_test::SeedLeaderboard(services.Port(), 1, 0, 0).error, "");
    EXPECT_EQ(globalPlayers(), static_cast<std::size_t>(kPlayers + 1)) << "read within the hour";

    ui::PageUtility::Change(game::EmptyPage::kName, std::string(game::MainPage::kName));
    ASSERT_TRUE(
        FramesUntil([] { return ui::PageManager::Instance().CurrentPage()->GetName() == "EmptyPage"; }));
    ASSERT_TRUE(WaitForPage()) << Why();
    EXPECT_EQ(globalPlayers(), static_cast<std::size_t>(kPlayers + 2)) << "the newcomer is ranked";
}

// The start's upload goes before the team module knows the player: the row first carries the
// temporary name, and goes up again under the player's own one once the team module tells it,
// so the leaderboard names the player as the events' groups do; so does a name changed while
// the app was closed, at the next start.
TEST_F(LeaderboardRun, ThePlayersRowCarriesTheNameTheOtherScreensShow) {
    using platform::quorrel::QuorrelHelper;
    std::string stored = "Alice";
    beforeScene = [&stored, earlier = beforeScene] {
        earlier();
        foundation::StoredPreferences().SetString("NorvBand_UserName_Key", stored);
    };
    auto rowName = [this] {
        QuorrelHelper::ReserveUpdateAllCaches();
        auto read = QuorrelHelper::GetGlobalPlayerItemDataCollection();
        EXPECT_TRUE(FramesUntil([&] { return read.IsDone(); }, 10)) << Why();
        const auto* players = read.IsDone() ? read.Result() : nullptr;
        const auto* mine = players ? players->MyItemData() : nullptr;
        return mine ? mine->Name() : std::string();
    };
    auto rowNameBecomes = [&](const std::string& expected) {
        std::string name = rowName();
        for (int tries = 0; tries < 20 && name != expected; ++tries) {
            Driver().Seconds(0.5);
            name = rowName();
        }
        return name;
    };
    Launch(40);
    ASSERT_TRUE(FramesUntil([] { return QuorrelHelper::IsReady(); })) << Why();
    ASSERT_TRUE(FramesUntil([] { return !QuorrelHelper::IsFirstUpload(); }, 10)) << Why();
    EXPECT_EQ(rowNameBecomes("Alice"), "Alice");
    EXPECT_EQ(game::ExternalFunctionsDelegate::MyName(), "Alice") << "the star rush's name";

    stored = "Alicia";
    Relaunch();
    ASSERT_TRUE(FramesUntil([] { return QuorrelHelper::IsReady(); })) << Why();
    EXPECT_EQ(rowNameBecomes("Alicia"), "Alicia");
}

// The leaderboard with a main-thread clock that the test can push forward while a fetch runs.
class LeaderboardStalls : public LeaderboardRun {
  protected:
    std::atomic<double> stalled{0};  // seconds added to the monotonic clock
    host::Clock::Override clock{{.monotonicSeconds = [this] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count() +
               stalled.load();
    }}};
};

TEST_F(LeaderboardStalls, ARankingFetchThatStallsIsReportedByItsName) {
    Launch(40);
    ASSERT_TRUE(FramesUntil([] { return platform::quorrel::QuorrelHelper::IsReady(); })) << Why();
    logs_test::RecordedLogs logs;
    platform::quorrel::QuorrelHelper::ReserveUpdateAllCaches();
    Driver().Frames(2);
    ASSERT_TRUE(Tap(kButton));
    ASSERT_TRUE(FramesUntil([this] { return Handler() && Handler()->State() == LeaderboardState::Loading; }))
        << Why();
    stalled = stalled + 2;
    ASSERT_TRUE(Showing(Group::Players)) << Why();
    // The fetch took the two seconds pushed in plus the real time it ran: past the first bound,
    // and past the second too on a machine slow enough to add half a second.
    const std::string fetch = "ANRLoggingTimeTracker_LeaderboardDataHelper.GetLeaderboardData_";
    std::vector<std::string> slow;
    for (const auto& values : logs.Events("custom_assert"))
        if (values.at(0).starts_with(fetch)) slow.push_back(values.at(0).substr(fetch.size()));
    ASSERT_EQ(slow.size(), 1u) << ::testing::PrintToString(slow);
    EXPECT_TRUE(slow[0] == "SecondWarn" || slow[0] == "FistWarn") << slow[0];
}

}  // namespace
