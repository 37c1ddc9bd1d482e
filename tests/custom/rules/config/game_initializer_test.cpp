#include "custom/rules/config/game_initializer.h"

#include <gtest/gtest.h>

#include "custom/rules/config/colors.h"
#include "kestrova/model/global_setting.h"

namespace {

using namespace kestrova;
using custom::CustomGameInitializer;

TEST(GameInitializer, ColourNamesGiveTheGameColoursTheirValues) {
    CustomGameInitializer initializer;
    const auto& names = initializer.ColorNames();
    ASSERT_EQ(names.size(), 6u);
    EXPECT_EQ(names[static_cast<std::size_t>(custom::CustomColorIndex::RED.Value())], "Red");
    EXPECT_EQ(names[static_cast<std::size_t>(custom::CustomColorIndex::ORANGE.Value())], "Orange");
    EXPECT_EQ(initializer.Color4Names().size(), 6u);
    EXPECT_EQ(initializer.Color4Names()[4], "");
    EXPECT_EQ(initializer.Color5Names()[4], "Purple");
    EXPECT_EQ(initializer.Color5Names()[5], "");
}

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
    const MergeCondition* found = nullptr;
    for (const auto& row : initializer.MergeConditions()) {
        if (!row->CanMerge(a, b)) continue;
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
    for (const Row& row :
         {Row{LINE, LINE, 0, true}, Row{LINE, BOMB, 50, true}, Row{BOMB, BOMB, 60, true},
          Row{LINE, RAINBOW, 70, false}, Row{BOMB, RAINBOW, 80, false}, Row{RAINBOW, RAINBOW, 999, true}}) {
        for (const auto& [first, second] : {std::pair{row.a, row.b}, std::pair{row.b, row.a}}) {
            const MergeCondition* found = RowFor(initializer, first, second);
            ASSERT_NE(found, nullptr) << ToInt(first) << "+" << ToInt(second);
            EXPECT_EQ(found->GetHintPriority(), row.hintPriority);
            EXPECT_EQ(found->removePiece, row.removePiece);
            EXPECT_FALSE(found->swapOnMerge);
            EXPECT_NE(found->mergeAbility, nullptr);
        }
    }
    for (EntityIndex other : {LINE, BOMB, RAINBOW, EntityIndex::CROSS_PIECE})
        EXPECT_EQ(RowFor(initializer, EntityIndex::CROSS_PIECE, other), nullptr);
}

}  // namespace
