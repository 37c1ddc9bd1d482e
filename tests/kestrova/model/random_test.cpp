/*
 * Pins the exact numbers the seeded generators yield and how many samples each kind of draw uses
 * up. Many tests run two generators side by side: if both have consumed the same number of
 * samples, their next draws agree.
 */
#include "kestrova/model/random.h"

#include <gtest/gtest.h>

namespace {

using kestrova::KestrovaRandom;

TEST(KestrovaRandom, YieldsTheKnownSequencesOfItsSeeds) {
    foundation::Random zero(0);
    EXPECT_EQ(zero.Next(), 1559595546);
    EXPECT_EQ(zero.Next(), 1755192844);
    EXPECT_EQ(zero.Next(), 1649316166);

    KestrovaRandom random(42);
    std::vector<int> draws;
    for (int i = 0; i < 5; ++i)
        draws.push_back(random.Next(0, 100));
    EXPECT_EQ(draws, (std::vector<int>{66, 14, 12, 52, 16}));
}

// A negative seed acts as its magnitude. INT32_MIN has no positive counterpart in 32 bits and
// shares the sequence of INT32_MAX.
TEST(KestrovaRandom, SeedsThatWrapShareASequence) {
    struct Case {
        int a, b;
    };
    for (Case c : {Case{1, -1}, Case{INT32_MIN, INT32_MAX}, Case{-7, 7}}) {
        KestrovaRandom first(c.a), second(c.b);
        for (int i = 0; i < 20; ++i)
            ASSERT_EQ(first.Next(0, 1000), second.Next(0, 1000)) << c.a << " " << c.b;
    }
}

TEST(KestrovaRandom, AnEmptyRangeStillConsumesADraw) {
    KestrovaRandom a(5), b(5);
    EXPECT_EQ(a.Next(5, 5), 5);
    // Matches the sample that the empty range used; without it the next draws would differ.
    b.Next();
    EXPECT_EQ(a.Next(0, 1 << 30), b.Next(0, 1 << 30));
}

TEST(KestrovaRandom, LargeRangesUseTwoSamples) {
    KestrovaRandom a(9), b(9);
    // The span is 2^32 - 1, too wide for an int, and costs two samples, hence two plain draws on
    // the other side.
    const int wide = a.Next(INT32_MIN, INT32_MAX);
    EXPECT_GE(wide, INT32_MIN);
    b.Next();
    b.Next();
    EXPECT_EQ(a.Next(0, 100), b.Next(0, 100));
}

TEST(KestrovaRandom, ACloneDrawsTheSameNumbersIndependently) {
    KestrovaRandom source(1234);
    source.Next(0, 10);
    KestrovaRandom copy = source.DeepClone();
    std::vector<double> fromCopy, fromSource;
    for (int i = 0; i < 10; ++i)
        fromCopy.push_back(copy.NextDouble());
    for (int i = 0; i < 10; ++i)
        fromSource.push_back(source.NextDouble());
    EXPECT_EQ(fromCopy, fromSource);
}

TEST(KestrovaRandom, CountsDrawsOnlyWhenAsked) {
    KestrovaRandom counting(3, true), silent(3);
    for (KestrovaRandom* random : {&counting, &silent}) {
        random->Next(0, 4);
        random->Next();
        random->NextDouble();
    }
    EXPECT_EQ(counting.referenceCount, 3);
    EXPECT_EQ(silent.referenceCount, 0);
    // A copy carries on the count, whereas the traces below start empty.
    EXPECT_EQ(counting.DeepClone().referenceCount, 3);

    KestrovaRandom tracing(3, false, true);
    tracing.Next(0, 2);
    tracing.Next(0, 2);
    ASSERT_EQ(tracing.stackTraces.size(), 2u);
    // Finding "2 " at position 0 means that the entry starts with its draw number, counted from 1.
    EXPECT_EQ(tracing.stackTraces[1].rfind("2 ", 0), 0u);
    EXPECT_TRUE(tracing.DeepClone().stackTraces.empty());
}

}  // namespace
