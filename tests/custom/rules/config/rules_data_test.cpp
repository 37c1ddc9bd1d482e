// The shipped tables read through the engine's own loaders, whole and without a logged error.

#include "custom/rules/config/rules_data.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "custom/rules/config/game_initializer.h"
#include "custom/rules/config/game_parameters.h"
#include "host/core/app.h"
#include "host/core/json.h"
#include "host/core/resources.h"
#include "kestrova/model/config/configuration.h"
#include "kestrova/model/score/score_tables.h"
#include "support/log_capture.h"

namespace {

using namespace kestrova;
using custom::GameParametersManager;

// Each test gets its own App, and the services and tables a test asks for belong to it. The log
// member is declared second, so it is built once the app is up and goes away before the app does.
struct RulesData : ::testing::Test {
    host::App app{{.virtualClock = true}};
    test::LogCapture log;
};

TEST_F(RulesData, ScoreTablesAndEngineConfigurationLoadWhole) {
    auto& tables = app.Service<ScoreTables>();
    tables.LoadAll(custom::RulesTextResources());
    // These stop the test at the first missing table, because the score lookups below only mean
    // something on loaded ones.
    ASSERT_TRUE(tables.variables.IsLoaded());
    ASSERT_TRUE(tables.entityScores.IsLoaded());
    ASSERT_TRUE(tables.missionScores.IsLoaded());
    for (auto key :
         {ScoreVariableKey::BonusScore, ScoreVariableKey::StarCriteria2, ScoreVariableKey::StarCriteria3})
        EXPECT_NO_THROW(tables.variables.GetValue(key));
    // A third star asks for more than a second.
    EXPECT_LT(tables.variables.GetValue(ScoreVariableKey::StarCriteria2),
              tables.variables.GetValue(ScoreVariableKey::StarCriteria3));

    // Every kind the game can place has its own row, so no score falls back to the normal piece's.
    const auto rows = host::json::ParseOrThrow(
        *app.Service<host::Resources>().LoadText("data/Deririvid/EntityScores_Match3"));
    // A set answers whether a kind has a row at all. A count of 1 therefore does not show that the
    // row is the only one for that kind.
    std::set<std::string> listed;
    for (const auto& row : rows.Items())
        listed.insert(*row.Find("EntityIndex")->GetString());
    custom::CustomGameInitializer initializer;
    for (const auto& [index, prototype] : initializer.EntityTemplates())
        EXPECT_EQ(listed.count(EntityIndexName(index)), 1u) << EntityIndexName(index);

    // This utility is local to the test and is handed the game's text resources before the current
    // configuration is asked for.
    ConfigurationUtility configs;
    configs.SetResources(custom::RulesTextResources());
    const Configuration& config = configs.GetCurrentConfiguration();
    for (auto difficulty : {DynamicDifficulty::EASY, DynamicDifficulty::NORMAL, DynamicDifficulty::HARD}) {
        const auto& cascading = config.GetCascadingConfig(difficulty);
        // The options must exist before a rate is looked up among them. The lowest 32-bit value is
        // read here as "no option matched", so 99 moves left has to land in some option.
        ASSERT_FALSE(cascading.options.empty());
        // Some option covers any number of moves left.
        EXPECT_NE(cascading.RateFor(99), std::numeric_limits<std::int32_t>::min());
        // Only the presence of an entry for the difficulty is checked, not its ratio.
        EXPECT_EQ(config.normalPieceHighRatio.count(difficulty), 1u);
    }
    // Kept for the end so that it covers every load above: the score tables, the initializer's
    // templates and the configuration.
    EXPECT_TRUE(log.Errors().empty());
}

// This test and the one for a missing asset both depend on Instance() reading for their own App
// when they run in one process.
TEST_F(RulesData, TuningAssetReadsWithItsCurves) {
    const GameParametersManager& parameters = GameParametersManager::Instance();
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_FALSE(parameters.bounces.empty());
    // A curve needs at least a first and a last point to describe a change, hence two or more
    // entries.
    for (const auto& bounce : parameters.bounces)
        EXPECT_GE(bounce.modifier.size(), 2u);
    EXPECT_GT(parameters.endDropSpeed, parameters.startDropSpeed);
    EXPECT_GT(parameters.matchDelay, 0);
    // The same object on every access.
    EXPECT_EQ(&parameters, &GameParametersManager::Instance());
}

TEST_F(RulesData, TuningAssetFallsBackFieldByField) {
    // The tables come first because a text without a bonus score takes its value from them.
    app.Service<ScoreTables>().LoadAll(custom::RulesTextResources());
    // FromText reads the given string instead of the shipped asset. Only two fields are set, so
    // every other field read below shows a default.
    const auto asset =
        GameParametersManager::FromText(R"({"matchDelay": 120, "missionMoveEase": "OutBack"})");
    EXPECT_EQ(asset.matchDelay, 120);
    EXPECT_EQ(asset.missionMoveEase, custom::ParameterEase::OutBack);
    EXPECT_FLOAT_EQ(asset.dropAcceleration, 2000);
    // Without a value of its own the bonus score is the score tables'.
    EXPECT_EQ(asset.bonusScore,
              static_cast<int>(app.Service<ScoreTables>().variables.GetValue(ScoreVariableKey::BonusScore)));
    // A field that is absent falls back quietly, but one of the wrong type throws.
    EXPECT_THROW(GameParametersManager::FromText(R"({"matchDelay": "soon"})"), foundation::JsonError);
}

TEST_F(RulesData, TuningAssetMissingIsLoggedAndDefaultsServe) {
    // The root moves to a directory without the asset before the first Instance() call, since that
    // call is the one that looks for the file.
    app.Service<host::Resources>().SetRoot(::testing::TempDir());
    const GameParametersManager& parameters = GameParametersManager::Instance();
    EXPECT_EQ(parameters.matchDelay, 300);
    // One message for the whole asset, not one for each field that fell back.
    EXPECT_EQ(log.Errors().size(), 1u);
}

TEST_F(RulesData, EveryShippedLevelHasADifficultyLabel) {
    const auto text = app.Service<host::Resources>().LoadText("data/MASTER/LevelsDifficulty");
    ASSERT_TRUE(text);
    const host::json::Value table = host::json::ParseOrThrow(*text);
    ASSERT_TRUE(table.IsObject());
    std::set<int> levels;
    int hard = 0;
    for (const auto& member : table.Members()) {
        // Member keys are level numbers written as text. One that does not start with a number
        // makes std::stoi throw, which fails the test.
        levels.insert(std::stoi(member.key));
        ASSERT_TRUE(member.value.IsInteger()) << member.key;
        const auto label = member.value.AsInt();
        EXPECT_TRUE(label >= 0 && label <= 2) << member.key;
        // Adds one for a label of 1 or 2 and nothing for 0.
        hard += label > 0;
    }
    // The three checks together rule out gaps: 60 distinct numbers with 1 as the lowest and 60 as
    // the highest must be 1 to 60. If level 7 were swapped for 61, the size would still fit but
    // the highest would not.
    EXPECT_EQ(levels.size(), 60u);
    EXPECT_EQ(*levels.begin(), 1);
    EXPECT_EQ(*levels.rbegin(), 60);
    EXPECT_GT(hard, 0);
}

}  // namespace
