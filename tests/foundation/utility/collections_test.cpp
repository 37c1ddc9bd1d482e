/*
 * Pins the edge behaviour of the random, list, range and enum helpers: empty input, counts beyond
 * the size, equal keys, reversed bounds and values that are not members. The random tests run a
 * second generator from the same seed and compare it afterwards, so the number of draws is fixed
 * as well as the result. That matters because one draw more or less would change everything drawn
 * later from the same generator.
 */
#include "foundation/utility/collections.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <set>
#include <string>

#include "host/core/app.h"

namespace {

using namespace foundation;
using Strings = std::vector<std::string>;

// Rebuilds the expected order by hand: one key per element in list order, then a stable sort by
// key, so equal keys keep their order.
TEST(Shuffle, StableSortByOneDrawPerElement) {
    Random random(5);
    Random keys(5);
    const std::vector<int> items{1, 2, 3, 4, 5, 6};
    std::vector<std::pair<int, int>> expected;
    for (int item : items)
        expected.emplace_back(keys.Next(), item);
    std::ranges::stable_sort(expected, {}, &std::pair<int, int>::first);

    const auto shuffled = Shuffle(items, &random);
    ASSERT_EQ(shuffled.size(), items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(shuffled[i], expected[i].second);
    // Equal generators mean that the shuffle took exactly one draw per element.
    EXPECT_EQ(random, keys);

    Random untouched(5);
    EXPECT_TRUE(Shuffle(std::vector<int>{}, &untouched).empty());
    // An empty list draws nothing.
    EXPECT_EQ(untouched, Random(5));
}

TEST(ShuffleFirst, TakesTheShufflesFirstElementsFromTheSameDraws) {
    struct Case {
        std::size_t size;
        std::size_t count;
    };
    // Covers empty lists, a count of zero, counts equal to and above the size, and a longer list
    // of which little is taken.
    for (const Case c : {Case{0, 3}, Case{0, 1}, Case{1, 1}, Case{7, 0}, Case{7, 1}, Case{7, 3}, Case{7, 7},
                         Case{7, 12}, Case{80, 1}, Case{80, 5}}) {
        SCOPED_TRACE(testing::Message() << c.size << " elements, " << c.count << " taken");
        std::vector<int> items(c.size);
        std::iota(items.begin(), items.end(), 100);
        Random whole(9);
        Random first(9);
        std::vector<int> expected = Shuffle(items, &whole);
        // Limited to the list's size, since resize would otherwise append zeros.
        expected.resize(std::min(c.count, expected.size()));
        EXPECT_EQ(ShuffleFirst(items, c.count, &first), expected);
        EXPECT_EQ(first, whole);  // one draw per element, however many are taken
    }
}

TEST(PickRandom, EmptyFailsOrDefaultsAndCountsPickDistinctPositions) {
    host::App app({.virtualClock = true});
    // Seeds the generator used when none is passed, so the random rounds repeat exactly.
    SharedRandom() = Random(11);
    const std::vector<int> none;
    EXPECT_THROW(PickRandom(none), std::runtime_error);
    EXPECT_EQ(PickRandomOrDefault(none), 0);
    // An empty list fails even with a count, while a full one is lenient: 9 of five gives all
    // five, and -1 gives none.
    EXPECT_THROW(PickRandom(none, 2), std::runtime_error);

    const std::vector<int> five{10, 20, 30, 40, 50};
    for (int round = 0; round < 20; ++round) {
        const auto three = PickRandom(five, 3);
        EXPECT_EQ(std::set<int>(three.begin(), three.end()).size(), 3u);
        EXPECT_TRUE(IsSubsetOf(three, five));
    }
    EXPECT_EQ(PickRandom(five, 9).size(), 5u);
    EXPECT_TRUE(PickRandom(five, -1).empty());
    EXPECT_TRUE(ContainsRange(five, std::vector<int>{50, 10}));
    EXPECT_FALSE(ContainsRange(five, std::vector<int>{10, 11}));
}

TEST(Repeat, ValidatorIsAskedOncePerFetchedElement) {
    const Strings ab{"A", "B"};
    int asked = 0;
    EXPECT_EQ(RepeatWhile(ab, [&] { return ++asked <= 3; }), (Strings{"A", "B", "A"}));
    // Three answers let A, B and A through; the fourth says stop, and is asked before another
    // element is added.
    EXPECT_EQ(asked, 4);
    EXPECT_TRUE(RepeatUntil(ab, [] { return true; }).empty());
    // The validator never says stop, so an empty list must end the repetition by itself.
    EXPECT_TRUE(RepeatWhile(Strings{}, [] { return true; }).empty());
}

TEST(MaxMinBy, FirstOfEqualKeysWinsAndEmptyFails) {
    const std::vector<std::pair<int, char>> items{{1, 'a'}, {3, 'b'}, {3, 'c'}, {1, 'd'}};
    EXPECT_EQ(MaxBy(items, &std::pair<int, char>::first).second, 'b');
    EXPECT_EQ(MinBy(items, &std::pair<int, char>::first).second, 'a');
    EXPECT_THROW(MaxBy(std::vector<int>{}, [](int v) { return v; }), std::out_of_range);
}

TEST(ListStepping, AllSixFormsAtTheEdges) {
    const Strings list{"A", "B", "C"};
    EXPECT_EQ(NextOrFirst(list, std::string("C")), "A");
    EXPECT_EQ(PrevOrLast(list, std::string("A")), "C");
    EXPECT_EQ(NextOf(list, std::string("A")), "B");
    EXPECT_EQ(PrevOf(list, std::string("C")), "B");
    // The default is a value-initialised element, here the empty string.
    EXPECT_EQ(NextOrDefault(list, std::string("C")), "");
    EXPECT_EQ(PrevOrDefault(list, std::string("A")), "");
    // With duplicates the first match counts: A at the front is followed by B, whereas the last A
    // would wrap round to A.
    EXPECT_EQ(NextOrFirst(Strings{"A", "B", "A"}, std::string("A")), "B");

    // Runs a step and returns the text of its exception, so that the different failures can be
    // told apart.
    const auto message = [&](auto step) -> std::string {
        try {
            step();
        } catch (const std::invalid_argument& e) {
            return e.what();
        }
        return "no error";
    };
    EXPECT_EQ(message([&] { (void)NextOf(list, std::string("C")); }), "마지막 아이템입니다.");
    EXPECT_EQ(message([&] { (void)PrevOf(list, std::string("A")); }), "첫 번째 아이템입니다.");
    // Wrapping and defaults cover only the ends of the list; an item that is not in it fails in
    // these forms too.
    EXPECT_EQ(message([&] { (void)NextOrFirst(list, std::string("D")); }), "포함된 아이템이 아닙니다.");
    EXPECT_EQ(message([&] { (void)PrevOrDefault(list, std::string("D")); }), "포함된 아이템이 아닙니다.");
}

TEST(Clamp, ReversedRangeAndNaN) {
    struct Case {
        int val, expected;
    };
    // With the bounds reversed the lower one is tested first: 3 is below 5 and becomes 5, while 7
    // passes that test, exceeds 1 and becomes 1.
    for (const auto [val, expected] : {Case{0, 5}, Case{3, 5}, Case{7, 1}})
        EXPECT_EQ(Clamp(val, 5, 1), expected) << val;
    // Comparisons with NaN are false, so a plain pair of tests would let it through; the minimum
    // is returned instead.
    EXPECT_EQ(Clamp(std::nan(""), 1.0, 2.0), 1.0);
    EXPECT_EQ(Clamp(1.5, 1.0, 2.0), 1.5);
    EXPECT_TRUE(IsIn(2, 2, 4));
    EXPECT_FALSE(IsIn(5, 2, 4));
    EXPECT_EQ(ClampMin(1, 3), 3);
    EXPECT_EQ(ClampMax(9, 3), 3);
}

TEST(MaxMin, AnEqualOtherWinsOverTheValue) {
    const int val = 2, first = 2, second = 1;
    // Addresses are compared because the values are equal: the result is a reference to an
    // argument, and on a tie to the later `first`, not `val`.
    EXPECT_EQ(&Max(val, first, second), &first);
    EXPECT_EQ(&Min(val, first, second), &second);
    EXPECT_EQ(&Max(val), &val);
}

enum class Tier : int { Low = 0, High = 1, Minus = -1 };

// The order is that of the unsigned values, in which -1 is the largest: Low, High, Minus, then
// round to Low.
TEST(EnumStepping, NegativeValuesComeLast) {
    constexpr Tier declared[] = {Tier::Low, Tier::High, Tier::Minus};
    EXPECT_EQ(NextEnumOrFirst(Tier::High, declared), Tier::Minus);
    EXPECT_EQ(NextEnumOrFirst(Tier::Minus, declared), Tier::Low);
    EXPECT_EQ(NextEnumOrFirst(static_cast<Tier>(7), declared), Tier::Low);
    EXPECT_EQ(PrevEnumOrLast(Tier::Low, declared), Tier::Minus);
    // Stepping forward from an undeclared value starts at the first one, but stepping back from it
    // fails.
    EXPECT_THROW(PrevEnumOrLast(static_cast<Tier>(7), declared), std::out_of_range);
}

}  // namespace
