/*
 * Checks how score tables are read from JSON text and what a lookup gives when a row, a key or a
 * whole table is absent. The tests feed the loaders through a function that maps a path to its
 * text, so no real resources are needed, and captured log lines show which gaps are reported.
 */
#include "kestrova/model/score/score_tables.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/log_capture.h"

namespace {

using namespace kestrova;

// Builds an in-memory text source that owns its map. The optional counter is borrowed and must
// outlive the returned function.
TextResources Texts(std::map<std::string, std::string> texts, int* reads = nullptr) {
    return [texts = std::move(texts), reads](std::string_view path) -> std::optional<std::string> {
        // Counts every request, including those for a path that is not there.
        if (reads) ++*reads;
        const auto found = texts.find(std::string(path));
        if (found == texts.end()) return std::nullopt;
        return found->second;
    };
}

TEST(EntityScores, AKindWithoutARowTakesTheNormalPiecesScores) {
    test::LogCapture log;
    EntityScoreManager scores;
    scores.Load(Texts({{"Deririvid/EntityScores_Match3", R"([
        {"EntityIndex": "NORMAL_PIECE", "HitScore": 10, "DestroyScore": 20, "CreateScore": 1},
        {"EntityIndex": 7, "HitScore": 40, "DestroyScore": 50, "Unknown": true},
        {"entityindex": 7, "hitscore": 60},
        {"EntityIndex": 1004, "DestroyScore": 70}
    ])"}}));
    ASSERT_TRUE(scores.IsLoaded());
    // This kind has no row of its own, so the normal piece's 10 is used.
    EXPECT_EQ(scores.GetHitScore(EntityIndex::MOVABLE_BLOCKER_PIECE), 10);
    EXPECT_EQ(scores.GetDestroyScore(EntityIndex::NORMAL_PIECE), 20);
    EXPECT_EQ(scores.GetCreateScore(EntityIndex::NORMAL_PIECE), 1);
    // The later row for kind 7 replaces the earlier one whole.
    EXPECT_EQ(scores.GetHitScore(EntityIndex::FIXED_BLOCKER_PIECE), 60);
    // The replacing row names no destroy score, so the result is 0; neither the earlier row's 50
    // nor the normal piece's 20 shows through.
    EXPECT_EQ(scores.GetDestroyScore(EntityIndex::FIXED_BLOCKER_PIECE), 0);
    EXPECT_EQ(scores.GetScore(EntityIndex::NORMAL_PIECE, EntityScoreManager::ScoreType::None), 0);
    // Far kind numbers: one with a row, one past the last row, and none at all.
    EXPECT_EQ(scores.GetDestroyScore(EntityIndex::REVERSE_GRAVITY_EXIT_PORTAL), 70);
    EXPECT_EQ(scores.GetDestroyScore(EntityIndex::TILE_MODIFIER), 20);
    EXPECT_EQ(scores.GetDestroyScore(EntityIndex::NONE), 20);
    EXPECT_TRUE(log.Lines().empty());
}

TEST(EntityScores, WithoutANormalPieceRowAMissingKindIsLoggedAndScoresNothing) {
    test::LogCapture log;
    EntityScoreManager scores;
    scores.Load(Texts({{"Deririvid/EntityScores_Match3", R"([{"EntityIndex": 7, "DestroyScore": 50}])"}}));
    EXPECT_EQ(scores.GetDestroyScore(EntityIndex::BOMB_PIECE), 0);
    // With no normal piece row to fall back on, the lookup gives 0 and logs a single error naming
    // the score and the kind.
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(log.Errors()[0].message,
              "Missing DestroyScore of <color=lime>BOMB_PIECE</color>. Please renew EntityScores_Match3.");
}

TEST(ScoreTables, AMissingTableIsLoggedAndTriedAgainButALoadedOneIsNeverReread) {
    test::LogCapture log;
    int reads = 0;
    ScoreTables tables;
    tables.LoadAll(Texts({}, &reads));
    // One request for each of the three tables, all of them misses.
    EXPECT_EQ(reads, 3);
    EXPECT_FALSE(tables.entityScores.IsLoaded());
    EXPECT_FALSE(tables.missionScores.IsLoaded());
    EXPECT_FALSE(tables.variables.IsLoaded());
    EXPECT_TRUE(log.Contains("Not Found Deririvid/EntityScores_Match3. Please Download EntityScores_Match3"));
    EXPECT_TRUE(
        log.Contains("Not Found Deririvid/MissionScores_Match3. Please Download MissionScores_Match3"));
    EXPECT_TRUE(
        log.Contains("Not Loaded Deririvid/ScoreVariables_Match3. Please Download ScoreVariables_Match3"));
    // A table that was never loaded answers with kNoScore, while the loaded but empty one at the
    // end of this test answers 0.
    EXPECT_EQ(tables.variables.GetValue(ScoreVariableKey::BonusScore), kNoScore);
    EXPECT_EQ(tables.entityScores.GetEntityScore({}), kNoScore);

    // An empty array is a valid table and counts as loaded. Variable keys may be given by name or
    // number, and the second row for key 3 wins with 4.
    const auto full = Texts({{"Deririvid/EntityScores_Match3", "[]"},
                             {"Deririvid/MissionScores_Match3", "[]"},
                             {"Deririvid/ScoreVariables_Match3", R"([{"Key": "BonusScore", "Value": 1.5},
                                                                     {"Key": 3, "Value": 2}, {"Key": 3, "Value": 4}])"}},
                            &reads);
    reads = 0;
    tables.LoadAll(full);
    EXPECT_EQ(reads, 3);
    tables.LoadAll(full);
    // Still 3 after the second load, as loaded tables are not requested again.
    EXPECT_EQ(reads, 3);
    EXPECT_EQ(tables.variables.GetValue(ScoreVariableKey::BonusScore), 1.5f);
    EXPECT_EQ(tables.variables.GetValue(ScoreVariableKey::StarCriteria3), 4.0f);
    // Once the table is loaded, a key without a row throws instead of giving kNoScore.
    EXPECT_THROW((void)tables.variables.GetValue(ScoreVariableKey::StarCriteria2), std::out_of_range);
    EXPECT_EQ(tables.entityScores.GetEntityScore({}), 0.0f);
}

TEST(ScoreTables, MalformedTablesReachTheCaller) {
    // In turn: rows that are not objects, an object in place of the array, an unknown kind name,
    // text where a number belongs, and JSON that breaks off.
    for (const char* text : {"[1, 2]", R"({"EntityIndex": 1})", R"([{"EntityIndex": "NO_SUCH_KIND"}])",
                             R"([{"HitScore": "ten"}])", "[{"}) {
        EntityScoreManager scores;
        EXPECT_ANY_THROW(scores.Load(Texts({{"Deririvid/EntityScores_Match3", text}}))) << text;
        // A failed load leaves the manager unloaded, so half-read rows never pass for a finished
        // table.
        EXPECT_FALSE(scores.IsLoaded());
    }
}

}  // namespace
