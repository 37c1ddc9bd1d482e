/*
 * Pins down the league's small rules with hand-built data: choosing a tier and a season, reading a
 * leaderboard row, and turning times, ranks and badge indexes into display strings. Most tests run
 * a table of cases through one function and stream the input into the failure message. Nothing is
 * shared between tests, so their order does not matter.
 */
#include "game/competitive/league_rules.h"

#include <gtest/gtest.h>

#include "game/competitive/event_leaderboard.h"
#include "game/competitive/league_screens.h"
#include "host/core/json.h"

namespace {

using namespace game::league;
using platform::varda::LeaderboardValue;
using platform::varda::RankingDocument;

// Tiers count from one: in {50, 99, 150} the second threshold is the first to reach 99, giving
// tier 2. When none does, the tier is one past the list, so {10, 20} gives 3 and an empty list
// gives 1.
TEST(LeagueRules, TheTierIsTheFirstThresholdReachingLevel99) {
    struct Case {
        std::vector<int> thresholds;
        int tier;
    };
    for (const Case& c : {Case{{50, 99, 150}, 2}, Case{{100, 200}, 1}, Case{{10, 20}, 3}, Case{{}, 1}}) {
        RankingDocument document;
        document.tierClassificationInfo = c.thresholds;
        EXPECT_EQ(VardaLeagueUser().GetTier(document), c.tier) << c.thresholds.size();
    }
}

TEST(LeagueRules, TheFirstLeagueSeasonInListOrderIsTheLeagues) {
    std::vector<RankingDocument> offered(3);
    offered[0].rankingType = "rush";
    offered[1].rankingType = "league";
    offered[1].rankingId = "first";
    offered[2].rankingType = "league";
    offered[2].rankingId = "second";
    // Asserted, not expected, because the next line dereferences the result.
    ASSERT_TRUE(VardaLeagueUser().SelectRanking(offered));
    EXPECT_EQ(VardaLeagueUser().SelectRanking(offered)->rankingId, "first");
    EXPECT_FALSE(VardaLeagueUser().SelectRanking({offered[0]}));
}

TEST(LeagueRules, ARowReadsItsTeamFromItsMetaData) {
    struct Case {
        const char* metaData;
        bool hasTeam;
        int badge;
        const char* teamName;
    };
    // A blank teamId means no team, though the name is still read. The badge is -1 when teamInfo
    // carries no badgeIndex, but 0 when teamInfo itself is absent.
    const Case cases[] = {
        {R"({"teamInfo": {"teamId": "t-1", "teamName": "Owls"}})", true, -1, "Owls"},
        {R"({"teamInfo": {"teamId": "t-1", "teamName": "Owls", "metaData": {"badgeIndex": "4"}}})", true, 4,
         "Owls"},
        {R"({"teamInfo": {"teamId": "  ", "teamName": "Nobody"}})", false, -1, "Nobody"},
        {R"({"other": 1})", false, 0, ""},
    };
    for (const Case& c : cases) {
        LeaderboardValue value;
        value.userId = "u-1";
        value.score = 7;
        const host::json::Value meta = host::json::ParseOrThrow(c.metaData);
        for (const auto& member : meta.Members())
            value.metaData[member.key] = member.value;
        host::Ref<LeagueItemData> row = LeagueItemData::Create("Mia", value, 3);
        EXPECT_EQ(row->HasTeam, c.hasTeam) << c.metaData;
        EXPECT_EQ(row->TeamBadgeIndex, c.badge) << c.metaData;
        EXPECT_EQ(row->TeamName(), c.teamName) << c.metaData;
        EXPECT_EQ(row->Score(), 7);
        EXPECT_EQ(row->Rank(), 3);
    }
}

TEST(LeagueScreens, CountdownsAndRanksReadAsTheScreensShowThem) {
    using host::TimeSpan;
    EXPECT_EQ(LeagueTimerHolder::Format(TimeSpan::FromHours(26)), "1D 02h");
    // One second short of a day, the last value still shown as a clock; from 24 hours on, minutes
    // and seconds are dropped.
    EXPECT_EQ(LeagueTimerHolder::Format(TimeSpan::FromSeconds(23 * 3600 + 59 * 60 + 59)), "23:59:59");
    EXPECT_EQ(LeagueTimerHolder::Format(TimeSpan::FromSeconds(5 * 3600 + 3 * 60 + 9)), "05:03:09");
    EXPECT_EQ(LeagueTimerHolder::Format(TimeSpan::FromDays(3) + TimeSpan::FromHours(5)), "3D 05h");

    struct Case {
        int rank, max;
        bool medal;
        const char* text;
    };
    // The cap is inclusive: 1000 prints as itself and 1001 becomes "1000+". A max of -1 leaves
    // rank 5000 uncapped, and rank 0 shows a dash.
    for (const Case& c :
         {Case{0, 1000, false, "-"}, Case{1, 1000, false, "1"}, Case{2, 1000, true, "<sprite=8>"},
          Case{1000, 1000, false, "1000"}, Case{1001, 1000, false, "1000+"}, Case{5000, -1, false, "5000"}})
        EXPECT_EQ(LeagueItem::SetRank(c.rank, c.max, c.medal), c.text) << c.rank;
}

TEST(LeagueScreens, TeamBadgesAreOneBasedWithTwoDigits) {
    EXPECT_EQ(game::TeamDelegate::TeamBadgeSpriteName(0), "img_teamBadge_01");
    EXPECT_EQ(game::TeamDelegate::TeamBadgeSpriteName(9), "img_teamBadge_10");
    // A row's -1 for a missing badge maps to number 00.
    EXPECT_EQ(game::TeamDelegate::TeamBadgeSpriteName(-1), "img_teamBadge_00");
}

}  // namespace
