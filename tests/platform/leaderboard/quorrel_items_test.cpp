/*
 * Checks how leaderboard JSON becomes ranked player and team rows, with no services involved. Each
 * test parses a response, hands its global list to a collection through Update and reads the
 * ranks, names, teams and badges back. The signed-in user id is set to "me" by the fixture, and
 * that id decides which player row counts as the player's own. Absent lists, null entries and
 * partial metadata are covered along with the normal rows.
 */
#include <gtest/gtest.h>

#include "foundation/data/json_record.h"
#include "platform/accounts/orlim_helper.h"
#include "platform/leaderboard/quorrel_helper.h"
#include "platform/leaderboard/quorrel_item_data.h"
#include "platform/support/platform_app.h"

namespace {

using namespace platform::quorrel;

class QuorrelItemsTest : public ::testing::Test {
  protected:
    // The app member is constructed before this body runs, so the login info is set on a running
    // app.
    QuorrelItemsTest() { platform::orlim::OrlimHelper::Instance().SetInfo({"me", "secret"}); }

    // The result is optional: a response without the array gives no value, which Update treats
    // differently from an empty list.
    static Rows<PlayerItemData> Players(const char* json) {
        return foundation::FromJson<PlayersListResponse>(json).global;
    }

    test::PlatformApp game;
};

TEST_F(QuorrelItemsTest, RowsRankByScoreThenNameWithoutSharedRanks) {
    QuorrelPlayerItemDataCollection players;
    // Five entries give four rows, because the null one is dropped. Score 30 ranks first, the two
    // tens are ordered by name as 2 and 3, and the empty name is replaced by a placeholder. None
    // has the id "me", so there is no own rank.
    players.Update(
        Players(R"({"global":[{"userId":"1","name":"b","score1":10},{"userId":"2","name":"c","score1":30},)"
                R"(null,{"userId":"3","name":"a","score1":10},{"userId":"4","name":"","score1":5}]})"));
    ASSERT_EQ(players.Datas().size(), 4u);
    std::vector<std::pair<std::string, int>> ranked;
    for (const auto& item : players)
        ranked.emplace_back(item.Name(), item.Rank());
    EXPECT_EQ(ranked, (std::vector<std::pair<std::string, int>>{
                          {"c", 1}, {"a", 2}, {"b", 3}, {"AnonymousPlayer", 4}}));
    EXPECT_TRUE(players.HasData());
    EXPECT_FALSE(players.HasRank());

    // No array is no data; an empty one is data without rows.
    const auto& held = players.Datas();
    players.Update(std::nullopt);
    EXPECT_FALSE(players.HasData());
    EXPECT_TRUE(held.empty());
    players.Update(Players(R"({"global":[],"local":null})"));
    EXPECT_TRUE(players.HasData());
    EXPECT_TRUE(players.Datas().empty());
}

TEST_F(QuorrelItemsTest, TheOwnRowIsFoundAtItsRank) {
    std::string rows;
    // Scores fall from 1000 by one per row. Row 56 has score 944 with 56 higher scores above it
    // (1000 to 945), so its rank is 57.
    for (int i = 0; i < 100; ++i)
        rows += (i ? "," : "") + fmt::format(R"({{"userId":"{}","name":"p{}","score1":{}}})",
                                             i == 56 ? "me" : "u" + std::to_string(i), i, 1000 - i);
    QuorrelPlayerItemDataCollection players;
    players.Update(Players(("{\"global\":[" + rows + "]}").c_str()));
    ASSERT_TRUE(players.HasRank());
    EXPECT_EQ(players.MyItemData()->Rank(), 57);
    EXPECT_EQ(players.MyItemData()->UserId(), "me");
}

TEST_F(QuorrelItemsTest, TeamsOfPlayersAndTeamRowsGiveBadges) {
    struct Case {
        const char* meta;
        bool hasTeam;
        int badge;
    };
    // A team exists only when its id is not blank, while the badge is read independently: the
    // blank id still gives badge 2. Team info without metadata gives -1, and no team info at all
    // gives 0.
    for (const Case& c :
         {Case{R"({"teamInfo":{"teamId":"t1","teamName":"T","metaData":{"badgeIndex":3}}})", true, 3},
          Case{R"({"teamInfo":{"teamId":"t1","teamName":"T"}})", true, -1},
          Case{R"({"teamInfo":{"teamId":"  ","metaData":{"badgeIndex":2}}})", false, 2},
          Case{R"({"other":1})", false, 0}, Case{"null", false, 0}}) {
        QuorrelPlayerItemDataCollection players;
        // The metadata is pasted in as raw JSON, so the text "null" becomes a real null. Doubled
        // braces are literal ones for fmt.
        players.Update(Players(
            fmt::format(R"({{"global":[{{"userId":"u","name":"n","metaData":{}}}]}})", c.meta).c_str()));
        const auto& item = players.Datas().at(0);
        EXPECT_EQ(item.HasTeam(), c.hasTeam) << c.meta;
        EXPECT_EQ(item.TeamBadgeIndex(), c.badge) << c.meta;
        if (c.hasTeam) {
            EXPECT_EQ(item.TeamId(), "t1");
            EXPECT_EQ(item.TeamName(), "T");
        }
    }

    QuorrelTeamItemDataCollection teams;
    // Score 9 sorts ahead of 5, so "mine" comes first although it is listed last. A team row
    // without metadata has badge 0, unlike the -1 of a player's team without it.
    teams.Update(
        foundation::FromJson<TeamsListResponse>(
            R"({"global":[{"teamId":"a","name":"A","score":5,"metaData":{"badgeIndex":7}},{"teamId":"mine","name":"M","score":9}]})")
            .global);
    EXPECT_EQ(teams.Datas().at(0).TeamId(), "mine");
    EXPECT_EQ(teams.Datas().at(0).TeamBadgeIndex(), 0);
    EXPECT_EQ(teams.Datas().at(1).TeamBadgeIndex(), 7);
    // Without the game's hooks no team is the player's.
    EXPECT_FALSE(teams.HasRank());
}

}  // namespace
