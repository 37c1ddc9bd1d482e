// The teams' rules as the services hold them, whatever a client sends.

#include <string>
#include <vector>

#include "local_services/services_process.h"

namespace {

using nlohmann::json;
using test::Answer;
using test::ServicesProcess;

struct Player {
    std::string id;
    std::string key;
    std::string name;
};

class Teams : public ::testing::Test {
  protected:
    Player NewPlayer(const std::string& name) {
        const json account = services.NewAccount();
        return {account["userId"], account["session"], name};
    }
    Answer Call(const Player& player, const std::string& path, const json& body = json::object()) {
        return services.Post("/band/teams" + path, body, player.key);
    }
    // The reason of a refusal, or "success".
    std::string Outcome(const Player& player, const std::string& path, const json& body = json::object()) {
        const Answer answer = Call(player, path, body);
        EXPECT_EQ(answer.status, 200) << path << ": " << answer.record.dump();
        return answer.record.value("result", "") == "success" ? "success" : answer.record.value("reason", "");
    }
    json CreateBody(const std::string& name, const std::string& type = "Open", int requiredLevel = 0) {
        return {{"userName", "Leader"},
                {"country", "US"},
                {"name", name},
                {"description", "We clear tiles"},
                {"type", type},
                {"requiredLevel", requiredLevel},
                {"score1", 10},
                {"score2", 2},
                {"metaData", {{"badgeIndex", "4"}}}};
    }
    std::string Create(const Player& leader, const std::string& name, const std::string& type = "Open",
                       int requiredLevel = 0) {
        const Answer made = Call(leader, "/create", CreateBody(name, type, requiredLevel));
        EXPECT_EQ(made.record.value("result", ""), "success") << made.record.dump();
        return made.record.value("teamId", "");
    }
    std::string Join(const Player& player, const std::string& teamId, int level = 10) {
        return Outcome(player, "/members/create",
                       {{"teamId", teamId}, {"name", player.name}, {"score1", level}, {"score2", 0}});
    }
    std::string SetRank(const Player& by, const Player& target, const std::string& teamId,
                        const std::string& rank) {
        return Outcome(by, "/members/updateRank",
                       {{"targetUserId", target.id}, {"teamId", teamId}, {"rank", rank}});
    }
    std::string Remove(const Player& by, const Player& target, const std::string& teamId,
                       const std::string& type) {
        return Outcome(by, "/members/delete",
                       {{"targetUserId", target.id}, {"teamId", teamId}, {"deleteType", type}});
    }
    json Read(const Player& by, const std::string& teamId) {
        return Call(by, "/read", {{"teamId", teamId}}).record;
    }
    std::string RankOf(const Player& viewer, const std::string& teamId, const Player& member) {
        const json team = Read(viewer, teamId);
        EXPECT_TRUE(team.contains("members")) << team.dump();
        for (const json& record : team["members"])
            if (record["userID"] == member.id) return record["rank"];
        return "";
    }
    json MyMember(const Player& player) { return Call(player, "/members/read").record; }

    ServicesProcess services;
};

TEST_F(Teams, ATeamIsCreatedListedFoundAndReadWithItsMembers) {
    const Player leader = NewPlayer("Ann");
    const Player seeker = NewPlayer("Bob");
    const std::string teamId = Create(leader, "Tile Foxes");
    EXPECT_EQ(Outcome(leader, "/create", CreateBody("Second Team")), "Error Some teams have already joined");

    const json listed = Call(seeker, "/list", {{"country", "US"}, {"search", ""}}).record;
    EXPECT_EQ(listed["capacity"], 50);
    ASSERT_EQ(listed["teams"].size(), 1u);
    EXPECT_EQ(listed["teams"][0]["_id"], teamId);
    for (const std::string search : {"foxes", "TILE F", "e F"}) {
        const json found = Call(seeker, "/list", {{"country", "KR"}, {"search", search}}).record;
        ASSERT_EQ(found["teams"].size(), 1u) << search;
    }
    // A search's wildcards are text like any other.
    EXPECT_TRUE(Call(seeker, "/list", {{"country", "US"}, {"search", "%"}}).record["teams"].empty());

    ASSERT_EQ(Join(seeker, teamId), "success");
    const json read = Read(seeker, teamId);
    ASSERT_TRUE(read.contains("members")) << read.dump();
    EXPECT_EQ(read["team"]["name"], "Tile Foxes");
    EXPECT_EQ(read["team"]["metaData"]["badgeIndex"], "4");
    EXPECT_EQ(read["team"]["members"], json::array({leader.id, seeker.id}));
    EXPECT_EQ(read["team"]["score"], 20);
    ASSERT_EQ(read["members"].size(), 2u);
    EXPECT_EQ(read["members"][0]["rank"], "Leader");
    EXPECT_EQ(read["members"][1]["rank"], "Member");
    EXPECT_EQ(Outcome(seeker, "/read", {{"teamId", "nope"}}), "Team Not Found");
    EXPECT_EQ(services.Post("/band/teams/read", {{"teamId", teamId}}, "not-a-key").status, 401);
}

TEST_F(Teams, InputOutOfItsBoundsIsRefusedWithTheRoutesOwnReason) {
    const Player player = NewPlayer("Ann");
    struct Case {
        const char* what;
        json change;
    };
    const std::vector<Case> cases = {
        {"a two-letter name", {{"name", "ab"}}},
        {"a 25-letter name", {{"name", std::string(25, 'n')}}},
        {"a description of 151", {{"description", std::string(151, 'd')}}},
        {"a lower-case type", {{"type", "private"}}},
        {"a negative level", {{"requiredLevel", -1}}},
        {"a level as text", {{"requiredLevel", "5"}}},
        {"no user name", {{"userName", ""}}},
        {"a name with a line break", {{"name", "ab\ncd"}}},
        {"metadata that is not text", {{"metaData", {{"badgeIndex", 4}}}}},
    };
    for (const Case& test : cases) {
        json body = CreateBody("Good Name");
        body.update(test.change);
        EXPECT_EQ(Outcome(player, "/create", body), "Invalid input") << test.what;
    }
    // Characters count as the game counts them, not as bytes: 24 Hangul letters are a name.
    json hangul = CreateBody("");
    std::string name;
    for (int i = 0; i < 24; ++i)
        name += "\xea\xb0\x80";
    hangul["name"] = name;
    EXPECT_EQ(Outcome(player, "/create", hangul), "success");
}

TEST_F(Teams, JoiningOpenTeamsFollowsTheLevelTheBarAndTheCapacity) {
    const Player leader = NewPlayer("Ann");
    const std::string teamId = Create(leader, "Level Ten", "Open", 10);
    const Player low = NewPlayer("Low");
    EXPECT_EQ(Join(low, teamId, 9), "user level smaller than the required level");
    EXPECT_EQ(Join(low, teamId, 10), "success");
    EXPECT_EQ(Join(low, teamId, 10), "already a registered member.");
    EXPECT_EQ(Join(low, "missing", 10), "team not found");

    // A kicked player is barred: they can neither join again nor find the team.
    EXPECT_EQ(Remove(leader, low, teamId, "Kick"), "success");
    EXPECT_EQ(Join(low, teamId, 50), "user is included in the blacklist.");
    EXPECT_TRUE(Call(low, "/list", {{"country", "US"}, {"search", ""}}).record["teams"].empty());
    EXPECT_EQ(Read(leader, teamId)["team"]["blacklist"], json::array({low.id}));
    EXPECT_EQ(Read(low, teamId)["team"]["blacklist"], json::array({low.id}));
    const Player outsider = NewPlayer("Out");
    EXPECT_EQ(Read(outsider, teamId)["team"]["blacklist"], json::array());

    for (int i = 1; i < 50; ++i)
        ASSERT_EQ(Join(NewPlayer("M" + std::to_string(i)), teamId), "success") << i;
    EXPECT_EQ(Join(outsider, teamId), "There is a limit on the number of team members.");
    EXPECT_TRUE(Call(outsider, "/list", {{"country", "US"}, {"search", ""}}).record["teams"].empty());
    EXPECT_EQ(Call(outsider, "/list", {{"country", "US"}, {"search", "Level"}}).record["teams"].size(), 1u);
}

TEST_F(Teams, APrivateTeamsApplicantWaitsUntilALeaderAnswers) {
    const Player leader = NewPlayer("Ann");
    const Player asker = NewPlayer("Bob");
    const Player other = NewPlayer("Cy");
    const std::string closed = Create(leader, "Closed Door", "Private");
    const std::string elsewhere = Create(other, "Elsewhere", "Private");
    EXPECT_EQ(MyMember(asker)["reason"], "user not found.");

    ASSERT_EQ(Join(asker, closed), "success");
    ASSERT_EQ(Join(asker, elsewhere), "success");
    json mine = MyMember(asker)["member"];
    EXPECT_EQ(mine["rank"], "Awaiting");
    EXPECT_EQ(mine["teamId"], "");
    EXPECT_EQ(mine["waitingTeams"], json::array({closed, elsewhere}));
    EXPECT_EQ(Read(leader, closed)["team"]["memberCount"], 1);

    // Refused, the player may ask again; refusing twice finds no one waiting.
    EXPECT_EQ(Outcome(asker, "/members/refuseJoin", {{"targetUserId", asker.id}, {"teamId", closed}}),
              "not authorized");
    EXPECT_EQ(Outcome(leader, "/members/refuseJoin", {{"targetUserId", asker.id}, {"teamId", closed}}),
              "success");
    EXPECT_EQ(Outcome(leader, "/members/refuseJoin", {{"targetUserId", asker.id}, {"teamId", closed}}),
              "not awaiting user");
    ASSERT_EQ(Join(asker, closed), "success");

    // Accepted, the player is a member, and the other request is withdrawn.
    EXPECT_EQ(SetRank(leader, asker, closed, "Co-Leader"), "not a member of the team.");
    EXPECT_EQ(SetRank(leader, asker, closed, "Member"), "success");
    mine = MyMember(asker)["member"];
    EXPECT_EQ(mine["rank"], "Member");
    EXPECT_EQ(mine["teamId"], closed);
    EXPECT_EQ(SetRank(other, asker, elsewhere, "Member"), "already a registered member.");
    const Player stranger = NewPlayer("Dee");
    EXPECT_EQ(SetRank(leader, stranger, closed, "Member"), "not a member of the team.");

    // A player waits on ten teams at most.
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(Join(stranger, Create(NewPlayer("L"), "Closed " + std::to_string(i), "Private")),
                  "success");
    EXPECT_EQ(Join(stranger, Create(NewPlayer("L"), "Closed Eleven", "Private")), "invalid input");
    EXPECT_EQ(MyMember(stranger)["member"]["waitingTeams"].size(), 10u);
}

TEST_F(Teams, RanksDecideWhoPromotesKicksAndEdits) {
    const Player leader = NewPlayer("Ann");
    const Player co = NewPlayer("Co");
    const Player member = NewPlayer("Mem");
    const Player second = NewPlayer("Sec");
    const std::string teamId = Create(leader, "Ranked");
    for (const Player* player : {&co, &member, &second})
        ASSERT_EQ(Join(*player, teamId), "success");

    EXPECT_EQ(SetRank(member, co, teamId, "Co-Leader"), "not authorized");
    EXPECT_EQ(SetRank(leader, co, teamId, "Leader"),
              "invalid input : Only Member or Co-Leader can be entered in the rank field");
    EXPECT_EQ(SetRank(leader, co, teamId, "Co-Leader"), "success");
    EXPECT_EQ(SetRank(co, member, teamId, "Co-Leader"), "not authorized");  // promoting is the leader's
    EXPECT_EQ(SetRank(co, leader, teamId, "Member"), "not authorized");

    const json edit = {{"teamId", teamId},
                       {"description", "new"},
                       {"type", "Private"},
                       {"requiredLevel", 3},
                       {"metaData", {{"badgeIndex", "2"}}}};
    EXPECT_EQ(Outcome(member, "/update", edit), "not authorized");
    EXPECT_EQ(Outcome(co, "/update", edit), "success");
    EXPECT_EQ(Read(member, teamId)["team"]["type"], "Private");
    const Player outsider = NewPlayer("Out");
    EXPECT_EQ(Outcome(outsider, "/update", edit), "user not found");

    EXPECT_EQ(Remove(member, second, teamId, "Kick"), "not authorized");
    EXPECT_EQ(Remove(co, leader, teamId, "Kick"), "not authorized");
    EXPECT_EQ(Remove(co, member, teamId, "Leave"), "not authorized");
    EXPECT_EQ(Remove(co, member, teamId, "Kick"), "success");
    EXPECT_EQ(Remove(co, member, teamId, "Kick"), "user not found.");
    EXPECT_EQ(SetRank(leader, co, teamId, "Member"), "success");
    EXPECT_EQ(Remove(co, second, teamId, "Kick"), "not authorized");
}

TEST_F(Teams, TheLeadPassesOnAndTheLastToLeaveClosesTheTeam) {
    const Player leader = NewPlayer("Ann");
    const Player first = NewPlayer("First");
    const Player later = NewPlayer("Later");
    const std::string teamId = Create(leader, "Passing");
    ASSERT_EQ(Join(first, teamId), "success");
    ASSERT_EQ(Join(later, teamId), "success");
    ASSERT_EQ(SetRank(leader, later, teamId, "Co-Leader"), "success");

    // A co-leader comes before a member who joined earlier.
    ASSERT_EQ(Remove(leader, leader, teamId, "Leave"), "success");
    EXPECT_EQ(RankOf(first, teamId, later), "Leader");
    ASSERT_EQ(Remove(later, later, teamId, "Leave"), "success");
    EXPECT_EQ(RankOf(first, teamId, first), "Leader");
    EXPECT_EQ(MyMember(later)["reason"], "user not found.");

    // A deleted account leaves as by leaving: here the last member, so the team closes.
    ASSERT_EQ(services.Post("/orlim/login/DeleteId", nullptr, first.key).status, 200);
    EXPECT_EQ(Outcome(later, "/read", {{"teamId", teamId}}), "Team Not Found");
    EXPECT_EQ(Join(later, teamId), "team not found");
}

TEST_F(Teams, ScoresNamesAndMetadataAreThePlayersOwnAndTheHelpCountTheServices) {
    const Player leader = NewPlayer("Ann");
    const Player member = NewPlayer("Bob");
    const std::string teamId = Create(leader, "Scores");
    ASSERT_EQ(Join(member, teamId), "success");
    const json score = {{"targetUserId", member.id},
                        {"userName", "Robert"},
                        {"teamId", teamId},
                        {"score1", 42},
                        {"score2", 7}};
    EXPECT_EQ(Outcome(leader, "/members/updateScore", score), "user not found");  // not the leader's to set
    EXPECT_EQ(Outcome(member, "/members/updateScore", score), "success");
    EXPECT_EQ(Outcome(member, "/members/updateMetaData",
                      {{"targetUserId", member.id},
                       {"teamId", teamId},
                       {"metaData", {{"helpCount", "99"}, {"k", "v"}}}}),
              "success");
    const json mine = MyMember(member)["member"];
    EXPECT_EQ(mine["name"], "Robert");
    EXPECT_EQ(mine["score1"], 42);
    EXPECT_EQ(mine["metaData"], json({{"helpCount", "0"}, {"k", "v"}}));
    EXPECT_EQ(Outcome(member, "/members/updateMetaData",
                      {{"targetUserId", leader.id}, {"teamId", teamId}, {"metaData", json::object()}}),
              "invalid input");
}

}  // namespace
