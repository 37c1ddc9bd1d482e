/*
 * Checks what a CustomGameInitializer hands to the engine: colour names, strategies, game states,
 * boosters and merge rows. Each test builds an initializer of its own and mostly identifies the
 * objects it returns by casting them to the expected class. Boosters enter through the constructor
 * or through the two add calls, and the tests then look for them in the steps of the after-play
 * state. The merge rows are read through RowFor, which also reports a pair that two rows claim.
 */
#include "custom/rules/config/game_initializer.h"

#include <gtest/gtest.h>

#include "custom/rules/abilities/rainbow_convert_strategy.h"
#include "custom/rules/config/colors.h"
#include "custom/rules/play/chain_merge_strategy.h"
#include "custom/rules/play/custom_play_game_controller.h"
#include "custom/rules/play/game_states.h"
#include "custom/rules/play/match_conditions.h"
#include "custom/rules/play/random_colour_calculator.h"
#include "custom/rules/steps/booster_steps.h"
#include "host/core/app.h"
#include "kestrova/abilities/fly_away_targets.h"
#include "kestrova/abilities/shuffle.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/model/global_setting.h"
#include "kestrova/rules/colour_strategies.h"
#include "kestrova/support/board_fixture.h"

namespace {

using namespace kestrova;
using custom::CustomGameInitializer;

TEST(GameInitializer, ColourNamesGiveTheGameColoursTheirValues) {
    CustomGameInitializer initializer;
    const auto& names = initializer.ColorNames();
    ASSERT_EQ(names.size(), 6u);
    // A colour's value is used directly as a position in the list, so reordering the names without
    // changing the colour constants fails here.
    EXPECT_EQ(names[static_cast<std::size_t>(custom::CustomColorIndex::RED.Value())], "Red");
    EXPECT_EQ(names[static_cast<std::size_t>(custom::CustomColorIndex::ORANGE.Value())], "Orange");
    // Color4Names has as many slots as ColorNames, which lets one colour value index either list.
    EXPECT_EQ(initializer.Color4Names().size(), 6u);
    EXPECT_EQ(initializer.Color4Names()[4], "");
    EXPECT_EQ(initializer.Color5Names()[4], "Purple");
    EXPECT_EQ(initializer.Color5Names()[5], "");
}

// The engine asks the initializer for these on every board; each must be the game's own.
TEST(GameInitializer, StrategiesStatesAndTilesAreTheGames) {
    CustomGameInitializer initializer;
    // A dynamic_cast of a null pointer gives null as well, so each of these lines checks both that
    // the object exists and that it has the expected class or one derived from it.
    EXPECT_NE(dynamic_cast<custom::CustomChainMergeInteractionStrategy*>(initializer.InteractionStrategy()),
              nullptr);
    EXPECT_NE(dynamic_cast<custom::CustomRandomColorCalculator*>(initializer.RandomColorCalculator()),
              nullptr);
    EXPECT_NE(dynamic_cast<custom::CustomRainbowConvertStrategy*>(initializer.RainbowConvertStrategy()),
              nullptr);
    EXPECT_NE(dynamic_cast<CascadingCreatorColorStrategy*>(initializer.CreatorColorStrategy()), nullptr);
    EXPECT_NE(dynamic_cast<ShuffleRuleBasic*>(initializer.ShuffleRule()), nullptr);
    EXPECT_NE(dynamic_cast<DefaultFlyAwayPieceAttackStrategy*>(initializer.FlyAwayPieceAttackStrategy()),
              nullptr);
    ASSERT_EQ(initializer.MatchConditions().size(), 1u);
    EXPECT_NE(dynamic_cast<custom::CustomSameMatchCondition*>(initializer.MatchConditions()[0].Get()),
              nullptr);
    EXPECT_EQ(initializer.GetGameType(), GameType::SameMatch);

    const auto& states = initializer.States();
    // Six entries and six lookups below cover the whole map. A missing key would make at() throw
    // instead of failing one expectation.
    ASSERT_EQ(states.size(), 6u);
    EXPECT_NE(dynamic_cast<custom::CustomReadyGameState*>(states.at(GameStateIndex::READY).Get()), nullptr);
    EXPECT_NE(dynamic_cast<custom::CustomAfterPlayGameState*>(states.at(GameStateIndex::AFTER_PLAY).Get()),
              nullptr);
    EXPECT_NE(dynamic_cast<custom::CustomBonusTimeGameState*>(states.at(GameStateIndex::BONUS).Get()),
              nullptr);
    EXPECT_NE(dynamic_cast<FailGameState*>(states.at(GameStateIndex::FAIL).Get()), nullptr);
    EXPECT_NE(dynamic_cast<SuccessGameState*>(states.at(GameStateIndex::SUCCESS).Get()), nullptr);
    auto* play = dynamic_cast<custom::CustomPlayGameState*>(states.at(GameStateIndex::PLAY).Get());
    // The check must stop the test here, because the next line reads the steps through this
    // pointer.
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->steps.size(), 6u);

    // CreateTile needs a controller to work for. It is ended by hand below, while the initializer
    // it was made from is still alive.
    auto controller = host::MakeRef<test::TestPlayController>(initializer);
    EXPECT_NE(dynamic_cast<custom::CustomTile*>(initializer.CreateTile(*controller, 2, 3).Get()), nullptr);
    // Null is the expected answer here, not a failure to create something.
    EXPECT_EQ(initializer.CreateEntityMoveStrategy(), nullptr);
    controller->DestroySelf();
}

TEST(GameInitializer, ReadyBoostersWaitInTheStartBoosterStep) {
    // Declared first and therefore destroyed last, after the initializer and its states.
    host::App app{{.virtualClock = true}};
    CustomGameInitializer initializer(
        std::vector{BoosterIndex::DOUBLE_FLYER, BoosterIndex::START_WITH_BOMB_PIECE});
    initializer.AddStartBooster(BoosterIndex::START_WITH_LINE_PIECE);
    auto* afterPlay =
        dynamic_cast<AfterPlayGameState*>(initializer.States().at(GameStateIndex::AFTER_PLAY).Get());
    ASSERT_NE(afterPlay, nullptr);
    // The after-play list: colour groups, shuffle, dragon, win streak, start boosters, free boosters, colour
    // groups.
    const auto& steps = afterPlay->Steps();
    // The steps are found by position, so inserting one before the booster steps shifts indexes 4
    // and 5 below.
    ASSERT_EQ(steps.size(), 7u);
    auto* start = dynamic_cast<custom::CustomCheckBoosterStep*>(steps[4].Get());
    ASSERT_NE(start, nullptr);
    const AfterMatchStep& startStep = *start;
    // The cast above would also accept a derived step. Comparing typeid through the base reference
    // demands exactly this class.
    EXPECT_EQ(typeid(startStep), typeid(custom::CustomCheckBoosterStep));
    // The bomb given at construction and the line added later; the double flyer places no piece.
    EXPECT_EQ(start->boosterEntities.size(), 2u);
    auto* free = dynamic_cast<custom::CustomCheckFreeBoosterStep*>(steps[5].Get());
    ASSERT_NE(free, nullptr);
    // The three boosters given so far went elsewhere: the free step keeps a list of its own.
    EXPECT_TRUE(free->boosterEntities.empty());
    // The step was fetched before this call and still shows the new entry, so the call must reach
    // the existing step rather than build another.
    initializer.AddStartFreeBooster(BoosterIndex::START_WITH_RAINBOW_PIECE);
    EXPECT_EQ(free->boosterEntities.size(), 1u);
    // The fresh initializer answers 1 while this one, given the double flyer, answers 2: the count
    // belongs to each initializer and is not shared.
    EXPECT_TRUE(CustomGameInitializer().FlyCount() == 1 && initializer.FlyCount() == 2);
}

// Here the double flyer stands second in the list, in the test above first; its position must not
// matter.
TEST(GameInitializer, FlyCountDoublesOnlyWithTheDoubleFlyer) {
    EXPECT_EQ(CustomGameInitializer().FlyCount(), 1);
    EXPECT_EQ(CustomGameInitializer(std::vector{BoosterIndex::START_WITH_BOMB_PIECE}).FlyCount(), 1);
    EXPECT_EQ(
        CustomGameInitializer(std::vector{BoosterIndex::START_WITH_BOMB_PIECE, BoosterIndex::DOUBLE_FLYER})
            .FlyCount(),
        2);
}

}  // namespace

namespace {

using namespace kestrova;
using custom::CustomGameInitializer;

// The one row that merges a pair, in either order; none for a pair without a row.
const MergeCondition* RowFor(const CustomGameInitializer& initializer, EntityIndex a, EntityIndex b) {
    // The scan goes on after a hit so that a second matching row is noticed. The result points
    // into the initializer's table and is not owned by the caller.
    const MergeCondition* found = nullptr;
    for (const auto& row : initializer.MergeConditions()) {
        if (!row->CanMerge(a, b)) continue;
        // Must come before the assignment, which would hide the earlier hit. ASSERT is not
        // possible in a function that returns a value, so the last matching row is returned after
        // the failure.
        EXPECT_EQ(found, nullptr) << "two rows merge the same pair";
        found = row.Get();
    }
    return found;
}

TEST(GameInitializer, MergeTableRanksEveryPairOfSpecialsInEitherOrder) {
    CustomGameInitializer initializer;
    constexpr auto LINE = EntityIndex::LINE_PIECE, BOMB = EntityIndex::BOMB_PIECE,
                   RAINBOW = EntityIndex::RAINBOW_PIECE;
    struct Row {
        EntityIndex a, b;
        int hintPriority;
        bool removePiece;
    };
    // Hint priorities rise from 0 for two lines to 999 for two rainbows. Only the two rows that
    // join a rainbow with another special leave removePiece false.
    for (const Row& row :
         {Row{LINE, LINE, 0, true}, Row{LINE, BOMB, 50, true}, Row{BOMB, BOMB, 60, true},
          Row{LINE, RAINBOW, 70, false}, Row{BOMB, RAINBOW, 80, false}, Row{RAINBOW, RAINBOW, 999, true}}) {
        // Both orders must lead to a matching row. For an equal pair such as LINE with LINE the
        // two passes are the same.
        for (const auto& [first, second] : {std::pair{row.a, row.b}, std::pair{row.b, row.a}}) {
            const MergeCondition* found = RowFor(initializer, first, second);
            ASSERT_NE(found, nullptr) << ToInt(first) << "+" << ToInt(second);
            EXPECT_EQ(found->GetHintPriority(), row.hintPriority);
            EXPECT_EQ(found->removePiece, row.removePiece);
            EXPECT_FALSE(found->swapOnMerge);
            EXPECT_NE(found->mergeAbility, nullptr);
        }
    }
    // The cross piece has no row, not even with itself.
    for (EntityIndex other : {LINE, BOMB, RAINBOW, EntityIndex::CROSS_PIECE})
        EXPECT_EQ(RowFor(initializer, EntityIndex::CROSS_PIECE, other), nullptr);
}

}  // namespace
