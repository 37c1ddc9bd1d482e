/*
 * Covers the data side of the ranking events without a server: reading and writing the JSON of the
 * answers, merging a leaderboard into the player's own record, and keeping those records in the
 * preferences per environment. Answers become leaderboard rows, the row of the signed-in user
 * updates a VardaMyData, and VardaMyDataStorage holds these by event key with a second lookup by
 * season id. The JSON tests need no app, while the record tests share a fixture that starts one
 * and signs a player in.
 */
#include <gtest/gtest.h>

#include "foundation/data/json_record.h"
#include "foundation/storage/player_prefs.h"
#include "platform/accounts/orlim_helper.h"
#include "platform/events/varda_backend.h"
#include "platform/events/varda_my_data.h"
#include "platform/support/platform_app.h"

namespace {

using namespace platform::varda;

// The smallest concrete row: it stores what it is given and takes its team from the metadata.
class Row : public VardaItemData {
  public:
    void SetData(const std::string& name, const LeaderboardValue& value, int rank) override {
        Fill(name, value, rank);
    }
    std::optional<platform::TeamInfo> GetTeamInfo() const override { return TeamInfoOfMetaData(); }
};

// The user id doubles as the display name, so one argument is enough to make a row that can be
// found as the player's own.
host::Ref<VardaItemData> MakeRow(const std::string& userId, int score, int rank,
                                 platform::MetaMap meta = {}) {
    auto row = host::MakeRef<Row>();
    row->SetData(userId, {userId, score, std::move(meta)}, rank);
    return row;
}

TEST(VardaJson, LeaderboardMembersRankInTheOrderTheyCome) {
    // The scores come as 1, 9, 4 on purpose: the members must stay in the order of the text,
    // neither sorted by score nor by name.
    const auto answer = JsonConverter::Deserialize<GetMyGroupResult>(
        R"({"result":"success","ranking":{"Anna|x1":{"userId":"a","score":1},"Bo|x2":{"userId":"b","score":9},)"
        R"("Cy":{"userId":"c","score":4,"metaData":{"teamInfo":{"teamId":"t","metaData":{"badgeIndex":3}}}}},)"
        R"("remainingTime":60,"extra":[1,2]})");
    ASSERT_TRUE(answer.ranking);
    const auto& members = answer.ranking->members;
    ASSERT_EQ(members.size(), 3u);
    // The shown name ends at the bar, so "Anna|x1" gives "Anna"; a key without a bar, such as
    // "Cy", is used whole.
    EXPECT_EQ(DisplayName(members[0].first), "Anna");
    EXPECT_EQ(DisplayName(members[1].first), "Bo");
    EXPECT_EQ(DisplayName(members[2].first), "Cy");
    EXPECT_EQ(members[1].second.score, 9);
    const auto team = platform::TeamInfo::FromRowMetaData(&members[2].second.metaData);
    ASSERT_TRUE(team);
    EXPECT_EQ(team->teamId, "t");
    EXPECT_EQ(team->TeamBadge(), 3);
    EXPECT_FALSE(answer.group);

    // Written back, the members keep their order.
    const auto text = JsonConverter::Serialize(*answer.ranking);
    EXPECT_LT(text.find("Anna|x1"), text.find("Bo|x2"));
    EXPECT_LT(text.find("Bo|x2"), text.find("\"Cy\""));
}

TEST(VardaJson, SeasonDocumentsReadPastTheServersOwnMembersAndKeepTheirZone) {
    const auto canned = Backend::FakeCallRestApiForGetRankings();
    ASSERT_TRUE(canned);
    ASSERT_EQ(canned->rankings.size(), 1u);
    const auto& season = canned->rankings[0];
    // The unique id is the ranking id, a dash and the season number, which keeps two seasons of
    // one ranking apart.
    EXPECT_EQ(season.RankingUniqueId(), "glimmerfall-1-1");
    EXPECT_EQ(season.rankingType, "rush");
    EXPECT_EQ(season.groupSizeInfo.at("4"), 20);
    EXPECT_EQ(season.tierClassificationInfo, (std::vector<int>{300, 600, 900}));
    EXPECT_EQ(season.rewardInfo.at("1").at("infinite_heart 2h"), 1);
    EXPECT_EQ(season.endTime.Kind(), host::DateTimeKind::Utc);
    EXPECT_EQ(season.endTime, host::DateTime(2023, 3, 28, 0, 0, 0, host::DateTimeKind::Utc));

    // The fraction goes, the zone stays; a date of no kind is written without one.
    const auto text = JsonConverter::Serialize(season);
    // Z marks the UTC kind. Losing it would turn the end of a season into a different moment for
    // players outside that zone.
    EXPECT_NE(text.find(R"("endTime":"2023-03-28T00:00:00Z")"), std::string::npos) << text;
    EXPECT_EQ(JsonConverter::Serialize(host::DateTime(2024, 5, 6, 7, 8, 9)), R"("2024-05-06T07:08:09")");
    // The developer tools' stored dates.
    EXPECT_EQ(JsonConverter::Deserialize<host::DateTime>(R"({"$date":{"$numberLong":"1704067200000"}})"),
              host::DateTime(2024, 1, 1, 0, 0, 0, host::DateTimeKind::Utc));
}

TEST(VardaJson, AnEmptyObjectIsARecordAndTextThatDoesNotFitThrows) {
    // Absent members keep their defaults, so an empty answer reads as a record with an empty
    // result and has to be told from a success by that text.
    const auto empty = JsonConverter::Deserialize<RegisterResult>("{}");
    EXPECT_EQ(empty.result, "");
    EXPECT_FALSE(empty.rankingGroup);
    // Text that is no JSON and JSON of the wrong type raise the same error, so a caller has one
    // type to catch.
    EXPECT_THROW(JsonConverter::Deserialize<RegisterResult>("<html>"), foundation::JsonError);
    EXPECT_THROW(JsonConverter::Deserialize<RankingDocument>(R"({"endTime":17})"), foundation::JsonError);
    // Requests go out in the members' order.
    EXPECT_EQ(JsonConverter::Serialize(SubmitParam{"d", "r", "n", 3}),
              R"({"deviceId":"d","rankingId":"r","name":"n","score":3})");
}

// The local records of one environment, for a signed-in player "me".
class VardaMyDataTest : public ::testing::Test {
  protected:
    // The merge finds the player's row by the signed-in user id, so "me" must be set before any
    // board is applied. The app member is built before this body runs, so it is already up.
    VardaMyDataTest() { platform::orlim::OrlimHelper::Instance().SetInfo({"me", "secret"}); }

    static LeaderboardData Board(std::vector<host::Ref<VardaItemData>> rows) {
        LeaderboardData board;
        // Seconds from now, turned into a local end time on the board.
        board.SetEndTime(120);
        board.itemDatas = std::move(rows);
        return board;
    }
    static RankingDocument Season(const std::string& id, int number) {
        RankingDocument document;
        document.rankingId = id;
        document.seasonNumber = number;
        document.isJoinable = false;
        return document;
    }

    test::PlatformApp game;
};

TEST_F(VardaMyDataTest, TheOwnRowRaisesTheScoreButNeverLowersIt) {
    struct Case {
        int local;
        int server;
        int score, lastSubmitted;
        bool needSubmit;
    };
    // In the first case the server is ahead, 7 against 5, so its 7 becomes both the score and the
    // last submitted one. In the second the local 9 is ahead of 7: it stays, the last submitted
    // score keeps its old 2, and the record is marked for sending.
    for (const Case& c : {Case{5, 7, 7, 7, false}, Case{9, 7, 9, 2, true}}) {
        auto data = VardaMyData::Create(Season("r", 1));
        data->score = c.local;
        data->lastSubmittedScore = 2;
        const auto board = Board(
            {MakeRow("a", 20, 1), MakeRow("b", 10, 2), MakeRow("me", c.server, 3, {{"laneNumber", 3}})});
        data->UpdateWithLeaderboardData(board);
        EXPECT_EQ(data->score, c.score) << c.local;
        EXPECT_EQ(data->lastSubmittedScore, c.lastSubmitted) << c.local;
        EXPECT_EQ(data->isNeedSubmit, c.needSubmit) << c.local;
        EXPECT_EQ(data->rank, 3);
        EXPECT_EQ(data->metaDatas.at("laneNumber").AsInt(), 3);
        // The record holds the board's own row object, not a copy of it.
        EXPECT_EQ(data->myItemData.Get(), board.itemDatas[2].Get());
        EXPECT_EQ(data->localEndTime, board.localEndTime);
    }
    // Without the player's row only the end time moves.
    auto data = VardaMyData::Create(Season("r", 1));
    data->score = 4;
    data->UpdateWithLeaderboardData(Board({MakeRow("a", 20, 1)}));
    EXPECT_EQ(data->score, 4);
    // The rank is still the 0 it was created with: rows of other players never set it.
    EXPECT_EQ(data->rank, 0);
    EXPECT_FALSE(data->myItemData);
}

TEST_F(VardaMyDataTest, RecordsSurviveARelaunchWithoutTheirUnsavedMembers) {
    {
        VardaMyDataStorage storage(platform::Environment::Production);
        storage.Load();
        EXPECT_TRUE(storage.IsEmpty());
        auto data = VardaMyData::Create(Season("glimmerfall-rush", 3));
        data->score = 12;
        data->lastSubmittedScore = 10;
        data->rank = 4;
        data->metaDatas["teamInfo"] = host::json::Value::MakeObject();
        // Set only to show that it is not stored; after the relaunch it reads false again.
        data->isNeedSubmit = true;
        // A board without rows sets just the end time, which gives the record one to carry through
        // the relaunch.
        data->UpdateWithLeaderboardData(Board({}));
        storage.Add("VardaRush", data);
        storage.Save();
        EXPECT_EQ(storage.SaveKey(), "VardaMyDataStorage_production");
    }
    game.Relaunch();
    VardaMyDataStorage storage(platform::Environment::Production);
    storage.Load();
    const auto* data = storage.GetMyData("VardaRush");
    ASSERT_NE(data, nullptr);
    // Ranking id "glimmerfall-rush" and season 3, joined by a dash.
    EXPECT_EQ(data->rankingUniqueId, "glimmerfall-rush-3");
    EXPECT_EQ(data->score, 12);
    EXPECT_EQ(data->lastSubmittedScore, 10);
    EXPECT_EQ(data->rank, 4);
    EXPECT_FALSE(data->isJoinable);
    EXPECT_TRUE(data->metaDatas.at("teamInfo").IsObject());
    EXPECT_FALSE(data->isNeedSubmit);
    EXPECT_EQ(data->localEndTime.Kind(), host::DateTimeKind::Local);
    // The end was set 120 seconds ahead before the relaunch; the 5 seconds of slack cover the time
    // the test itself takes.
    EXPECT_NEAR((data->localEndTime - host::DateTime::Now()).TotalSeconds(), 120, 5);
    // The lookup from season to event key works after a load too, not just after Add.
    EXPECT_EQ(storage.GetKeyByRankingUniqueId("glimmerfall-rush-3"), "VardaRush");
    // Each environment keeps a set of its own.
    VardaMyDataStorage staging(platform::Environment::Staging);
    staging.Load();
    EXPECT_TRUE(staging.IsEmpty());
}

TEST_F(VardaMyDataTest, AnUnreadableStoredSetStartsEmpty) {
    // A score that is text where a number belongs. Load does not throw: it leaves the set empty,
    // and the season lookup with it.
    foundation::StoredPreferences().SetString("VardaMyDataStorage_staging",
                                              R"({"myDatas":{"VardaRush":{"score":"lots"}}})");
    VardaMyDataStorage storage(platform::Environment::Staging);
    storage.Load();
    EXPECT_TRUE(storage.IsEmpty());
    EXPECT_TRUE(storage.GetAllRankingUniqueIds().empty());
}

TEST_F(VardaMyDataTest, ReplacingOrTrimmingARecordForgetsItsSeason) {
    VardaMyDataStorage storage(platform::Environment::Staging);
    storage.Add("glimmerfall-race-v2", VardaMyData::Create(Season("glimmerfall-race-v2-1", 1)));
    storage.Add("VardaRush", VardaMyData::Create(Season("glimmerfall-rush-1", 1)));
    // Same event key, newer season: the record is replaced, and the old season id must leave the
    // lookup or it would still lead to this key.
    storage.Add("glimmerfall-race-v2", VardaMyData::Create(Season("glimmerfall-race-v2-2", 2)));
    EXPECT_FALSE(storage.GetKeyByRankingUniqueId("glimmerfall-race-v2-1-1"));
    EXPECT_EQ(storage.GetKeyByRankingUniqueId("glimmerfall-race-v2-2-2"), "glimmerfall-race-v2");
    // The rush season and the newer race; the replaced one no longer counts.
    EXPECT_EQ(storage.GetAllRankingUniqueIds().size(), 2u);

    // The server lists only the newer race's group: the rush record goes with its table entry.
    GetRankingDocumentsResult answer;
    // The id and the season number together have to match a stored record for it to be kept.
    answer.groups.push_back({});
    answer.groups.back().rankingId = "glimmerfall-race-v2-2";
    answer.groups.back().seasonNumber = 2;
    storage.TrimWithGetRankingDocumentsResponse(answer);
    EXPECT_EQ(storage.GetMyData("VardaRush"), nullptr);
    EXPECT_FALSE(storage.GetKeyByRankingUniqueId("glimmerfall-rush-1-1"));
    EXPECT_NE(storage.GetMyData("glimmerfall-race-v2"), nullptr);
}

TEST_F(VardaMyDataTest, ATeamBadgeThatCannotBeReadIsMinusOne) {
    using host::json::ParseOrThrow;
    using platform::MetaMap;
    struct Case {
        const char* teamInfo;
        int badge;
    };
    // A number in quotes still counts, so "6" gives 6. Missing metadata, a missing index and a
    // word all give -1, while the team itself is still read.
    for (const Case& c : {Case{R"({"teamId":"t","metaData":{"badgeIndex":4}})", 4},
                          Case{R"({"teamId":"t","metaData":{"badgeIndex":"6"}})", 6},
                          Case{R"({"teamId":"t","metaData":{}})", -1}, Case{R"({"teamId":"t"})", -1},
                          Case{R"({"teamId":"t","metaData":{"badgeIndex":"six"}})", -1}}) {
        const auto row = MakeRow("a", 1, 1, MetaMap{{"teamInfo", ParseOrThrow(c.teamInfo)}});
        const auto team = row->GetTeamInfo();
        ASSERT_TRUE(team) << c.teamInfo;
        EXPECT_EQ(team->TeamBadge(), c.badge) << c.teamInfo;
        EXPECT_EQ(team->teamName, "");
    }
    // Team info that is not an object gives no team at all, which differs from a team whose badge
    // is -1.
    EXPECT_FALSE(MakeRow("a", 1, 1, MetaMap{{"teamInfo", "none"}})->GetTeamInfo());
}

}  // namespace
