/*
 * Exercises PlatformContext across starts, pauses, kills and relaunches, and ends with the list
 * class that refuses changes while it is walked. The state under test lives in the stored
 * preferences: the context reads its dates from them at start-up and writes them back as the
 * player leaves. A test therefore seeds or damages the store, runs StartPlatform, and compares the
 * context's fields with the raw keys. After a relaunch StartPlatform has to be called again, since
 * it makes and registers a new context.
 */
#include "platform/core/module.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "foundation/config/profile.h"
#include "foundation/core/app_events.h"
#include "foundation/storage/player_prefs.h"
#include "foundation/support/device_clock.h"
#include "platform/core/listener_list.h"
#include "platform/core/platform.h"
#include "platform/support/platform_app.h"
#include "support/damaged_store.h"
#include "support/log_capture.h"

namespace {

using platform::PlatformContext;

// Registers the platform's context and runs the start-up; answers the context.
std::shared_ptr<PlatformContext> StartPlatform(test::PlatformApp& run) {
    auto context = std::make_shared<PlatformContext>();
    // Registration must come before InitAsync, which initialises the contexts it finds registered.
    platform::Module::Instance().AddModuleContext(context);
    const auto task = platform::Platform::InitAsync({});
    run.RunUntilDone(task);
    EXPECT_TRUE(platform::Platform::Instance().IsInitialized());
    return context;
}

host::Preferences& Prefs() {
    return foundation::StoredPreferences();
}

TEST(PlatformContext, AFirstRunLastsUntilThePlayerLeavesOnce) {
    test::DeviceClock clock;
    test::PlatformApp run;
    auto context = StartPlatform(run);
    EXPECT_EQ(PlatformContext::Instance(), context.get());
    EXPECT_TRUE(context->isFirstRun);
    EXPECT_EQ(Prefs().GetString("installed"), "2030-06-01 12:00:00");
    EXPECT_FALSE(Prefs().HasKey("lastPlayed"));

    clock.Pass(90);
    run.App().SetPaused(true);
    // 90 seconds after the 12:00:00 start. Pausing is what writes this key, and with it stored the
    // relaunch is no longer a first run.
    EXPECT_EQ(Prefs().GetString("lastPlayed"), "2030-06-01 12:01:30");
    run.Relaunch();
    context = StartPlatform(run);
    EXPECT_FALSE(context->isFirstRun);
    EXPECT_EQ(context->installed, host::DateTime(2030, 6, 1, 12, 0, 0));
    EXPECT_EQ(context->lastPlayed, host::DateTime(2030, 6, 1, 12, 1, 30));
}

TEST(PlatformContext, ARunKilledAfterTheFirstRunGrantIsNotAFirstRunAgain) {
    test::PlatformApp run;
    auto context = StartPlatform(run);
    ASSERT_TRUE(context->isFirstRun);
    // Kill hands back the store's folder as it stands at that moment, so one run yields two states
    // to relaunch from: one before and one after the first run's end is saved.
    const auto unsaved = run.Kill();   // killed before the grant
    context->SaveFirstRunEnd();        // the start-up grants the first run's coins here
    EXPECT_TRUE(context->isFirstRun);  // this run stays a first run
    const auto granted = run.Kill();

    run.RelaunchOn(granted);
    EXPECT_FALSE(StartPlatform(run)->isFirstRun);
    run.RelaunchOn(unsaved);
    EXPECT_TRUE(StartPlatform(run)->isFirstRun);
}

TEST(PlatformContext, AStoreThatLostItsTableOrItsFileIsNoFirstRun) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> damage;
    };
    // Each damage removes the record that a first run took place. The start must still tell such a
    // store from a new install, or the gifts would be granted twice. SQLite opens a zero-length
    // file as an empty database, so the truncated case raises no error on opening.
    const Case cases[] = {
        {"table dropped",
         [](const auto& file) { ASSERT_EQ(test::ExecuteSql(file, "DROP TABLE preferences"), ""); }},
        {"table renamed",
         [](const auto& file) {
             ASSERT_EQ(test::ExecuteSql(file, "ALTER TABLE preferences RENAME TO old"), "");
         }},
        {"truncated to nothing", [](const auto& file) { test::WriteBytes(file, ""); }},
        {"file gone", [](const auto& file) { std::filesystem::remove(file); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::PlatformApp run;
        auto context = StartPlatform(run);
        ASSERT_TRUE(context->isFirstRun);
        context->SaveFirstRunEnd();
        const auto played = run.Kill();
        // The file is changed between the kill and the relaunch, while no run is using it.
        c.damage(played / "preferences.sqlite");
        test::LogCapture log;
        run.RelaunchOn(played);
        EXPECT_FALSE(StartPlatform(run)->isFirstRun) << "the first run's gifts are for a first run";
    }
}

TEST(PlatformContext, OlderDateTextsAreRewrittenOnceOrDropped) {
    struct Case {
        std::string stored;
        std::string rewritten;  // empty: deleted
    };
    // The first text is converted, the second already has the new form and must come through
    // unchanged, and the third cannot be read.
    for (const auto& [stored, rewritten] :
         {Case{"3/15/2023 10:20:00 AM", "2023-03-15 10:20:00"},
          Case{"2023-03-15 10:20:00", "2023-03-15 10:20:00"}, Case{"not a date", ""}}) {
        SCOPED_TRACE(stored);
        test::DeviceClock clock;
        test::PlatformApp run;
        Prefs().SetString("lastPlayed", stored);
        auto context = StartPlatform(run);
        // Even the unreadable date proves an earlier run.
        EXPECT_FALSE(context->isFirstRun);
        EXPECT_EQ(Prefs().GetString("lastPlayed"), rewritten);
        EXPECT_EQ(Prefs().GetInt("PC_DATETIME_COMPLETED_MIGRATION"), 1);
        // A dropped date falls back to now, which equals clock.utc because the test never advances
        // the clock.
        EXPECT_EQ(context->lastPlayed,
                  rewritten.empty() ? clock.utc : host::DateTime(2023, 3, 15, 10, 20, 0));
    }
}

TEST(PlatformContext, TheMigrationRunsOnlyOnce) {
    test::PlatformApp run;
    Prefs().SetString("lastPlayed", "2023-03-15 10:20:00");
    // With the flag already set the start skips the conversion, so the old-form install date below
    // reaches the ordinary parser and fails there.
    Prefs().SetInt("PC_DATETIME_COMPLETED_MIGRATION", 1);
    Prefs().SetString("installed", "3/1/2023 9:00:00 AM");
    test::LogCapture log;
    auto context = StartPlatform(run);
    // Not converted again: the install date does not read and is replaced by now.
    EXPECT_TRUE(log.Contains("SafeConvertUtil.TryStringToDateTime parse Error : 3/1/2023 9:00:00 AM"));
    EXPECT_NE(Prefs().GetString("installed"), "3/1/2023 9:00:00 AM");
}

TEST(PlatformContext, AReturnFromANativeScreenIsNotThePlayerComingBack) {
    test::PlatformApp run;
    auto context = StartPlatform(run);
    int returns = 0;
    auto subscription =
        platform::Platform::Instance().OnEnterFromApplicationPause.Connect([&] { ++returns; });
    // The recover point excuses a single return: the first resume clears it without raising the
    // event, and the second counts as the player coming back.
    platform::Platform::SetRecoverPoint("alert");
    EXPECT_EQ(context->recoverPoint, "alert");
    run.App().SetPaused(true);
    run.App().SetPaused(false);
    EXPECT_EQ(returns, 0);
    EXPECT_FALSE(context->recoverPoint);
    run.App().SetPaused(true);
    run.App().SetPaused(false);
    EXPECT_EQ(returns, 1);
}

TEST(PlatformContext, HearsApplicationEventsBeforeLaterListeners) {
    struct Later : foundation::IApplicationEventListener {
        // The listener is added before the context exists, so hearing the quit later can only come
        // from its higher order value, not from registration order.
        int CallbackOrder() const override { return 1; }
        // A first start leaves lastPlayed unset, so finding it here means the context has already
        // handled the quit.
        void OnApplicationQuit() override { sawLastPlayed = Prefs().HasKey("lastPlayed"); }
        bool sawLastPlayed = false;
    };
    test::PlatformApp run;
    Later later;
    foundation::ApplicationEventHelper::Instance().AddListener(later);
    StartPlatform(run);
    run.App().Quit();
    EXPECT_TRUE(later.sawLastPlayed);
    // The helper refers to this local object, so it must be taken out before the object goes out
    // of scope.
    foundation::ApplicationEventHelper::Instance().RemoveListener(later);
}

TEST(PlatformContext, RecordsTheFrameRateEveryTwoSecondsOfGameTime) {
    test::DeviceClock clock;
    test::PlatformApp run;
    StartPlatform(run);
    auto& profile = foundation::Profile::Instance();
    // Moves real time and game time separately: the clock passes realStep while the app advances
    // by one game frame.
    const auto frames = [&](int count, double realStep) {
        for (int i = 0; i < count; ++i) {
            clock.Pass(realStep);
            run.Frames(1);
        }
    };
    frames(119, 1 / 30.0);  // the device draws at half the game's step
    EXPECT_EQ(profile.FPS(), 0);
    // The 120th frame completes two seconds of game time at 60 steps a second. Those frames took 4
    // s of real time, and 120 / 4 gives 30.
    frames(2, 1 / 30.0);
    EXPECT_EQ(profile.FPS(), 30);
    // While the game is paused no sample is taken: the next one spans the pause.
    run.App().GetScheduler().SetTimeScale(0);
    frames(240, 0.1);
    run.App().GetScheduler().SetTimeScale(1);
    frames(121, 1 / 30.0);
    // The pause adds 240 frames and 24 s, the rest about 120 frames and 4 s. 360 / 28 is 12.9,
    // recorded as 13, and FPS answers the mean of both samples, 21.5.
    EXPECT_EQ(profile.FPS(), (30 + 13) / 2.0f);  // some 360 frames in 28 s
}

struct Zones : platform::BaseInterfaceList<int> {
    std::vector<int> Walk(int extra) {
        std::vector<int> seen;
        // Traverse hands its extra arguments to the callback after the element, so zone 1 with 10
        // gives 11.
        Traverse([&](int zone, int add) { seen.push_back(zone + add); }, extra);
        return seen;
    }
    void WalkAdding() {
        Traverse([this](int) { Add(0); });
    }
};

TEST(BaseInterfaceList, KeepsDuplicatesRemovesTheFirstAndRefusesChangesWhileWalked) {
    Zones zones;
    for (const int zone : {1, 2, 1})
        zones.Add(zone);
    EXPECT_EQ(zones.Walk(10), (std::vector<int>{11, 12, 11}));
    zones.Remove(1);
    EXPECT_EQ(zones.list, (std::vector<int>{2, 1}));
    // The list still holds two entries here; with an empty list the callback would never reach Add
    // and nothing would be thrown.
    EXPECT_THROW(zones.WalkAdding(), std::logic_error);
}

}  // namespace
