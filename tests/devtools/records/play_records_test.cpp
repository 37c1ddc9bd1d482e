// Play records in the whole game against the services' real process: a recording adds one row a
// level finished by taps, with the sender's values, and nothing while no recording runs.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "custom/rules/config/game_initializer.h"
#include "custom/rules/config/rules_data.h"
#include "custom/rules/play/custom_play_game_controller.h"
#include "devtools/levels/level_sheets.h"
#include "devtools/records/play_log_sender.h"
#include "devtools/records/play_record_manager.h"
#include "devtools/support/tools_run.h"
#include "kestrova/model/settings/global_settings.h"
#include "kestrova/serializer/json_serializer.h"

namespace {

using devtools::PlayRecordHander;
using devtools::PlayRecordManager;

class PlayRecords : public devtools_test::ToolsRun {};

TEST_F(PlayRecords, ARecordingAddsOneRowAFinishedLevelWithTheSendersValues) {
    // A fresh install opens on level 1; the recording starts while it plays.
    ASSERT_TRUE(LaunchWithTools(false));
    ASSERT_TRUE(WaitForTaps(30));
    PlayRecordManager::Instance().StartRecord("tester:2026-12-29");
    const std::string document = PlayRecordHander::SheetId();
    ASSERT_TRUE(FramesUntilAnswered([&] { return Lines(SheetCsv(document, "tester:2026-12-29")) == 1; }));

    auto* controller = Controller();
    ASSERT_NE(controller, nullptr);
    const int initialMoves = controller->InitialAllowedMove();
    ASSERT_TRUE(PlayToEnd(true));
    // Bonus time may spend what was left afterwards; the row has the moves as the level ended.
    const int movesAtEnd = controller->AllowedMove();
    const int score = controller->Score();
    ASSERT_TRUE(FramesUntilAnswered([&] { return Lines(SheetCsv(document, "tester:2026-12-29")) == 2; }));

    const auto grid = devtools::csv::Read(SheetCsv(document, "tester:2026-12-29"));
    ASSERT_EQ(grid.size(), 2u);
    EXPECT_EQ(grid[0], (devtools::TableRow{"앱 버전", "레벨번호", "플레이타임", "별개수", "재시도",
                                           "예상실패횟수", "무브", "클리어시 남은 무브수",
                                           "실패시 남은 미션수", "다이나믹디피컬티", "피드백"}));
    const auto& row = grid[1];
    ASSERT_EQ(row.size(), 11u);
    EXPECT_EQ(row[10], "") << "the feedback column stays empty";
    EXPECT_FALSE(row[0].empty());
    EXPECT_EQ(row[1], "1");
    EXPECT_GT(std::stod(row[2]), 0.5);
    EXPECT_EQ(row[2].size() - row[2].find('.'), 3u) << "two decimals: " << row[2];
    const auto* scores =
        controller->GetGlobalSetting<kestrova::ScoreGlobalSetting>(kestrova::GlobalSettingIndex::SCORE);
    ASSERT_TRUE(scores && scores->parameter);
    int stars = 0;
    for (std::size_t s = 0; s < scores->parameter->scores.size() && s < 3; ++s)
        if (score >= scores->parameter->scores[s]) stars = static_cast<int>(s) + 1;
    EXPECT_EQ(row[3], std::to_string(stars));
    EXPECT_EQ(row[4], "0");
    EXPECT_EQ(row[5].size() - row[5].find('.'), 2u) << "one decimal: " << row[5];
    // Moves used and left as the level ended, before its bonus time spent the rest.
    EXPECT_EQ(std::stoi(row[6]) + std::stoi(row[7]), initialMoves);
    EXPECT_GE(std::stoi(row[7]), movesAtEnd);
    EXPECT_EQ(row[8], "") << "a won level has no mission left";
    EXPECT_EQ(row[9], std::to_string(controller->CurrentDynamicDifficulty().Value()));

    // Stopped, the next level adds nothing.
    PlayRecordManager::Instance().StopRecord();
    devtools::KestrovaPlayLogSender::SendLog(*controller, 3);
    FramesUntilAnswered([] { return false; }, 1);
    EXPECT_EQ(Lines(SheetCsv(document, "tester:2026-12-29")), 2);
}

// The shipped level 2 on a board of its own.
host::Ref<custom::CustomPlayGameController> LevelTwo(custom::CustomGameInitializer& initializer) {
    auto controller = host::MakeRef<custom::CustomPlayGameController>(initializer, nullptr, 5);
    std::ifstream in(std::filesystem::path(GF_SOURCE_DIR) / "content/levels/2.json", std::ios::binary);
    kestrova::json_level::Load(
        *controller, std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
    return controller;
}

TEST(PlayLogSender, RetriesFollowTheStartsOfOneLevelAndTheRowListsTheOpenMissions) {
    host::App app({.virtualClock = true});
    custom::LoadRulesTables();
    custom::CustomGameInitializer initializer;
    auto controller = LevelTwo(initializer);
    controller->StartGame();

    using devtools::KestrovaPlayLogSender;
    KestrovaPlayLogSender::Reset();
    std::vector<int> retries;
    for (const int level : {12, 12, 12, 13, 12}) {
        KestrovaPlayLogSender::StartLevel(level);
        retries.push_back(KestrovaPlayLogSender::BuildResult(*controller, 4)->retryCount);
    }
    EXPECT_EQ(retries, (std::vector<int>{0, 1, 2, 0, 0}));

    // Level 2 at its start: both goals open, 22 pieces each; four moves left of its limit.
    const auto row = KestrovaPlayLogSender::BuildResult(*controller, 4)->GetValue();
    EXPECT_EQ(row[1], "12");
    EXPECT_EQ(row[6], std::to_string(controller->InitialAllowedMove() - 4));
    EXPECT_EQ(row[7], "4");
    EXPECT_EQ(row[8], "NORMAL_PIECE:22,NORMAL_PIECE:22");
    EXPECT_EQ(row[3], "0") << "no score, no star";
    controller->DestroySelf();
}

// A later app in the same process (a relaunch) counts the retries of its levels from nothing.
TEST(PlayLogSender, ANewAppCountsRetriesAfresh) {
    using devtools::KestrovaPlayLogSender;
    const auto retriesAfterStarts = [](int starts) {
        host::App app({.virtualClock = true});
        custom::LoadRulesTables();
        custom::CustomGameInitializer initializer;
        auto controller = host::MakeRef<custom::CustomPlayGameController>(initializer, nullptr, 5);
        for (int i = 0; i < starts; ++i)
            KestrovaPlayLogSender::StartLevel(1);
        const int retries = KestrovaPlayLogSender::BuildResult(*controller, 0)->retryCount;
        controller->DestroySelf();
        return retries;
    };
    EXPECT_EQ(retriesAfterStarts(3), 2);
    EXPECT_EQ(retriesAfterStarts(1), 0);
}

// The play time is the game's clock, which the time-scale keys stretch: six seconds at ten
// times report a minute.
TEST(PlayLogSender, ThePlayTimeRunsOnTheScaledGameClock) {
    host::App app({.virtualClock = true});
    custom::LoadRulesTables();
    custom::CustomGameInitializer initializer;
    auto controller = host::MakeRef<custom::CustomPlayGameController>(initializer, nullptr, 5);
    using devtools::KestrovaPlayLogSender;
    KestrovaPlayLogSender::StartLevel(4);
    app.GetScheduler().SetTimeScale(10);
    for (int frame = 0; frame < 6 * 60; ++frame)
        app.RunFrame();
    EXPECT_NEAR(KestrovaPlayLogSender::BuildResult(*controller, 0)->playTime, 60.0, 0.5);
    controller->DestroySelf();
}

// Stars are the thresholds the score reaches; a star the level gives no threshold for is none.
TEST(PlayLogSender, TheStarsAreTheScoreThresholdsReached) {
    host::App app({.virtualClock = true});
    custom::LoadRulesTables();
    custom::CustomGameInitializer initializer;
    auto controller = LevelTwo(initializer);
    auto* scores =
        controller->GetGlobalSetting<kestrova::ScoreGlobalSetting>(kestrova::GlobalSettingIndex::SCORE);
    ASSERT_TRUE(scores && scores->parameter);
    struct Case {
        std::vector<int> thresholds;
        int score, stars;
    } cases[] = {{{100, 200, 300}, 0, 0},
                 {{100, 200, 300}, 99, 0},
                 {{100, 200, 300}, 100, 1},
                 {{100, 200, 300}, 250, 2},
                 {{100, 200, 300}, 301, 3},
                 {{100, 200}, 1000, 2},
                 {{}, 1000, 0}};
    int score = 0;
    for (const auto& c : cases) {
        scores->parameter->scores = c.thresholds;
        controller->AddScore(c.score - score);
        score = c.score;
        ASSERT_EQ(controller->Score(), c.score);
        EXPECT_EQ(devtools::KestrovaPlayLogSender::BuildResult(*controller, 0)->starCount, c.stars)
            << "score " << c.score << " over " << c.thresholds.size() << " thresholds";
    }
    controller->DestroySelf();
}

}  // namespace
