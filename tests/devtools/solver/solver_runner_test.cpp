// The solver runner in the running game: level lists, plays per level, moving on after a win,
// stopping, and the rows it writes into the services' sheets; then the game's own handler over
// all 60 levels.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "devtools/levels/level_sheets.h"
#include "devtools/solver/solver_config.h"
#include "devtools/solver/solver_handler.h"
#include "devtools/solver/solver_manager.h"
#include "devtools/support/tools_run.h"

namespace {

using devtools::ParseLevelList;
using devtools::SolverManager;
using devtools::SolverSetting;

TEST(SolverLevelList, ItemsAndRangesGiveTheIndicesInOrder) {
    const struct {
        const char* text;
        std::vector<int> levels;
    } cases[] = {
        {"1-3,7", {1, 2, 3, 7}},
        {"5-", {5, 6, 7, 8}},  // an open end is the last level index
        {"-4", {1, 2, 3, 4}},
        {"x,2", {2}},
        {" 3 , 3", {3, 3}},  // blanks around a number, duplicates kept
        {"a-b", {1, 2, 3, 4, 5, 6, 7, 8}},
        {"", {}},
        {"9-7", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseLevelList(c.text, 8), c.levels) << c.text;
}

// Plays nothing: each play reports at once, cleared on the plays `wins` names.
class ScriptedHandler : public devtools::ISolverHandler {
  public:
    int GetLastLevelIndex() override { return 100; }
    void StartLevel(int levelIndex) override { level = levelIndex; }
    void StartSolver() override {
        started.push_back(level);
        if (silent) return;
        const int tryNumber = SolverManager::Instance().CurrentPlayCount() + 1;
        auto row = host::MakeRef<devtools::SheetHeaderRow>(
            std::vector<std::string>{std::to_string(level), std::to_string(tryNumber)});
        row->levelIndex = level;
        SolverManager::Instance().OnLevelFinished(wins.count(level) > 0, row);
    }
    void StopSolver() override { ++stops; }
    std::string GetGoogleSheetId() override { return "runner-test"; }

    int level = 0;
    std::vector<int> started;
    std::set<int> wins;
    bool silent = false;  // a play that never reports
    int stops = 0;
};

class SolverRunner : public devtools_test::ToolsRun {
  protected:
    // Runs the setting with the handler to its end, and the sheet's rows to the services.
    ::testing::AssertionResult Run(const SolverSetting& setting, int expectedLines) {
        auto& manager = SolverManager::Instance();
        manager.SetSolverHandler(handler,
                                 host::MakeRef<devtools::SheetHeaderRow>(std::vector<std::string>{"L", "T"}));
        manager.StartSolver(setting);
        if (!FramesUntilAnswered([&] { return !manager.IsActive; }))
            return ::testing::AssertionFailure() << "the run never ended";
        if (expectedLines >= 0 && !FramesUntilAnswered([&] {
                return Lines(SheetCsv("runner-test", setting.sheetName)) == expectedLines;
            }))
            return ::testing::AssertionFailure() << "the sheet holds:\n"
                                                 << SheetCsv("runner-test", setting.sheetName);
        return ::testing::AssertionSuccess();
    }
    host::Ref<ScriptedHandler> handler = host::MakeRef<ScriptedHandler>();
};

TEST_F(SolverRunner, EachLevelIsPlayedItsCountAndEveryPlayLandsAsARowBelowTheHeader) {
    ASSERT_TRUE(LaunchWithTools(true));
    ASSERT_TRUE(Run(SolverSetting("three", "1-2,5", false, 0, false, 3, 1), 10));
    EXPECT_EQ(handler->started, (std::vector<int>{1, 1, 1, 2, 2, 2, 5, 5, 5}));
    EXPECT_EQ(SheetCsv("runner-test", "three"),
              "L,T\r\n1,1\r\n1,2\r\n1,3\r\n2,1\r\n2,2\r\n2,3\r\n5,1\r\n5,2\r\n5,3\r\n");
    EXPECT_EQ(handler->stops, 1);

    // A second run into the same sheet goes on below the first run's rows, the header rewritten.
    handler->started.clear();
    handler->wins = {1};
    ASSERT_TRUE(Run(SolverSetting("three", "1-2", false, 0, true, 2, 1), 13));
    EXPECT_EQ(handler->started, (std::vector<int>{1, 2, 2}));  // a win moves on at once
    EXPECT_EQ(SheetCsv("runner-test", "three"),
              "L,T\r\n1,1\r\n1,2\r\n1,3\r\n2,1\r\n2,2\r\n2,3\r\n5,1\r\n5,2\r\n5,3\r\n1,1\r\n2,1\r\n2,2\r\n");

    // Gathered rows go in blocks of two levels, each at its own row.
    handler->started.clear();
    handler->wins.clear();
    SolverManager::Instance().SendLogLevelCount = 2;
    ASSERT_TRUE(Run(SolverSetting("blocks", "4-6", false, 0, false, 2, 1), 7));
    SolverManager::Instance().SendLogLevelCount = 1;
    EXPECT_EQ(SheetCsv("runner-test", "blocks"), "L,T\r\n4,1\r\n4,2\r\n5,1\r\n5,2\r\n6,1\r\n6,2\r\n");
}

TEST_F(SolverRunner, AnEmptyListEndsAtOnceABlankNameWritesNothingAndAStopDropsTheLateReport) {
    ASSERT_TRUE(LaunchWithTools(true));
    // Nothing to play: the sheet and its header are made, the handler is told to stop.
    ASSERT_TRUE(Run(SolverSetting("empty", "x", false, 0, false, 1, 1), 1));
    EXPECT_TRUE(handler->started.empty());
    EXPECT_EQ(handler->stops, 1);

    ASSERT_TRUE(Run(SolverSetting("  ", "1-3", false, 0, false, 1, 1), -1));
    EXPECT_EQ(handler->started, (std::vector<int>{1, 2, 3}));
    FramesUntilAnswered([] { return false; }, 0.5);
    EXPECT_EQ(Get("/sheets/csv?sheetId=runner-test&sheetName=%20%20"), "");

    // A random five of a hundred: five different levels.
    handler->started.clear();
    ASSERT_TRUE(Run(SolverSetting("random", "1-100", true, 5, false, 1, 1), 6));
    EXPECT_EQ(std::set<int>(handler->started.begin(), handler->started.end()).size(), 5u);

    // Stopped during a play, whose report comes too late.
    handler->started.clear();
    handler->silent = true;
    auto& manager = SolverManager::Instance();
    manager.StartSolver(SolverSetting("stopped", "1-3", false, 0, false, 1, 1));
    ASSERT_TRUE(FramesUntilAnswered([&] { return Lines(SheetCsv("runner-test", "stopped")) == 1; }));
    manager.StopSolver();
    manager.OnLevelFinished(true, host::MakeRef<devtools::SheetHeaderRow>(std::vector<std::string>{"late"}));
    FramesUntilAnswered([] { return false; }, 0.5);
    EXPECT_EQ(handler->started, (std::vector<int>{1}));
    EXPECT_EQ(SheetCsv("runner-test", "stopped"), "L,T\r\n");
}

TEST_F(SolverRunner, AllSixtyLevelsLandAsRowsTheSameSeedGivesTheSameRowsAndAMissingLevelIsReported) {
    ASSERT_TRUE(LaunchWithTools(true));
    auto& manager = SolverManager::Instance();
    const auto sheet = devtools::SolverHandler::SheetId();
    devtools::SolverConfigHelper::SetWithView(false);
    devtools::SolverConfigHelper::SetSeed(7);
    const auto run = [&](const std::string& name, const std::string& levels, int lines) {
        manager.StartSolver(SolverSetting(name, levels, false, 0, false, 2, 1));
        EXPECT_TRUE(FramesUntilAnswered([&] { return !manager.IsActive; }, 120)) << levels;
        EXPECT_TRUE(FramesUntilAnswered([&] { return Lines(SheetCsv(sheet, name)) == lines; }, 30))
            << SheetCsv(sheet, name);
    };
    // Level index 60 asks for the file 61, which the game does not have.
    run("all", "0-60", 121);
    const std::string all = SheetCsv(sheet, "all");
    EXPECT_EQ(all.substr(0, all.find("\r\n")),
              "RepoId,AppVersion,LevelIndex,TryNumber,EndResult,InitialMoveCount,UsedMoveCount,ShuffleCount,"
              "LeftMissions,LeftEntities,MoveCoordinates,StarCount,DynamicDifficulty");
    const auto rows = devtools::csv::Read(Body(all));
    ASSERT_EQ(rows.size(), 120u);
    int won = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        ASSERT_EQ(row.size(), 13u);
        EXPECT_EQ(row[0], "glimmerfall");
        EXPECT_EQ(row[2], std::to_string(i / 2));
        EXPECT_EQ(row[3], std::to_string(i % 2 + 1));
        EXPECT_TRUE(row[4] == "WIN" || row[4] == "MOVE" || row[4] == "TIME_BOMB") << row[4];
        EXPECT_LE(std::stoi(row[6]), std::stoi(row[5]));
        EXPECT_EQ(row[4] == "WIN", row[8].empty()) << "a won play leaves no mission";
        won += row[4] == "WIN";
    }
    // Most plays of the shipped levels are won even without extra moves.
    EXPECT_GT(won, 60);
    bool reported = false;
    for (const auto& line : log.Errors())
        reported = reported || line.message.find("level 60 cannot be played") != std::string::npos;
    EXPECT_TRUE(reported);

    run("again", "0-60", 121);
    EXPECT_EQ(Body(SheetCsv(sheet, "again")), Body(all));
    // Split in two runs into one sheet: the second goes on below the first, and the rows are the same.
    run("split", "0-29", 61);
    run("split", "30-60", 121);
    EXPECT_EQ(Body(SheetCsv(sheet, "split")), Body(all));
    // Another seed plays differently.
    devtools::SolverConfigHelper::SetSeed(8);
    run("other", "0-60", 121);
    EXPECT_NE(Body(SheetCsv(sheet, "other")), Body(all));
}

}  // namespace
