/*
 * Runs Platform::InitAsync as a whole and checks the order of its steps, its progress values and
 * what a failure leaves behind. Hooks attaches a recorder to the consent replay, the backend event
 * and two module contexts, all writing to one event list, so the order across these mechanisms can
 * be compared at once. Completion listeners come last and may wait for frames, which is why the
 * tests pump the app until the task is done. The platform counts as initialised only after they
 * have finished.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "host/core/scheduler.h"
#include "platform/core/module.h"
#include "platform/core/platform.h"
#include "platform/support/platform_app.h"
#include "support/log_capture.h"

namespace {

using platform::Module;
using platform::Platform;
using platform::ProgressSink;

struct RecordingContext : platform::IModuleContext {
    // In the initialiser list the name in parentheses is the parameter, so the reference member
    // binds to the caller's vector. That vector must outlive the context.
    explicit RecordingContext(std::vector<std::string>& events, std::string name)
        : events(events), name(std::move(name)) {}
    void Initialize() override { events.push_back(name); }
    std::vector<std::string>& events;
    std::string name;
};

// Modules hooked in every way the start-up offers, each noting when it is reached.
struct Hooks {
    std::vector<std::string> events;
    std::vector<float> progress;
    host::Subscription backend;

    // The lambdas capture this and the contexts refer to events, so a Hooks object must stay where
    // it was built for as long as the start-up can reach them.
    explicit Hooks(Platform& platform) {
        platform.OnChangeConsentAgree("Analytics.OnConsent", [this](platform::Consent type, bool agreed) {
            events.push_back(fmt::format("consent {} {}", static_cast<int>(type), agreed));
        });
        backend = platform.InitBAAS.Connect([this] { events.push_back("backend"); });
        Module::Instance().AddModuleContext(std::make_shared<RecordingContext>(events, "attribution"));
        Module::Instance().AddModuleContext(std::make_shared<RecordingContext>(events, "store"));
    }
    ProgressSink Sink() {
        return [this](float f) { progress.push_back(f); };
    }
};

TEST(PlatformInit, RunsTheStepsInOrderAndReportsProgressByShares) {
    test::PlatformApp run;
    auto& platform = Platform::Instance();
    Hooks hooks(platform);
    // The first listener waits a frame and reports halfway: the second must not start before it
    // ends, and both see the start-up unfinished.
    platform.onCompleteInitializeEvents.Add("Control.Wait", [&](ProgressSink progress) {
        hooks.events.push_back(fmt::format("first sees {}", platform.IsInitialized()));
        if (progress) progress(0.5f);
        return host::NextFrameTask();
    });
    // An entry without a function is skipped when run, yet it still takes its share of the
    // progress.
    platform.onCompleteInitializeEvents.Add("Empty", {});
    platform.onCompleteInitializeEvents.Add("Control.Last", [&](ProgressSink progress) {
        hooks.events.push_back(fmt::format("last sees {}", platform.IsInitialized()));
        if (progress) progress(1);
        return host::Task<>::Done();
    });

    const auto task = Platform::InitAsync(hooks.Sink());
    EXPECT_FALSE(task.IsDone());
    // The earlier steps finish within the InitAsync call itself; the first wait is the frame this
    // listener asks for.
    EXPECT_EQ(hooks.events.back(), "first sees false");
    run.RunUntilDone(task);
    ASSERT_TRUE(task.IsDone());
    EXPECT_FALSE(task.IsFaulted());
    EXPECT_TRUE(platform.IsInitialized());

    // Outside the countries where targeting is asked, only the terms are replayed.
    EXPECT_EQ(hooks.events, (std::vector<std::string>{"consent 0 false", "backend", "attribution", "store",
                                                      "first sees false", "last sees false"}));
    // Steps of a sixth each; the consent replay fills half its step; the completion step is
    // shared by its three entries, the empty one included.
    const std::vector<float> expected = {1 / 6.0f, 1.5f / 6, 2 / 6.0f,           3 / 6.0f, 3.5f / 6,
                                         4 / 6.0f, 5 / 6.0f, (5 + 0.5f / 3) / 6, 1.0f};
    // Sizes are compared first because the loop indexes both lists.
    ASSERT_EQ(hooks.progress.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(hooks.progress[i], expected[i], 1e-5) << i;
}

TEST(PlatformInit, AFailingStepStopsTheRestAndLeavesThePlatformUninitialised) {
    test::PlatformApp run;
    auto& platform = Platform::Instance();
    Hooks hooks(platform);
    // Added after the recorder in Hooks, so the recorder still hears the terms before this one
    // throws.
    platform.OnChangeConsentAgree("Broken.OnConsent",
                                  [](platform::Consent, bool) { throw std::runtime_error("bad"); });
    bool listened = false;
    platform.onCompleteInitializeEvents.Add("Late", [&](ProgressSink) {
        listened = true;
        return host::Task<>::Done();
    });
    const auto task = Platform::InitAsync({});
    run.RunUntilDone(task);
    // The listener's exception ends up in the task instead of escaping from InitAsync.
    ASSERT_TRUE(task.IsFaulted());
    // Neither the backend nor the modules appear, because the replay that failed comes before
    // them.
    EXPECT_EQ(hooks.events, (std::vector<std::string>{"consent 0 false"}));
    EXPECT_FALSE(listened);
    EXPECT_FALSE(platform.IsInitialized());
}

TEST(PlatformInit, CompletionListenersRunOncePerEntryAndARemovedOneNotAtAll) {
    test::PlatformApp run;
    auto& platform = Platform::Instance();
    int runs = 0;
    const auto listener = [&](ProgressSink) {
        ++runs;
        return host::Task<>::Done();
    };
    platform.OnCompleteInitialize("Twice", listener);
    const auto removed = platform.onCompleteInitializeEvents.Add("Removed", listener);
    platform.onCompleteInitializeEvents.Add("Twice", listener);
    // Removal goes by the value Add returned, so the entries named Twice are untouched.
    platform.onCompleteInitializeEvents.Remove(removed);
    test::LogCapture log;
    const auto task = Platform::InitAsync({});
    run.RunUntilDone(task);
    EXPECT_TRUE(platform.IsInitialized());
    EXPECT_EQ(runs, 2);
    // With no module registered, the module step still goes through RunActions with a count of
    // zero, which logs just the end.
    EXPECT_TRUE(log.Contains("RunActions: Module.InitAsync Empty: END ALL"));
    // Entries are numbered from 0 after the removal, so the second Twice is number 1. A shared
    // name does not merge or replace entries.
    EXPECT_TRUE(log.Contains("RunActions: Platform.InvokeOnCompleteInitializeAsync: Called 1: Twice"));
}

}  // namespace
