/*
 * Follows the splash scene from its load to the main scene that replaces it, and the quit that
 * passes through an empty scene. The splash plays its opening, shows the bar, lets the director
 * run and then starts the main scene's load, which stays unfinished until the bar is full. Its
 * nodes and component go away with that change, so the tests hold on to the load or to handles
 * when they look past it. Hooks and store getters are put in place before the scene loads, since
 * the splash uses them on its own.
 */
#include "platform/startup/splash.h"

#include <gtest/gtest.h>

#include "host/animation/animator_component.h"
#include "platform/bundles/asset_bundles.h"
#include "platform/startup/delayed_quit.h"
#include "platform/startup/device_quality.h"
#include "platform/store_update/store_update.h"
#include "startup_fixture.h"
#include "support/log_capture.h"

namespace {

// Gives null before the splash scene has been built and again once the main scene has replaced it,
// so a pointer from here must not be used across that change.
platform::SplashHandler* Splash(host::App& app) {
    return app.Service<host::SceneManager>().FindComponent<platform::SplashHandler>();
}

TEST(SplashHandler, OpensThenStartsTheGameAndLetsTheMainSceneInOnceTheBarIsFull) {
    test::StartupRun run;
    test::LogCapture log;
    bool difficultiesLoaded = false;
    platform::StartupHooks::Instance().loadAllLevelsDifficulty = [&difficultiesLoaded] {
        difficultiesLoaded = true;
        return host::Task<>::Done();
    };
    // Well above the 3072 MB that count as low memory; with the low settings the frame rate
    // checked at the end would be 30 instead of 60.
    platform::DeviceDisplay::Instance().systemMemoryMegabytes = 16384;
    auto& scenes = run.App().Service<host::SceneManager>();
    ASSERT_FALSE(scenes.Load(platform::SplashHandler::kSceneName)->IsFailed());
    run.Frames(2);
    auto* splash = Splash(run.App());
    ASSERT_NE(splash, nullptr);
    ASSERT_TRUE(splash->progressBar && splash->opening);
    host::Node& bar = splash->progressBar->GetNode();

    // The opening plays with the bar hidden.
    run.Frames(60);
    EXPECT_FALSE(bar.IsActiveSelf());
    EXPECT_TRUE(splash->opening->GetAnimator()->IsPlaying());
    run.FramesUntil([&bar] { return bar.IsActiveSelf(); });
    EXPECT_GE(run.App().Time().time, platform::SplashHandler::kOpeningSeconds);
    EXPECT_FALSE(platform::Director::IsDirectorInitialized());

    // The director runs, the main scene is built but held back until the bar has filled.
    run.FramesUntil([&] { return splash->MainSceneLoad() != nullptr; });
    ASSERT_NE(splash->MainSceneLoad(), nullptr);
    EXPECT_TRUE(platform::Director::IsDirectorInitialized());
    EXPECT_TRUE(difficultiesLoaded);
    EXPECT_TRUE(platform::AssetBundleHelper::Instance().LocalVersionCatalog().has_value());
    EXPECT_EQ(run.mainSceneBuilds, 1);
    EXPECT_FALSE(splash->MainSceneLoad()->IsDone());
    // The splash is destroyed when the main scene comes in, so the load cannot be asked of it any
    // longer. This reference keeps the load alive for the checks that follow.
    host::Ref<host::SceneLoad> load(splash->MainSceneLoad());
    run.FramesUntil([&load] { return load->IsDone(); });
    ASSERT_TRUE(load->IsDone());
    EXPECT_TRUE(platform::SplashHandler::StoreUpdateChecked());
    EXPECT_EQ(Splash(run.App()), nullptr);  // the splash scene went with the change
    EXPECT_EQ(run.App().TargetFrameRate(), 60);
    // The message after << is evaluated just when the expectation fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front().message;
}

// The splash starts the store-update check itself and waits only for its answer; an update it
// finds goes to the store's own way of updating.
struct NewerInStore : platform::IStoreVersionGetter {
    host::Task<foundation::NorvVersion> Get(host::CancellationToken) override {
        return host::Task<foundation::NorvVersion>::FromResult(foundation::NorvVersion("99.0.0", 9900));
    }
};
// The suggestion names the same version as the store getter above, 99.0.0 with code 9900, so it is
// not dropped as lying beyond what the store has.
struct OneSuggestion : platform::IVersionSuggestionsGetter {
    host::Task<std::vector<platform::VersionSuggestion>> Get(host::CancellationToken) override {
        return host::Task<std::vector<platform::VersionSuggestion>>::FromResult({{"99.0.0", 9900, 3, "New"}});
    }
};
struct CountedUpdate : platform::ISystemUpdatePopupHandler {
    int shown = 0;
    bool IsAvailable() override { return true; }
    host::Task<> Show() override {
        ++shown;
        return host::Task<>::Done();
    }
};

TEST(SplashHandler, StartsTheStoreUpdateCheckAndHandsAnUpdateToTheStore) {
    test::StartupRun run;
    auto& checker = platform::StoreUpdateChecker::Instance();
    // The test keeps its own reference, so that it can read the count after the checker has used
    // the handler.
    auto update = host::MakeRef<CountedUpdate>();
    checker.SetStoreVersionGetter(host::MakeRef<NewerInStore>());
    checker.SetVersionSuggestionsGetter(host::MakeRef<OneSuggestion>());
    checker.SetSystemUpdatePopupHandler(update);
    auto& scenes = run.App().Service<host::SceneManager>();
    ASSERT_FALSE(scenes.Load(platform::SplashHandler::kSceneName)->IsFailed());
    // The splash is looked up anew on every frame because it does not exist at first; the && keeps
    // a null result from being followed.
    run.FramesUntil([&run] { return Splash(run.App()) && Splash(run.App())->MainSceneLoad(); });
    const double loadStarted = run.App().Time().unscaledTime;
    run.FramesUntil([] { return platform::SplashHandler::StoreUpdateChecked(); });
    EXPECT_TRUE(platform::SplashHandler::StoreUpdateChecked());
    EXPECT_FALSE(checker.IsProgressing());
    EXPECT_TRUE(checker.IsNeedUpdate());
    EXPECT_EQ(update->shown, 1);
    // Answered at once: the start did not sit out the longest wait.
    EXPECT_LT(run.App().Time().unscaledTime - loadStarted, 1.0);
}

// What the bar draws is its fill's width: empty when the bar first shows, then only ever
// growing, frame by frame, until the main scene comes in with it full.
TEST(SplashHandler, TheLoadingBarShowsEmptyAndOnlyMovesForward) {
    test::StartupRun run;
    platform::StartupHooks::Instance().loadAllLevelsDifficulty = [] { return host::Task<>::Done(); };
    auto& scenes = run.App().Service<host::SceneManager>();
    ASSERT_FALSE(scenes.Load(platform::SplashHandler::kSceneName)->IsFailed());
    run.Frames(2);
    auto* splash = Splash(run.App());
    ASSERT_TRUE(splash && splash->progressBar && splash->progressBar->fill);
    // Handles instead of pointers, because both nodes are destroyed with the splash scene. A
    // handle then tests false, which is how the loop below notices that the main scene has come
    // in.
    const host::Handle<host::Node> fill(splash->progressBar->fill.Get());
    const host::Handle<host::Node> bar(&splash->progressBar->GetNode());
    run.FramesUntil([&bar] { return bar && bar->IsActiveInHierarchy(); });
    ASSERT_TRUE(bar && fill && fill->rect);
    // The right anchor is the fill's width as a share of the bar: 0 is empty and 1 is full.
    float drawn = fill->rect->anchorMax.x;
    EXPECT_EQ(drawn, 0) << "the bar first shows with its fill at " << drawn;
    int frames = 0;
    for (; frames < 60 * 30 && bar && fill; ++frames) {
        // The width is read before the next frame runs, so when the nodes are gone `drawn` still
        // holds the last width that was on show, which has to be 1.
        const float now = fill->rect->anchorMax.x;
        ASSERT_GE(now, drawn) << "the bar went back at frame " << frames;
        drawn = now;
        run.Frames(1);
    }
    // The count reaches 1800 just when the bar is still there at the limit; a change of scene ends
    // the loop earlier.
    EXPECT_LT(frames, 60 * 30) << "the main scene never came in";
    EXPECT_EQ(drawn, 1);
}

TEST(DelayedQuitHelper, QuitsOnceAfterTheRunningSceneIsGone) {
    test::StartupRun run;
    auto& scenes = run.App().Service<host::SceneManager>();
    scenes.Load(platform::SplashHandler::kMainSceneName);
    run.Frames(1);
    host::Scene* running = scenes.ActiveScene();
    ASSERT_NE(running, nullptr);
    platform::DelayedQuitHelper::QuitApplication();
    // A second request while the first is under way must do no harm. Neither quits at once: the
    // app is still running right after both calls.
    platform::DelayedQuitHelper::QuitApplication();
    EXPECT_TRUE(platform::DelayedQuitHelper::IsShuttingDown());
    EXPECT_FALSE(run.App().IsQuitting());
    // The limit of 10 frames replaces the usual 1800, so a quit that takes longer fails the next
    // check.
    run.FramesUntil([&run] { return run.App().IsQuitting(); }, 10);
    EXPECT_TRUE(run.App().IsQuitting());
    EXPECT_EQ(scenes.FindScene(platform::SplashHandler::kMainSceneName), nullptr);
    ASSERT_NE(scenes.ActiveScene(), nullptr);
    EXPECT_EQ(scenes.ActiveScene()->Name(), platform::DelayedQuitHelper::kEmptySceneName);
}

}  // namespace
