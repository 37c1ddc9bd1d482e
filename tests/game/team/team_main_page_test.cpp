// Teams on the whole game's main page against the services' real process: the team tutorial
// leads from the Team tab's button to the join button and ends with its tap, and a mate's lives
// request puts the Team tab's red dot up while the page stands.
#include <gtest/gtest.h>

#include "../../platform/team/team_services.h"
#include "game/main_page/main_page.h"
#include "game/main_page/main_page_run.h"
#include "game/play/tutorial/feature_tutorial.h"
#include "game/seams/main_page_tabs.h"
#include "game/team/team_info_popup.h"
#include "game/team/team_rules.h"
#include "game/team/team_tab.h"
#include "game/tutorial/feature_tutorials.h"
#include "host/render/graphics.h"
#include "host/scene/scene.h"
#include "host/text/label.h"
#include "platform/team/team_db_controller.h"
#include "support/screen_boxes.h"

namespace {

using platform::band::TeamDBController;

constexpr const char* kTeamButton = "PageParent/MainPage/TabsRoot/Buttons/Team";

class TeamMainPageTest : public main_page_test::MainPageRun, protected team_test::RealTimeFrames {
  protected:
    TeamMainPageTest() : RealTimeFrames([this] { Driver().Frame(); }) {
        std::string error;
        EXPECT_TRUE(
            services.Launch(GF_SERVICES_PROGRAM, &error, 10, {"--data-dir", data.String(), "--developer"}))
            << error;
        beforeStartup = [this] { foundation::ServiceEndpoints::Instance().apiBaseUrl = services.BaseUrl(); };
    }
    ~TeamMainPageTest() override {
        peers.clear();
        Drop();
    }

    bool TeamTabReady() {
        return RunUntil([] { return TeamDBController::Instance().IsTeamDBValid(); });
    }
    host::Node* TeamBadge() { return Driver().Find(std::string(kTeamButton) + "/Badge"); }

    test::TempFolder data{"gf-team-page"};
    local_services::ChildProcess services;
    std::list<team_test::Peer> peers;
};

TEST_F(TeamMainPageTest, TheTeamTutorialLeadsFromTheTeamTabToTheJoinButtonAndEndsWithItsTap) {
    beforeScene = [] {
        game::TeamTutorialPopup::SetIsClear(false);
        game::team::BandCustom::SetMyUserNameCached("Ada");
    };
    Launch(30, 5, false);
    ASSERT_TRUE(TeamTabReady()) << Why();
    ASSERT_TRUE(RunUntil([this] {
        return TopPopup() == game::TeamTutorialPopup::kName && !ui::PopupManager::Instance().IsChanging();
    })) << Why();

    // The hand points down at the button from above it: below it, it would be off the screen.
    host::Node* hand = Driver().Find("PopupParent/TeamTutorialPopup/Hand/Picture");
    ASSERT_NE(hand, nullptr);
    ASSERT_TRUE(hand->IsActiveInHierarchy());
    host::Node* button = Driver().Find(kTeamButton);
    ASSERT_NE(button, nullptr);
    EXPECT_LT(Driver().ScreenPoint(*hand).y, Driver().ScreenPoint(*button).y);
    // The hand stands below the tutorial's words, not over them.
    const host::Node* words = Driver().Find("PopupParent/TeamTutorialPopup/Root/Panel/Text");
    ASSERT_NE(words, nullptr);
    EXPECT_FALSE(test::BoxOf(*hand).Overlaps(test::BoxOf(*words)))
        << "hand " << test::BoxOf(*hand) << ", words " << test::BoxOf(*words);
    // The Team tab's button, lifted over the curtain, takes the tap and the tab comes in.
    ASSERT_TRUE(Tap(kTeamButton));
    ASSERT_TRUE(FramesUntil([] {
        const auto* page = game::IMainPageView::Current();
        return page && page->CurrentTab() == game::MainPageTabType::Team;
    })) << Why();
    // Then the join button, moved into the tutorial, is the one thing to tap.
    game::TutorialButtonAssignor* join = nullptr;
    ASSERT_TRUE(FramesUntil([&] {
        join = game::TutorialButtonAssignor::Find(game::TutorialButtonAssignor::Type::JoinButton);
        return join && join->GetNode().GetComponentInParent<game::TeamTutorialPopup>() &&
               !foundation::ScreenMultiLock::IsLock();
    })) << Why();
    EXPECT_FALSE(game::TeamTutorialPopup::IsClear());
    // No guild exists yet: the button offers to found the first (the empty list's notice does not
    // offer it a second time), and its tap opens the create view.
    ASSERT_TRUE(FramesUntil([&] {
        const auto* label = join->GetNode().GetComponentInChildren<host::text::Label>();
        return label && label->GetText() == "Create a guild!";
    })) << Why();
    const auto* screens = host::SceneManager::Current()->FindComponent<game::team::TeamScreens>();
    ASSERT_NE(screens, nullptr);
    const host::Node* notice = screens->joinUI->GetNode().Find("Card/Empty");
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->IsActiveInHierarchy());
    EXPECT_FALSE(notice->FindChild("Create")->IsActiveInHierarchy());
    ASSERT_TRUE(Driver().TapAt(Driver().ScreenPoint(join->GetNode()))) << Driver().Error();
    ASSERT_TRUE(FramesUntil([this] { return TopPopup().empty(); })) << TopPopup();
    EXPECT_TRUE(game::TeamTutorialPopup::IsClear());
    EXPECT_EQ(screens->CurrentTabIndex, game::team::TabIndex::Create);

    // Met once: the next start does not offer it again.
    beforeScene = nullptr;
    Relaunch();
    Driver().Seconds(2);
    EXPECT_NE(TopPopup(), game::TeamTutorialPopup::kName);
}

TEST_F(TeamMainPageTest, AMatesLivesRequestPutsTheTeamTabsDotUpWhileThePageStands) {
    beforeScene = [] { game::team::BandCustom::SetMyUserNameCached("Ada"); };
    auto& bo = peers.emplace_back(services.BaseUrl(), "Bo");
    const std::string teamId = bo.CreateTeam("Owls", false);
    Launch(30);
    ASSERT_TRUE(TeamTabReady()) << Why();
    ASSERT_EQ(Await(TeamDBController::Instance().JoinTeamAsync(teamId, "test")).error,
              platform::band::DBErrorCode::None);
    ASSERT_TRUE(
        RunUntil([] { return platform::band::NorvChatServerConnector::Instance().ChatLogUpdated(); }));
    ASSERT_TRUE(WaitForPage()) << Why();
    ASSERT_NE(TeamBadge(), nullptr);

    bo.Connect();
    ASSERT_TRUE(RunUntil([&] { return bo.Identified(); }));
    bo.EnterRoom(teamId);
    bo.AskForLives(teamId);
    EXPECT_TRUE(RunUntil([this] { return TeamBadge()->IsActiveInHierarchy(); }, 10)) << Why();

    // Out of the guild, nothing is left to answer: the dot goes.
    ASSERT_EQ(Await(TeamDBController::Instance().LeaveTeamAsync()).error, platform::band::DBErrorCode::None);
    EXPECT_TRUE(RunUntil([this] { return !TeamBadge()->IsActiveInHierarchy(); }, 10)) << Why();
}

// A guild's details open below the coin and lives counters, which stay over every popup: the
// title and the close button show whole and take their own taps.
TEST_F(TeamMainPageTest, AGuildsDetailsStandBelowTheCoinAndLivesCounters) {
    beforeScene = [] { game::team::BandCustom::SetMyUserNameCached("Ada"); };
    auto& bo = peers.emplace_back(services.BaseUrl(), "Bo");
    const std::string teamId = bo.CreateTeam("Owls", false);
    Launch(30);
    ASSERT_TRUE(TeamTabReady()) << Why();
    game::team::TeamInfoPopup::OpenPopup(teamId, "ByTeams");
    ASSERT_TRUE(WaitForPopup(game::team::TeamInfoPopup::kName)) << Why();
    const host::Node& popup = ui::PopupManager::Instance().CurrentPopup()->GetNode();
    const auto top = [](const host::Node& node) {
        glm::vec2 corners[4];
        host::render::WorldCorners(node, corners);
        return std::max({corners[0].y, corners[1].y, corners[2].y, corners[3].y});
    };
    const auto bottom = [](const host::Node& node) {
        glm::vec2 corners[4];
        host::render::WorldCorners(node, corners);
        return std::min({corners[0].y, corners[1].y, corners[2].y, corners[3].y});
    };
    for (const char* counter : {"HeartStatus", "CoinStatus"}) {
        const host::Node* pill = Driver().Find(std::string("OverlayParent/StatusOverlay/Root/") + counter);
        ASSERT_NE(pill, nullptr) << counter;
        for (const char* part : {"Root/Ribbon/Title", "Root/Close"})
            EXPECT_LT(top(*popup.Find(part)), bottom(*pill)) << part << " under the " << counter;
    }
    ASSERT_TRUE(Tap(popup.Path() + "/Root/Close"));
    EXPECT_TRUE(FramesUntil([this] { return TopPopup().empty(); })) << TopPopup();
}

}  // namespace
