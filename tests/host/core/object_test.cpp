#include <gtest/gtest.h>

#include <algorithm>

#include "host/core/counted.h"
#include "host/core/handle.h"
#include "host/core/signal.h"

namespace {

struct Node : host::Counted {
    int value = 0;
};
struct Pooled : host::Leasable {};

TEST(RefAndHandle, HandleTurnsFalseWhenTheObjectGoesOrExpires) {
    host::Handle<Node> handle;
    {
        auto node = host::MakeRef<Node>();
        handle = node;
        EXPECT_TRUE(handle);
        EXPECT_EQ(handle.Lock(), node);
    }
    EXPECT_FALSE(handle);
    EXPECT_THROW((void)handle->value, host::DeadReference);

    auto node = host::MakeRef<Node>();
    host::Handle<Node> other = node;
    node->Expire();
    EXPECT_FALSE(other);
}

// Refers answers what comparing Get() with the object would, without the weak block: also for a
// handle of an object gone before another took its place.
TEST(RefAndHandle, RefersAnswersAsGetDoes) {
    auto node = host::MakeRef<Node>();
    auto other = host::MakeRef<Node>();
    host::Handle<Node> empty;
    host::Handle<Node> handle = node;
    EXPECT_FALSE(empty.Refers(*node));
    EXPECT_TRUE(handle.Refers(*node));
    EXPECT_FALSE(handle.Refers(*other));

    host::Handle<Node> gone;
    {
        auto first = host::MakeRef<Node>();
        gone = first;
    }
    auto next = host::MakeRef<Node>();  // may take the address of the one gone
    EXPECT_FALSE(gone.Refers(*next));
    EXPECT_EQ(gone.Refers(*next), gone.Get() == next.Get());

    other->Expire();
    host::Handle<Node> expired = other;
    EXPECT_FALSE(expired.Refers(*other));
}

// A type with counting-like names of its own (a manager that releases what it holds) is still
// counted and freed by its Refs.
struct Holder : host::Counted {
    void Retain() { ++retains; }
    void Release() { ++releases; }
    int retains = 0;
    int releases = 0;
};

TEST(RefAndHandle, ATypesOwnReleaseNeitherHidesTheCountNorRunsForIt) {
    host::Handle<Holder> handle;
    {
        auto holder = host::MakeRef<Holder>();
        handle = holder;
        host::Ref<Holder> copy = holder;
        EXPECT_EQ(holder->RefCount(), 2u);
        EXPECT_EQ(holder->retains + holder->releases, 0);
    }
    EXPECT_FALSE(handle);
}

TEST(RefAndHandle, EmptyRefThrowsInsteadOfCrashing) {
    host::Ref<Node> empty;
    EXPECT_THROW((void)empty->value, host::DeadReference);
}

TEST(Lease, DiesWhenTheObjectGoesBackToItsPool) {
    auto object = host::MakeRef<Pooled>();
    object->BeginUse();
    host::Lease<Pooled> lease(object);
    EXPECT_TRUE(lease);
    object->EndUse();
    EXPECT_FALSE(lease);
    object->BeginUse();
    EXPECT_FALSE(lease);  // a later use is not the leased one
}

TEST(Signal, ToleratesChangesWhileWalking) {
    host::Signal<int> signal;
    std::vector<std::string> calls;
    host::Subscription second;
    host::Subscription added;
    auto first = signal.Connect([&](int v) {
        calls.push_back("first");
        second.Reset();
        added = signal.Connect([&](int) { calls.push_back("added"); });
    });
    second = signal.Connect([&](int) { calls.push_back("second"); });
    signal.Emit(1);
    EXPECT_EQ(calls, std::vector<std::string>({"first"}));
    calls.clear();
    first.Reset();
    signal.Emit(2);
    EXPECT_EQ(calls, std::vector<std::string>({"added"}));
}

// A hook that records its calls and may end another subscription as it is called.
struct RecordingHook : host::Signal<int>::Hook {
    RecordingHook(std::vector<std::string>& calls, std::string name)
        : Hook{&Call}, calls(&calls), name(std::move(name)) {}
    static void Call(Hook& hook, int value) {
        auto& self = static_cast<RecordingHook&>(hook);
        self.calls->push_back(self.name + std::to_string(value));
        if (self.ends) self.ends->Reset();
    }
    std::vector<std::string>* calls;
    std::string name;
    host::Subscription* ends = nullptr;
};

TEST(Signal, HooksAndFunctionsHearInTheOrderTheyConnected) {
    host::Signal<int> signal;
    std::vector<std::string> calls;
    RecordingHook a(calls, "a"), c(calls, "c"), e(calls, "e");
    signal.Emit(0);  // nobody has joined yet
    signal.DisconnectAll();
    EXPECT_FALSE(signal.HasListeners());
    host::Subscription subs[5];
    subs[0] = signal.Connect(a);
    subs[1] = signal.Connect([&](int v) { calls.push_back("b" + std::to_string(v)); });
    subs[2] = signal.Connect(c);
    subs[3] = signal.Connect([&](int v) { calls.push_back("d" + std::to_string(v)); });
    subs[4] = signal.Connect(e);
    signal.Emit(1);
    EXPECT_EQ(calls, std::vector<std::string>({"a1", "b1", "c1", "d1", "e1"}));

    // Outside a walk a subscription ends alone; inside one, a hook that ends a later one skips it.
    calls.clear();
    subs[1].Reset();
    c.ends = &subs[4];
    signal.Emit(2);
    EXPECT_EQ(calls, std::vector<std::string>({"a2", "c2", "d2"}));
    EXPECT_EQ(signal.ListenerCount(), 3u);

    calls.clear();
    signal.DisconnectAll();
    signal.Emit(3);
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(signal.HasListeners());
}

TEST(Signal, EndedSubscriptionsLeaveTheRestHearingInOrder) {
    // Which of six subscriptions end before an emission, in the order they end.
    const std::vector<std::vector<int>> cases = {{0, 1, 2},    {5, 4, 3},       {0, 2, 4},
                                                 {1, 3, 5, 0}, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4, 5}};
    for (const auto& ended : cases) {
        host::Signal<int> signal;
        std::vector<int> heard;
        std::vector<host::Subscription> subs;
        for (int i = 0; i < 6; ++i)
            subs.push_back(signal.Connect([&heard, i](int) { heard.push_back(i); }));
        std::vector<int> expected;
        for (int i = 0; i < 6; ++i)
            if (std::find(ended.begin(), ended.end(), i) == ended.end()) expected.push_back(i);
        for (const int i : ended)
            subs[static_cast<std::size_t>(i)].Reset();
        signal.Emit(0);
        EXPECT_EQ(heard, expected);
        EXPECT_EQ(signal.ListenerCount(), expected.size());

        // One joining afterwards hears last; ending the rest again leaves nobody.
        heard.clear();
        subs.push_back(signal.Connect([&heard](int) { heard.push_back(6); }));
        expected.push_back(6);
        signal.Emit(1);
        EXPECT_EQ(heard, expected);
        subs.clear();
        EXPECT_FALSE(signal.HasListeners());
    }

    // Ended all at once inside a walk, while new ones join: the old subscriptions ending later
    // leave the new ones hearing.
    host::Signal<int> signal;
    std::vector<int> heard;
    std::vector<host::Subscription> old, joined;
    for (int i = 0; i < 2; ++i)
        old.push_back(signal.Connect([&, i](int) {
            heard.push_back(i);
            if (i != 0) return;
            signal.DisconnectAll();
            for (int j = 10; j < 13; ++j)
                joined.push_back(signal.Connect([&heard, j](int) { heard.push_back(j); }));
        }));
    signal.Emit(0);
    EXPECT_EQ(heard, std::vector<int>({0}));
    old.clear();
    joined[2].Reset();
    heard.clear();
    signal.Emit(1);
    EXPECT_EQ(heard, std::vector<int>({10, 11}));
    EXPECT_EQ(signal.ListenerCount(), 2u);
}

TEST(Signal, SubscriptionMayOutliveTheSignal) {
    host::Subscription subscription;
    {
        host::Signal<> signal;
        subscription = signal.Connect([] {});
    }
    subscription.Reset();  // must not touch freed memory
    SUCCEED();
}

}  // namespace

#include "host/core/entropy.h"

namespace {
TEST(Entropy, CanBeReplacedForAReproducibleRun) {
    std::uint32_t next = 41;
    {
        host::EntropyOverride fixed([&] { return ++next; });
        EXPECT_EQ(host::Entropy(), 42u);
        EXPECT_EQ(host::Entropy(), 43u);
    }
    host::Entropy();  // the system's again
    EXPECT_EQ(next, 43u);
}
}  // namespace
