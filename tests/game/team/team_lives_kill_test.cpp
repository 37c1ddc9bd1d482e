// Lives between team mates cut off at each commit of the saved data that a gift makes, on either
// side, against the services' real process: the helper's reward for a life given, and the life an
// asker receives at once or on their next visit, are whole or not begun at the next start.
#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <memory>

#include "../../platform/support/staged_services.h"
#include "../../platform/team/team_services.h"
#include "game/economy/economy_run.h"
#include "game/economy/lives/inbox_system.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/store/wallet.h"
#include "game/team/team_rules.h"
#include "host/core/json.h"
#include "platform/native/native_interface.h"
#include "support/commit_cuts.h"
#include "support/country_device.h"

namespace {

using platform::band::ChatMessage;
using platform::band::ChatType;
using platform::band::DBErrorCode;
using platform::band::TeamDBController;
using team_test::Peer;

class TeamLivesKillTest : public ::testing::Test, protected team_test::RealTimeFrames {
  protected:
    TeamLivesKillTest() : RealTimeFrames([this] { run.Frames(1); }) {
        std::string error;
        EXPECT_TRUE(services.Launch(GF_SERVICES_PROGRAM, &error, 10,
                                    {"--data-dir", serviceData.String(), "--developer"}))
            << error;
        port = services.Port();
        // The app's player, Ada, in Bo's guild.
        game::PlayerInfo::SetHighestClearedLevelIndex(30);
        game::team::BandCustom::SetMyUserNameCached("Ada");
        Ready(true);
        teamId = peers.emplace_back(services.BaseUrl(), "Bo").CreateTeam("Owls", false);
        EXPECT_FALSE(teamId.empty());
        EXPECT_EQ(Await(Controller().JoinTeamAsync(teamId, "test")).error, DBErrorCode::None);
    }
    ~TeamLivesKillTest() override {
        peers.clear();
        run.Drop();
    }

    // The account logged in and the team controller started with the game's rules; with
    // `connect`, the chat connected and its log read.
    void Ready(bool connect) {
        platform::NativeInterface::Use(std::make_unique<test::CountryDevice>(device.Path(), "US"));
        foundation::ServiceEndpoints::Instance().apiBaseUrl = services.BaseUrl();
        auto& account = platform::orlim::OrlimHelper::Instance();
        account.Init();
        ASSERT_TRUE(RunUntil([&] { return account.IsInitFinished(); }));
        ASSERT_TRUE(account.IsReady());
        Controller().Initialize(host::MakeRef<game::team::BandCustom>());
        ASSERT_TRUE(RunUntil([&] { return Controller().IsTeamDBValid(); }));
        Await(Controller().UpdateMyInfoAsync());
        if (connect) Connect();
    }
    void Connect() {
        ASSERT_TRUE(Await(Controller().ManuallyConnectSocketAsync()));
        if (Controller().HasTeam())
            ASSERT_TRUE(RunUntil(
                [] { return platform::band::NorvChatServerConnector::Instance().ChatLogUpdated(); }));
    }
    void Launch(bool connect) {
        run.Start();
        Ready(connect);
    }

    TeamDBController& Controller() { return TeamDBController::Instance(); }
    std::string MyId() { return *platform::orlim::OrlimHelper::Instance().UserId(); }
    // A new member of Ada's guild, with the chat connected and its room entered. Its socket
    // lives on the running app's frames, so it goes before the app does.
    std::unique_ptr<Peer> Mate(const std::string& name) {
        auto mate = std::make_unique<Peer>(services.BaseUrl(), name);
        EXPECT_EQ(mate->Join(teamId)["result"], "success");
        mate->Connect();
        EXPECT_TRUE(RunUntil([&] { return mate->Identified(); }));
        mate->EnterRoom(teamId);
        return mate;
    }
    void Give(Peer& giver) {
        giver.Emit("sendHeart", {{"teamId", teamId},
                                 {"requestUserId", MyId()},
                                 {"senderUserId", giver.userId},
                                 {"senderUserName", giver.name},
                                 {"chatId", nullptr}});
        ASSERT_TRUE(RunUntil([&] { return giver.sends.back().IsDone(); }));
    }

    // The services away, as far as the app can tell, and back on the same port and store.
    void StopServices() {
        services.Terminate();
        away = true;
    }
    void StartServices() {
        std::string error;
        ASSERT_TRUE(services.Launch(
            GF_SERVICES_PROGRAM, &error, 10,
            {"--port", std::to_string(port), "--data-dir", serviceData.String(), "--developer"}))
            << error;
        away = false;
    }

    test::CommitCuts Cuts(bool connect, std::function<void()> flow) {
        return {
            .file = run.PrefsFile(),
            .drop =
                [this] {
                    run.Drop();
                    if (away) StartServices();
                },
            .launch = [this, connect] { Launch(connect); },
            .flow = std::move(flow),
            // A killed app sends nothing more: no receipt, no confirmation.
            .cutOff = [this] { StopServices(); },
            // The inbox's red dots, which each start draws again from the mails it finds.
            .ignored = {"badgeSavedKeys", "badgePath_1"},
            // The ids of the lives taken are the services' own, new for each gift: what every
            // run shares is how many there are.
            .canonical = {{TeamDBController::kTakenHeartsKey,
                           [](const std::string& ids) {
                               const auto list = host::json::Parse(ids);
                               return std::to_string(list ? list.value.Items().size() : 0);
                           }}},
        };
    }

    test::TempFolder serviceData{"gf-team-kills"};
    test::TempFolder device{"gf-team-device"};
    local_services::ChildProcess services;
    int port = 0;
    bool away = false;
    test::EconomyRun run;
    std::list<Peer> peers;
    std::string teamId;
};

// A life given earns its coins, once, or the helper's reward was never begun.
TEST_F(TeamLivesKillTest, TheHelpersRewardIsWholeOrNotBegunAtEachCommit) {
    test::ExpectEachCutWholeOrNotBegun(Cuts(true, [this] {
        // Each run a new mate asks, so that there is always a request to answer.
        const auto mate = Mate("Cy");
        Peer& asker = *mate;
        asker.AskForLives(teamId);
        ChatMessage request;
        ASSERT_TRUE(RunUntil([&] {
            for (const ChatMessage& chat : Controller().Chats())
                if (chat.Type == ChatType::HeartRequest && chat.SenderId == asker.userId) request = chat;
            return !request.UId.empty();
        }));
        const int coins = game::Wallet::GetItemCount("coin");
        ASSERT_EQ(Await(Controller().SendHeartAsync(request)).error, DBErrorCode::None);
        EXPECT_EQ(game::Wallet::GetItemCount("coin"), coins + game::team::BandCustom::kSendHeartReward);
        RunFor(0.3);
    }));
}

// A guild Ada founds is paid once, with the guild the services made, or was never asked for: no
// cut leaves her a guild for nothing or takes the price for none.
TEST_F(TeamLivesKillTest, AGuildsPriceIsWholeOrNotBegunAtEachCommit) {
    ASSERT_EQ(Await(Controller().LeaveTeamAsync()).error, DBErrorCode::None);
    game::Wallet::Gain("coin", 300);
    game::Wallet::Save();
    run.Drop();
    // The services put back on the port the app knows.
    test::StagedServices staged(services, serviceData, {"--developer", "--port", std::to_string(port)});
    ASSERT_TRUE(staged.Stage());
    Launch(false);
    auto cuts = Cuts(false, [this] {
        const int coins = game::Wallet::GetItemCount("coin");
        const auto created = Await(Controller().CreateMyTeamAsync("Glade", "", 3, 0, false));
        // Cut where the create is marked, the services go before it is sent, and it fails.
        if (away) return;
        EXPECT_EQ(created.error, DBErrorCode::None);
        EXPECT_EQ(game::Wallet::GetItemCount("coin"), coins - game::team::BandCustom::TeamCreatePrice);
    });
    // Each start from the stage finds the services as they were there.
    cuts.drop = [this, &staged] {
        run.Drop();
        if (away) ASSERT_TRUE(staged.Restart());
        away = false;
    };
    cuts.reset = [&staged] { ASSERT_TRUE(staged.PutBack()); };
    cuts.outside = [&staged] { return staged.Rows("SELECT name FROM teams ORDER BY name"); };
    test::ExpectEachCutWholeOrNotBegun(cuts);
}

// A life that reaches Ada while she is online is one mail in her inbox, or none.
TEST_F(TeamLivesKillTest, ALifeReceivedOnlineIsWholeOrNotBegunAtEachCommit) {
    ASSERT_EQ(Await(Controller().RequestHeartAsync()).error, DBErrorCode::None);
    test::ExpectEachCutWholeOrNotBegun(Cuts(true, [this] {
        const int mails = game::InboxSystem::MailCount();
        Give(*Mate("Di"));
        ASSERT_TRUE(RunUntil([&] { return game::InboxSystem::MailCount() == mails + 1; }));
        RunFor(0.3);
    }));
}

// A life kept for Ada while she was away is taken on her next connection, with the mark that it
// was taken, or neither; killed before the services heard the receipt, she takes it at the next
// start instead.
TEST_F(TeamLivesKillTest, ALifeKeptForTheNextVisitIsWholeOrNotBegunAtEachCommit) {
    ASSERT_EQ(Await(Controller().RequestHeartAsync()).error, DBErrorCode::None);
    auto cuts = Cuts(true, [this] {
        const int mails = game::InboxSystem::MailCount();
        ASSERT_TRUE(Await(platform::band::NorvChatServerConnector::Instance().DisconnectAsync()));
        Give(*Mate("Ed"));
        // The life is taken as the chat connects, before the room's log is read.
        ASSERT_TRUE(Await(Controller().ManuallyConnectSocketAsync()));
        ASSERT_TRUE(RunUntil([&] { return game::InboxSystem::MailCount() == mails + 1; }));
        RunFor(0.5);  // the receipt reaches the services
    });
    // Each start connects and takes what was kept for Ada.
    cuts.launch = [this] {
        Launch(true);
        RunFor(0.5);
    };
    test::ExpectEachCutWholeOrNotBegun(cuts);
}

// Killed while connected, Ada's app leaves a connection the services still count as hers for a
// while: a life given in that time waits for her all the same and is taken at her next start,
// once, however often she comes back.
TEST_F(TeamLivesKillTest, ALifeGivenJustAfterTheAskerWasKilledIsTakenAtTheNextStartOnce) {
    ASSERT_EQ(Await(Controller().RequestHeartAsync()).error, DBErrorCode::None);
    foundation::StoredPreferences().Save();
    run.Drop();
    Launch(false);
    Give(*Mate("Fa"));
    for (int start = 0; start < 2; ++start) {
        if (start > 0) Launch(false);
        Connect();
        EXPECT_TRUE(RunUntil([] { return game::InboxSystem::MailCount() == 1; }, 5)) << "start " << start;
        RunFor(0.5);
        EXPECT_EQ(game::InboxSystem::MailCount(), 1) << "start " << start;
        run.Drop();
    }
    run.Start();
}

}  // namespace
