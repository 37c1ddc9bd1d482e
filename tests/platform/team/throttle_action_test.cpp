/*
 * Steps an app frame by frame to pin down when a throttled signal reaches its listeners and with
 * which value. The fixture holds the app, an action with a delay of eight frames and a listener
 * that records what it gets in `heard`. ThrottleInvoke starts a wait or shortens the running one,
 * Frames lets the time pass, and InvokeImmediately delivers without waiting.
 */
#include "platform/team/throttle_action.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/core/app.h"

namespace {

using platform::band::ThrottleAction;

// Frames of 1/64 s of real time and a delay of 1/8 s: exact in binary, so that the frame
// that ends a wait is known.
class ThrottleActionTest : public ::testing::Test {
  protected:
    ThrottleActionTest() : app(Options()) {}
    // Static, because the constructor calls it to build `app`, before the other members exist.
    static host::AppOptions Options() {
        host::AppOptions options;
        options.virtualClock = true;
        options.fixedDelta = 1.0 / 64;
        return options;
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            app.RunFrame();
    }
    host::App app;
    host::Ref<ThrottleAction<int>> action = host::MakeRef<ThrottleAction<int>>(0.125f);
    std::vector<int> heard;
    // Declared after `heard`, so it is destroyed before the vector its callback writes to.
    host::Subscription listening = action->AddListener([this](const int& value) { heard.push_back(value); });
};

TEST_F(ThrottleActionTest, ASeriesIsDeliveredOnceWithItsLastValueAfterTheDelay) {
    action->ThrottleInvoke(1);
    EXPECT_FLOAT_EQ(action->RemainingDelay(), 0.125f);
    Frames(4);
    action->ThrottleInvoke(2);  // 0.0625 s left: cut to 0.05 s
    EXPECT_NEAR(action->RemainingDelay(), 0.05f, 1e-6);
    // 0.05 s is 3.2 frames: three frames leave about 0.003 s, and the fourth delivers 2, the last
    // value.
    Frames(3);
    EXPECT_TRUE(heard.empty());
    Frames(1);
    EXPECT_EQ(heard, std::vector<int>{2});
    EXPECT_FALSE(action->IsPending());
    Frames(20);
    EXPECT_EQ(heard.size(), 1u);

    // A signal after the delivery starts a fresh full wait.
    action->ThrottleInvoke(3);
    // The full 0.125 s applies again, so seven frames are one too few.
    Frames(7);
    EXPECT_EQ(heard.size(), 1u);
    Frames(1);
    EXPECT_EQ(heard, (std::vector<int>{2, 3}));
}

TEST_F(ThrottleActionTest, ManySignalsInOneFrameShortenTheWaitEachTime) {
    // The first signal starts the wait and the other nine each cut it, hence the factor 0.8 to the
    // ninth power, 0.134217728.
    for (int i = 1; i <= 10; ++i)
        action->ThrottleInvoke(i);
    // 0.125 s cut nine times to 80 %: about 0.017 s, so the second frame delivers.
    EXPECT_NEAR(action->RemainingDelay(), 0.125f * 0.134217728f, 1e-5);
    Frames(1);
    EXPECT_TRUE(heard.empty());
    Frames(1);
    EXPECT_EQ(heard, std::vector<int>{10});
}

TEST_F(ThrottleActionTest, ImmediateDeliveryLeavesThePendingOneAsItWas) {
    action->ThrottleInvoke(1);
    action->InvokeImmediately(2);
    EXPECT_EQ(heard, std::vector<int>{2});
    EXPECT_TRUE(action->IsPending());
    action->InvokeImmediately(3);
    // The wait begun by the first signal still ends in a delivery, but with the newest value: 3
    // from the immediate call, not 1. That is why 3 is heard twice.
    Frames(8);
    EXPECT_EQ(heard, (std::vector<int>{2, 3, 3}));
}

TEST_F(ThrottleActionTest, ASignalFromAListenerWaitsForTheNextDelivery) {
    bool again = true;
    host::Subscription second = action->AddListener([&](const int&) {
        // The flag lets this listener signal only once; otherwise the later delivery of 8 would
        // signal 7 again.
        if (std::exchange(again, false)) action->ThrottleInvoke(7);
    });
    action->ThrottleInvoke(1);
    Frames(8);
    EXPECT_EQ(heard, std::vector<int>{1});
    EXPECT_EQ(action->Data(), std::tuple<int>(7));  // kept, but no delivery started
    Frames(20);
    EXPECT_EQ(heard, std::vector<int>{1});
    // A signal from outside a delivery starts a wait as usual and replaces the kept 7, which is
    // therefore never heard.
    action->ThrottleInvoke(8);
    Frames(8);
    EXPECT_EQ(heard, (std::vector<int>{1, 8}));
}

TEST_F(ThrottleActionTest, AFailingListenerEndsOnlyThatDelivery) {
    host::Subscription failing = action->AddListener([](const int& value) {
        if (value == 1) throw std::runtime_error("listener failed");
    });
    std::vector<int> after;
    host::Subscription last = action->AddListener([&](const int& value) { after.push_back(value); });
    action->ThrottleInvoke(1);
    // The listener added before the failing one has already heard 1, while the one added after it
    // is skipped. The exception does not come out of the frame.
    Frames(8);
    EXPECT_EQ(heard, std::vector<int>{1});
    EXPECT_TRUE(after.empty());
    EXPECT_FALSE(action->IsPending());
    action->ThrottleInvoke(2);
    Frames(8);
    EXPECT_EQ(after, std::vector<int>{2});
    // An immediate delivery runs inside the call, so here the exception does reach the caller.
    EXPECT_THROW(action->InvokeImmediately(1), std::runtime_error);
}

TEST_F(ThrottleActionTest, NoDelayDeliversWithinTheSignal) {
    auto now = host::MakeRef<ThrottleAction<int>>(0.0f);
    int got = 0;
    host::Subscription s = now->AddListener([&](const int& value) { got = value; });
    // No frame is run in this test: the value has to arrive before the call returns.
    now->ThrottleInvoke(5);
    EXPECT_EQ(got, 5);
}

}  // namespace
