// The team controller against the services' real process, with other players as peers.

#include <gtest/gtest.h>

#include <map>

#include "platform/accounts/orlim_helper.h"
#include "platform/analytics/analytics_support.h"
#include "platform/team/chat_server_connector.h"
#include "platform/team/team_services.h"
#include "support/log_capture.h"

namespace team_test {
namespace {

using platform::band::ChatMessage;
using platform::band::ChatType;
using platform::band::DBErrorCode;
using platform::band::MemberRank;
using platform::band::NorvChatServerConnector;

// Two kinds of player take part: Ada, who plays through Controller(), and Bo, a peer who calls the
// routes and the chat socket directly. What one does is checked on the other's side, so each step
// needs a wait whenever the answer comes by chat, and no wait when the controller's own task has
// already settled it.
TEST_F(TeamServicesTest, ATeamIsCreatedFoundJoinedAndTalkedInBothWays) {
    // The other arguments are the same as in the "Second" call below, which gets past this check,
    // so it is the one-letter name that is refused.
    EXPECT_EQ(Await(Controller().CreateMyTeamAsync("x", "", 0, 0, false)).error, DBErrorCode::InvalidInput);
    const std::string teamId = CreateTeam("Glade");
    ASSERT_FALSE(teamId.empty());
    EXPECT_TRUE(Controller().HasTeam());
    EXPECT_EQ(Controller().MyData().Rank, MemberRank::Leader);
    EXPECT_EQ(Controller().TeamData().BadgeIndex, 3);
    EXPECT_EQ(band->created, std::vector<std::string>{teamId});
    EXPECT_EQ(Await(Controller().CreateMyTeamAsync("Second", "", 0, 0, false)).error,
              DBErrorCode::AlreadyHasJoinedTeam);
    // The log is read before Bo speaks, so the counts below start from a chat that is already
    // filled.
    ASSERT_TRUE(RunUntil([&] { return NorvChatServerConnector::Instance().ChatLogUpdated(); }));

    // B finds the team in the list and by a part of its name, joins, and is in the chat at once.
    Peer& b = AddPeer("Bo");
    const auto listed = b.Team("/list", {{"country", "US"}, {"search", ""}});
    ASSERT_EQ(listed["teams"].size(), 1u);
    EXPECT_EQ(listed["teams"][0]["_id"], teamId);
    // "lad" sits in the middle of "Glade", so this passes with a match anywhere in the name and
    // would fail with a match on its beginning.
    const auto found = Await(Controller().SearchTeamAsync("lad", "", 100));
    ASSERT_EQ(found.data.Teams.size(), 1u);
    EXPECT_EQ(found.data.Teams[0].Name, "Glade");
    // Declared before the subscription, so it is destroyed after it, and the listener, which holds
    // it by reference, has a live vector for as long as it is subscribed.
    std::vector<platform::band::Team> told;
    host::Subscription summary = Controller().OnMyDataValueChanged->AddListener(
        [&](const platform::band::User&, const platform::band::Team& team) { told.push_back(team); });
    EXPECT_EQ(b.Join(teamId)["result"], "success");
    ASSERT_TRUE(ConnectPeer(b));
    b.EnterRoom(teamId);
    b.Say(teamId, "Bo joined the team!", "s", "join");
    b.Say(teamId, "hi <b>Ada</b> [x]");
    // The text is compared as a whole, so the tags and brackets must come through as typed,
    // neither stripped nor escaped.
    ASSERT_TRUE(RunUntil([&] { return ChatsSaying("hi <b>Ada</b> [x]") == 1; }));
    EXPECT_EQ(ChatsSaying("Bo joined the team!"), 1u);
    // The join line brought B into my team's record and my summary, with no refresh asked for.
    ASSERT_TRUE(RunUntil([&] { return Controller().TeamData().Members.contains(b.userId); }));
    // back() on an empty vector is undefined, hence an assertion that stops the test here.
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back().Members.size(), 2u);
    // My own edit shows in my summary at once.
    EXPECT_EQ(Await(Controller().EditTeamAsync(7, "our glade", false, 0)).error, DBErrorCode::None);
    // There is no wait between the edit and this check: by the time the edit's task ends, the
    // listener must have been told of the new badge and description.
    EXPECT_EQ(told.back().BadgeIndex, 7);
    EXPECT_EQ(told.back().Description, "our glade");

    // A's long line reaches B whole, and A's own chat shows it when the services echo it.
    std::string text = "long ";
    // The text starts at 5 characters and grows by 10: at 445 one more piece is added, which makes
    // 455, and the resize cuts it to exactly 450, ending in "01234".
    while (text.size() < 450)
        text += "0123456789";
    text.resize(450);
    std::vector<std::vector<ChatMessage>> notified;
    host::Subscription watching =
        Controller().OnMyChatValueChanged->AddListener([&](const auto& chats) { notified.push_back(chats); });
    EXPECT_EQ(Await(Controller().SendNormalChatMessageAsync(text)).error, DBErrorCode::None);
    ASSERT_TRUE(RunUntil([&] {
        for (const auto& chat : b.Heard("chat"))
            if (chat["context"] == text) return true;
        return false;
    }));
    ASSERT_TRUE(RunUntil([&] { return ChatsSaying(text) == 1; }));
    // Each notification is kept as a full copy of what the listener got. The last one must be as
    // long as the current chat, so listeners are handed the whole list and not just the new line.
    ASSERT_TRUE(
        RunUntil([&] { return !notified.empty() && notified.back().size() == Controller().Chats().size(); }));

    const auto team = Await(Controller().GetTeamInfoAsync(teamId, true));
    EXPECT_EQ(team.error, DBErrorCode::None);
    EXPECT_EQ(team.data.Members.size(), 2u);
    // at() throws for an absent id, so a record without Bo fails here instead of comparing a blank
    // member.
    EXPECT_EQ(team.data.Members.at(b.userId).Rank, MemberRank::Member);
}

// Lines written at once by two players, mostly within one second, come numbered: the log, the
// room's echoes and my chat agree on each line's number, and my chat shown in the server's order
// reads as the log does, whatever order the room delivered the lines in.
TEST_F(TeamServicesTest, EveryLineCarriesTheServersNumberAndShowsInTheLogsOrder) {
    const std::string teamId = CreateTeam();
    Peer& b = AddPeer("Bo");
    EXPECT_EQ(b.Join(teamId)["result"], "success");
    ASSERT_TRUE(ConnectPeer(b));
    b.EnterRoom(teamId);
    // Bo must be in the room before the burst begins, or he could miss echoes that the comparison
    // further down counts on.
    ASSERT_TRUE(RunUntil([&] { return !b.Heard("enterTeamResult").empty(); }));
    // Start just after a second turns, so that the burst shares its second.
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    // The remainder is the time since the last full second: at 12.3 s it is 0.3 s, and the sleep
    // takes the other 0.7 s. Exactly on a turn it sleeps one whole second. The thread is blocked
    // meanwhile, so no frames run.
    std::this_thread::sleep_for(std::chrono::seconds(1) - (now % std::chrono::seconds(1)));
    // The sends are started without being awaited, so that Ada's three lines and Bo's three are
    // under way together. The tasks stay here until the test ends.
    std::vector<host::Task<platform::band::DBResult<>>> mine;
    for (int i = 0; i < 3; ++i) {
        b.Say(teamId, "bo " + std::to_string(i));
        mine.push_back(Controller().SendNormalChatMessageAsync("ada " + std::to_string(i)));
    }
    const auto heardAll = [&] { return b.Heard("chat").size() >= 6 && Controller().Chats().size() >= 6; };
    ASSERT_TRUE(RunUntil(heardAll));
    b.Emit("chatlog", {{"teamId", teamId}});
    ASSERT_TRUE(RunUntil([&] { return !b.Heard("chatlog").empty(); }));

    const json log = b.Heard("chatlog").back();
    std::map<std::string, std::int64_t> numbers;
    std::vector<std::string> logOrder;
    std::int64_t last = 0;
    for (const json& line : log) {
        // The log holds other kinds of lines too, and only the burst's ordinary ones are compared.
        if (line["type"] != "n") continue;
        ASSERT_TRUE(line.contains("seq")) << line.dump();
        // Each number must be greater than the one before, starting from 0. So 4, 7, 9 passes,
        // gaps and all, while a repeated or falling number fails.
        EXPECT_GT(line["seq"].get<std::int64_t>(), last) << line.dump();
        last = line["seq"];
        // Keyed by the line's id, so the echoes and Ada's chat can each be matched to the log
        // without relying on the order in which they came.
        numbers[line["_id"]] = last;
        logOrder.push_back(line["context"]);
    }
    ASSERT_EQ(logOrder.size(), 6u);
    // An echo whose id is not in the log makes at() throw, which fails the test as a wrong number
    // would.
    for (const json& echo : b.Heard("chat"))
        if (echo["type"] == "n") EXPECT_EQ(echo["seq"], numbers.at(echo["_id"])) << echo.dump();
    std::vector<ChatMessage> shown;
    for (const ChatMessage& chat : Controller().Chats()) {
        if (chat.Type != ChatType::Normal) continue;
        EXPECT_EQ(chat.Sequence, numbers.at(chat.UId)) << chat.Message;
        shown.push_back(chat);
    }
    // InServerOrder answers whether one line goes before another. The sort is stable, so lines it
    // holds equal would stay in the order the room delivered them.
    std::stable_sort(shown.begin(), shown.end(), ChatMessage::InServerOrder);
    std::vector<std::string> shownOrder;
    for (const ChatMessage& chat : shown)
        shownOrder.push_back(chat.Message);
    // How the two players' lines interleave is left open: "bo 0, ada 0, bo 1" is as good as "ada
    // 0, bo 0, bo 1", provided that the log and the sorted chat agree.
    EXPECT_EQ(shownOrder, logOrder);
}

// The last argument of both reads is the force flag. Neither peer is Ada, who has no team here, so
// the lists and records read are those of other players' teams.
TEST_F(TeamServicesTest, TeamListsComeFromTheirCacheUntilForcedAndRecordsAreCachedPerTeam) {
    Peer& b = AddPeer("Bo");
    Peer& c = AddPeer("Cy");
    const std::string first = b.CreateTeam("Birch", false);
    const auto listed = Await(Controller().GetTeamListAsync("", 100, false));
    ASSERT_EQ(listed.data.Teams.size(), 1u);
    const std::string second = c.CreateTeam("Cedar", false);
    // Cedar is on the services by now, yet the count stays at 1, because the list read before it
    // was created is answered again. Forcing the same read brings 2.
    EXPECT_EQ(Await(Controller().GetTeamListAsync("", 100, false)).data.Teams.size(), 1u);
    EXPECT_EQ(Await(Controller().GetTeamListAsync("", 100, true)).data.Teams.size(), 2u);

    // Team B's record just after team A's is B's own.
    EXPECT_EQ(Await(Controller().GetTeamInfoAsync(first, false)).data.Name, "Birch");
    EXPECT_EQ(Await(Controller().GetTeamInfoAsync(second, false)).data.Name, "Cedar");
    // An unknown id must answer an error, not the record that was read last.
    EXPECT_EQ(Await(Controller().GetTeamInfoAsync("no-such-team", false)).error, DBErrorCode::NotExistTeamID);
}

TEST_F(TeamServicesTest, ALifeIsGivenOncePerGiverAndReachesTheAskerOnlineOrLater) {
    const std::string teamId = CreateTeam();
    Peer& b = AddPeer("Bo");
    ASSERT_EQ(b.Join(teamId)["result"], "success");
    ASSERT_TRUE(ConnectPeer(b));
    b.EnterRoom(teamId);
    b.Emit("requestHeart", {{"teamId", teamId},
                            {"type", "h"},
                            {"requestUserId", b.userId},
                            {"requestUserName", b.name},
                            {"message", "Bo asking for lives!"}});
    ASSERT_TRUE(RunUntil([&] { return ChatsSaying("Bo asking for lives!") == 1; }));
    // A copy of the line as it stands before a gift is made. If no request is found it stays
    // blank, and the check of its sender stops the test.
    ChatMessage request;
    for (const auto& chat : Controller().Chats())
        if (chat.Type == ChatType::HeartRequest) request = chat;
    ASSERT_EQ(request.SenderId, b.userId);

    // Two taps at once and a tap after: one gift, one reward.
    auto first = Controller().SendHeartAsync(request);
    // Started before the first gift has been awaited, and from the same copy, whose list of givers
    // is still empty. The refusal therefore has to come from what the controller knows, not from
    // the line it is handed.
    auto second = Controller().SendHeartAsync(request);
    EXPECT_EQ(Await(std::move(first)).error, DBErrorCode::None);
    EXPECT_EQ(Await(std::move(second)).error, DBErrorCode::AlreadySendHeart);
    EXPECT_EQ(Await(Controller().SendHeartAsync(request)).error, DBErrorCode::AlreadySendHeart);
    // The second and third attempts must leave both figures alone: one reward from the band and a
    // help count of 1 after three calls.
    EXPECT_EQ(band->heartsSent, 1);
    EXPECT_EQ(Controller().MyData().HelpCount, 1);
    ASSERT_TRUE(RunUntil([&] { return !b.Heard("heartReceive").empty(); }));
    EXPECT_EQ(b.Heard("heartReceive")[0]["userName"], "Ada");
    for (const auto& chat : Controller().Chats())
        if (chat.Type == ChatType::HeartRequest)
            EXPECT_EQ(chat.HeartSenderIdList, std::vector<std::string>{MyId()});

    // My own request is not mine to give to; asking replaces my older request.
    EXPECT_EQ(Await(Controller().RequestHeartAsync()).error, DBErrorCode::None);
    EXPECT_EQ(band->heartsAsked, 1);
    ASSERT_TRUE(RunUntil([&] { return ChatsSaying("Ada asking for lives!") == 1; }));
    ChatMessage mine;
    for (const auto& chat : Controller().Chats())
        if (chat.SenderId == MyId() && chat.Type == ChatType::HeartRequest) mine = chat;
    // Giving to oneself has no error code of its own: it is answered like a gift already made.
    EXPECT_EQ(Await(Controller().SendHeartAsync(mine)).error, DBErrorCode::AlreadySendHeart);

    // B gives while A is away: A gets it once, on the next connection.
    EXPECT_TRUE(Await(NorvChatServerConnector::Instance().DisconnectAsync()));
    b.Emit("sendHeart", {{"teamId", teamId},
                         {"requestUserId", MyId()},
                         {"senderUserId", b.userId},
                         {"senderUserName", b.name},
                         {"chatId", nullptr}});
    // First the send itself has to finish, then a little more time runs, so that a gift wrongly
    // delivered to an offline Ada would have shown up before the empty check.
    ASSERT_TRUE(RunUntil([&] { return b.sends.back().IsDone(); }));
    RunFor(0.3);
    EXPECT_TRUE(band->heartsFrom.empty());
    EXPECT_TRUE(Await(Controller().ManuallyConnectSocketAsync()));
    ASSERT_TRUE(RunUntil([&] { return band->heartsFrom.size() == 1; }));
    EXPECT_EQ(band->heartsFrom[0], "Bo");
    ASSERT_EQ(band->hearts.size(), 1u);
    EXPECT_EQ(band->hearts[0].SenderName, "Bo");
    // A second reconnection, in which the gift already taken must not be handed out again. Nothing
    // can be waited for when nothing should come, so a fixed second runs before the count is
    // checked.
    EXPECT_TRUE(Await(NorvChatServerConnector::Instance().DisconnectAsync()));
    EXPECT_TRUE(Await(Controller().ManuallyConnectSocketAsync()));
    RunFor(1);
    EXPECT_EQ(band->heartsFrom.size(), 1u);

    // The log read on entry lists the givers of each open request.
    ASSERT_TRUE(RunUntil([&] { return NorvChatServerConnector::Instance().ChatLogUpdated(); }));
    // Without this flag the loop would pass having compared nothing if Bo's request were missing
    // from the chat.
    bool listed = false;
    for (const auto& chat : Controller().Chats())
        if (chat.Type == ChatType::HeartRequest && chat.SenderId == b.userId) {
            EXPECT_EQ(chat.HeartSenderIdList, std::vector<std::string>{MyId()});
            listed = true;
        }
    EXPECT_TRUE(listed);
}

// Bo asks, the four other peers give, and Ada's gift is the one that makes five.
TEST_F(TeamServicesTest, ALivesRequestClosesAtItsFifthGiver) {
    const std::string teamId = CreateTeam();
    // These pointers are kept while more peers are added, so AddPeer must not move a peer that it
    // has already handed out.
    std::vector<Peer*> givers;
    for (const char* name : {"Bo", "Cy", "Di", "Ed", "Fa"}) {
        Peer& peer = AddPeer(name);
        ASSERT_EQ(peer.Join(teamId)["result"], "success");
        ASSERT_TRUE(ConnectPeer(peer));
        peer.EnterRoom(teamId);
        givers.push_back(&peer);
    }
    Peer& asker = *givers.front();
    // This removes only the pointer to Bo. The peer lives on elsewhere, and the reference taken
    // just above refers to the peer, not to the vector's slot.
    givers.erase(givers.begin());
    asker.Emit("requestHeart", {{"teamId", teamId},
                                {"type", "h"},
                                {"requestUserId", asker.userId},
                                {"requestUserName", asker.name},
                                {"message", "Bo asking for lives!"}});
    ASSERT_TRUE(RunUntil([&] { return ChatsSaying("Bo asking for lives!") == 1; }));
    // Reads the chat anew at each call and returns a copy of the first open request, or a blank
    // message with an empty UId when there is none. The same helper thus shows both the growing
    // list of givers and the request's end.
    auto request = [&] {
        for (const auto& chat : Controller().Chats())
            if (chat.Type == ChatType::HeartRequest) return chat;
        return ChatMessage{};
    };
    // No chat line is named in these gifts, so the asker's id is what ties them to the request.
    for (Peer* giver : givers)
        giver->Emit("sendHeart", {{"teamId", teamId},
                                  {"requestUserId", asker.userId},
                                  {"senderUserId", giver->userId},
                                  {"senderUserName", giver->name},
                                  {"chatId", nullptr}});
    // Ada gives only once exactly four givers are listed, which makes hers the fifth. Sent
    // earlier, it could be counted before a peer's and the request would still be open at the
    // checks below.
    ASSERT_TRUE(RunUntil([&] { return request().HeartSenderIdList.size() == 4; }));
    EXPECT_EQ(Await(Controller().SendHeartAsync(request())).error, DBErrorCode::None);
    // Checked without a wait: the request must be gone from Ada's chat by the time her gift's task
    // ends.
    EXPECT_TRUE(request().UId.empty());
    EXPECT_EQ(ChatsSaying("Bo asking for lives!"), 0u);
}

TEST_F(TeamServicesTest, TheControllerStartsOnceAndAnswersNothingOnceCleared) {
    auto other = host::MakeRef<TestBand>();
    Controller().Initialize(other);  // the first settings stay
    // Compares the pointers themselves, so it shows which object is held, not that two bands look
    // alike.
    EXPECT_EQ(Controller().GetBand().Get(), band.Get());
    const std::string teamId = CreateTeam();
    Controller().Clear();
    EXPECT_FALSE(Controller().IsTeamDBValid());
    EXPECT_FALSE(Controller().HasTeam());
    EXPECT_TRUE(Controller().Chats().empty());
    EXPECT_FALSE(Controller().IsSocketConnected());
    // Once cleared, the controller answers NoInternetConnection. This differs from a chat that is
    // merely disconnected, where the same call answers TransactionFail.
    EXPECT_EQ(Await(Controller().SendNormalChatMessageAsync("hi")).error, DBErrorCode::NoInternetConnection);
    EXPECT_EQ(Await(Controller().UploadMyTeamMemberMetaDataAsync()).error, DBErrorCode::NoInternetConnection);
    EXPECT_FALSE(Await(Controller().ManuallyConnectSocketAsync()));

    // Started again, it finds its team on the services.
    Controller().Initialize(band);
    // The controller is not ready as soon as Initialize returns, so the update waits until it says
    // that it is. The update's own answer is not used; the team id below shows what it brought.
    ASSERT_TRUE(RunUntil([&] { return Controller().IsTeamDBValid(); }));
    Await(Controller().UpdateMyInfoAsync());
    EXPECT_EQ(Controller().TeamData().UId, teamId);
    // The same call failed while the controller was cleared, so its success shows that starting
    // again has brought the controller back to work.
    EXPECT_EQ(Await(Controller().UploadMyTeamMemberMetaDataAsync()).error, DBErrorCode::None);
}

TEST_F(TeamServicesTest, AGiftTheServerNeverConfirmsPaysNothing) {
    CreateTeam();
    // The chat has to be up first. A gift without a connection could fail for that reason, and the
    // test is about one that is sent and gets no confirmation.
    ASSERT_TRUE(RunUntil([&] { return NorvChatServerConnector::Instance().ChatLogUpdated(); }));
    ChatMessage stranger;  // a request of someone who is not in the team: the services drop the gift
    stranger.UId = "nothing";
    stranger.SenderId = "not-a-member";
    stranger.Type = ChatType::HeartRequest;
    EXPECT_EQ(Await(Controller().SendHeartAsync(stranger)).error, DBErrorCode::TransactionFail);
    // Neither the band's reward nor the help count may be given ahead of the confirmation, since
    // both would have to be taken back here.
    EXPECT_EQ(band->heartsSent, 0);
    EXPECT_EQ(Controller().MyData().HelpCount, 0);
}

// Both calls must answer an error instead of waiting for a connection, and the band must not be
// told of a request that did not go out.
TEST_F(TeamServicesTest, LivesCannotBeAskedWithoutAChatConnection) {
    CreateTeam();
    EXPECT_TRUE(Await(NorvChatServerConnector::Instance().DisconnectAsync()));
    EXPECT_EQ(Await(Controller().RequestHeartAsync()).error, DBErrorCode::TransactionFail);
    EXPECT_EQ(band->heartsAsked, 0);
    EXPECT_EQ(Await(Controller().SendNormalChatMessageAsync("hello")).error, DBErrorCode::TransactionFail);
}

// Letting the chat go (a sign-out) while a connect and a send still wait for it calls both off:
// each answers false at once, and neither is logged as a failure of the chat.
TEST_F(TeamServicesTest, LettingTheChatGoCallsOffAConnectAndASendUnderWay) {
    CreateTeam();
    auto& chat = NorvChatServerConnector::Instance();
    // CreateTeam may leave the chat connected, so it is let go first. The connect and the send
    // below then have something to wait for.
    EXPECT_TRUE(Await(chat.DisconnectAsync()));
    test::LogCapture log;
    // Neither task is awaited before the disconnect, as awaiting one here would let it finish and
    // leave nothing to call off.
    auto connect = chat.ConnectAsync();
    auto send = chat.HeartMessageReceiveOk(MyId());
    EXPECT_TRUE(Await(chat.DisconnectAsync()));
    EXPECT_FALSE(Await(std::move(connect)));
    EXPECT_FALSE(Await(std::move(send)));
    // The message is built only when the check fails, that is when there is at least one error, so
    // front() is not reached on an empty list.
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front().message;
}

TEST_F(TeamServicesTest, ASendWaitingThroughASignOutAndASignInGoesNowhere) {
    CreateTeam();
    auto& chat = NorvChatServerConnector::Instance();
    EXPECT_TRUE(Await(chat.DisconnectAsync()));
    ASSERT_TRUE(Await(chat.ConnectAsync()));
    // A new connection is identified anew: a send made now waits for that.
    ASSERT_FALSE(chat.Registered());
    auto send = chat.HeartMessageReceiveOk(MyId());
    // Signed out and in again within the frame: the connection that the send waits on is gone,
    // and the one that follows is another socket, perhaps for another account.
    EXPECT_TRUE(Await(chat.DisconnectAsync()));
    // The new connection is begun before the old send is awaited. That gives the send a live
    // socket it could wrongly go out on, and it must still answer false while the reconnection
    // succeeds.
    auto reconnect = chat.ConnectAsync();
    EXPECT_FALSE(Await(std::move(send)));
    EXPECT_TRUE(Await(std::move(reconnect)));
}

TEST_F(TeamServicesTest, AClosedTeamsLeaderAcceptsRefusesAndKicks) {
    const std::string teamId = CreateTeam("Keep", true);
    Peer& b = AddPeer("Bo");
    Peer& c = AddPeer("Cy");
    for (Peer* peer : {&b, &c}) {
        // In a closed team "success" means only that the request was taken: the rank read next is
        // still "Awaiting".
        ASSERT_EQ(peer->Join(teamId)["result"], "success");
        EXPECT_EQ(peer->Membership()["member"]["rank"], "Awaiting");
        ASSERT_TRUE(ConnectPeer(*peer));
        peer->EnterRoom(teamId);
        peer->Say(teamId, peer->name + " wants to join the team!", "j");
    }
    // Finds the peer's join request in Ada's chat, or returns a blank message. An empty UId
    // therefore means "no request", and the waits below use it for the request's arrival as well
    // as for its removal.
    auto requestOf = [&](const Peer& peer) {
        ChatMessage found;
        for (const auto& chat : Controller().Chats())
            if (chat.Type == ChatType::JoinRequest && chat.SenderId == peer.userId) found = chat;
        return found;
    };
    ASSERT_TRUE(RunUntil([&] { return !requestOf(b).UId.empty() && !requestOf(c).UId.empty(); }));

    EXPECT_EQ(Await(Controller().AcceptJoinRequestAsync(requestOf(b))).error, DBErrorCode::None);
    // Asked of the services by Bo himself, so it shows the accepted rank as stored there and not
    // just Ada's view of it.
    EXPECT_EQ(b.Membership()["member"]["rank"], "Member");
    ASSERT_TRUE(RunUntil([&] { return !b.Heard("joinPrivateTeamResult").empty(); }));
    EXPECT_EQ(b.Heard("joinPrivateTeamResult")[0]["result"], true);
    ASSERT_TRUE(RunUntil([&] { return ChatsSaying("Bo was accepted to the team by Ada!") == 1; }));
    ASSERT_TRUE(RunUntil([&] { return requestOf(b).UId.empty(); }));

    // Refused, C may ask again; the request leaves the chat either way.
    EXPECT_EQ(Await(Controller().DeclineJoinRequestAsync(requestOf(c))).error, DBErrorCode::None);
    ASSERT_TRUE(RunUntil([&] { return requestOf(c).UId.empty(); }));
    // A refusal leaves no membership behind, which is why C's next join is taken again. A kick
    // also ends the membership, but Bo's next join is then turned down by the blacklist.
    EXPECT_EQ(c.Membership()["reason"], "user not found.");
    EXPECT_EQ(c.Join(teamId)["result"], "success");

    // Kicked, B cannot come back.
    EXPECT_EQ(Await(Controller().KickMemberAsync(b.userId, b.name)).error, DBErrorCode::None);
    // Checked right after the kick's task, with no wait: the controller's own record must already
    // be without Bo.
    EXPECT_FALSE(Controller().TeamData().Members.contains(b.userId));
    ASSERT_TRUE(RunUntil([&] { return !b.Heard("kick").empty(); }));
    EXPECT_EQ(b.Join(teamId)["reason"], "user is included in the blacklist.");
    ASSERT_TRUE(RunUntil([&] { return ChatsSaying("Bo has been kicked out by Ada!") == 1; }));
}

// Ada's move from waiting to member has to come from the chat alone, as the test does not call for
// an update of her data.
TEST_F(TeamServicesTest, AnAcceptedRequestMakesMeAMemberWithoutARestart) {
    Peer& b = AddPeer("Bo");
    const std::string teamId = b.CreateTeam("Moat", true);
    ASSERT_TRUE(ConnectPeer(b));
    b.EnterRoom(teamId);
    ASSERT_TRUE(Await(Controller().ManuallyConnectSocketAsync()));
    // Pending is answered as an error code although the request was taken, so callers have to tell
    // it apart from a real refusal. HasTeam stays false meanwhile.
    EXPECT_EQ(Await(Controller().JoinTeamAsync(teamId, "test")).error, DBErrorCode::PendingJoinRequest);
    EXPECT_TRUE(Controller().IsPendingTeamId(teamId));
    EXPECT_FALSE(Controller().HasTeam());
    // The test sends no such line itself: the "j" line that Bo hears comes from Ada's client as
    // part of joining.
    ASSERT_TRUE(RunUntil([&] {
        for (const auto& chat : b.Heard("chat"))
            if (chat["type"] == "j" && chat["userId"] == MyId()) return true;
        return false;
    }));

    // The rank is changed before the notice goes out. In the other order, Ada's client could look
    // up her membership while it still says that she is waiting.
    ASSERT_EQ(b.Team("/members/updateRank",
                     {{"targetUserId", MyId()}, {"teamId", teamId}, {"rank", "Member"}})["result"],
              "success");
    // The leader's notice names me as its sender: it is how I learn that I am in.
    b.Emit("chat", {{"teamId", teamId},
                    {"type", "s"},
                    {"subType", "accept"},
                    {"userId", MyId()},
                    {"userName", "Ada"},
                    {"message", "Ada is in!"}});
    ASSERT_TRUE(RunUntil([&] { return Controller().HasTeam(); }));
    EXPECT_EQ(Controller().TeamData().UId, teamId);
    EXPECT_EQ(Controller().MyData().Rank, MemberRank::Member);
    EXPECT_FALSE(Controller().IsPendingTeamId(teamId));
    ASSERT_TRUE(RunUntil([&] { return ChatsSaying("Ada is in!") == 1; }));
    // I hear the room as a member now, not only what was meant for me while I waited.
    b.Say(teamId, "welcome in");
    EXPECT_TRUE(RunUntil([&] { return ChatsSaying("welcome in") == 1; }));
}

TEST_F(TeamServicesTest, ARefusedRequestIsNoLongerPendingAndMayBeMadeAgain) {
    Peer& b = AddPeer("Bo");
    const std::string teamId = b.CreateTeam("Moat", true);
    ASSERT_TRUE(ConnectPeer(b));
    b.EnterRoom(teamId);
    ASSERT_TRUE(Await(Controller().ManuallyConnectSocketAsync()));
    EXPECT_EQ(Await(Controller().JoinTeamAsync(teamId, "test")).error, DBErrorCode::PendingJoinRequest);
    // The wait further down ends as soon as the team is not pending, so it would prove nothing if
    // the team had not been pending here.
    ASSERT_TRUE(Controller().IsPendingTeamId(teamId));
    RunFor(0.5);  // my client is in the room where the answer comes

    ASSERT_EQ(b.Team("/members/refuseJoin", {{"targetUserId", MyId()}, {"teamId", teamId}})["result"],
              "success");
    // The route changes what the services keep, and this event is what tells Ada's client. Both
    // are needed, in this order, for a refusal that she sees and that lets her ask again.
    b.Emit("joinPrivateTeamResult", {{"teamId", teamId}, {"result", false}, {"requestUserId", MyId()}});
    ASSERT_TRUE(RunUntil([&] { return !Controller().IsPendingTeamId(teamId); }));
    EXPECT_FALSE(Controller().HasTeam());
    // Pending once more, and not KickedMemberID: a refusal does not bar the player as a kick does.
    EXPECT_EQ(Await(Controller().JoinTeamAsync(teamId, "test")).error, DBErrorCode::PendingJoinRequest);
}

TEST_F(TeamServicesTest, LeavingEndsTheTeamOnBothSidesAndTheLeaveLineReachesTheOthers) {
    Peer& b = AddPeer("Bo");
    const std::string teamId = b.CreateTeam("Fen", false);
    ASSERT_TRUE(ConnectPeer(b));
    b.EnterRoom(teamId);
    ASSERT_TRUE(Await(Controller().ManuallyConnectSocketAsync()));
    // The team is open, so the same call that is answered with PendingJoinRequest for a closed
    // team makes Ada a member at once.
    EXPECT_EQ(Await(Controller().JoinTeamAsync(teamId, "list")).error, DBErrorCode::None);
    EXPECT_EQ(Await(Controller().UpdateMyScoreAsync(120, -1)).error, DBErrorCode::None);
    EXPECT_EQ(Controller().MyData().Level, 120);
    EXPECT_EQ(Await(Controller().ChangeNameAsync("Ada Two")).error, DBErrorCode::None);
    // A forced read, so that the new name and level are those the services hold, not values the
    // controller set for itself.
    const auto seen = Await(Controller().GetTeamInfoAsync(teamId, true));
    EXPECT_EQ(seen.data.Members.at(MyId()).UserName, "Ada Two");
    EXPECT_EQ(seen.data.Members.at(MyId()).Level, 120);

    EXPECT_EQ(Await(Controller().LeaveTeamAsync()).error, DBErrorCode::None);
    EXPECT_FALSE(Controller().HasTeam());
    EXPECT_TRUE(Controller().Chats().empty());
    EXPECT_EQ(b.Membership()["member"]["rank"], "Leader");
    // The leave line carries the new name "Ada Two", so the rename must also have reached the text
    // that the chat sends.
    ASSERT_TRUE(RunUntil([&] {
        for (const auto& chat : b.Heard("chat"))
            if (chat["context"] == "Ada Two has left the team!") return true;
        return false;
    }));
    EXPECT_EQ(Await(Controller().LeaveTeamAsync()).error, DBErrorCode::UserNotJoinTeam);
    // Without a team the upload is refused, but the player's own figures are still updated: the
    // crown is 5 afterwards despite the error.
    EXPECT_EQ(Await(Controller().UpdateMyScoreAsync(130, 5)).error, DBErrorCode::UserNotJoinTeam);
    EXPECT_EQ(Controller().MyData().Crown, 5);
}

// Each team action of the player is one analytics event "User_Teamevent": the action, the team's
// name and id, its members, their levels, the level it asks for and whether it is closed, then
// the last level played and where the action came from.
TEST_F(TeamServicesTest, JoiningTalkingAndLeavingAreLoggedWithTheTeamsFigures) {
    test::RecordingSender sent{platform::analytics::ANALYTICS_TYPE::FIREBASE};
    // The deleter does nothing because the sender is a local of this test: the shared pointer must
    // not free it.
    platform::analytics::AnalyticsHelper::AddSender(
        std::shared_ptr<test::RecordingSender>(&sent, [](auto*) {}));
    Peer& b = AddPeer("Bo");
    const std::string teamId = b.CreateTeam("Fen", false);
    ASSERT_TRUE(Await(Controller().ManuallyConnectSocketAsync()));
    EXPECT_EQ(Await(Controller().JoinTeamAsync(teamId, "list")).error, DBErrorCode::None);
    EXPECT_EQ(Await(Controller().SendNormalChatMessageAsync("hello")).error, DBErrorCode::None);
    EXPECT_EQ(Await(Controller().LeaveTeamAsync()).error, DBErrorCode::None);

    std::vector<std::map<std::string, std::string>> logged;
    for (const auto& event : sent.events)
        if (event.name == "User_Teamevent")
            logged.emplace_back(event.parameters.begin(), event.parameters.end());
    // The loop indexes the three expected rows by the number of logged events, so the test must
    // stop here if there are more.
    ASSERT_EQ(logged.size(), 3u);
    // Bo (level 3) and Ada (level 0) in an open team that asks for no level.
    const std::string figures = "2/3/0/Open";
    const struct {
        const char* action;
        const char* from;
    } expected[] = {{"Join", "list"}, {"Chat", ""}, {"Leave", ""}};
    for (std::size_t i = 0; i < logged.size(); ++i) {
        SCOPED_TRACE(expected[i].action);
        // operator[] gives an empty string for a missing key, so the empty origin expected of
        // "Chat" and "Leave" matches a parameter that is blank or absent.
        EXPECT_EQ(logged[i]["v1"], expected[i].action);
        EXPECT_EQ(logged[i]["v2"], "Fen");
        EXPECT_EQ(logged[i]["v3"], teamId);
        EXPECT_EQ(logged[i]["v4"], figures);
        EXPECT_EQ(logged[i]["v6"], expected[i].from);
    }
    // The helper must let go of the sender before this function returns, or it would be left with
    // a pointer to a destroyed local.
    platform::analytics::AnalyticsHelper::RemoveSender(sent);
}

TEST_F(TeamServicesTest, AKickReachesMeAndEndsMyTeamWithoutARefresh) {
    Peer& b = AddPeer("Bo");
    const std::string teamId = b.CreateTeam("Tor", false);
    ASSERT_TRUE(Await(Controller().ManuallyConnectSocketAsync()));
    EXPECT_EQ(Await(Controller().JoinTeamAsync(teamId, "list")).error, DBErrorCode::None);
    // Ada's chat is up and its log read before the kick, so the kick finds her connected and has a
    // chat to clear.
    ASSERT_TRUE(RunUntil([&] { return NorvChatServerConnector::Instance().ChatLogUpdated(); }));
    std::vector<std::string> told;
    host::Subscription watching = Controller().OnMyDataValueChanged->AddListener(
        [&](const platform::band::User& me, const platform::band::Team&) { told.push_back(me.TeamId); });

    // Bo only calls the route and emits no event, so the news that ends Ada's team has to come
    // from the services themselves.
    ASSERT_EQ(b.Team("/members/delete",
                     {{"targetUserId", MyId()}, {"teamId", teamId}, {"deleteType", "Kick"}})["result"],
              "success");
    ASSERT_TRUE(RunUntil([&] { return !Controller().HasTeam(); }));
    EXPECT_TRUE(Controller().Chats().empty());
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back(), "");
    // The team is open, so without the bar left by the kick this join would simply succeed.
    EXPECT_EQ(Await(Controller().JoinTeamAsync(teamId, "list")).error, DBErrorCode::KickedMemberID);
}

TEST_F(TeamServicesTest, TheServicesGoingAwayKeepMyTeamAndTheChatComesBackByItself) {
    const std::string teamId = CreateTeam();
    Peer& b = AddPeer("Bo");
    ASSERT_EQ(b.Join(teamId)["result"], "success");
    ASSERT_TRUE(ConnectPeer(b));
    b.EnterRoom(teamId);
    b.Say(teamId, "before the break");
    ASSERT_TRUE(RunUntil([&] { return ChatsSaying("before the break") == 1; }));
    // Declared ahead of the subscriptions that count into them, so they outlive both.
    int connected = 0, disconnected = 0;
    host::Subscription up = Controller().OnSocketConnectedAction.Connect([&] { ++connected; });
    host::Subscription down = Controller().OnSocketDisconnectedAction.Connect([&] { ++disconnected; });

    StopServices();
    // The break must be reported once, not again for each attempt to reconnect made so far.
    ASSERT_TRUE(RunUntil([&] { return disconnected == 1; }));
    EXPECT_FALSE(Controller().IsSocketConnected());
    Await(Controller().UpdateMyInfoAsync());  // no answer: not the answer "no team"
    EXPECT_TRUE(Controller().HasTeam());
    EXPECT_EQ(Controller().MyData().TeamId, teamId);
    // The controller is still started, so this is a failed send and not the NoInternetConnection
    // of a cleared one.
    EXPECT_EQ(Await(Controller().SendNormalChatMessageAsync("into the void")).error,
              DBErrorCode::TransactionFail);

    RestartServices();
    // Both clients have to be back, Ada's without a call from the test. The limit is given here as
    // 30, since the services have to start and the clients have to find them again.
    ASSERT_TRUE(RunUntil([&] { return connected >= 1 && b.Identified() && b.socket->IsConnected(); }, 30));
    // The peer's own client came back too; it enters the room again and speaks.
    ASSERT_TRUE(RunUntil([&] { return b.Identified(); }));
    b.EnterRoom(teamId);
    b.Say(teamId, "after the break");
    ASSERT_TRUE(RunUntil([&] { return ChatsSaying("after the break") == 1; }));
    EXPECT_EQ(ChatsSaying("before the break"), 1u);  // the log read again on entry
    EXPECT_EQ(Await(Controller().SendNormalChatMessageAsync("back")).error, DBErrorCode::None);
}

TEST_F(TeamServicesTest, OnlyTheServersNoMembershipAnswerClearsMyTeam) {
    const std::string teamId = CreateTeam();
    Peer& b = AddPeer("Bo");
    ASSERT_EQ(b.Join(teamId)["result"], "success");
    // B kicks nobody; A is taken out of the team by leaving through the routes directly.
    httplib::Client client(services.BaseUrl());
    const json leave = {{"targetUserId", MyId()}, {"teamId", teamId}, {"deleteType", "Leave"}};
    // Ada's own session key goes along, so the services take the request as coming from her.
    auto answer =
        client.Post("/band/teams/members/delete",
                    httplib::Headers{{"apiKey", platform::orlim::OrlimHelper::Instance().SessionKey()}},
                    leave.dump(), "application/json");
    // True when a response came, whatever its status. That she was really taken out shows in the
    // checks after the update.
    ASSERT_TRUE(answer);
    // Here the services do answer, and say that she has no membership. With the services stopped,
    // the same call leaves the team in place.
    Await(Controller().UpdateMyInfoAsync());
    EXPECT_FALSE(Controller().HasTeam());
    EXPECT_TRUE(Controller().MyData().TeamId.empty());
}

TEST_F(TeamServicesTest, TextThatPlayersChoseNeverEndsTheSession) {
    EXPECT_TRUE(Await(Controller().ManuallyConnectSocketAsync()));
    // The same sentence goes through three paths, the description, the record read back and a chat
    // line, before the login state is checked. An answer that merely contains it must not be taken
    // for a refused key.
    const auto created =
        Await(Controller().CreateMyTeamAsync("Creds", "Invalid authentication credentials", 1, 0, false));
    ASSERT_EQ(created.error, DBErrorCode::None);
    EXPECT_EQ(Await(Controller().GetTeamInfoAsync(created.data.UId, true)).data.Description,
              "Invalid authentication credentials");
    EXPECT_EQ(Await(Controller().SendNormalChatMessageAsync("Invalid authentication credentials")).error,
              DBErrorCode::None);
    ASSERT_TRUE(RunUntil([&] { return ChatsSaying("Invalid authentication credentials") == 1; }));
    EXPECT_EQ(platform::orlim::OrlimHelper::Instance().CurrentState(),
              platform::orlim::LoginState::Connected);

    // A key the services refuse does end it.
    httplib::Client client(services.BaseUrl());
    // Ends Ada's sessions on the services while her client still holds its key, so the next
    // request is the one that finds out.
    ASSERT_TRUE(
        client.Post("/developer/RevokeSessions", json({{"userId", MyId()}}).dump(), "application/json"));
    // The read is forced so that it goes to the services with the revoked key; a record from the
    // cache would not put the key to use. The caller gets only UnknownError, and the reason shows
    // in the login state.
    EXPECT_EQ(Await(Controller().GetTeamInfoAsync(created.data.UId, true)).error, DBErrorCode::UnknownError);
    EXPECT_EQ(platform::orlim::OrlimHelper::Instance().CurrentState(),
              platform::orlim::LoginState::SessionExpired);
}

}  // namespace
}  // namespace team_test
