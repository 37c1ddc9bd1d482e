/*
 * Covers how application events reach ranked listeners and how actions get onto the main thread.
 * Notifications walk the listeners by CallbackOrder, whatever order they were added in. TaskRunner
 * compares the calling thread with the recorded main thread to run an action at once or queue it,
 * and queued or delayed actions run inside app.RunFrame. Worker threads are joined before a frame
 * runs, which makes the order of the results certain.
 */
#include <gtest/gtest.h>

#include <thread>

#include "foundation/core/app_events.h"
#include "foundation/core/task_runner.h"
#include "foundation/diagnostics/debugger.h"
#include "host/core/app.h"
#include "support/log_capture.h"

namespace {

using foundation::ApplicationEventHelper;

// Writes its rank into the caller's list, so that list shows who was called and in what order. It
// holds the list by reference, so the list must outlive it.
struct Ranked : foundation::IApplicationEventListener {
    Ranked(int rank, std::vector<int>& heard) : rank(rank), heard(heard) {}
    int rank;
    std::vector<int>& heard;
    std::function<void()> onQuit;
    int CallbackOrder() const override { return rank; }
    void OnApplicationPause(bool) override { heard.push_back(rank); }
    void OnApplicationQuit() override {
        heard.push_back(rank);
        if (onQuit) onQuit();
    }
};

TEST(ApplicationEventHelper, ListenersHearTheAppInRankOrder) {
    host::App app({.virtualClock = true});
    auto& events = ApplicationEventHelper::Instance();
    std::vector<int> heard;
    Ranked five(5, heard), minus(-1, heard), zero(0, heard);
    // Added out of rank order, and five twice, to show that the walk sorts them and that a
    // repeated listener counts once.
    for (auto* listener : {&five, &minus, &zero, &five})
        events.AddListener(*listener);
    EXPECT_EQ(events.ListenerCount(), 3u);
    app.SetPaused(true);
    EXPECT_EQ(heard, (std::vector<int>{-1, 0, 5}));

    // Removing itself during the walk disturbs nothing; the next notification misses it.
    heard.clear();
    // The first quit still reaches all three, giving -1, 0, 5, and the second gives -1, 5.
    zero.onQuit = [&] { events.RemoveListener(zero); };
    events.DispatchQuit();
    events.DispatchQuit();
    EXPECT_EQ(heard, (std::vector<int>{-1, 0, 5, -1, 5}));
}

TEST(ApplicationEventHelper, NoListenersOnlyStartAndEndLines) {
    test::LogCapture capture;
    host::App app({.virtualClock = true});
    ApplicationEventHelper::Instance().DispatchPause(true);
    // The capture began before the app was made, so the two lines are everything logged since
    // then.
    ASSERT_EQ(capture.Lines().size(), 2u);
    EXPECT_TRUE(capture.Lines()[0].message.ends_with("start"));
    EXPECT_TRUE(capture.Lines()[1].message.ends_with("end"));
}

class TaskRunnerTest : public testing::Test {
  protected:
    // The thread running the test becomes the main thread; without this record the runner couldn't
    // tell it from a worker.
    void SetUp() override { foundation::Debugger::RecordMainThread(); }
    void TearDown() override { foundation::Debugger::Reset(); }
    // Declared before runner, because the runner's instance belongs to the running app and must be
    // fetched after it exists.
    host::App app{{.virtualClock = true}};
    foundation::TaskRunner& runner = foundation::TaskRunner::Instance();
};

TEST_F(TaskRunnerTest, MainThreadRunsAtOnceWorkersQueueInOrderAndSurviveFailures) {
    std::vector<std::string> ran;
    runner.ExecuteOnMainThread([&] { ran.push_back("main"); });
    EXPECT_EQ(ran, std::vector<std::string>{"main"});

    test::LogCapture capture;
    std::thread([&] {
        runner.ExecuteOnMainThread([] { throw std::runtime_error("bad"); });
        runner.ExecuteOnMainThread([&] { ran.push_back("second"); });
    }).join();
    // The worker has finished, yet neither of its actions has run: they wait for the next frame.
    EXPECT_EQ(ran.size(), 1u);
    app.RunFrame();
    EXPECT_EQ(ran, (std::vector<std::string>{"main", "second"}));
    // The exception is caught and logged for its own action, so the one queued behind it still
    // runs in the same frame.
    ASSERT_EQ(capture.Errors().size(), 1u);
    EXPECT_TRUE(capture.Contains("TaskComponent.Update Exception: bad"));
}

TEST_F(TaskRunnerTest, QueuedActionsRunInALaterFrameEvenFromTheMainThread) {
    std::vector<std::string> ran;
    runner.QueueOnMainThread([&] { ran.push_back("queued"); });
    runner.ExecuteOnMainThread([&] { ran.push_back("at once"); });
    std::thread([&] { runner.QueueOnMainThread([&] { ran.push_back("worker"); }); }).join();
    EXPECT_EQ(ran, std::vector<std::string>{"at once"});
    app.RunFrame();
    EXPECT_EQ(ran, (std::vector<std::string>{"at once", "queued", "worker"}));
}

TEST(TaskRunnerDoor, WorkersReachTheRunnerOfTheRunningApp) {
    // Two apps live one after the other here, so the fixture with its single app doesn't fit and
    // the main thread is recorded by hand.
    foundation::Debugger::RecordMainThread();
    std::vector<std::string> ran;
    const auto post = [&](const char* what) {
        // The action runs after post has returned, so it copies the pointer in what and refers
        // only to ran, which lives until the end of the test.
        std::thread([&] { foundation::ExecuteOnMainThread([&ran, what] { ran.push_back(what); }); }).join();
    };
    {
        host::App first{{.virtualClock = true}};
        foundation::TaskRunner::Instance();
        post("first");
        first.RunFrame();
    }
    // The first app's runner is gone; a worker must not reach it.
    host::App second{{.virtualClock = true}};
    post("second");
    EXPECT_EQ(ran, std::vector<std::string>{"first"});
    second.RunFrame();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
    foundation::Debugger::Reset();
}

TEST_F(TaskRunnerTest, DelayedActionsRunAfterTheirFramesOrSeconds) {
    std::vector<std::string> ran;
    // A delay of zero frames runs inside the call itself; the default below is one frame.
    runner.DoNextFrame([&] { ran.push_back("now"); }, 0);
    runner.DoNextFrame([&] { ran.push_back("one"); });
    runner.DoNextFrame([&] { ran.push_back("three"); }, 3);
    runner.DoSecondsAfter([&] { ran.push_back("half second"); }, 0.5);
    EXPECT_EQ(ran, std::vector<std::string>{"now"});
    app.RunFrame();
    EXPECT_EQ(ran, (std::vector<std::string>{"now", "one"}));
    app.RunFrame();
    app.RunFrame();
    EXPECT_EQ(ran.back(), "three");
    // At 60 frames a second, half a second is 30 frames. Three have run already, so 33 in total
    // leave a small margin.
    for (int i = 0; i < 30; ++i)
        app.RunFrame();
    EXPECT_EQ(ran.back(), "half second");
}

}  // namespace
