/*
 * Drives the start-up sequence through hooks that note their names, which shows the order of its
 * steps, what holds them back and what a failing one does. Initialize hands back a task that moves
 * on as the tests run frames, so they alternate between running frames and looking at the notes.
 * The last test needs just the initialized platform, and checks how install version and first-run
 * flag decide who is an interstitial target.
 */
#include "platform/startup/director.h"

#include <gtest/gtest.h>

#include "foundation/config/profile.h"
#include "platform/core/module.h"
#include "platform/core/platform.h"
#include "startup_fixture.h"
#include "support/log_capture.h"

namespace {

TEST(Director, RunsOnceWaitsForTheWalletAndGrantsOnlyOnTheFirstRun) {
    test::StartupRun run;
    std::vector<std::string> calls;
    bool walletValid = false;
    // The returned function keeps the name by value but refers to `calls`, so the list has to
    // outlive the hooks.
    auto hook = [&calls](const char* name) { return [&calls, name] { calls.push_back(name); }; };
    auto fill = [&] {
        auto& hooks = platform::StartupHooks::Instance();
        hooks.registerLevelFormats = hook("formats");
        hooks.loadScoreTables = hook("scores");
        hooks.isWalletValid = [&walletValid] { return walletValid; };
        hooks.initializeGameServices = hook("services");
        hooks.grantFirstRun = [&calls] {
            calls.push_back("grant");
            // The mark that ends the first run is what the relaunched start goes by; without it
            // the grant would be expected again there.
            platform::PlatformContext::Instance()->SaveFirstRunEnd();
        };
    };
    fill();

    auto start = platform::Director::Initialize();
    run.Frames(30);
    EXPECT_EQ(calls, (std::vector<std::string>{"formats", "scores"}));  // waiting for the wallet
    EXPECT_TRUE(platform::Platform::Instance().IsInitialized());
    walletValid = true;
    // Takes the time at the frame where the fourth note, the grant, is first seen. FramesUntil
    // gives up after 1800 frames without failing, so a step that does not come shows in the
    // comparison of `calls` below.
    const double grantedAt = [&] {
        run.FramesUntil([&] { return calls.size() == 4; });
        return run.App().Time().time;
    }();
    EXPECT_EQ(calls, (std::vector<std::string>{"formats", "scores", "services", "grant"}));
    EXPECT_FALSE(platform::Director::IsDirectorInitialized());
    run.FramesUntil([] { return platform::Director::IsDirectorInitialized(); });
    EXPECT_GE(run.App().Time().time - grantedAt, platform::Director::kFinalWaitSeconds);
    ASSERT_TRUE(start.IsDone() && !start.IsFaulted());

    auto again = platform::Director::Initialize();
    EXPECT_TRUE(again.IsDone());  // at once
    EXPECT_EQ(calls.size(), 4u);

    // The relaunch keeps the stored data, so this is a second run for the same player. The wallet
    // is still valid, and nothing has to be waited for.
    run.Relaunch();
    calls.clear();
    fill();
    auto second = platform::Director::Initialize();
    run.FramesUntil([] { return platform::Director::IsDirectorInitialized(); });
    EXPECT_EQ(calls, (std::vector<std::string>{"formats", "scores", "services"}));  // no grant
}

TEST(Director, AFailingStepStopsTheStartUp) {
    test::StartupRun run;
    // The exception does not come out of the frames that run the step; it ends up in the task,
    // which the test then finds faulted.
    platform::StartupHooks::Instance().loadScoreTables = [] { throw std::runtime_error("no tables"); };
    auto start = platform::Director::Initialize();
    run.Frames(60 * 3);
    ASSERT_TRUE(start.IsFaulted());
    EXPECT_FALSE(platform::Director::IsDirectorInitialized());
}

TEST(Director, InterstitialTargetsAreLaterPlayersOfRecentInstalls) {
    struct Case {
        const char* installVersion;
        bool firstRun;
        bool target;
    };
    // The limit falls between 23.1115.9 and 23.1116.00, and a first run rules out even a recent
    // install. A version that cannot be read counts as no target.
    const Case cases[] = {
        {"24.101.0", true, false},   {"24.101.0", false, true},   {"23.1116.1", false, true},
        {"23.1116.00", false, true}, {"23.1115.9", false, false}, {"not a version", false, false},
    };
    for (const auto& c : cases) {
        test::StartupRun run;
        foundation::Profile::Instance().SetInstallVersion(c.installVersion);
        auto init = platform::Platform::InitAsync({});
        run.FramesUntil([&init] { return init.IsDone(); });
        // Written once the init is done, so that the row's value is the one in force whatever the
        // init left there.
        platform::PlatformContext::Instance()->isFirstRun = c.firstRun;
        EXPECT_EQ(platform::Director::IsInterstitialTarget(), c.target)
            << c.installVersion << " " << c.firstRun;
    }
}

}  // namespace
