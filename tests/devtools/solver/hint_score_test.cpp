// The game's hint scoring of the solver's candidate moves, on the shipped bubble level: a move
// gains a score for each bubble its splash hits while the bubble goal is open, worth 100 with 20
// moves or fewer left and 20 above.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "custom/rules/config/game_initializer.h"
#include "custom/rules/config/rules_data.h"
#include "custom/rules/play/custom_play_game_controller.h"
#include "devtools/solver/hint_score_strategy.h"
#include "host/core/app.h"
#include "kestrova/serializer/json_serializer.h"
#include "kestrova/solver/solver_executor.h"
#include "kestrova/solver/strategies.h"

namespace {

TEST(HintScore, EachOpenGoalHitScoresMoreWithFewMovesLeftAndAMoveNextToBubblesGainsIt) {
    host::App app({.virtualClock = true});
    custom::LoadRulesTables();
    custom::CustomGameInitializer initializer;
    auto controller = host::MakeRef<custom::CustomPlayGameController>(initializer, nullptr, 3);
    std::ifstream in(std::filesystem::path(GF_SOURCE_DIR) / "content/levels/6.json", std::ios::binary);
    const std::string file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    kestrova::json_level::Load(*controller, file);
    controller->StartGame();

    devtools::CustomGetScoreByHintStrategy hint;
    kestrova::DefaultWeightStrategy weights;
    // Each candidate move (its input tiles) and its score.
    const auto scores = [&](int movesLeft) {
        controller->SetAllowedMove(movesLeft);
        std::map<std::vector<int>, int> found;
        for (const auto& choice : kestrova::SolverExecutor::GetAvailableChoices(*controller, hint, weights))
            found[choice.inputs] = choice.score;
        return found;
    };
    const auto few = scores(10);
    const auto many = scores(25);
    ASSERT_EQ(few.size(), many.size());
    ASSERT_FALSE(few.empty());
    int movesWithHits = 0;
    for (const auto& [inputs, score] : few) {
        ASSERT_TRUE(many.count(inputs));
        // 100 against 20 a hit: the difference is a whole number of hits, and none lowers a score.
        const int difference = score - many.at(inputs);
        EXPECT_EQ(difference % 80, 0);
        EXPECT_GE(difference, 0);
        movesWithHits += difference > 0;
    }
    EXPECT_GT(movesWithHits, 0) << "some group lies next to a bubble";
    EXPECT_EQ(hint.ClearScore(), 2147483647);
    controller->DestroySelf();
}

}  // namespace
