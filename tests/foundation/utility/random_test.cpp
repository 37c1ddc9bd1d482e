/*
 * Pins down the seeded generator: exact numbers for given seeds, seeds that coincide, range limits
 * and copying. Generators can be compared with ==, which lets a test tell whether a call has drawn
 * a number.
 */
#include "foundation/utility/random.h"

#include <gtest/gtest.h>

namespace {

using foundation::Random;

TEST(Random, SeededSequencesAreFixed) {
    Random zero(0);
    EXPECT_EQ(zero.Next(), 1559595546);
    EXPECT_EQ(zero.Next(), 1755192844);
    EXPECT_EQ(zero.Next(), 1649316166);

    Random fortyTwo(42);
    std::vector<int> draws;
    for (int i = 0; i < 5; ++i)
        draws.push_back(fortyTwo.Next(0, 100));
    EXPECT_EQ(draws, (std::vector<int>{66, 14, 12, 52, 16}));
}

TEST(Random, SeedsThatShareASequence) {
    EXPECT_EQ(Random(1), Random(-1));
    // INT32_MIN has no positive int32 counterpart, so dropping its sign would overflow; it shares
    // the sequence of INT32_MAX.
    EXPECT_EQ(Random(INT32_MIN), Random(INT32_MAX));
    EXPECT_NE(Random(1), Random(2));
}

TEST(Random, RangesAndTheirErrors) {
    Random random(7);
    Random twin(7);
    EXPECT_EQ(random.Next(5, 5), 5);
    twin.Next();
    EXPECT_EQ(random, twin);  // an empty range still draws
    EXPECT_THROW(random.Next(-1), std::out_of_range);
    EXPECT_THROW(random.Next(3, 2), std::out_of_range);
    for (int i = 0; i < 200; ++i) {
        // The span of this range, 2^32 - 1, does not fit an int32, and the upper bound stays
        // exclusive.
        const int wide = random.Next(INT32_MIN, INT32_MAX);
        EXPECT_LT(wide, INT32_MAX);
        const double unit = random.NextDouble();
        EXPECT_GE(unit, 0.0);
        EXPECT_LT(unit, 1.0);
    }
}

TEST(Random, ACopyDrawsTheSameAndIndependently) {
    Random source(123);
    source.Next();
    Random copy = source;
    std::vector<int> fromCopy, fromSource;
    for (int i = 0; i < 10; ++i)
        fromCopy.push_back(copy.Next());
    for (int i = 0; i < 10; ++i)
        fromSource.push_back(source.Next());
    EXPECT_EQ(fromCopy, fromSource);
}

}  // namespace
