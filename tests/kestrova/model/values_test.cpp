/*
 * Checks small value types on their own, with no board behind them: how they compare, hash,
 * convert, print and parse. Bad input takes different routes: a difficulty number out of range is
 * clamped, difficulty text that is not a number gives nullopt, and an undefined turn throws
 * NotImplemented. The separation of the two reason types is checked at compile time, so breaking
 * it stops the build.
 */
#include "kestrova/contracts/values.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <unordered_set>

#include "kestrova/contracts/enums.h"

namespace {

using namespace kestrova;

TEST(ColorIndex, ComparesAndHashesByValue) {
    // Three elements go in and two stay: NONE and ColorIndex(kIntNone) hold the same number, so
    // equality and hash must both treat them as one.
    std::unordered_set<ColorIndex> colours{ColorIndex::NONE, ColorIndex(kIntNone), ColorIndex(2)};
    EXPECT_EQ(colours.size(), 2u);
    EXPECT_EQ(ColorIndex::NONE, ColorIndex(-2147483648));
    // An absent colour equals only another absent colour.
    std::optional<ColorIndex> absent, other, red = ColorIndex(0);
    EXPECT_EQ(absent, other);
    EXPECT_NE(absent, red);
    EXPECT_EQ(ColorIndex::RANDOM.ToString(), "-2");
}

TEST(DynamicDifficulty, ConversionsClampIntoTheThreeLevels) {
    struct Case {
        int value;
        DynamicDifficulty expected;
    };
    for (Case c : {Case{-5, DynamicDifficulty::EASY}, Case{9, DynamicDifficulty::HARD},
                   Case{2, DynamicDifficulty::NORMAL}})
        EXPECT_EQ(DynamicDifficulty::FromInt(c.value), c.expected) << c.value;
    EXPECT_EQ(DynamicDifficulty::NORMAL, DynamicDifficulty::CENTER);
    EXPECT_EQ(DynamicDifficulty::Parse("2"), DynamicDifficulty::NORMAL);
    EXPECT_EQ(DynamicDifficulty::Parse("-1"), DynamicDifficulty::EASY);
    EXPECT_EQ(DynamicDifficulty::Parse("7"), DynamicDifficulty::HARD);
    // The whole text must be a number: "2x" and " 2" give nullopt, whereas "7" parses and is then
    // clamped to HARD.
    for (const char* text : {"", "two", "2x", " 2"})
        EXPECT_EQ(DynamicDifficulty::Parse(text), std::nullopt) << text;
    EXPECT_EQ(DynamicDifficulty(2).ToString(), "[DynamicDifficulty: 2]");
}

TEST(Reasons, AreEqualOnlyWithinTheirOwnKind) {
    EXPECT_EQ(SwapReason::USER_INPUT, SwapReason(1));
    EXPECT_NE(SwapReason::USER_INPUT, SwapReason::ROLLBACK);
    // A swap reason and a shuffle reason of the same number are different types altogether.
    static_assert(!std::is_convertible_v<ShuffleReason, SwapReason>);
    static_assert(!std::equality_comparable_with<SwapReason, ShuffleReason>);
}

TEST(BoardArea, HoldsItsBoundsInclusivelyAndHashesItsFourBounds) {
    // The order is minX, maxX, minY, maxY: (8, 10) lies on both upper bounds, (9, 10) misses by x
    // and (0, 1) by y.
    const BoardArea area{0, 8, 2, 10};
    EXPECT_TRUE(area.IsInside(8, 10));
    EXPECT_FALSE(area.IsInside(9, 10));
    EXPECT_FALSE(area.IsInside(0, 1));
    EXPECT_EQ(area, (BoardArea{0, 8, 2, 10}));
    // Equal areas must hash alike for hashed containers to find them. For {1, 2, 3, 4} below, the
    // steps give 399, then 158400, then 62884804.
    EXPECT_EQ(area.Hash(), (BoardArea{0, 8, 2, 10}).Hash());
    // ((minX * 397 ^ maxX) * 397 ^ minY) * 397 ^ maxY, wrapping.
    EXPECT_EQ((BoardArea{1, 2, 3, 4}).Hash(), ((((1 * 397) ^ 2) * 397) ^ 3) * 397 ^ 4);
}

TEST(HitResult, WritesItsThreeFlags) {
    EXPECT_EQ((HitResult{true, false, true}).ToString(), "Changed True | Destroyed False | PreventHit True");
    EXPECT_EQ(HitResult::PREVENT, (HitResult{false, false, true}));
}

TEST(Direction, TurnsOnlyWhereATurnIsDefined) {
    EXPECT_EQ(Opposite(Direction::UP_LEFT), Direction::DOWN_RIGHT);
    EXPECT_EQ(Opposite(Direction::DOWN), Direction::UP);
    EXPECT_EQ(NextClockwise(Direction::RIGHT), Direction::DOWN);
    EXPECT_EQ(NextCounterclockwise(Direction::DOWN), Direction::RIGHT);
    // EXPECT_THROW would not check the message, hence the explicit catch; ADD_FAILURE reports a
    // call that returns normally.
    try {
        NextClockwise(Direction::UP_RIGHT);
        ADD_FAILURE();
    } catch (const NotImplemented& error) {
        EXPECT_STREQ(error.what(), "UP_RIGHT");
    }
    EXPECT_THROW(Opposite(Direction::NONE), NotImplemented);
    EXPECT_THROW(NextCounterclockwise(Direction::LENGTH), NotImplemented);
}

TEST(Direction, NamesEachDirectionAndANumberOutsideThem) {
    EXPECT_EQ(ToString(Direction::UP_LEFT), "UP_LEFT");
    EXPECT_EQ(ToString(Direction::LENGTH), "LENGTH");
    EXPECT_EQ(ToString(static_cast<Direction>(42)), "42");
    EXPECT_EQ(ToString(GameStateIndex::SHOW_COMBO), "SHOW_COMBO");
}

}  // namespace
