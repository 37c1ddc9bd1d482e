/*
 * Exercises tweens, easing curves, sequences and waits on a clock where each frame lasts exactly a
 * 60th of a second, so a frame count stands for an exact time. A tween is set up through chained
 * calls, starts by itself and is moved on by RunFrame, and the returned handle can still be
 * questioned after it has ended. Sequences take over the tweens added to them and play them on
 * their own timeline. The later tests cover the ways a tween can end early, and what its
 * callbacks, its waiters and a coroutine awaiting it then see.
 */
#include "host/animation/tween.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/core/app.h"
#include "host/scene/node.h"
#include "support/log_capture.h"

namespace {

using host::Ease;
using host::Node;
using host::Ref;
using host::Sequence;
using host::Tween;

constexpr double kFrame = 1.0 / 60.0;

// The app is declared before the node, so it is built first and destroyed last, and tweens made in
// a test body always have a running app behind them.
class Tweens : public ::testing::Test {
  protected:
    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            app.RunFrame();
    }
    // Enough frames for `seconds` of tweening, with one to spare for rounding.
    void Run(double seconds) { Frames(static_cast<int>(std::lround(seconds / kFrame)) + 1); }

    host::App app{host::AppOptions{.virtualClock = true, .fixedDelta = kFrame}};
    Ref<Node> node = Node::Create("n");
};

TEST_F(Tweens, MovesWithTheDefaultEaseAndReadsTheStartWhenItStarts) {
    node->SetLocalPosition({0, 0, 0});
    auto tween = Tween::LocalMove(*node, {100, 0, 0}, 0.5).Delay(0.5);
    node->SetLocalPosition({20, 0, 0});  // during the delay: the tween starts from here
    // 30 frames are exactly the 0.5 s delay, so the node still stands where it was put. The next
    // 15 frames are 0.25 s of the 0.5 s move: 20 + 80 * 0.75 = 80.
    Frames(30);
    EXPECT_FLOAT_EQ(node->LocalPosition().x, 20);
    Frames(15);  // half way, out-quad: three quarters of the distance
    EXPECT_NEAR(node->LocalPosition().x, 20 + 80 * 0.75, 0.01);
    Run(0.25);
    EXPECT_FLOAT_EQ(node->LocalPosition().x, 100);
    EXPECT_FALSE(tween.IsActive());
    EXPECT_TRUE(tween.IsComplete());
}

TEST(Ease, EndsAndShapes) {
    // Walks the enum by number, which relies on its values running without gaps from 0 and on
    // InOutBounce being the last.
    for (int e = 0; e <= static_cast<int>(Ease::InOutBounce); ++e) {
        const auto ease = static_cast<Ease>(e);
        EXPECT_NEAR(host::EaseValue(ease, 0), 0, 1e-5) << e;
        EXPECT_NEAR(host::EaseValue(ease, 1), 1, 1e-5) << e;
    }
    EXPECT_NEAR(host::EaseValue(Ease::InOutCubic, 0.5f), 0.5f, 1e-6);
    // An out ease is its in ease turned about the centre: 0.25 squared is 0.0625, and out-quad at
    // 0.75 is 1 - 0.0625 = 0.9375, which add up to 1.
    EXPECT_NEAR(host::EaseValue(Ease::InQuad, 0.25f) + host::EaseValue(Ease::OutQuad, 0.75f), 1.0f, 1e-6);
    // Overshoot: out-back goes past the end, more with a larger overshoot; in-back dips below 0.
    const float mild = host::EaseValue(Ease::OutBack, 0.7f, 1.0f);
    // By the usual back formula, overshoot 1 gives about 1.036 at this point and overshoot 3 about
    // 1.162.
    const float strong = host::EaseValue(Ease::OutBack, 0.7f, 3.0f);
    EXPECT_GT(mild, 1.0f);
    EXPECT_GT(strong, mild);
    EXPECT_LT(host::EaseValue(Ease::InBack, 0.2f), 0.0f);
    EXPECT_GT(host::EaseValue(Ease::OutElastic, 0.1f), 1.0f);
}

TEST(Ease, EveryEaseTakesItsShapeBetweenTheEnds) {
    // Each ease at 0.3 with the default overshoot (the elastic eases' amplitude) and period, from
    // the curves' usual formulas.
    const std::pair<Ease, float> points[] = {
        {Ease::Linear, 0.300000f},       {Ease::InSine, 0.108993f},     {Ease::OutSine, 0.453990f},
        {Ease::InOutSine, 0.206107f},    {Ease::InQuad, 0.090000f},     {Ease::OutQuad, 0.510000f},
        {Ease::InOutQuad, 0.180000f},    {Ease::InCubic, 0.027000f},    {Ease::OutCubic, 0.657000f},
        {Ease::InOutCubic, 0.108000f},   {Ease::InQuart, 0.008100f},    {Ease::OutQuart, 0.759900f},
        {Ease::InOutQuart, 0.064800f},   {Ease::InQuint, 0.002430f},    {Ease::OutQuint, 0.831930f},
        {Ease::InOutQuint, 0.038880f},   {Ease::InExpo, 0.007812f},     {Ease::OutExpo, 0.875000f},
        {Ease::InOutExpo, 0.031250f},    {Ease::InCirc, 0.046061f},     {Ease::OutCirc, 0.714143f},
        {Ease::InOutCirc, 0.100000f},    {Ease::InElastic, -0.013221f}, {Ease::OutElastic, 0.875000f},
        {Ease::InOutElastic, 0.051593f}, {Ease::InBack, -0.080200f},    {Ease::OutBack, 0.907132f},
        {Ease::InOutBack, -0.078833f},   {Ease::InBounce, 0.069375f},   {Ease::OutBounce, 0.680625f},
        {Ease::InOutBounce, 0.045000f},
    };
    // Ties the table to the enum: an ease added ahead of InOutBounce fails here until it gets a
    // row.
    ASSERT_EQ(std::size(points), static_cast<std::size_t>(Ease::InOutBounce) + 1);
    for (auto [ease, expected] : points)
        EXPECT_NEAR(host::EaseValue(ease, 0.3f), expected, 2e-5) << static_cast<int>(ease);
}

TEST(Curve, HermiteThroughKeysAndConstantOutside) {
    const host::Curve line = host::Curve::Linear();
    for (float t : {0.0f, 0.3f, 0.5f, 1.0f})
        EXPECT_NEAR(line.Evaluate(t), t, 1e-6);
    // Up to 1 and back down with flat tangents: symmetric, the peak at the middle key.
    host::Curve bump({{1, 0, 0, 0}, {0, 0, 0, 0}, {0.5f, 1, 0, 0}});  // out of order on purpose
    // A key is time, value and two tangents. The keys were given out of order, so these results
    // hold only if the curve sorts them by time.
    EXPECT_FLOAT_EQ(bump.Evaluate(0.5f), 1);
    // With flat tangents the Hermite blend is 3t² - 2t³, which is 0.5 half way between two keys.
    EXPECT_NEAR(bump.Evaluate(0.25f), 0.5f, 1e-6);
    EXPECT_NEAR(bump.Evaluate(0.2f), bump.Evaluate(0.8f), 1e-6);
    EXPECT_FLOAT_EQ(bump.Evaluate(-1), 0);
    EXPECT_FLOAT_EQ(bump.Evaluate(2), 0);
}

TEST_F(Tweens, CurveEaseDrivesTheTween) {
    float value = -1;
    // The curve maps progress to the share of the distance covered. It returns to 0 at the end, so
    // the tween finishes on its start value, 0, and not on its target of 10.
    Tween::Value(0.0f, 10.0f, 1.0, [&](float v) {
        value = v;
    }).Ease(host::Curve({{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 0, 0, 0}}));
    Frames(30);
    EXPECT_NEAR(value, 10, 0.01);
    Run(0.5);
    EXPECT_NEAR(value, 0, 1e-4);
}

TEST_F(Tweens, LoopsRelativeAndSteps) {
    struct Case {
        host::LoopType type;
        // One pass takes 0.5 s, so 0.6 s is a fifth of the way into the second. Restart gives 2
        // again, Yoyo runs back from 10 to 8, and Incremental goes on from 10 to 12. With three
        // passes the last Yoyo pass runs forwards, so it ends at 10 as well.
        float inFirst, inSecond, atEnd;  // at 0.2 s, at 0.6 s, at the end
    };
    const Case cases[] = {
        {host::LoopType::Restart, 4, 2, 10},
        {host::LoopType::Yoyo, 4, 8, 10},
        {host::LoopType::Incremental, 4, 12, 30},
    };
    for (const Case& c : cases) {
        float value = -1;
        int steps = 0;
        Tween::Value(0.0f, 10.0f, 0.5, [&](float v) { value = v; })
            .Ease(Ease::Linear)
            .Loops(3, c.type)
            .OnStepComplete([&] { ++steps; });
        Frames(12);
        EXPECT_NEAR(value, c.inFirst, 1e-3) << static_cast<int>(c.type);
        Frames(24);
        EXPECT_NEAR(value, c.inSecond, 1e-3) << static_cast<int>(c.type);
        // 12 + 24 + 55 frames make 91, one more than the 90 that three passes need.
        Run(0.9);
        EXPECT_NEAR(value, c.atEnd, 1e-3) << static_cast<int>(c.type);
        // The end of the last pass counts as a step too.
        EXPECT_EQ(steps, 3);
    }

    node->SetLocalScale({2, 2, 2});
    // Relative makes the 1 an amount to add to the starting scale, so 2 becomes 3.
    Tween::Scale(*node, 1.0f, 0.25).Relative();
    Run(0.25);
    EXPECT_FLOAT_EQ(node->LocalScale().x, 3);
}

TEST_F(Tweens, UnscaledTweensIgnoreTheTimeScale) {
    // Frames still run at time scale 0, but scaled time stands still. The unscaled tween goes by
    // the frame's real step and finishes.
    app.GetScheduler().SetTimeScale(0);
    float scaled = 0;
    float unscaled = 0;
    Tween::Value(0.0f, 1.0f, 0.5, [&](float v) { scaled = v; });
    Tween::Value(0.0f, 1.0f, 0.5, [&](float v) { unscaled = v; }).Unscaled();
    Run(0.5);
    EXPECT_FLOAT_EQ(scaled, 0);
    EXPECT_FLOAT_EQ(unscaled, 1);
}

TEST_F(Tweens, SnappingAndWholeNumbers) {
    std::vector<int> shown;
    // An int tween hands out whole numbers, and with a linear ease they may repeat but never step
    // back.
    Tween::Value(0, 3, 0.1, [&](int v) { shown.push_back(v); }).Ease(Ease::Linear);
    float snapped = 0.5f;
    bool whole = true;
    // Snapping rounds each value on its way out. The flag remembers a single fractional value from
    // any frame, which the final value alone would not reveal.
    Tween::Value(0.0f, 7.0f, 0.1, [&](float v) {
        snapped = v;
        whole = whole && v == std::round(v);
    }).Snapping();
    Run(0.1);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), 3);
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_TRUE(whole);
    EXPECT_FLOAT_EQ(snapped, 7);
}

// ---- sequences

TEST_F(Tweens, SequenceTimeline) {
    std::vector<std::string> events;
    auto a = Node::Create("a");
    auto b = Node::Create("b");
    Sequence inner;
    // The nested sequence is built first and then handed over as one part, 0.25 s long. Its
    // callback fires on the outer timeline at 1.25 s.
    inner.Append(Tween::LocalMove(*b, {0, 5, 0}, 0.25).Ease(Ease::Linear)).AppendCallback([&] {
        events.push_back("inner end");
    });

    Sequence sequence;
    sequence
        .Append(Tween::LocalMove(*a, {10, 0, 0}, 0.5).Ease(Ease::Linear))        // 0 .. 0.5
        .Join(Tween::Scale(*a, 2.0f, 0.25).Ease(Ease::Linear))                   // 0 .. 0.25
        .AppendInterval(0.5)                                                     // .. 1.0
        .AppendCallback([&] { events.push_back("after interval"); })             // at 1.0
        .Append(inner)                                                           // 1.0 .. 1.25
        .Insert(0.25, Tween::LocalMove(*b, {0, 1, 0}, 0.25).Ease(Ease::Linear))  // 0.25 .. 0.5
        .InsertCallback(0, [&] { events.push_back("start"); })
        .OnComplete([&] { events.push_back("done"); });
    // Only the appended parts add up here: 0.5 + 0.5 + 0.25. The joined scale and the inserted
    // move both end within that span and do not lengthen it.
    EXPECT_DOUBLE_EQ(sequence.Duration(), 1.25);

    Frames(15);  // 0.25
    // Half of the linear 0.5 s move is done, while the joined 0.25 s scale has just ended.
    EXPECT_NEAR(a->LocalPosition().x, 5, 1e-3);
    EXPECT_NEAR(a->LocalScale().x, 2, 1e-3);
    // The start callback was added last, yet it fires first: position on the timeline decides, not
    // the order of the calls.
    EXPECT_EQ(events, std::vector<std::string>{"start"});
    Frames(15);  // 0.5
    EXPECT_NEAR(b->LocalPosition().y, 1, 1e-3);
    Frames(30);  // 1.0
    EXPECT_EQ(events, (std::vector<std::string>{"start", "after interval"}));
    EXPECT_NEAR(b->LocalPosition().y, 1, 1e-3);  // the nested move starts from where b is now
    // About 0.13 s into the nested move, so b is on its way from 1 to 5.
    Frames(8);
    EXPECT_GT(b->LocalPosition().y, 1);
    Run(0.25);
    EXPECT_NEAR(b->LocalPosition().y, 5, 1e-3);
    EXPECT_EQ(events, (std::vector<std::string>{"start", "after interval", "inner end", "done"}));
    EXPECT_FALSE(inner.IsActive());
}

TEST_F(Tweens, EmptySequenceEndsAtTheNextUpdateAndWakesItsWaiter) {
    bool completed = false;
    Sequence empty;
    // The callback can still be attached because an empty sequence does not complete on creation
    // but waits for the next update.
    empty.OnComplete([&] { completed = true; });
    auto waiter = empty.Wait();
    EXPECT_FALSE(waiter.IsDone());
    app.RunFrame();
    EXPECT_TRUE(completed);
    EXPECT_TRUE(waiter.IsDone());
}

TEST_F(Tweens, PartsAreRefusedOnceTaken) {
    test::LogCapture capture;
    auto move = Tween::LocalMove(*node, {1, 0, 0}, 0.1);
    Sequence first;
    // From here the sequence owns the move, although the handle stays usable by the caller.
    first.Append(move);
    Sequence second;
    second.Append(move);  // already in a sequence
    // A sequence cannot contain itself. Each refusal logs one error and adds nothing, so the
    // duration stays 0.
    second.Append(second);
    EXPECT_DOUBLE_EQ(second.Duration(), 0);
    EXPECT_EQ(capture.Errors().size(), 2u);
}

// ---- ending

TEST_F(Tweens, KillByHandleTargetAndId) {
    struct Case {
        const char* name;
        // Returns how many tweens were ended. The calls on a handle give no count, so those cases
        // return 1 themselves.
        std::function<int(Tween&, Node&)> kill;
        bool complete;
    };
    const Case cases[] = {
        {"handle",
         [](Tween& t, Node&) {
             t.Kill();
             return 1;
         },
         false},
        {"handle, completing",
         [](Tween& t, Node&) {
             t.Complete();
             return 1;
         },
         true},
        {"target", [](Tween&, Node& n) { return Tween::KillTarget(n); }, false},
        {"target, completing", [](Tween&, Node& n) { return Tween::CompleteTarget(n); }, true},
        {"id", [](Tween&, Node&) { return Tween::KillId("slide"); }, false},
        {"id, completing", [](Tween&, Node&) { return Tween::CompleteId("slide"); }, true},
    };
    // Each case uses the same node and id, so a tween left alive by one case would raise the next
    // one's count above 1.
    for (const Case& c : cases) {
        node->SetLocalPosition({0, 0, 0});
        bool completed = false;
        bool ended = false;
        auto tween = Tween::LocalMove(*node, {10, 0, 0}, 1.0)
                         .Id("slide")
                         .OnComplete([&] { completed = true; })
                         .OnKill([&] { ended = true; });
        auto waiter = tween.Wait();
        Frames(10);
        // Taken just before the kill: a plain kill leaves the node at this point, while completing
        // jumps to the target at 10.
        const float reached = node->LocalPosition().x;
        EXPECT_EQ(c.kill(tween, *node), 1) << c.name;
        EXPECT_TRUE(waiter.IsDone()) << c.name;  // a killed tween wakes its waiter
        EXPECT_FALSE(waiter.IsFaulted()) << c.name;
        // OnKill runs however the tween ends, OnComplete only when it was completed.
        EXPECT_TRUE(ended) << c.name;
        EXPECT_EQ(completed, c.complete) << c.name;
        EXPECT_FLOAT_EQ(node->LocalPosition().x, c.complete ? 10 : reached) << c.name;
        // Extra frames show that an ended tween no longer writes to the node.
        Frames(5);
        EXPECT_FLOAT_EQ(node->LocalPosition().x, c.complete ? 10 : reached) << c.name;
    }
}

TEST_F(Tweens, KillByTargetReachesIntoSequences) {
    auto other = Node::Create("other");
    Sequence sequence;
    auto part = Tween::LocalMove(*node, {10, 0, 0}, 0.5);
    sequence.Append(part).Join(Tween::LocalMove(*other, {10, 0, 0}, 0.5));
    Frames(3);
    // Counts only the part that moves this node. Neither the sequence nor the part on the other
    // node is ended.
    EXPECT_EQ(Tween::KillTarget(*node), 1);
    const float stopped = node->LocalPosition().x;
    EXPECT_FALSE(part.IsActive());
    Run(0.5);
    EXPECT_FLOAT_EQ(node->LocalPosition().x, stopped);
    EXPECT_FLOAT_EQ(other->LocalPosition().x, 10);  // the rest of the sequence plays on
    EXPECT_TRUE(sequence.IsComplete());
}

TEST_F(Tweens, KillingASequenceEndsItsParts) {
    Sequence sequence;
    auto later = Tween::LocalMove(*node, {10, 0, 0}, 0.5);
    // The move would start at 1 s. The kill comes after two frames, yet a waiter on this part that
    // has not begun is woken too.
    sequence.AppendInterval(1).Append(later);
    auto waiter = later.Wait();
    Frames(2);
    sequence.Kill();
    EXPECT_TRUE(waiter.IsDone());
    EXPECT_FLOAT_EQ(node->LocalPosition().x, 0);  // never started, never moved
}

TEST_F(Tweens, ATweenDiesWithItsTarget) {
    auto doomed = Node::Create("doomed");
    bool completed = false;
    auto tween = Tween::LocalMove(*doomed, {10, 0, 0}, 1.0).OnComplete([&] { completed = true; });
    auto waiter = tween.Wait();
    Frames(2);
    doomed->Destroy();
    // Drops the test's own reference, so nothing here keeps the node alive.
    doomed.Reset();
    Frames(2);  // freed at the end of the first frame; the tween must not touch it
    EXPECT_FALSE(tween.IsActive());
    EXPECT_FALSE(completed);
    EXPECT_TRUE(waiter.IsDone());
    // Completing a tween whose target is gone does not reach for it either.
    auto gone = Node::Create("gone");
    auto second = Tween::Scale(*gone, 2.0f, 1.0);
    gone->Destroy();
    // No frame has run since Destroy, so the tween has to notice the dying node in this call and
    // end without applying the final scale.
    second.Complete();
    EXPECT_FALSE(second.IsActive());
}

// ---- awaiting

struct Mover : host::Counted {
    std::vector<std::string> steps;
    // The node comes in as a Ref by value, so the coroutine's frame keeps it alive across each
    // await. The second move is created only when the first has ended, and so starts from x = 1.
    host::Task<> Play(Ref<Node> node) {
        co_await Tween::LocalMove(*node, {1, 0, 0}, 0.25);
        steps.push_back("moved");
        co_await Tween::LocalMove(*node, {2, 0, 0}, 0.25);
        steps.push_back("moved again");
    }
    host::Task<> PlayUntil(Ref<Node> node, host::CancellationToken token, host::CancelBehaviour behaviour) {
        try {
            // The behaviour decides both what cancelling does to the tween and whether this await
            // returns normally or throws Cancelled.
            co_await Tween::LocalMove(*node, {5, 0, 0}, 1.0).Wait(token, behaviour);
            steps.push_back("went on");
        } catch (const host::Cancelled&) {
            steps.push_back("cancelled");
        }
    }
};

TEST_F(Tweens, AwaitingTweensInATask) {
    auto mover = host::MakeRef<Mover>();
    auto task = mover->Play(node);
    Run(0.25);
    // 16 frames finish the first 0.25 s move but not the second, so exactly one step is recorded.
    EXPECT_EQ(mover->steps, std::vector<std::string>{"moved"});
    Run(0.25);
    EXPECT_TRUE(task.IsDone());
    EXPECT_FLOAT_EQ(node->LocalPosition().x, 2);
}

TEST_F(Tweens, CancellingAWait) {
    struct Case {
        host::CancelBehaviour behaviour;
        // -1 means the node stays where it was when the wait was cancelled.
        float position;
        const char* outcome;
    };
    const Case cases[] = {
        {host::CancelBehaviour::Complete, 5, "went on"},
        {host::CancelBehaviour::CompleteAndCancelAwait, 5, "cancelled"},
        {host::CancelBehaviour::KillAndCancelAwait, -1, "cancelled"},
        {host::CancelBehaviour::Kill, -1, "went on"},
    };
    for (const Case& c : cases) {
        node->SetLocalPosition({0, 0, 0});
        auto mover = host::MakeRef<Mover>();
        host::CancellationSource source;
        auto task = mover->PlayUntil(node, source.Token(), c.behaviour);
        Frames(5);
        const float reached = node->LocalPosition().x;
        // No frame runs between this call and the checks: the tween is ended and the coroutine
        // resumed to its end inside Cancel.
        source.Cancel();
        EXPECT_TRUE(task.IsDone());
        EXPECT_EQ(mover->steps, std::vector<std::string>{c.outcome});
        EXPECT_FLOAT_EQ(node->LocalPosition().x, c.position < 0 ? reached : c.position);
    }
}

// ---- kinds

struct Sprite : host::Component, host::Tintable {
    // Starts opaque white, so the fade has an alpha to bring down. The colour tween afterwards
    // sets all four channels and brings alpha back to 1.
    glm::vec4 colour{1, 1, 1, 1};
    glm::vec4 GetColour() const override { return colour; }
    void SetColour(glm::vec4 value) override { colour = value; }
};

TEST_F(Tweens, FadeAndColourReachDrawingComponents) {
    auto& sprite = node->AddComponent<Sprite>();
    Tween::Fade(sprite, 0.0f, 0.25);
    Run(0.25);
    EXPECT_FLOAT_EQ(sprite.colour.a, 0);
    Tween::Colour(sprite, {1, 0, 0, 1}, 0.25);
    Run(0.25);
    EXPECT_EQ(sprite.colour, glm::vec4(1, 0, 0, 1));
    // Ended tweens are no longer counted against their target.
    EXPECT_EQ(Tween::KillTarget(sprite), 0);  // all ended
}

TEST_F(Tweens, JumpShakePunchAndPathEndWhereTheyShould) {
    auto jumper = Node::Create("jumper");
    float highest = 0;
    // Two hops of height 3 in 1 s, each lasting 0.5 s. The linear ease puts the peaks at 0.25 s
    // and 0.75 s, which fall on whole frames.
    Tween::Jump(*jumper, {10, 0, 0}, 3, 2, 1.0).Ease(Ease::Linear).OnUpdate([&] {
        highest = std::max(highest, jumper->LocalPosition().y);
    });

    auto shaker = Node::Create("shaker");
    shaker->SetLocalPosition({1, 1, 0});
    float widest = 0;
    Tween::ShakePosition(*shaker, 0.5, {2, 2, 0}).OnUpdate([&] {
        widest = std::max(widest, glm::length(shaker->LocalPosition() - glm::vec3(1, 1, 0)));
    });

    auto puncher = Node::Create("puncher");
    Tween::PunchScale(*puncher, {0.5f, 0.5f, 0}, 0.5, 4);

    auto walker = Node::Create("walker");
    // Two Bezier segments of three points each: two controls, then the end. The first ends at (5,
    // 0, 0) and the second at (10, 0, 0), with the node's position as the start.
    std::vector<glm::vec3> points = {{0, 5, 0}, {5, 5, 0}, {5, 0, 0}, {5, -5, 0}, {10, -5, 0}, {10, 0, 0}};
    bool nearMiddle = false;
    Tween::Path(*walker, points, 1.0).Ease(Ease::Linear).OnUpdate([&] {
        nearMiddle = nearMiddle || glm::length(walker->LocalPosition() - glm::vec3(5, 0, 0)) < 0.2f;
    });

    Run(1.0);
    EXPECT_NEAR(highest, 3, 0.05);
    EXPECT_NEAR(jumper->LocalPosition().y, 0, 1e-4);
    EXPECT_FLOAT_EQ(jumper->LocalPosition().x, 10);
    EXPECT_GT(widest, 0.5f);
    // Each axis strays by 2 at most, so the furthest corner is 2 * sqrt(2), about 2.83, from the
    // resting point.
    EXPECT_LE(widest, 2 * std::sqrt(2.0f) + 1e-3f);
    EXPECT_LT(glm::length(shaker->LocalPosition() - glm::vec3(1, 1, 0)), 1e-4);
    // A punch is a passing swing: the scale comes back to the 1 it started from.
    EXPECT_LT(glm::length(puncher->LocalScale() - glm::vec3(1)), 1e-4);
    EXPECT_TRUE(nearMiddle);  // passes through the first segment's end
    EXPECT_LT(glm::length(walker->LocalPosition() - glm::vec3(10, 0, 0)), 1e-4);
}

TEST_F(Tweens, ShakesRepeatForTheSameSeed) {
    auto trace = [&] {
        // Seeded again on each call, since the first trace has already drawn numbers from the
        // shared manager.
        app.Service<host::TweenManager>().SetSeed(7);
        auto shaker = Node::Create("shaker");
        std::vector<glm::vec3> path;
        Tween::ShakeRotation(*shaker, 0.2, {0, 0, 30}).OnUpdate([&] {
            path.push_back(shaker->LocalEulerAngles());
        });
        Run(0.2);
        return path;
    };
    const auto first = trace();
    EXPECT_EQ(first, trace());
    // Without this, two empty traces would pass as equal.
    EXPECT_GT(first.size(), 5u);
}

TEST_F(Tweens, SettingsAfterTheStartAreIgnored) {
    test::LogCapture capture;
    float value = 0;
    auto tween = Tween::Value(0.0f, 1.0f, 1.0, [&](float v) { value = v; }).Ease(Ease::Linear);
    Frames(1);
    // The frame before has started the tween, so both calls are refused, each with its own logged
    // error. The duration stays at one pass of 1 s.
    tween.Delay(5).Loops(3);
    EXPECT_DOUBLE_EQ(tween.Duration(), 1.0);
    EXPECT_EQ(capture.Errors().size(), 2u);
}

}  // namespace
