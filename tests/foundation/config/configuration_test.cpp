/*
 * Exercises Configuration through text handed to it in place of a resource file. Tests open with
 * an AppRun, which gives them a running app, then install a source through WithText and read
 * values back by key, the default's type choosing the conversion. The instance is shared within a
 * run, so a value set or a default read earlier affects later reads. LogCapture lets a test tie a
 * fallback to its log line.
 */
#include "foundation/config/configuration.h"

#include <gtest/gtest.h>

#include "foundation/support/app_run.h"
#include "support/log_capture.h"

namespace {

using foundation::Configuration;

// The source keeps its own copy of the text, so it can be read after this call returns. An empty
// optional stands for a resource that isn't there, which is different from text that can't be
// parsed.
Configuration& WithText(std::optional<std::string> text) {
    auto& configuration = Configuration::Instance();
    configuration.SetSource([text] { return text; });
    return configuration;
}

TEST(Configuration, NoResourceGivesDefaultsAndKeepsThem) {
    test::AppRun run;
    auto& configuration = WithText(std::nullopt);
    EXPECT_TRUE(configuration.Get("autoLoadFontAsset", true));
    EXPECT_EQ(configuration.Get("SolverConfig_Seed", 4), 4);
    EXPECT_EQ(configuration.Get("SolverConfig_Seed", 0), 4);  // the first default stays
}

TEST(Configuration, ValuesConvertToTheRequestedType) {
    test::AppRun run;
    auto& configuration = WithText(
        R"({"seed":7,"mean":2.5,"flag":"true","count":"12","name":5,"nested":{"a":1},"none":null,"half":2.5})");
    EXPECT_EQ(configuration.Get("seed", 0), 7);
    EXPECT_EQ(configuration.Get("mean", 0.0f), 2.5f);
    EXPECT_TRUE(configuration.Get("flag", false));
    EXPECT_EQ(configuration.Get("count", 0), 12);
    EXPECT_EQ(configuration.Get<std::string>("name", ""), "5");
    EXPECT_EQ(configuration.Get("half", 0), 2);  // halves round to even

    test::LogCapture capture;
    EXPECT_EQ(configuration.Get("nested", 3), 3);
    EXPECT_TRUE(capture.Contains("int로 캐스팅에 실패했습니다 >> key : nested, value : {\"a\":1}"));
    EXPECT_FALSE(configuration.Get("none", false));
    // The same number 5 that read as "5" above reads as true here, since it isn't zero.
    EXPECT_EQ(configuration.Get("name", false), true);
}

TEST(Configuration, SetAnswersTrueAndLastsForTheRunOnly) {
    test::AppRun run;
    WithText(R"({"SolverConfig_Seed":1})");
    EXPECT_TRUE(Configuration::Instance().Set("SolverConfig_Seed", 3));
    EXPECT_EQ(Configuration::Instance().Get("SolverConfig_Seed", 0), 3);
    run.Relaunch();
    EXPECT_EQ(WithText(R"({"SolverConfig_Seed":1})").Get("SolverConfig_Seed", 0), 1);
}

TEST(Configuration, UnreadableTextIsLoggedAndReadsGiveDefaults) {
    test::AppRun run;
    test::LogCapture capture;
    auto& configuration = WithText("[1,");
    EXPECT_EQ(configuration.Get("seed", 5), 5);
    EXPECT_TRUE(capture.Contains("[1,을 json 역직렬화할 수 없습니다."));
    // With no map loaded there is nothing to write into, so Set answers false.
    EXPECT_FALSE(configuration.Set("seed", 1));

    configuration.SetDictionaryFromJson(R"({"seed":2})");
    configuration.SetDictionaryFromJson("not json");
    EXPECT_EQ(configuration.Get("seed", 0), 2);  // the previous map stays
    // Unlike "not json", the text null does parse, and its result replaces the map from before
    // with none.
    configuration.SetDictionaryFromJson("null");
    EXPECT_FALSE(configuration.IsLoaded());
}

TEST(Configuration, AsyncReadLogsTheLoadTime) {
    test::AppRun run;
    test::LogCapture capture;
    auto task = WithText(R"({"StoreupdateTimeoutSeconds":3.5})").GetAsync("StoreupdateTimeoutSeconds", -1.0f);
    // The task is already done without a single frame being run, so its result can be read at
    // once.
    ASSERT_TRUE(task.IsDone());
    EXPECT_EQ(task.Result(), 3.5f);
    EXPECT_TRUE(capture.Contains("Configuration LoadTime : "));
}

}  // namespace
