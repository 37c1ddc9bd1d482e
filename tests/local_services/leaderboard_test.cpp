// The leaderboard's rows against the real services process: players' and teams' scores listed
// best first, over all countries and within one, and a player's friends.

#include "local_services/services_process.h"

namespace {

using nlohmann::json;
using test::Answer;
using test::ServicesProcess;

json Row(const json& account, const std::string& name, int score, const std::string& country) {
    return {{"userId", account["userId"]}, {"name", name},       {"score1", score}, {"score2", score},
            {"country", country},          {"metaData", nullptr}};
}

std::vector<std::string> Names(const json& rows) {
    std::vector<std::string> names;
    for (const json& row : rows)
        names.push_back(row["name"]);
    return names;
}

TEST(Leaderboard, PlayersAreListedBestFirstOverAllCountriesAndTheirOwn) {
    ServicesProcess services;
    const json ann = services.NewAccount(), bo = services.NewAccount(), cy = services.NewAccount();
    for (const auto& [account, row] :
         {std::pair{&ann, Row(ann, "Ann", 12, "KR")}, std::pair{&bo, Row(bo, "Bo", 30, "SE")},
          std::pair{&cy, Row(cy, "Cy", 20, "KR")}})
        ASSERT_EQ(services.Post("/quorrel/players/update", row, (*account)["session"]).record["result"],
                  "success");
    // The scores kept are the highest sent; the name and team are the last.
    json lower = Row(bo, "Bo B", 4, "SE");
    lower["metaData"] = {
        {"teamInfo", {{"teamId", "t1"}, {"teamName", "Owls"}, {"metaData", {{"badgeIndex", 3}}}}}};
    ASSERT_EQ(services.Post("/quorrel/players/update", lower, bo["session"]).status, 200);

    const json list = services.Post("/quorrel/players/list", {{"country", "KR"}}, ann["session"]).record;
    EXPECT_EQ(Names(list["global"]), (std::vector<std::string>{"Bo B", "Cy", "Ann"}));
    EXPECT_EQ(Names(list["local"]), (std::vector<std::string>{"Cy", "Ann"}));
    EXPECT_EQ(list["global"][0]["score1"], 30);
    EXPECT_EQ(list["global"][0]["metaData"]["teamInfo"]["metaData"]["badgeIndex"], 3);
    EXPECT_TRUE(list["global"][1]["metaData"].is_null());

    // Only the caller's own row.
    EXPECT_EQ(services.Post("/quorrel/players/update", Row(bo, "Mallory", 999, "KR"), ann["session"]).status,
              403);
    EXPECT_EQ(services
                  .Post("/quorrel/players/updateMetaData",
                        {{"userIds", {bo["userId"]}}, {"metaData", json::object()}}, ann["session"])
                  .status,
              403);
    EXPECT_EQ(services.Post("/quorrel/players/update", Row(ann, "Ann", -1, "KR"), ann["session"]).status,
              400);

    // A deleted account's row goes.
    services.Post("/orlim/login/DeleteId", nullptr, bo["session"]);
    EXPECT_EQ(
        Names(services.Post("/quorrel/players/list", {{"country", "SE"}}, ann["session"]).record["global"]),
        (std::vector<std::string>{"Cy", "Ann"}));
}

TEST(Leaderboard, FriendsAreThePeopleALinkedSocialAccountKnows) {
    ServicesProcess services;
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
    ASSERT_EQ(
        services.Post("/developer/AddFriends", {{"provider", "FACEBOOK"}, {"name", "Ann"}, {"friend", "Bo"}})
            .status,
        200);
    EXPECT_EQ(Names(services.Post("/quorrel/players/friends", {{"userIds", json::array()}}, ann["session"])
                        .record["friends"]),
              (std::vector<std::string>{"Bo"}));
    EXPECT_TRUE(services.Post("/quorrel/players/friends", {{"userIds", json::array()}}, cy["session"])
                    .record["friends"]
                    .empty());
    EXPECT_EQ(Names(services.Post("/quorrel/players/friends", {{"userIds", {cy["userId"]}}}, ann["session"])
                        .record["friends"]),
              (std::vector<std::string>{"Cy"}));
}

TEST(Leaderboard, ATeamsRowBelongsToWhoFirstSentIt) {
    ServicesProcess services;
    const json ann = services.NewAccount(), bo = services.NewAccount();
    const auto team = [](const std::string& id, const std::string& name, int score,
                         const std::string& country) {
        return json{{"teamId", id},      {"name", name},       {"score", score},
                    {"memberCount", 12}, {"country", country}, {"metaData", {{"badgeIndex", 4}}}};
    };
    ASSERT_EQ(services.Post("/quorrel/teams/update", team("t1", "Owls", 40, "KR"), ann["session"]).status,
              200);
    ASSERT_EQ(services.Post("/quorrel/teams/update", team("t2", "Larks", 90, "SE"), bo["session"]).status,
              200);
    EXPECT_EQ(services.Post("/quorrel/teams/update", team("t1", "Taken", 900, "KR"), bo["session"]).status,
              403);
    const json list = services.Post("/quorrel/teams/list", {{"country", "KR"}}, bo["session"]).record;
    EXPECT_EQ(list["capacity"], 30);
    EXPECT_EQ(Names(list["global"]), (std::vector<std::string>{"Larks", "Owls"}));
    EXPECT_EQ(Names(list["local"]), (std::vector<std::string>{"Owls"}));
    EXPECT_EQ(list["local"][0]["metaData"]["badgeIndex"], 4);
    EXPECT_EQ(list["local"][0]["memberCount"], 12);
}

}  // namespace
