/*
 * Checks how the game configuration is built from a text resource and what serves when that text
 * cannot be used. Each loading test hands a ConfigurationUtility a resource lookup that answers
 * with a fixed text, then reads the resulting Configuration. A usable text is laid over built-in
 * values, while an unusable one gives way to a complete default. The last test needs no text and
 * checks the choice of a cascading rate alone.
 */
#include "kestrova/model/config/configuration.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>

#include "support/log_capture.h"

namespace {

using namespace kestrova;

// Copies the table into a map with plain int keys, so a test can compare all of it in one
// expectation.
std::map<int, int> Ratios(const Configuration& config) {
    std::map<int, int> ratios;
    for (const auto& [difficulty, ratio] : config.normalPieceHighRatio)
        ratios[difficulty.Value()] = ratio;
    return ratios;
}

// The lookup keeps its own copy of the text but only a pointer for the path, so the string behind
// askedPath must outlive every load.
ConfigurationUtility WithText(std::optional<std::string> text, std::string* askedPath = nullptr) {
    ConfigurationUtility utility;
    utility.SetResources([text, askedPath](std::string_view path) {
        if (askedPath) *askedPath = std::string(path);
        return text;
    });
    return utility;
}

TEST(Configuration, WithoutAUsableTextTheDefaultServesAndIsKept) {
    for (const std::optional<std::string>& text :
         {std::optional<std::string>{}, std::optional<std::string>{""},
          std::optional<std::string>{R"({"maximumFailCount": "many"})"}}) {
        std::string asked;
        auto utility = WithText(text, &asked);
        Configuration& config = utility.GetCurrentConfiguration();
        EXPECT_EQ(asked, "Kestrova/Configuration/default");
        EXPECT_EQ(config.maximumFailCount, 8);
        // The default has an entry for each difficulty, though without options; a missing entry
        // would throw here.
        for (int difficulty = 1; difficulty <= 3; ++difficulty)
            EXPECT_TRUE(config.GetCascadingConfig(DynamicDifficulty(difficulty)).options.empty());
        EXPECT_EQ(Ratios(config), (std::map<int, int>{{1, 284}, {2, 163}, {3, 100}}));
        ASSERT_TRUE(config.textAssetDirectories);
        EXPECT_EQ(config.textAssetDirectories->size(), 1u);
        // The same address shows that a second call returns the kept object and does not build
        // another.
        EXPECT_EQ(&utility.GetCurrentConfiguration(), &config);
    }
}

TEST(Configuration, ATextAddsToTheBuiltInValues) {
    auto utility = WithText(R"({
        "maximumFailCount": 5,
        "normalPieceHighRatio": {"2": 200},
        "cascadingConfigurations": {"0": {"options": [{"remainMove": 5, "rate": 30}]}, "7": {}},
        "somethingNew": [1, 2],
        "initializerName": null
    })");
    const Configuration& config = utility.GetCurrentConfiguration();
    EXPECT_EQ(config.maximumFailCount, 5);
    // Ratios merge by key: only 2 changes, from 163 to 200.
    EXPECT_EQ(Ratios(config), (std::map<int, int>{{1, 284}, {2, 200}, {3, 100}}));
    EXPECT_EQ(config.GetCascadingConfig(DynamicDifficulty::EASY).options.size(), 1u);  // "0" clamps to 1
    EXPECT_TRUE(config.GetCascadingConfig(DynamicDifficulty::HARD).options.empty());   // "7" clamps to 3
    EXPECT_FALSE(config.initializerName.empty());  // null leaves the member
    EXPECT_FALSE(config.textAssetDirectories);
    // After clamping, the text's keys fill only 1 and 3. The lookup throws with the bare
    // difficulty as its message and does not fall back to a neighbour.
    try {
        (void)config.GetCascadingConfig(DynamicDifficulty::NORMAL);
        ADD_FAILURE() << "difficulty 2 has no entry";
    } catch (const KeyNotFound& error) {
        EXPECT_STREQ(error.what(), "2");
    }
}

TEST(Configuration, ATextWithoutCascadingTableFailsItsLookups) {
    auto utility = WithText(R"({"maximumFailCount": 2})");
    const Configuration& config = utility.GetCurrentConfiguration();
    EXPECT_EQ(config.maximumFailCount, 2);
    // Unlike the ratios, the cascading entries of the default are not carried over to a text that
    // leaves them out.
    EXPECT_THROW((void)config.GetCascadingConfig(DynamicDifficulty(3)), KeyNotFound);
}

TEST(Configuration, AMalformedTextIsLoggedAndTheDefaultServes) {
    test::LogCapture log;
    auto utility = WithText("{ not json");
    EXPECT_EQ(utility.GetCurrentConfiguration().maximumFailCount, 8);
    EXPECT_EQ(log.Errors().size(), 1u);
}

TEST(Configuration, CascadingRateIsTheFirstOptionThatStillApplies) {
    CascadingConfiguration cascading;
    // Each option is a move limit, inclusive, and its rate. 4 fits both limits and takes the
    // first, 30; 7 is past 5 but within 10, so 10; 12 is past both and gets the lowest int32 as
    // "no rate".
    cascading.options = {{5, 30}, {10, 10}};
    EXPECT_EQ(cascading.RateFor(4), 30);
    EXPECT_EQ(cascading.RateFor(5), 30);
    EXPECT_EQ(cascading.RateFor(7), 10);
    EXPECT_EQ(cascading.RateFor(12), std::numeric_limits<std::int32_t>::min());
}

}  // namespace
