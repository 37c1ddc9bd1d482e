#include <gtest/gtest.h>

#include "kestrova/model/settings/global_settings.h"
#include "kestrova/rules/colour_strategies.h"
#include "kestrova/rules/random_colour_calculators.h"
#include "kestrova/support/board_fixture.h"

namespace {

using namespace kestrova;
using test::Board;

TEST(ProbabilityCounter, DrawsOnlyWeightedValuesAndListsEachOnceInWeightedOrder) {
    auto board = Board::Build({"R"});
    ProbabilityCounter<int> counter(*board.controller, {{100, 0}, {100, 1}, {0, 2}, {-5, 3}, {100, 4}});
    EXPECT_EQ(counter.accumulatedProbability, 300);
    for (int i = 0; i < 200; ++i) {
        const int value = counter.Get();
        EXPECT_TRUE(value == 0 || value == 1 || value == 4) << value;
    }
    std::vector<int> all;
    counter.GetAllProbabilities(all);
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<int>{0, 1, 4}));
    EXPECT_FALSE(counter.IsValid());
    EXPECT_THROW(counter.Get(), std::logic_error);
}

// A board whose level has the normal-piece weights of the engine's built-in configuration.
Board WeightedBoard(std::initializer_list<std::string> rows, int seed = 42) {
    Board board;
    board.initializer = std::make_unique<test::TestInitializer>();
    board.initializer->globalSettings.push_back(host::MakeRef<NormalPieceGlobalSetting>(*board.initializer));
    board.controller = host::MakeRef<test::TestPlayController>(*board.initializer, nullptr, seed);
    Board::Fill(*board.controller, rows);
    return board;
}

TEST(ColorCalculator, ExcludingEveryColourDrawsAsIfNothingWereExcluded) {
    auto board = WeightedBoard({"R"});
    const int colours = static_cast<int>(board.initializer->colorNames.size());
    std::vector<ColorIndex> all;
    for (int c = 0; c < colours; ++c)
        all.emplace_back(c);
    std::vector<ColorIndex> allButTwo(all);
    allButTwo.erase(allButTwo.begin() + 2);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(ColorCalculator::CalculateRandomColor(*board.controller, &allButTwo), ColorIndex(2));
        EXPECT_TRUE(ColorCalculator::CalculateRandomColor(*board.controller, &all).IsReal());
    }
}

TEST(RandomColorCalculator, TheSameSeedGivesTheSameRealColours) {
    std::vector<std::vector<std::string>> runs;
    for (int run = 0; run < 2; ++run) {
        auto board = WeightedBoard({"R R R", "R R R"}, 7);
        for (const auto& tile : board.controller->Tiles())
            dynamic_cast<IColor*>(tile->Piece())->SetColor(ColorIndex::RANDOM);
        SameMatchRandomColorCalculator calculator;
        calculator.Calculate(*board.controller);
        runs.push_back(board.Render());
        for (const auto& tile : board.controller->Tiles())
            EXPECT_TRUE(tile->Piece()->GetColor().IsReal());
    }
    EXPECT_EQ(runs[0], runs[1]);
}

}  // namespace
