/*
 * Checks how records in the team and chat servers' spelling turn into the game's own types, and
 * how requests and results are written out as text. ServerTeam and ServerMember build small valid
 * records; a test alters the field it is about and passes the record through the converter or the
 * chat functions, then compares the outcome. Nothing here needs a running service, and the tests
 * share no state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include "foundation/data/json_record.h"
#include "platform/team/chat_protocol.h"
#include "platform/team/team_server_records.h"

namespace {

using namespace platform::band;
using Converter = NorvTeamDataConverter;

// Leaving out metaData gives a team with no map at all, which is a different input from an empty
// map; the badge test passes both.
TeamData ServerTeam(std::string id, std::vector<std::string> members,
                    std::optional<StringMap> metaData = {}) {
    TeamData team;
    team._id = std::move(id);
    team.name = "Glade";
    team.type = "Open";
    team.members = std::move(members);
    team.metaData = std::move(metaData);
    return team;
}

TeamMemberData ServerMember(std::string userId, std::string rank, std::optional<StringMap> metaData = {}) {
    TeamMemberData member;
    // The name below is built from member.userID, because the parameter has been moved from once
    // this line has run.
    member.userID = std::move(userId);
    member.name = "name of " + member.userID;
    member.rank = std::move(rank);
    member.metaData = std::move(metaData);
    return member;
}

TEST(TeamRecords, RanksAndTypesReadOnlyTheServersExactSpelling) {
    // An unknown word, a known word in the wrong case and an empty text all read as None instead
    // of failing.
    const std::pair<const char*, MemberRank> ranks[] = {
        {"Leader", MemberRank::Leader}, {"Co-Leader", MemberRank::CoLeader},
        {"Member", MemberRank::Member}, {"Awaiting", MemberRank::Awaiting},
        {"Owner", MemberRank::None},    {"leader", MemberRank::None},
        {"", MemberRank::None},
    };
    for (const auto& [text, rank] : ranks)
        EXPECT_EQ(Converter::ConvertRankStringToMemberRank(text), rank) << text;
    // Writing a rank and reading it back must give the same rank. None is checked on its own below
    // because it has no word on the server and is written as an empty text.
    for (const auto rank :
         {MemberRank::Awaiting, MemberRank::Member, MemberRank::CoLeader, MemberRank::Leader})
        EXPECT_EQ(Converter::ConvertRankStringToMemberRank(Converter::ConvertMemberRankToRankString(rank)),
                  rank);
    EXPECT_EQ(Converter::ConvertMemberRankToRankString(MemberRank::None), "");

    auto closed = ServerTeam("t", {"a"});
    closed.type = "Private";
    EXPECT_TRUE(Converter::ConvertTeamDataToTeam(closed).IsClosed);
    // The comparison is case-sensitive here too, and a type that does not match makes the team
    // open, not an error.
    closed.type = "private";
    EXPECT_FALSE(Converter::ConvertTeamDataToTeam(closed).IsClosed);
}

TEST(TeamRecords, BadgesAndHelpCountsFallBackWhenTheirMetadataDoesNotRead) {
    EXPECT_EQ(
        Converter::ConvertTeamDataToTeam(ServerTeam("t", {}, StringMap{{"badgeIndex", "7"}})).BadgeIndex, 7);
    // Four ways to have no usable badge: no map, a map without the key, a text that is no number,
    // and a number with something after it. "7x" gives the default 1 and not 7, so the whole text
    // has to be a number.
    for (const auto& metaData : {std::optional<StringMap>{}, std::optional<StringMap>(StringMap{}),
                                 std::optional<StringMap>(StringMap{{"badgeIndex", "abc"}}),
                                 std::optional<StringMap>(StringMap{{"badgeIndex", "7x"}})})
        EXPECT_EQ(Converter::ConvertTeamDataToTeam(ServerTeam("t", {}, metaData)).BadgeIndex, 1);

    EXPECT_EQ(Converter::ConvertTeamMemberDataToTeamMember(
                  ServerMember("u", "Member", StringMap{{"helpCount", "12"}}))
                  .HelpCount,
              12);
    // Without metadata the help count falls back to 0, while a badge falls back to 1.
    const auto plain = Converter::ConvertTeamMemberDataToTeamMember(ServerMember("u", "Member"));
    EXPECT_EQ(plain.HelpCount, 0);
    EXPECT_TRUE(plain.PendingTeamList.empty());
}

TEST(TeamRecords, ATeamWithoutItsMemberListReadsAsNoTeam) {
    TeamData broken = ServerTeam("t", {});
    // The list has to be absent for this, not just empty: the badge test converts a team with an
    // empty list and still reads its badge 7.
    broken.members.reset();
    EXPECT_TRUE(Converter::ConvertTeamDataToTeam(broken).IsNone());
}

TEST(TeamRecords, ListsKeepTheServersOrderUpToTheCountAndTakeItsCapacity) {
    TeamListResponse response;
    // The capacity is sent once for the whole response, and the conversion copies it into each
    // listed team as MaxMemberCount.
    response.capacity = 30;
    for (int i = 0; i < 30; ++i)
        response.teams.push_back(ServerTeam("t" + std::to_string(i), {"a"}));
    const auto list = Converter::ConvertTeamListResponseToTeamList(response, 20);
    // An ASSERT, because the loop below indexes up to 19 and must not run on a shorter list.
    ASSERT_EQ(list.Teams.size(), 20u);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(list.Teams[i].UId, "t" + std::to_string(i));
        EXPECT_EQ(list.Teams[i].MaxMemberCount, 30);
    }
    // A count of 0 still yields one team, so it cannot be used to ask for an empty list. The list
    // is empty when the response itself holds no teams, as the next line shows.
    EXPECT_EQ(Converter::ConvertTeamListResponseToTeamList(response, 0).Teams.size(), 1u);
    EXPECT_TRUE(Converter::ConvertTeamListResponseToTeamList(TeamListResponse{}, 5).Teams.empty());
}

TEST(TeamRecords, ATeamReadInDetailKeysItsMembersAndKeepsTheLastRecordOfARepeatedId) {
    TeamReadInfoResponse response;
    response.capacity = 50;
    std::vector<std::string> ids;
    for (int i = 0; i < 12; ++i)
        ids.push_back("u" + std::to_string(i));
    response.team = ServerTeam("t", ids);
    // Only u0 to u10 get a record here, so u11 stays in the id list without one.
    for (int i = 0; i < 11; ++i)
        response.members.push_back(ServerMember(ids[i], i == 0 ? "Leader" : "Member"));
    response.members.push_back(ServerMember("u3", "Co-Leader"));  // u3 again, now promoted

    const Team team = Converter::ConvertTeamInfoResponseToTeam(response);
    EXPECT_EQ(team.UId, "t");
    EXPECT_EQ(team.CurrentMemberCount, 12);  // the id list, not the records
    EXPECT_EQ(team.MaxMemberCount, 50);
    // Twelve records arrived, but u3 came twice and the map is keyed by user id, so 11 entries
    // remain.
    EXPECT_EQ(team.Members.size(), 11u);
    EXPECT_EQ(team.Members.at("u0").Rank, MemberRank::Leader);
    // The later record replaces the earlier one, so u3 is Co-Leader and no longer Member.
    EXPECT_EQ(team.Members.at("u3").Rank, MemberRank::CoLeader);
}

TEST(TeamRecords, RequestsAreWrittenWithTheServersNames) {
    EXPECT_EQ(foundation::ToJson(MyTeamMemberReadRequest{}), "{}");
    // The absent chatId is written as null and not left out. The expected text also fixes the
    // order of the keys.
    HeartSendData gift{"t", "asker", "me", "Me", std::nullopt};
    EXPECT_EQ(
        foundation::ToJson(gift),
        R"({"teamId":"t","requestUserId":"asker","senderUserId":"me","senderUserName":"Me","chatId":null})");
}

TEST(TeamRecords, ChatCodesReadExactlyAndLogEntriesBecomeMessages) {
    const std::pair<ChatType, const char*> types[] = {
        {ChatType::Normal, "n"},      {ChatType::System, "s"}, {ChatType::HeartRequest, "h"},
        {ChatType::JoinRequest, "j"}, {ChatType::Kicked, "k"}, {ChatType::Event, "e"},
        {ChatType::Gift, "g"},
    };
    // Each code is checked in both directions, so a type added to one function but not to the
    // other would fail once it is in this table.
    for (const auto& [type, code] : types) {
        EXPECT_EQ(ChatTypeToString(type), code);
        EXPECT_EQ(ChatTypeFromString(code), type);
    }
    // A missing type is written as one space, whereas a missing subtype, further down, is written
    // as an empty text.
    EXPECT_EQ(ChatTypeToString(ChatType::None), " ");
    // "nn" shows that the whole text is compared and not just its first letter.
    for (const char* other : {" ", "N", "", "nn"})
        EXPECT_EQ(ChatTypeFromString(other), ChatType::None) << other;
    // The server's word is shorter than the enumerator's name, so it cannot be derived from that
    // name.
    EXPECT_EQ(ChatSubTypeFromString("accept"), ChatSubType::AcceptJoin);
    EXPECT_EQ(ChatSubTypeToString(ChatSubType::AcceptJoin), "accept");
    EXPECT_EQ(ChatSubTypeFromString("Accept"), ChatSubType::None);
    EXPECT_EQ(ChatSubTypeToString(ChatSubType::None), "");

    // The subtype and the senders are left unset on purpose: the message must then have subtype
    // None and an empty sender list.
    ChatLogData log;
    log._id = "c1";
    log.teamId = "t";
    log.type = "h";
    log.userId = "u";
    log.userName = "U";
    log.context = "U asking for lives!";
    log.createdAt = "2026-12-31T03:00:05.250Z";
    ChatMessage message = ConvertChatLogDataToChatMessage(log);
    EXPECT_EQ(message.Type, ChatType::HeartRequest);
    EXPECT_EQ(message.SubType, ChatSubType::None);
    EXPECT_TRUE(message.HeartSenderIdList.empty());
    // The first 23 characters end with the milliseconds, so whatever the format writes after them
    // is not compared.
    EXPECT_EQ(message.SendTime.Format("o").substr(0, 23), "2026-12-31T03:00:05.250");
    log.senders = std::vector<std::string>{"a", "b"};
    EXPECT_EQ(ConvertChatLogDataToChatMessage(log).HeartSenderIdList, (std::vector<std::string>{"a", "b"}));
}

// Lines of one second reach two games in whatever order their rooms delivered them; both show
// them in the order the chat server numbered them.
TEST(TeamRecords, LinesOfOneSecondShowInTheOrderTheServerNumberedThem) {
    const auto line = [](const char* id, const char* created, std::optional<std::int64_t> seq) {
        ChatLogData log;
        log._id = id;
        log.type = "n";
        log.createdAt = created;
        log.seq = seq;
        return ConvertChatLogDataToChatMessage(log);
    };
    const char* second = "2026-12-31T03:00:05Z";
    // Sequence numbers arrive as 4, 5, 2, 1, 3. Lines a, b and c share one second, so only their
    // numbers 2, 3 and 4 can put them in order.
    std::vector<ChatMessage> arrived = {line("c", second, 4), line("later", "2026-12-31T03:00:06Z", 5),
                                        line("a", second, 2), line("first", "2026-12-31T03:00:04Z", 1),
                                        line("b", second, 3)};
    // InServerOrder has to be a strict weak ordering, as the sort requires; lines it ranks as
    // equal would keep their order of arrival.
    std::stable_sort(arrived.begin(), arrived.end(), ChatMessage::InServerOrder);
    std::string order;
    for (const ChatMessage& message : arrived)
        order += message.UId + " ";
    EXPECT_EQ(order, "first a b c later ");
    // A line from services that number nothing keeps its second and reads as unnumbered.
    EXPECT_EQ(line("old", second, std::nullopt).Sequence, 0);
    // The number is read from the key "seq", and fields left out of the JSON do not make the
    // reading fail.
    EXPECT_EQ(foundation::FromJson<ChatLogData>(R"({"_id": "x", "type": "n", "seq": 17})").seq, 17);
}

TEST(TeamRecords, ResultsPrintTheirCodeAlone) {
    EXPECT_EQ(DBResult<>(DBErrorCode::NoInternetConnection).ToString(),
              "DBResult error:NoInternetConnection");
    Team team;
    team.UId = "t";
    // The team carried along with the error must not show up in the text.
    EXPECT_EQ(DBResult<Team>(DBErrorCode::NotExistTeamID, team).ToString(), "DBResult error:NotExistTeamID");
    // A result built from data alone counts as a success, even when the list in it is empty.
    EXPECT_TRUE(DBResult<TeamList>(TeamList{}).Succeeded());
}

}  // namespace
