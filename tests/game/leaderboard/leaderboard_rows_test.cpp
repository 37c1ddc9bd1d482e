/*
 * Turns ranks into their display text, then reads the medal name back out of that same text, so
 * the two functions must agree on the tags.
 */
#include <gtest/gtest.h>

#include "game/leaderboard/leaderboard_table.h"

namespace {

using game::leaderboard::LeaderboardItem;

TEST(LeaderboardRows, RanksReadAsMedalsNumbersOrABound) {
    struct Case {
        int rank;
        // For rank 1 this swaps the named tag for <sprite=7>, which must still read back as
        // number_1.
        bool friendRow;
        const char* text;
        const char* medal;
    };
    // The bound passed below is inclusive: 1000 prints in full, 1001 becomes "1000+".
    const Case cases[] = {
        {0, false, "-", nullptr},
        {1, false, "<sprite name=\"number_1\">", "number_1"},
        {3, false, "<sprite name=\"number_3\">", "number_3"},
        {1, true, "<sprite=7>", "number_1"},
        {4, false, "4", nullptr},
        {1000, false, "1000", nullptr},
        {1001, false, "1000+", nullptr},
    };
    for (const Case& c : cases) {
        const std::string text = LeaderboardItem::SetRank(c.rank, 1000, true, c.friendRow);
        EXPECT_EQ(text, c.text) << c.rank;
        const auto medal = LeaderboardItem::MedalOf(text);
        EXPECT_EQ(medal.has_value(), c.medal != nullptr) << c.rank;
        // Reads the medal only when both sides have one; a mismatch has already failed above.
        if (medal && c.medal) EXPECT_EQ(*medal, c.medal);
    }
    EXPECT_EQ(LeaderboardItem::SetRank(1, 1000, false), "1") << "no medal asked for";
}

}  // namespace
