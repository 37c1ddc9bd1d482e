/*
 * Checks how random colours are drawn from weights, on small boards whose controllers are built
 * from a fixed seed. WeightedBoard supplies the level's weights, the strategies read them through
 * the board's controller, and the tests look at the stream of colours that comes out. Where a
 * quicker way of drawing is tested, it runs beside WeighingEverySpawn on a second board of the
 * same seed. Equal streams then mean equal weights and equal use of the random numbers, since one
 * number more or less on either side would shift the draws after it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

#include "kestrova/model/config/configuration.h"
#include "kestrova/model/settings/global_settings.h"
#include "kestrova/rules/colour_strategies.h"
#include "kestrova/rules/random_colour_calculators.h"
#include "kestrova/support/board_fixture.h"

namespace {

using namespace kestrova;
using test::Board;

TEST(ProbabilityCounter, DrawsOnlyWeightedValuesAndListsEachOnceInWeightedOrder) {
    auto board = Board::Build({"R"});
    // Weights of zero or below add nothing to the total: 100 + 100 + 100 gives 300, and the -5 is
    // not subtracted.
    ProbabilityCounter<int> counter(*board.controller, {{100, 0}, {100, 1}, {0, 2}, {-5, 3}, {100, 4}});
    EXPECT_EQ(counter.accumulatedProbability, 300);
    for (int i = 0; i < 200; ++i) {
        const int value = counter.Get();
        EXPECT_TRUE(value == 0 || value == 1 || value == 4) << value;
    }
    // The listing comes out in a drawn order, so it is sorted before the comparison; this checks
    // which values are listed and that none repeats, not their order.
    std::vector<int> all;
    counter.GetAllProbabilities(all);
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<int>{0, 1, 4}));
    // Listing the values uses the counter up, and a draw from a used-up counter throws instead of
    // returning some value.
    EXPECT_FALSE(counter.IsValid());
    EXPECT_THROW(counter.Get(), std::logic_error);
}

// A board whose level has the normal-piece weights of the engine's built-in configuration, and
// the engine configuration `config` when one is given.
Board WeightedBoard(std::initializer_list<std::string> rows, int seed = 42,
                    const Configuration* config = nullptr) {
    Board board;
    board.initializer = std::make_unique<test::TestInitializer>();
    // The setting has to be in the initializer before the controller is built from it below, and
    // the rows are filled last because they need the controller.
    board.initializer->globalSettings.push_back(host::MakeRef<NormalPieceGlobalSetting>(*board.initializer));
    board.controller = config ? host::MakeRef<test::TestPlayController>(*board.initializer, *config, seed)
                              : host::MakeRef<test::TestPlayController>(*board.initializer, nullptr, seed);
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
    // Position and colour agree here, as colour c was added at position c, so erasing the third
    // element leaves colour 2 as the only one not excluded.
    allButTwo.erase(allButTwo.begin() + 2);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(ColorCalculator::CalculateRandomColor(*board.controller, &allButTwo), ColorIndex(2));
        // With no colour left to draw from, the exclusion is dropped and a real colour still comes
        // back.
        EXPECT_TRUE(ColorCalculator::CalculateRandomColor(*board.controller, &all).IsReal());
    }
}

TEST(CascadingCreatorColorStrategy, TheCascadingRateDecidesWhetherANewPieceLandsBesideItsColour) {
    // The new piece comes to rest between two greens: with the rate at 100 only green is drawn,
    // at 0 never green; without a rate every colour keeps its weight.
    struct Case {
        std::optional<int> rate;
        bool alwaysGreen;
        bool neverGreen;
    };
    const ColorIndex green(1);
    for (const Case& c : {Case{100, true, false}, Case{0, false, true}, Case{std::nullopt, false, false}}) {
        Configuration config;
        config.cascadingConfigurations.emplace();
        auto& options = (*config.cascadingConfigurations)[DynamicDifficulty::NORMAL].options;
        // Without a rate the options stay as they were built, so the third case runs with a
        // cascading configuration that is present but names no rate.
        if (c.rate) options = {{999, *c.rate}};
        auto board = WeightedBoard({"G . G"}, 42, &config);
        board.controller->SetAllowedMove(10);
        // A new strategy for each case, so nothing kept from one configuration's weights can reach
        // the next.
        CascadingCreatorColorStrategy strategy;
        int greens = 0;
        for (int i = 0; i < 200; ++i)
            greens +=
                strategy.CalculateRandomColor(*board.controller, board.At(0, 0), &board.At(1, 0)) == green;
        SCOPED_TRACE(c.rate ? *c.rate : -1);
        if (c.alwaysGreen) EXPECT_EQ(greens, 200);
        if (c.neverGreen) EXPECT_EQ(greens, 0);
        if (!c.alwaysGreen && !c.neverGreen) EXPECT_GT(greens, 0) << "green keeps its weight";
        if (!c.alwaysGreen && !c.neverGreen) EXPECT_LT(greens, 200) << "so do the others";
    }
}

// Weighs every spawn the long way: the same weights, by a strategy that says it weighs by its state.
class WeighingEverySpawn : public CascadingCreatorColorStrategy {
  protected:
    // Nothing else is overridden, so weights and draws remain those of the base class; only the
    // reuse of weights between spawns is ruled out.
    bool ModifiesWeights() const override { return true; }
};

TEST(CascadingCreatorColorStrategy, KeptWeightsDrawAsWeighingEverySpawnAndFollowTheSetting) {
    // Two boards of one seed: the kept weights must draw the same colours, in the same order, as
    // weighing each spawn, also after the setting's weights change (one colour left, then back).
    auto kept = WeightedBoard({"R . R"}, 11);
    // Each board has its own controller, so drawing on one does not advance the random numbers of
    // the other.
    auto weighed = WeightedBoard({"R . R"}, 11);
    CascadingCreatorColorStrategy keeping;
    WeighingEverySpawn weighing;
    auto draw = [](auto& strategy, Board& board) {
        return strategy.CalculateRandomColor(*board.controller, board.At(0, 0), &board.At(1, 0));
    };
    std::vector<int> keptColours, weighedColours;
    for (int round = 0; round < 3; ++round) {
        if (round == 1) {
            for (Board* board : {&kept, &weighed}) {
                // The weights are changed in place and the strategy is not told, so it has to
                // notice by itself that what it kept is out of date.
                auto& weights = board->controller->NormalPieceSetting()->probabilities;
                std::fill(weights.begin(), weights.end(), 0);
                // As the only weight above zero, any positive number would do: colour 3 takes the
                // whole total.
                weights[3] = 7;
            }
        }
        if (round == 2) {
            for (Board* board : {&kept, &weighed}) {
                auto& weights = board->controller->NormalPieceSetting()->probabilities;
                // Weights become 0, 10, 20 and so on, which leaves colour 0 without a share.
                for (std::size_t i = 0; i < weights.size(); ++i)
                    weights[i] = static_cast<int>(i) * 10;
            }
        }
        // Sixty draws a round put round 0 at positions 0 to 59, round 1 at 60 to 119 and round 2
        // from 120 on; the range checks below rely on this.
        for (int i = 0; i < 60; ++i) {
            keptColours.push_back(draw(keeping, kept).Value());
            weighedColours.push_back(draw(weighing, weighed).Value());
        }
    }
    EXPECT_EQ(keptColours, weighedColours);
    EXPECT_TRUE(
        std::all_of(keptColours.begin() + 60, keptColours.begin() + 120, [](int c) { return c == 3; }));
    EXPECT_TRUE(std::none_of(keptColours.begin() + 120, keptColours.end(), [](int c) { return c == 0; }))
        << "a colour of no weight is never drawn";
    // More than one colour in the first round shows that the equal streams were not just one
    // colour repeated.
    EXPECT_GT(std::set<int>(keptColours.begin(), keptColours.begin() + 60).size(), 1u);
}

TEST(CascadingCreatorColorStrategy, HeldDrawsDrawAsWeighingEverySpawnUntilLetGo) {
    // A landed fall's new pieces draw under a hold: the same colours as weighing each spawn, and
    // once let go the setting is read again.
    auto held = WeightedBoard({"R . R"}, 11);
    auto weighed = WeightedBoard({"R . R"}, 11);
    CascadingCreatorColorStrategy holding;
    WeighingEverySpawn weighing;
    EXPECT_FALSE(weighing.HoldDraws(*weighed.controller))
        << "a strategy that weighs by its state holds nothing";
    ASSERT_TRUE(holding.HoldDraws(*held.controller));
    auto draw = [](auto& strategy, Board& board) {
        return strategy.CalculateRandomColor(*board.controller, board.At(0, 0), &board.At(1, 0)).Value();
    };
    // Every other draw is taken in line from the held weights, as a creator takes them.
    const ICreatorColorStrategy::HeldWeights* weights = holding.Held();
    ASSERT_NE(weights, nullptr);
    std::vector<int> heldColours, weighedColours;
    for (int i = 0; i < 60; ++i) {
        // Even draws go through the strategy and odd ones straight to the held weights. Both must
        // take exactly one number from the board's generator, or the streams would drift apart.
        heldColours.push_back(
            i % 2 ? weights->ColourOf(held.controller->Random().Next(0, weights->Total())).Value()
                  : draw(holding, held));
        weighedColours.push_back(draw(weighing, weighed));
    }
    // Copied while the hold is still on, so a hold carried over by the copy would show.
    const CascadingCreatorColorStrategy copy = holding;
    EXPECT_EQ(copy.Held(), nullptr) << "a copy holds none of the original's draws";
    holding.LetGoOfDraws();
    EXPECT_EQ(holding.Held(), nullptr);
    // Changed only after the hold is let go, so the next draws must show colour 3 alone, at
    // positions 60 to 79.
    for (Board* board : {&held, &weighed}) {
        auto& probabilities = board->controller->NormalPieceSetting()->probabilities;
        std::fill(probabilities.begin(), probabilities.end(), 0);
        probabilities[3] = 7;
    }
    for (int i = 0; i < 20; ++i) {
        heldColours.push_back(draw(holding, held));
        weighedColours.push_back(draw(weighing, weighed));
    }
    EXPECT_EQ(heldColours, weighedColours);
    EXPECT_GT(std::set<int>(heldColours.begin(), heldColours.begin() + 60).size(), 1u);
    EXPECT_TRUE(std::all_of(heldColours.begin() + 60, heldColours.end(), [](int c) { return c == 3; }));
}

TEST(HeldWeights, ANumberDrawsTheFirstColourWhoseRunningTotalPassesIt) {
    // Each colour takes the numbers from the total before it up to below its own.
    const std::int32_t totals[] = {2, 5, 9};
    const ColorIndex colours[] = {ColorIndex(4), ColorIndex(1), ColorIndex(6)};
    const ICreatorColorStrategy::HeldWeights held{totals, colours, 3};
    EXPECT_EQ(held.Total(), 9);
    // The pairs sit on the borders: 1 is below 2 and draws colour 4, while 2 is not, so it passes
    // on to colour 1, whose total is 5. The last number is 8, one below the total.
    const std::pair<int, int> drawn[] = {{0, 4}, {1, 4}, {2, 1}, {4, 1}, {5, 6}, {8, 6}};
    for (const auto& [number, colour] : drawn)
        EXPECT_EQ(held.ColourOf(number).Value(), colour) << "number " << number;
    const std::int32_t alone[] = {7};
    const ICreatorColorStrategy::HeldWeights one{alone, colours, 1};
    for (int number : {0, 6})
        EXPECT_EQ(one.ColourOf(number).Value(), 4) << "a single colour takes every number";
}

TEST(RandomColorCalculator, TheSameSeedGivesTheSameRealColours) {
    std::vector<std::vector<std::string>> runs;
    for (int run = 0; run < 2; ++run) {
        // Built anew in each run, so both start from the same state of the random numbers.
        auto board = WeightedBoard({"R R R", "R R R"}, 7);
        // The rows give the pieces real colours; setting them back to RANDOM leaves the calculator
        // something to decide.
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
