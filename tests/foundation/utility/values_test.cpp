/*
 * Checks the value helpers mostly through small tables of input and expected output, streaming the
 * input into the failure message so that a broken row can be found. Bad input is reported in three
 * ways, and the tests keep them apart: a logged line, read back through LogCapture; an exception;
 * or a plain false or default value. Random choices are made repeatable by searching for a seed
 * that gives the wanted draw.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <unordered_set>
#include <utility>

#include "foundation/utility/enum_alt.h"
#include "foundation/utility/probability.h"
#include "foundation/utility/text.h"
#include "host/core/app.h"
#include "support/log_capture.h"

namespace {

using namespace foundation;

TEST(Hash, Djb2OverUtf16Units) {
    // The empty text leaves the start value 5381. Each unit then multiplies by 33 and adds itself:
    // "a" gives 5381 * 33 + 97 = 177670.
    EXPECT_EQ(Hash(""), 5381u);
    EXPECT_EQ(Hash("abc"), 193485963u);
    // One unit for a Hangul syllable, two for a character beyond the basic plane.
    EXPECT_EQ(Hash("\xea\xb0\x80"), 5381u * 33 + 0xac00);
    EXPECT_EQ(Hash("\xf0\x9f\x98\x80"), (5381u * 33 + 0xd83d) * 33 + 0xde00);
}

TEST(QueryToIndices, NumbersRangesAndOpenEnds) {
    struct Case {
        const char* query;
        int min, max;
        std::vector<int> expected;
    };
    // min and max only fill in open ends: "8-" runs to 10 and "-" covers the whole range. They do
    // not clip, so 12 passes with a maximum of 10. A leading hyphen before a number is a sign, so
    // "-3" is minus three and not "up to three".
    const Case cases[] = {
        {"1,3-5,,8-", 0, 10, {1, 3, 4, 5, 8, 9, 10}},
        {"-", 2, 4, {2, 3, 4}},
        {" 7 ", 0, 10, {7}},
        {"-3", 0, 10, {-3}},
        {"12", 0, 10, {12}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QueryToIndices(c.query, c.min, c.max), c.expected) << c.query;
}

TEST(SplitList, TrimsSpacesAndDropsEmptyItems) {
    struct Case {
        const char* text;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"a, b ,c", {"a", "b", "c"}},
        {" , a,,b, ", {"a", "b"}},
        {"a b", {"a b"}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitList(c.text, ','), c.expected) << c.text;
}

TEST(QueryToIndices, BadPiecesAreLoggedAndSkipped) {
    test::LogCapture capture;
    // A reversed range costs two log lines, first that the start is larger than the end, then that
    // the piece cannot be converted. The good piece after it still counts.
    EXPECT_EQ(QueryToIndices("5-3,2", 0, 10), std::vector<int>{2});
    ASSERT_EQ(capture.Lines().size(), 2u);
    EXPECT_EQ(capture.Lines()[0].message, "시작 숫자가 뒤 숫자보다 큽니다. 5-3");
    EXPECT_EQ(capture.Lines()[1].message, "5-3은 변환할 수 없습니다.");

    capture.Clear();
    // The three messages say in turn that the parts are not joined by one hyphen, that the text
    // before the hyphen is no number, and that the text after it is none.
    EXPECT_TRUE(QueryToIndices("1-2-3").empty());
    EXPECT_TRUE(capture.Contains("나눠진 부분이 하이픈으로 연결되어 있지 않습니다: 1-2-3"));
    EXPECT_TRUE(QueryToIndices("a-4").empty());
    EXPECT_TRUE(capture.Contains("하이픈 앞을 숫자로 변환할 수 없습니다: a-4 -> a"));
    EXPECT_TRUE(QueryToIndices("4-b").empty());
    EXPECT_TRUE(capture.Contains("하이픈 뒤를 숫자로 변환할 수 없습니다: 4-b -> b"));
}

TEST(ToPrettyString, DaysOnlyAboveOneDay) {
    using namespace std::chrono_literals;
    // Exactly one day still prints as hours; the day form needs more than 24 hours. It then drops
    // the rest, so 36 hours, a day and a half, become "1 days".
    EXPECT_EQ(ToPrettyString(24h), "24:00:00");
    EXPECT_EQ(ToPrettyString(36h), "1 days");
    EXPECT_EQ(ToPrettyString(2h + 3min + 4s), "02:03:04");
    // Fractions of a second are cut off, not rounded up to a minute.
    EXPECT_EQ(ToPrettyString(std::chrono::duration<double>(59.9)), "00:00:59");
}

TEST(GroupThousands, CommasEveryThreeDigitsFromTheRight) {
    // -999 guards against counting the sign as a digit, which would give "-,999". The smallest
    // int64 has no positive counterpart, so negating it first would overflow.
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {48250, "48,250"},
        {-1000, "-1,000"},
        {-999, "-999"},
        {1234567, "1,234,567"},
        {std::numeric_limits<std::int64_t>::min(), "-9,223,372,036,854,775,808"},
    };
    for (const auto& [number, grouped] : cases)
        EXPECT_EQ(GroupThousands(number), grouped) << number;
}

struct Status : EnumAlt<Status> {
    Status(std::int32_t val, std::string name) : EnumAlt(val, std::move(name)) {}
    static const Status kUse;
};
// Defined outside the struct because Status is still incomplete inside its own body.
const Status Status::kUse{1, "Use"};
struct GameStatus : Status {
    using Status::Status;
};

TEST(EnumAlt, ValueIsIdentityOrderAndHash) {
    const GameStatus five{5, "Five"};
    const auto converted = Status::FromValue(5);
    EXPECT_EQ(five, converted);
    // FromValue knows just the number, so the name is empty, yet the result equals the named
    // constant.
    EXPECT_EQ(converted.ToString(), "");
    EXPECT_EQ(five.ToString(), "Five");
    EXPECT_EQ(EnumAltHash()(five), EnumAltHash()(converted));
    EXPECT_EQ(Status(1, "Other"), Status::kUse);
    EXPECT_TRUE(Status::kUse == 1);
    EXPECT_TRUE(Status::kUse != 4);
    EXPECT_EQ(static_cast<std::int32_t>(five), 5);

    // Names and values disagree on the order here: by name 7 would come first, by value 2 does.
    std::vector<Status> sorted{Status(7, "a"), Status(2, "z"), Status(5, "m")};
    std::ranges::sort(sorted);
    EXPECT_EQ(sorted[0], 2);
    EXPECT_EQ(sorted[2], 7);
    EXPECT_TRUE((Status(2, "") <=> 7) < 0);

    // The key is stored as its EnumAlt<Status> base, and it is found again through an object that
    // has the same value but no name.
    std::unordered_set<EnumAlt<Status>, EnumAltHash> keys{five};
    EXPECT_TRUE(keys.contains(converted));
}

// A generator whose next draw below `total` is `draw`: found by searching seeds.
Random DrawingFirst(int draw, int total) {
    // The search has no upper limit: draw must lie in 0 to total - 1, or the loop does not end by
    // finding a seed.
    for (int seed = 0;; ++seed) {
        Random probe(seed);
        // The probe has already used up the draw, so a fresh generator with the same seed is
        // returned.
        if (probe.Next(0, total) == draw) return Random(seed);
    }
}

TEST(ProbabilityCalculator, WalksRunningSums) {
    struct Case {
        std::vector<int> weights;
        int draw;
        char expected;  // '-' for none
    };
    // The first candidate whose running sum exceeds the draw wins. Weights 1, 0, 3 give sums 1, 1,
    // 4: draw 0 picks a, draws 1 and 3 pick c, and b can't be picked. With 5, -2 the total is 3
    // but the first sum is 5, so a takes every draw. With -1, 3 the sums are -1 and 2, so b does.
    const Case cases[] = {
        {{1, 0, 3}, 0, 'a'}, {{1, 0, 3}, 1, 'c'}, {{1, 0, 3}, 3, 'c'},
        {{5, -2}, 2, 'a'},   {{-1, 3}, 0, 'b'},   {{-1, 3}, 1, 'b'},
    };
    for (const auto& c : cases) {
        std::vector<std::pair<std::int32_t, char>> candidates;
        for (std::size_t i = 0; i < c.weights.size(); ++i)
            candidates.emplace_back(c.weights[i], static_cast<char>('a' + i));
        int total = 0;
        for (int w : c.weights)
            total += w;
        Random random = DrawingFirst(c.draw, total);
        EXPECT_EQ(ProbabilityCalculator::Calculate(candidates, &random), c.expected) << c.draw;
    }
}

TEST(ProbabilityCalculator, EmptyZeroAndOverflowingWeights) {
    test::LogCapture capture;
    Random random(1);
    // No candidates give a value-initialised result, '\0' for a char; a zero total gives the first
    // candidate. Both log an assertion message.
    EXPECT_EQ(ProbabilityCalculator::Calculate(std::vector<std::pair<std::int32_t, char>>{}, &random), '\0');
    EXPECT_TRUE(capture.Contains("[ASSERT]_아이템이_없습니다."));
    EXPECT_EQ(ProbabilityCalculator::Calculate(std::vector<std::pair<std::int32_t, char>>{{0, 'a'}, {0, 'b'}},
                                               &random),
              'a');
    EXPECT_TRUE(capture.Contains("[ASSERT]_확률_합계가_0이어서"));
    EXPECT_EQ(random, Random(1));  // neither drew
    // INT32_MAX + 1 does not fit the int32 total, and this throws instead of wrapping round.
    EXPECT_THROW(ProbabilityCalculator::Calculate(
                     std::vector<std::pair<std::int32_t, char>>{{INT32_MAX, 'a'}, {1, 'b'}}),
                 std::overflow_error);

    struct Item : IProbabilityItem {
        explicit Item(int weight) : weight(weight) {}
        int weight;
        std::int32_t Probability() const override { return weight; }
    };
    Item none(0), all(4);
    IProbabilityItem* items[] = {&none, &all};
    // The sums are 0 and 4, so any draw from 0 to 3 picks the second item and no fixed seed is
    // needed.
    EXPECT_EQ(ProbabilityCalculator::Calculate(std::span<IProbabilityItem* const>(items)), &all);
}

TEST(GaussianRandom, ClampedFallsBackToTheMean) {
    host::App app({.virtualClock = true});
    // An empty range or a zero deviation returns the mean as it is, even when it lies outside the
    // limits, as 50 does for 1 to 9.
    EXPECT_EQ(GaussianRandom::NextClamped(5, 1, 3, 3), 5);
    EXPECT_EQ(GaussianRandom::NextClamped(5, 0, 1, 9), 5);
    EXPECT_EQ(GaussianRandom::NextClamped(50, 0, 1, 9), 50);
    for (int i = 0; i < 100; ++i) {
        const double sample = GaussianRandom::NextClamped(0, 1, -0.5, 0.5);
        // The strict comparison matters: samples pinned to a limit would fail it.
        EXPECT_TRUE(sample > -0.5 && sample < 0.5);
    }
}

}  // namespace

namespace {

TEST(Like, WildcardsOverWholeTextIgnoringCase) {
    struct Case {
        const char* text;
        const char* pattern;
        bool matches;
    };
    // The star also matches nothing at all and line feeds. The question mark takes exactly one
    // character, and a Hangul syllable counts as one despite its three UTF-8 bytes.
    const Case cases[] = {
        {"abc", "a*c", true},  {"ac", "a*c", true},  {"ABC", "a*c", true},  {"a\nc", "a*c", true},
        {"abd", "a*c", false}, {"abc", "a?c", true}, {"ac", "a?c", false},  {"abcx", "a?c", false},
        {"", "*", true},       {"", "?", false},     {"가나", "?나", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(foundation::Like(c.text, c.pattern), c.matches) << c.text << " ~ " << c.pattern;
}

TEST(IsBase64String, LengthAlphabetAndPadding) {
    EXPECT_FALSE(foundation::IsBase64String("QUJDR"));
    EXPECT_TRUE(foundation::IsBase64String("QQ=="));
    // Outer white space is not counted, leaving four characters; the five of "QUJDR" are no
    // multiple of four.
    EXPECT_TRUE(foundation::IsBase64String(" QUJD\n"));
    EXPECT_FALSE(foundation::IsBase64String("QQ=A"));
    EXPECT_FALSE(foundation::IsBase64String("Q!=="));
    EXPECT_TRUE(foundation::IsBase64String(""));
}

}  // namespace

namespace {

TEST(ExactDateTime, OneFormWholeSeconds) {
    EXPECT_EQ(foundation::ToExactString(host::DateTime(2024, 3, 5, 7, 8, 9, 750)), "2024-03-05 07:08:09");
    EXPECT_EQ(foundation::ToExactDateTime("2024-03-05 07:08:09"), host::DateTime(2024, 3, 5, 7, 8, 9));
    // Month, day and hour must have two digits; the OrDefault form answers a default DateTime
    // where the plain one throws.
    EXPECT_EQ(foundation::ToExactDateTimeOrDefault("2024-3-5 7:08:09"), host::DateTime());
    EXPECT_THROW(foundation::ToExactDateTime(" 2024-03-05 07:08:09"), std::invalid_argument);
}

}  // namespace

namespace {

TEST(Base64, RoundTripAndMalformedText) {
    EXPECT_EQ(foundation::Base64Encode("A"), "QQ==");
    EXPECT_EQ(foundation::Base64Decode("QQ=="), "A");
    EXPECT_THROW(foundation::Base64Decode("Q!=="), std::invalid_argument);
}

}  // namespace
