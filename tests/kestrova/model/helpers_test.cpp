/*
 * Checks which severities a logger lets through for a given filter, and that a shuffle is a
 * deferred sort on random keys. Two generators with the same seed run in step, so the second shows
 * how much the first has drawn and supplies the keys for an independently computed order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "host/core/app.h"
#include "kestrova/model/util/collections.h"
#include "kestrova/model/util/editor_logger.h"

namespace {

using namespace kestrova;

TEST(EditorLogger, SwitchesFollowTheFilter) {
    using T = EditorLogger::LogType;
    struct Case {
        T filter;
        bool log, warning, error;
    };
    // Assert still lets errors through, as Error does; Exception silences all three.
    for (const Case c : {Case{T::Warning, false, true, true}, Case{T::Log, true, true, true},
                         Case{T::Error, false, false, true}, Case{T::Assert, false, false, true},
                         Case{T::Exception, false, false, false}}) {
        EditorLogger logger;
        logger.filter = c.filter;
        EXPECT_EQ(logger.LogEnabled(), c.log);
        EXPECT_EQ(logger.WarningEnabled(), c.warning);
        EXPECT_EQ(logger.ErrorEnabled(), c.error);
    }
    EXPECT_TRUE(EditorLogger::EnableLogWarning());  // the start-up setting
    EXPECT_FALSE(EditorLogger::EnableLog());
}

TEST(Collections, ShuffleDrawsOneNumberPerElementEachTimeItIsOrdered) {
    const std::vector<int> items{1, 2, 3, 4, 5};
    KestrovaRandom random(7), twin(7);
    EXPECT_TRUE(IsEmpty(std::vector<int>{}));
    EXPECT_FALSE(IsEmpty(items));

    auto none = Shuffle(std::vector<int>{}, random);
    EXPECT_TRUE(none.ToVector().empty());
    auto lazy = Shuffle(items, random);  // nothing drawn yet
    // Had either shuffle above drawn already, random would be ahead of twin; this draw moves both
    // on by one.
    EXPECT_EQ(random.Next(), twin.Next());

    const auto first = lazy.ToVector();
    std::vector<float> keys;
    for (int i = 0; i < 5; ++i)
        keys.push_back(twin.Next());
    EXPECT_EQ(random.Next(), twin.Next());  // exactly five draws
    std::vector<int> expected = items;
    // Values run from 1 to 5, so item 3 finds its key at keys[2]; equal keys keep source order.
    std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
        return keys[static_cast<std::size_t>(a - 1)] < keys[static_cast<std::size_t>(b - 1)];
    });
    EXPECT_EQ(first, expected);
    std::vector<int> sorted = first;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, items);
}

}  // namespace
