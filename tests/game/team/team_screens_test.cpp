// The team screens against the services' real process, by taps: the app's player (Ada) on the
// Team tab, other players as peers who speak to the same services over the team routes and the
// chat socket.
#include <gtest/gtest.h>

#include <chrono>
#include <glm/common.hpp>
#include <glm/vector_relational.hpp>
#include <optional>
#include <thread>

#include "../../platform/team/team_services.h"
#include "foundation/scene/screen_lock.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/status/economy_views.h"
#include "game/economy/store/ombrick.h"
#include "game/economy/store/wallet.h"
#include "game/seams/cloud_save.h"
#include "game/team/team_chat.h"
#include "game/team/team_info_popup.h"
#include "game/team/team_popups.h"
#include "game/team/team_rules.h"
#include "game/team/team_setup.h"
#include "game/team/team_tab.h"
#include "game/tutorial/feature_tutorials.h"
#include "game/tutorial/tutorial_registration.h"
#include "game/tutorial/tutorial_setup.h"
#include "host/controls/selectable.h"
#include "host/prefab/driver.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/text/label.h"
#include "platform/support/platform_app.h"
#include "ui/components.h"
#include "ui/toast/toast.h"

namespace {

using platform::band::TeamDBController;
using team_test::Peer;

class TeamScreensTest : public ::testing::Test {
  protected:
    TeamScreensTest() {
        std::string error;
        EXPECT_TRUE(
            services.Launch(GF_SERVICES_PROGRAM, &error, 10, {"--data-dir", data.String(), "--developer"}))
            << error;
        device.emplace();
        driver.emplace(device->App());
        auto& registry = device->App().Service<host::prefab::PrefabLibrary>().GetRegistry();
        ui::RegisterComponents(registry);
        game::RegisterEconomyViewComponents(registry);
        game::InstallTutorials(device->App());
        game::team::InstallTeam(device->App());
        if (const char* shots = std::getenv("GF_TEAM_SHOTS")) {
            shotFolder = shots;
            EXPECT_TRUE(driver->OpenWindow({.width = 720, .height = 1280, .offscreen = true}))
                << driver->Error();
        }
        game::OmbrickInstance::Context().Initialize();
        game::PlayerInfo::SetHighestClearedLevelIndex(30);
        game::Wallet::Gain("coin", 500);
        foundation::ServiceEndpoints::Instance().apiBaseUrl = services.BaseUrl();
        auto& account = platform::orlim::OrlimHelper::Instance();
        account.Init();
        EXPECT_TRUE(RunUntil([&] { return account.IsInitFinished(); }));
        game::team::BandCustom::SetMyUserNameCached("Ada");
    }
    ~TeamScreensTest() override {
        peers.clear();
        driver.reset();
        device.reset();
    }

    // The Team tab on the stage, started with the game's rules.
    void OpenTab() {
        // Pages draw below every popup, as on the main page.
        driver->Stage().GetComponent<host::render::Canvas>()->sortingOrder = -10000;
        tab = driver->Show("team/team_tab");
        ASSERT_NE(tab, nullptr) << driver->Error();
        tab->GetComponent<game::team::TeamScreens>()->Init(host::MakeRef<game::team::BandCustom>());
        ASSERT_TRUE(RunUntil([] { return TeamDBController::Instance().IsTeamDBValid(); }));
    }

    // Frames at about the real rate, so that the chat's time-outs keep their meaning.
    bool RunUntil(const std::function<bool()>& done, double realSeconds = 15) {
        const auto start = std::chrono::steady_clock::now();
        while (!done()) {
            if (std::chrono::steady_clock::now() - start > std::chrono::duration<double>(realSeconds))
                return false;
            driver->Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
    bool Shown(const std::string& path) {
        host::Node* node = driver->Find(path);
        return node && node->IsActiveInHierarchy();
    }
    // Shown, and taking taps: no popup changing and no screen lock held.
    bool Ready(const std::string& path) {
        return Shown(path) && !game::team::PopupUtility::IsChanging() &&
               !foundation::ScreenMultiLock::IsLock() && !foundation::ScreenLock::IsLock();
    }
    // The first active node under `root` whose label reads `text`.
    host::Node* Labelled(const std::string& root, const std::string& text) {
        host::Node* under = driver->Find(root);
        if (!under) return nullptr;
        for (auto* label : under->GetComponentsInChildren<host::text::Label>())
            if (label->GetText() == text && label->GetNode().IsActiveInHierarchy()) return &label->GetNode();
        return nullptr;
    }
    // Taps the ancestor of `node` (or itself) that carries a button, where it shows (pooled rows
    // share their names, so not by path).
    bool TapButtonOf(host::Node* node) {
        for (; node; node = node->Parent())
            if (node->GetComponent<host::controls::Button>())
                return driver->TapAt(driver->ScreenPoint(*node));
        return false;
    }
    // A node's rectangle on the stage: its lowest and highest world corners.
    static std::pair<glm::vec2, glm::vec2> Span(const host::Node& node) {
        glm::vec2 corners[4];
        host::render::WorldCorners(node, corners);
        glm::vec2 low = corners[0], high = corners[0];
        for (const glm::vec2& corner : corners) {
            low = glm::min(low, corner);
            high = glm::max(high, corner);
        }
        return {low, high};
    }
    ::testing::AssertionResult Within(const std::string& inner, const std::string& outer) {
        const host::Node* in = driver->Find(inner);
        const host::Node* out = driver->Find(outer);
        if (!in || !out) return ::testing::AssertionFailure() << "no " << (in ? outer : inner);
        const auto [inLow, inHigh] = Span(*in);
        const auto [outLow, outHigh] = Span(*out);
        if (glm::all(glm::greaterThanEqual(inLow, outLow)) && glm::all(glm::lessThanEqual(inHigh, outHigh)))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << inner << " stands outside " << outer;
    }
    ::testing::AssertionResult Apart(const std::string& one, const std::string& other) {
        const auto [oneLow, oneHigh] = Span(*driver->Find(one));
        const auto [otherLow, otherHigh] = Span(*driver->Find(other));
        if (oneHigh.x <= otherLow.x || otherHigh.x <= oneLow.x || oneHigh.y <= otherLow.y ||
            otherHigh.y <= oneLow.y)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << one << " overlaps " << other;
    }
    static std::string PathOf(const host::Node& node) {
        std::string path = node.name;
        for (const host::Node* up = node.Parent(); up; up = up->Parent())
            path = up->name + "/" + path;
        return path;
    }
    void Shot(const std::string& name) {
        if (!shotFolder.empty())
            EXPECT_TRUE(driver->Screenshot(shotFolder + "/" + name + ".png")) << driver->Error();
    }
    Peer& AddPeer(const std::string& name) { return peers.emplace_back(services.BaseUrl(), name); }
    static std::string Toast() {
        auto* toast = ui::ToastMessageSystem::Instance();
        return toast && toast->messageText ? toast->messageText->GetText() : std::string();
    }

    static constexpr const char* kScreens = "Canvas/Team/Unlock";

    test::TempFolder data{"gf-team-screens"};
    local_services::ChildProcess services;
    std::optional<test::PlatformApp> device;
    std::optional<host::drive::Driver> driver;
    std::list<Peer> peers;
    host::Node* tab = nullptr;
    std::string shotFolder;
};

TEST_F(TeamScreensTest, AGuildFoundInTheListIsJoinedByTapsAndItsChatMeetsBothWays) {
    // Ada has cleared 31 levels and won none since the start: a guild that asks for 20 takes her,
    // one that asks for 40 is refused by the services.
    Peer& bo = AddPeer("Bo");
    const std::string teamId = bo.CreateTeam("Owls", false, 20);
    ASSERT_FALSE(teamId.empty());
    const std::string tooHigh = AddPeer("Cy").CreateTeam("Eagles", false, 40);
    OpenTab();
    auto refused = TeamDBController::Instance().JoinTeamAsync(tooHigh, "test");
    ASSERT_TRUE(RunUntil([&] { return refused.IsDone(); }));
    EXPECT_EQ(refused.Result().error, platform::band::DBErrorCode::LevelIsNotEnough);
    ASSERT_TRUE(RunUntil([&] { return Labelled(kScreens + std::string("/Solo/Join"), "Owls") != nullptr; }));
    EXPECT_FALSE(Shown(kScreens + std::string("/Solo/Join/Card/Empty")));
    Shot("team_list");

    // The row opens the guild's details; Join makes Ada a member at once.
    ASSERT_TRUE(TapButtonOf(Labelled(kScreens + std::string("/Solo/Join"), "Owls")));
    ASSERT_TRUE(RunUntil([&] { return Ready("Popup Parent/TeamInfoPopup/Root/Outsider/Join"); }));
    Shot("team_info");
    ASSERT_TRUE(driver->Tap("Popup Parent/TeamInfoPopup/Root/Outsider/Join")) << driver->Error();
    ASSERT_TRUE(RunUntil([&] { return Shown(kScreens + std::string("/Group")); }));
    EXPECT_EQ(TeamDBController::Instance().TeamData().UId, teamId);
    EXPECT_EQ(driver->Find("Popup Parent/TeamInfoPopup"), nullptr);
    const auto membership = bo.Team("/read", {{"teamId", teamId}});
    ASSERT_EQ(membership["members"].size(), 2u) << membership.dump();
    EXPECT_EQ(membership["members"][1]["score1"], game::team::BandCustom::ReachedLevel());

    // Bo's message arrives whole and shows as typed, markup and all.
    ASSERT_TRUE(RunUntil([&] {
        bo.Connect();
        return true;
    }));
    ASSERT_TRUE(RunUntil([&] { return bo.Identified(); }));
    bo.EnterRoom(teamId);
    std::string typed = "<b>Welcome</b> <color=#ff0000>Ada</color>! ";
    while (game::team::Utf16Length(typed) < game::team::TeamChatUI::MaxChatTextLength)
        typed += "la ";
    typed = game::team::CutToUtf16(typed, game::team::TeamChatUI::MaxChatTextLength);
    bo.Say(teamId, typed);
    ASSERT_TRUE(RunUntil([&] { return Labelled(kScreens + std::string("/Group/Chat"), typed) != nullptr; }));
    host::Node* bubble = Labelled(kScreens + std::string("/Group/Chat"), typed);
    EXPECT_FALSE(bubble->GetComponent<host::text::Label>()->GetStyle().richText);
    Shot("team_chat");

    // Ada writes back through the line and its send button.
    ASSERT_TRUE(driver->Tap(kScreens + std::string("/Group/Chat/Input/Field"))) << driver->Error();
    driver->Type("Hi Bo!");
    ASSERT_TRUE(driver->Tap(kScreens + std::string("/Group/Chat/Input/Send"))) << driver->Error();
    ASSERT_TRUE(RunUntil([&] {
        for (const auto& chat : bo.Heard("chat"))
            if (chat.dump().find("Hi Bo!") != std::string::npos) return true;
        return false;
    }));
    EXPECT_TRUE(
        RunUntil([&] { return Labelled(kScreens + std::string("/Group/Chat"), "Hi Bo!") != nullptr; }));

    // Asking for lives turns the button into the cool-down: its timer beside the heart, inside it.
    const std::string lives = kScreens + std::string("/Group/Chat/Input/Lives");
    ASSERT_TRUE(driver->Tap(lives + "/Ask")) << driver->Error();
    ASSERT_TRUE(RunUntil([&] { return Shown(lives + "/Wait"); }));
    EXPECT_TRUE(Apart(lives + "/Wait/Icon", lives + "/Wait/Timer"));
    EXPECT_TRUE(Within(lives + "/Wait/Timer", lives + "/Wait"));
    EXPECT_TRUE(Within(lives + "/Wait/Icon", lives + "/Wait"));
    Shot("team_lives_cooldown");
}

TEST_F(TeamScreensTest, AGuildIsFoundedByTapsAndCostsItsCoinsOnlyOnceTheServerMadeIt) {
    game::TeamTutorialPopup::SetIsClear(true);  // the notice's own button, not the tutorial's nudge
    OpenTab();
    // No guild exists yet: the list says so and offers to found the first.
    const std::string empty = kScreens + std::string("/Solo/Join/Card/Empty");
    ASSERT_TRUE(RunUntil([&] { return Labelled(empty, "No guilds yet") != nullptr; }));
    Shot("team_list_empty");
    RunUntil([] { return false; }, 0.5);  // the membership read has answered
    ASSERT_TRUE(driver->Tap(empty + "/Create")) << driver->Error();
    ASSERT_TRUE(RunUntil([&] { return Shown(kScreens + std::string("/Solo/Create")); }));
    EXPECT_FALSE(Shown(kScreens + std::string("/Solo/Join")));
    const int coins = game::Wallet::GetItemCount("coin");
    // The price stands inside the create button, its coin between the word and the figure.
    const std::string create = kScreens + std::string("/Solo/Create/Create");
    for (const char* part : {"/Label", "/Coin", "/Price"})
        EXPECT_TRUE(Within(create + part, create)) << part;
    EXPECT_TRUE(Apart(create + "/Label", create + "/Coin"));
    EXPECT_TRUE(Apart(create + "/Coin", create + "/Price"));
    EXPECT_NE(Labelled(create, "100"), nullptr);

    // A two-letter name is refused before anything is asked.
    ASSERT_TRUE(driver->Tap(kScreens + std::string("/Solo/Create/Card/Form/Name/Field"))) << driver->Error();
    driver->Type("Mo");
    ASSERT_TRUE(driver->Tap(kScreens + std::string("/Solo/Create/Create"))) << driver->Error();
    RunUntil([] { return false; }, 0.3);
    EXPECT_FALSE(TeamDBController::Instance().HasTeam());
    EXPECT_EQ(game::Wallet::GetItemCount("coin"), coins);

    ASSERT_TRUE(driver->Tap(kScreens + std::string("/Solo/Create/Card/Form/Name/Field"))) << driver->Error();
    driver->Type("onlit");
    Shot("team_create");

    // With the services down nothing is made and nothing is taken, and the player is told.
    const int port = services.Port();
    services.Terminate();
    ASSERT_TRUE(driver->Tap(kScreens + std::string("/Solo/Create/Create"))) << driver->Error();
    ASSERT_TRUE(RunUntil([&] { return Toast() == game::team::kNetworkUnstableText; }, 20)) << Toast();
    RunUntil([] { return !foundation::ScreenMultiLock::IsLock(); });
    EXPECT_FALSE(TeamDBController::Instance().HasTeam());
    EXPECT_TRUE(Shown(kScreens + std::string("/Solo/Create")));
    EXPECT_EQ(game::Wallet::GetItemCount("coin"), coins);
    std::string error;
    ASSERT_TRUE(services.Launch(GF_SERVICES_PROGRAM, &error, 10,
                                {"--data-dir", data.String(), "--developer", "--port", std::to_string(port)}))
        << error;

    ASSERT_TRUE(driver->Tap(kScreens + std::string("/Solo/Create/Create"))) << driver->Error();
    ASSERT_TRUE(RunUntil([&] { return Shown(kScreens + std::string("/Group")); }));
    EXPECT_EQ(TeamDBController::Instance().TeamData().Name, "Moonlit");
    EXPECT_EQ(game::Wallet::GetItemCount("coin"), coins - game::team::BandCustom::TeamCreatePrice);
    // The guild's founder stands in it at the level she has reached.
    const auto& members = TeamDBController::Instance().TeamData().Members;
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members.begin()->second.Level, game::team::BandCustom::ReachedLevel());

    // Another player finds it by name.
    Peer& bo = AddPeer("Bo");
    const auto found = bo.Team("/list", {{"search", "Moon"}, {"country", ""}});
    EXPECT_NE(found.dump().find("Moonlit"), std::string::npos) << found.dump();
}

// Kicked out, a player finds the guild barred to them: the services refuse the request and the
// details say why.
TEST_F(TeamScreensTest, APlayerKickedOutOfAGuildIsToldWhyTheyCannotJoinItAgain) {
    Peer& bo = AddPeer("Bo");
    const std::string teamId = bo.CreateTeam("Owls", false);
    OpenTab();
    auto& controller = TeamDBController::Instance();
    auto joined = controller.JoinTeamAsync(teamId, "test");
    ASSERT_TRUE(RunUntil([&] { return joined.IsDone(); }));
    ASSERT_EQ(joined.Result().error, platform::band::DBErrorCode::None);
    const auto kicked =
        bo.Team("/members/delete",
                {{"targetUserId", controller.MyData().UId}, {"teamId", teamId}, {"deleteType", "Kick"}});
    ASSERT_EQ(kicked.value("result", ""), "success") << kicked.dump();
    auto reread = controller.UpdateMyInfoAsync();
    ASSERT_TRUE(RunUntil([&] { return reread.IsDone() && !controller.HasTeam(); }));

    game::team::TeamInfoPopup::OpenPopup(teamId, "ByLeaderboard");
    ASSERT_TRUE(RunUntil([&] { return Ready("Popup Parent/TeamInfoPopup/Root/Outsider/Join"); }));
    ASSERT_TRUE(driver->Tap("Popup Parent/TeamInfoPopup/Root/Outsider/Join")) << driver->Error();
    EXPECT_TRUE(RunUntil([] { return Toast() == "You were kicked out\nand cannot join again."; })) << Toast();
    EXPECT_FALSE(controller.HasTeam());
    EXPECT_TRUE(Shown("Popup Parent/TeamInfoPopup"));
}

// A restore settles the team tutorial by the progress it brought: met where teams are open, still
// to come where they are not.
TEST_F(TeamScreensTest, ARestoredGameHasMetTheTeamTutorialOnlyWhereTeamsAreOpen) {
    OpenTab();
    game::RegisterTutorials(device->App());
    const auto settle = [] {
        for (const game::CloudSaveSlice& slice : game::CloudSaveSeam::Get().slices.Entries())
            if (slice.feature == "tutorial" && slice.settle) slice.settle();
    };
    struct Case {
        int highestCleared;
        bool clearBefore;
        bool clearAfter;
    };
    for (const Case c : {Case{30, false, true}, Case{22, true, false}, Case{23, false, true}}) {
        game::PlayerInfo::SetHighestClearedLevelIndex(c.highestCleared);
        game::TeamTutorialPopup::SetIsClear(c.clearBefore);
        settle();
        EXPECT_EQ(game::TeamTutorialPopup::IsClear(), c.clearAfter) << "level index " << c.highestCleared;
    }
    // The tab's socket connection settles before the tab goes.
    EXPECT_TRUE(RunUntil([] { return TeamDBController::Instance().IsSocketConnected(); }));
}

TEST_F(TeamScreensTest, HelpingAMatesLivesRequestPaysFiveCoinsOnceHoweverOftenItIsTapped) {
    Peer& bo = AddPeer("Bo");
    const std::string teamId = bo.CreateTeam("Owls", false);
    OpenTab();
    ASSERT_TRUE(RunUntil([&] { return Labelled(kScreens + std::string("/Solo/Join"), "Owls") != nullptr; }));
    ASSERT_TRUE(TapButtonOf(Labelled(kScreens + std::string("/Solo/Join"), "Owls")));
    ASSERT_TRUE(RunUntil([&] { return Ready("Popup Parent/TeamInfoPopup/Root/Outsider/Join"); }));
    ASSERT_TRUE(driver->Tap("Popup Parent/TeamInfoPopup/Root/Outsider/Join")) << driver->Error();
    ASSERT_TRUE(RunUntil([&] { return Shown(kScreens + std::string("/Group")); }));

    bo.Connect();
    ASSERT_TRUE(RunUntil([&] { return bo.Identified(); }));
    bo.EnterRoom(teamId);
    bo.AskForLives(teamId);
    const std::string help = kScreens + std::string("/Group/Chat/Card/List/Content");
    host::Node* button = nullptr;
    const bool arrived = RunUntil([&] {
        button = Labelled(help, "Help");
        return button && !game::team::PopupUtility::IsChanging() && !foundation::ScreenMultiLock::IsLock();
    });
    Shot("team_lives");
    ASSERT_TRUE(arrived) << TeamDBController::Instance().Chats().size() << " chats";
    const int coins = game::Wallet::GetItemCount("coin");
    ASSERT_TRUE(TapButtonOf(button));
    for (int tap = 0; tap < 3; ++tap) {
        if (host::Node* again = Labelled(help, "Help")) TapButtonOf(again);
        driver->Frame();
    }
    ASSERT_TRUE(RunUntil([&] { return Labelled(help, "Helped") != nullptr; }));
    RunUntil([] { return false; }, 1.0);
    // The gauge fills a fifth from its own left end, inside its bar.
    host::Node* gauge = Labelled(help, "1/5")->Parent()->FindChild("Gauge");
    ASSERT_NE(gauge, nullptr);
    const auto [barLow, barHigh] = Span(*gauge);
    const auto [fillLow, fillHigh] = Span(*gauge->FindChild("Fill"));
    EXPECT_NEAR(fillLow.x, barLow.x, 0.5f);
    EXPECT_NEAR(fillHigh.x - fillLow.x, (barHigh.x - barLow.x) / 5, 0.5f);
    EXPECT_GT(fillLow.y, barLow.y);
    EXPECT_LT(fillHigh.y, barHigh.y);
    Shot("team_lives_helped");
    EXPECT_EQ(game::Wallet::GetItemCount("coin"), coins + game::team::BandCustom::kSendHeartReward);
    // Bo received exactly one life.
    EXPECT_TRUE(RunUntil([&] { return !bo.Heard("heartReceive").empty(); }));
    EXPECT_EQ(bo.Heard("heartReceive").size(), 1u);
}

// The services go away mid-chat: the chat says so below its messages, which make room for the
// notice so the newest stays in sight, a line that could not be sent stays in the field, and
// once the services are back the chat comes back by itself and the send button sends it.
TEST_F(TeamScreensTest, TheChatSaysWhenItHasLostTheServicesAndKeepsWhatCouldNotBeSent) {
    Peer& bo = AddPeer("Bo");
    const std::string teamId = bo.CreateTeam("Owls", false);
    OpenTab();
    ASSERT_TRUE(RunUntil([&] { return Labelled(kScreens + std::string("/Solo/Join"), "Owls") != nullptr; }));
    ASSERT_TRUE(TapButtonOf(Labelled(kScreens + std::string("/Solo/Join"), "Owls")));
    ASSERT_TRUE(RunUntil([&] { return Ready("Popup Parent/TeamInfoPopup/Root/Outsider/Join"); }));
    ASSERT_TRUE(driver->Tap("Popup Parent/TeamInfoPopup/Root/Outsider/Join")) << driver->Error();
    const std::string chat = kScreens + std::string("/Group/Chat");
    ASSERT_TRUE(RunUntil([&] { return Shown(chat) && TeamDBController::Instance().IsSocketConnected(); }));
    EXPECT_FALSE(Shown(chat + "/Card/Offline"));
    const auto listOnline = Span(*driver->Find(chat + "/Card/List"));

    const int port = services.Port();
    services.Terminate();
    ASSERT_TRUE(RunUntil([&] { return Shown(chat + "/Card/Offline"); }));
    Shot("team_chat_offline");
    EXPECT_TRUE(Apart(chat + "/Card/List", chat + "/Card/Offline"));
    EXPECT_NEAR(Span(*driver->Find(chat + "/Card/List")).second.y, listOnline.second.y, 0.5f);
    const auto middle = [&](const std::string& path) { return driver->ScreenPoint(*driver->Find(path)); };
    EXPECT_NEAR(middle(chat + "/Card/Offline/Text").y, middle(chat + "/Card/Offline").y, 1.0f);
    ASSERT_TRUE(driver->Tap(chat + "/Input/Field")) << driver->Error();
    driver->Type("are you there?");
    ASSERT_TRUE(driver->Tap(chat + "/Input/Send")) << driver->Error();
    auto* field = driver->Find(chat + "/Input/Field")->GetComponent<host::controls::TextField>();
    ASSERT_TRUE(RunUntil([&] { return field->Text() == "are you there?"; }, 30));

    std::string error;
    ASSERT_TRUE(services.Launch(GF_SERVICES_PROGRAM, &error, 10,
                                {"--data-dir", data.String(), "--developer", "--port", std::to_string(port)}))
        << error;
    EXPECT_TRUE(RunUntil([&] { return !Shown(chat + "/Card/Offline"); }, 30));
    // The kept line goes with the send button alone, the field not touched again.
    ASSERT_FALSE(field->IsFocused());
    ASSERT_TRUE(driver->Tap(chat + "/Input/Send")) << driver->Error();
    EXPECT_TRUE(RunUntil([&] { return Labelled(chat + "/Card/List", "are you there?") != nullptr; }, 30));
    EXPECT_EQ(field->Text(), "");
    const auto listAgain = Span(*driver->Find(chat + "/Card/List"));
    EXPECT_NEAR(listAgain.first.y, listOnline.first.y, 0.5f);
    EXPECT_NEAR(listAgain.second.y, listOnline.second.y, 0.5f);
}

}  // namespace
