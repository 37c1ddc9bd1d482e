// Level difficulty labels per data set, and the dynamic difficulty decided from recent results.

#include "game/play/difficulty/level_difficulty.h"

#include <gtest/gtest.h>

#include "foundation/data/data_sets.h"
#include "game/economy/economy_run.h"
#include "game/economy/progress/player_info.h"
#include "game/economy/progress/user_level_data.h"
#include "host/core/json.h"

namespace {

using game::Difficulty;
using game::DynamicDifficultyHelper;
using game::LevelDifficultyHelper;
using kestrova::DynamicDifficulty;
constexpr auto EASY = DynamicDifficulty::EASY;
constexpr auto NORMAL = DynamicDifficulty::NORMAL;
constexpr auto HARD = DynamicDifficulty::HARD;

// Level 8 is in both tables, 9 in the master's alone and 10 in neither, so every step of the
// lookup shows: 8 takes the current set's 1 (HARD), 9 the master's 1, and 10 ends at NORMAL.
TEST(LevelDifficultyTest, TheCurrentSetWinsThenTheMasterSetThenNormal) {
    host::App app{{.virtualClock = true}};
    auto& helper = LevelDifficultyHelper::Instance();
    EXPECT_EQ(helper.GetLevelDifficulty(8), Difficulty::NORMAL);  // before the load
    const std::string current = foundation::DataSetManager::Instance().GetPostfix();
    helper.LoadTable("MASTER", R"({"8": 2, "9": 1, "20": 2})");
    // With MASTER as the current set this load is skipped, and level 8 keeps the master's 2, which
    // reads as VERY_HARD.
    if (current != "MASTER") helper.LoadTable(current, R"({"8": 1})");
    EXPECT_EQ(helper.GetLevelDifficulty(8), current == "MASTER" ? Difficulty::VERY_HARD : Difficulty::HARD);
    EXPECT_EQ(helper.GetLevelDifficulty(9), Difficulty::HARD);
    EXPECT_EQ(helper.GetLevelDifficulty(10), Difficulty::NORMAL);
    EXPECT_THROW(helper.LoadTable("MASTER", "{\"8\": "), host::json::Error);
}

TEST(DynamicDifficultyTest, TiersByLevel) {
    // The levels sit on both sides of the limits at 20, 100, 200 and 300, so a limit that slips by
    // one shows.
    const std::pair<int, int> tiers[] = {{0, 0},   {20, 0},  {21, 1},  {100, 1}, {101, 2},
                                         {200, 2}, {201, 3}, {300, 3}, {301, 4}};
    for (auto [level, tier] : tiers)
        EXPECT_EQ(DynamicDifficultyHelper::GetLevelTier(level), tier) << level;
}

TEST(DynamicDifficultyTest, ConsecutiveFailsDriftTowardsEasySoonerOnEarlyLevels) {
    struct Case {
        int tier, fails;
        std::optional<DynamicDifficulty> expected;
    };
    // An empty result means the fail count has no say, which is not the same as NORMAL. Tier 1
    // reaches EASY at 3 fails, tier 4 has no answer at 5 and needs 8, and tier 0 has none even at
    // 9.
    const Case cases[] = {{0, 9, std::nullopt}, {1, 1, std::nullopt}, {1, 2, NORMAL},       {1, 3, EASY},
                          {2, 4, NORMAL},       {2, 5, EASY},         {3, 3, std::nullopt}, {3, 4, NORMAL},
                          {3, 6, EASY},         {4, 5, std::nullopt}, {4, 7, NORMAL},       {4, 8, EASY}};
    for (const auto& c : cases)
        EXPECT_EQ(DynamicDifficultyHelper::DifficultyByFailCount(c.tier, c.fails), c.expected)
            << "tier " << c.tier << ", " << c.fails << " fails";
}

TEST(DynamicDifficultyTest, MovesLeftOnTheLastLevelDecideAndEasyNeedsEnoughFails) {
    struct Case {
        int tier, moves, fails;
        DynamicDifficulty expected;
    };
    // In tier 1, 4 moves left are NORMAL without a fail and EASY with one. What counts as few
    // moves shrinks with the tier: 2 can give EASY in tier 2 but stay NORMAL in tier 3, even after
    // 9 fails.
    const Case cases[] = {{0, 0, 99, NORMAL}, {0, 30, 0, NORMAL}, {1, 9, 0, HARD},   {1, 5, 0, NORMAL},
                          {1, 4, 0, NORMAL},  {1, 4, 1, EASY},    {2, 2, 1, NORMAL}, {2, 2, 2, EASY},
                          {2, 5, 0, HARD},    {3, 0, 5, EASY},    {3, 2, 9, NORMAL}, {4, 0, 6, NORMAL},
                          {4, 0, 7, EASY},    {4, 1, 9, NORMAL},  {4, 2, 0, HARD}};
    for (const auto& c : cases)
        EXPECT_EQ(DynamicDifficultyHelper::DifficultyByRemainMove(c.tier, c.moves, c.fails), c.expected)
            << "tier " << c.tier << ", " << c.moves << " moves, " << c.fails << " fails";
}

// Moves left are stored under the cleared level 30, straight fails under level 31. Nine moves in
// tier 1 give HARD; three fails then give EASY.
TEST(DynamicDifficultyTest, TheStoredRecordsOfTheLevelsAroundTheNextOneDecide) {
    test::EconomyRun run;
    game::PlayerInfo::SetHighestClearedLevelIndex(30);  // tier 1; level 31 is being played
    game::MoveCount::Set(30, 9);
    EXPECT_EQ(DynamicDifficultyHelper::TryGetDifficultyByFailCount(), std::nullopt);
    EXPECT_EQ(DynamicDifficultyHelper::GetDifficultyByPrevLevelRemainMove(game::MoveCount::Get(30), 0), HARD);
    game::StraightFailCount::Set(31, 3);
    EXPECT_EQ(DynamicDifficultyHelper::TryGetDifficultyByFailCount(), EASY);
}

}  // namespace
