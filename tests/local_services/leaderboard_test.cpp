// The leaderboard's rows against the real services process: players' and teams' scores listed
// best first, over all countries and within one, and a player's friends.

#include "local_services/services_process.h"
#include "local_services/teams/teams.h"

namespace {

using nlohmann::json;
using test::Answer;
using test::ServicesProcess;

// The body of a player update. One score fills both score fields, and the null metaData stands for
// a row sent without a team. The userId comes from the account passed in, not from a session, so a
// test can also build a row for one account and send it with another's session to see it refused.
json Row(const json& account, const std::string& name, int score, const std::string& country) {
    return {{"userId", account["userId"]}, {"name", name},       {"score1", score}, {"score2", score},
            {"country", country},          {"metaData", nullptr}};
}

// Keeps the order of the rows, so comparing the result checks ranking and membership at once. A
// JSON null iterates as an empty range, so a null list gives no names instead of throwing.
std::vector<std::string> Names(const json& rows) {
    std::vector<std::string> names;
    for (const json& row : rows)
        names.push_back(row["name"]);
    return names;
}

TEST(Leaderboard, PlayersAreListedBestFirstOverAllCountriesAndTheirOwn) {
    ServicesProcess services;
    const json ann = services.NewAccount(), bo = services.NewAccount(), cy = services.NewAccount();
    // Pairs a pointer to the account with its row, because a row has to be sent with the session
    // of the account it names. Another account's session gets 403, as checked further down.
    for (const auto& [account, row] :
         {std::pair{&ann, Row(ann, "Ann", 12, "KR")}, std::pair{&bo, Row(bo, "Bo", 30, "SE")},
          std::pair{&cy, Row(cy, "Cy", 20, "KR")}})
        ASSERT_EQ(services.Post("/quorrel/players/update", row, (*account)["session"]).record["result"],
                  "success");
    // The scores kept are the highest sent; the name and team are the last.
    json lower = Row(bo, "Bo B", 4, "SE");
    // Replaces the null that Row put there. Bo belongs to no team in the team service, so this
    // teamInfo is what the list is expected to show, as sent.
    lower["metaData"] = {
        {"teamInfo", {{"teamId", "t1"}, {"teamName", "Owls"}, {"metaData", {{"badgeIndex", 3}}}}}};
    ASSERT_EQ(services.Post("/quorrel/players/update", lower, bo["session"]).status, 200);

    // Ann asks for KR. Over all countries the order is Bo with 30, Cy with 20, Ann with 12; had
    // the later 4 replaced Bo's 30, Bo would be last. The local list drops Bo, whose row says SE.
    const json list = services.Post("/quorrel/players/list", {{"country", "KR"}}, ann["session"]).record;
    EXPECT_EQ(Names(list["global"]), (std::vector<std::string>{"Bo B", "Cy", "Ann"}));
    EXPECT_EQ(Names(list["local"]), (std::vector<std::string>{"Cy", "Ann"}));
    EXPECT_EQ(list["global"][0]["score1"], 30);
    EXPECT_EQ(list["global"][0]["metaData"]["teamInfo"]["metaData"]["badgeIndex"], 3);
    // Cy's row was sent with a null metaData and Cy is in no team, so the null is passed on rather
    // than turned into an empty object.
    EXPECT_TRUE(list["global"][1]["metaData"].is_null());

    // Only the caller's own row.
    EXPECT_EQ(services.Post("/quorrel/players/update", Row(bo, "Mallory", 999, "KR"), ann["session"]).status,
              403);
    EXPECT_EQ(services
                  .Post("/quorrel/players/updateMetaData",
                        {{"userIds", {bo["userId"]}}, {"metaData", json::object()}}, ann["session"])
                  .status,
              403);
    // Ann's own row and session, so the 400 is about the negative score and not about ownership.
    EXPECT_EQ(services.Post("/quorrel/players/update", Row(ann, "Ann", -1, "KR"), ann["session"]).status,
              400);

    // A deleted account's row goes.
    services.Post("/orlim/login/DeleteId", nullptr, bo["session"]);
    // The names also show that the refused update left nothing behind: a stored 999 would put
    // "Mallory" first.
    EXPECT_EQ(
        Names(services.Post("/quorrel/players/list", {{"country", "SE"}}, ann["session"]).record["global"]),
        (std::vector<std::string>{"Cy", "Ann"}));
}

TEST(Leaderboard, FriendsAreThePeopleALinkedSocialAccountKnows) {
    ServicesProcess services;
    // Makes an account, signs in a person of the same name at the provider, links the two and
    // posts a score so there is a row to list. The checks are EXPECT because gtest's ASSERT macros
    // return without a value, which a function that returns the account cannot do.
    const auto linked = [&](const std::string& name) {
        const json account = services.NewAccount();
        const json person = services.SignIn("FACEBOOK", name);
        const json link = {{"socialType", "FACEBOOK"},
                           {"socialId", person["socialId"]},
                           {"socialToken", person["token"]},
                           {"previousId", ""}};
        EXPECT_EQ(services.Post("/orlim/social/LinkSocialId", link, account["session"]).status, 200);
        EXPECT_EQ(
            services.Post("/quorrel/players/update", Row(account, name, 5, "KR"), account["session"]).status,
            200);
        return account;
    };
    const json ann = linked("Ann"), bo = linked("Bo"), cy = linked("Cy");
    // The friendship is made between people at the provider, by name, and after both accounts were
    // linked. The friends list therefore has to reflect friends added later than the link.
    ASSERT_EQ(
        services.Post("/developer/AddFriends", {{"provider", "FACEBOOK"}, {"name", "Ann"}, {"friend", "Bo"}})
            .status,
        200);
    // With no ids given, the answer comes from the provider's friends of the linked person: Bo,
    // and not Cy.
    EXPECT_EQ(Names(services.Post("/quorrel/players/friends", {{"userIds", json::array()}}, ann["session"])
                        .record["friends"]),
              (std::vector<std::string>{"Bo"}));
    EXPECT_TRUE(services.Post("/quorrel/players/friends", {{"userIds", json::array()}}, cy["session"])
                    .record["friends"]
                    .empty());
    // With ids given, the answer is the rows of those ids: Cy is listed without being a friend,
    // and Bo is left out although he is one.
    EXPECT_EQ(Names(services.Post("/quorrel/players/friends", {{"userIds", {cy["userId"]}}}, ann["session"])
                        .record["friends"]),
              (std::vector<std::string>{"Cy"}));
}

// A team made through the team service, with its badge.
std::string NewTeam(ServicesProcess& services, const json& leader, const std::string& name, int score,
                    const std::string& country, const std::string& badge) {
    const json body = {{"userName", "Lead"}, {"country", country}, {"name", name},
                       {"description", ""},  {"type", "Open"},     {"requiredLevel", 0},
                       {"score1", score},    {"score2", score},    {"metaData", {{"badgeIndex", badge}}}};
    const Answer made = services.Post("/band/teams/create", body, leader["session"]);
    // EXPECT lets the function go on to its return. A refused creation then shows the whole answer
    // in the failure message, and the id falls back to an empty string.
    EXPECT_EQ(made.record["result"], "success") << made.record.dump();
    return made.record.value("teamId", "");
}

TEST(Leaderboard, TeamsAreTheTeamServicesAndPlayersRowsShowTheirTeam) {
    ServicesProcess services;
    const json ann = services.NewAccount(), bo = services.NewAccount(), cy = services.NewAccount();
    const std::string owls = NewTeam(services, ann, "Owls", 40, "KR", "3");
    NewTeam(services, bo, "Larks", 90, "SE", "7");
    // Cy's 70 joins the 40 that Ann brought, so Owls reach 110 and pass the 90 of Larks. Without
    // this step the order of the two teams would be the other way round.
    ASSERT_EQ(services
                  .Post("/band/teams/members/create",
                        {{"teamId", owls}, {"name", "Cy"}, {"score1", 70}, {"score2", 0}}, cy["session"])
                  .record["result"],
              "success");

    // Bo leads a team in SE but asks for KR: the local list follows the country in the request,
    // not the caller's team.
    const json list = services.Post("/quorrel/teams/list", {{"country", "KR"}}, bo["session"]).record;
    EXPECT_EQ(list["capacity"], local_services::teams::kCapacity) << "the team service's";
    EXPECT_EQ(Names(list["global"]), (std::vector<std::string>{"Owls", "Larks"})) << "members' scores add up";
    EXPECT_EQ(list["global"][0]["score"], 110);
    EXPECT_EQ(list["global"][0]["memberCount"], 2);
    EXPECT_EQ(list["global"][0]["metaData"]["badgeIndex"], 3);
    EXPECT_EQ(Names(list["local"]), (std::vector<std::string>{"Owls"}));

    // Only a team's leaders add to its row.
    const json update = {{"teamId", owls},   {"name", "Owls"},  {"score", 1},
                         {"memberCount", 2}, {"country", "KR"}, {"metaData", {{"motto", "hoot"}}}};
    // The same body is sent twice, so the session alone decides: Cy is a member and gets 403, Ann
    // made the team and gets 200.
    EXPECT_EQ(services.Post("/quorrel/teams/update", update, cy["session"]).status, 403);
    EXPECT_EQ(services.Post("/quorrel/teams/update", update, ann["session"]).status, 200);
    const json after = services.Post("/quorrel/teams/list", {{"country", "KR"}}, bo["session"]).record;
    EXPECT_EQ(after["local"][0]["metaData"]["motto"], "hoot");
    EXPECT_EQ(after["local"][0]["score"], 110) << "the score stays the team service's";

    // A player's row shows the team they are in now, whatever it was sent with.
    ASSERT_EQ(services.Post("/quorrel/players/update", Row(cy, "Cy", 8, "KR"), cy["session"]).status, 200);
    // No other player row was posted to this process, so the first one is Cy's.
    const json row =
        services.Post("/quorrel/players/list", {{"country", "KR"}}, ann["session"]).record["global"][0];
    // Cy's row was sent with a null metaData, so the team shown comes from the team service. The
    // badge was given to it as the text "3" and is shown as the number 3.
    EXPECT_EQ(row["metaData"]["teamInfo"],
              json({{"teamId", owls}, {"teamName", "Owls"}, {"metaData", {{"badgeIndex", 3}}}}));
}

}  // namespace
