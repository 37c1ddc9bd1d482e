/*
 * Checks the animator without an app or a scene: each test builds one from a small JSON controller
 * and passes time in through Update. Curve and sprite values go out through the AnimationTarget
 * interface, which a recorder implements here, while events reach signal subscribers and awaitable
 * waiters. Update also accepts a null target, in which case events and waiters still work. The
 * last tests cover the parser's refusals and the evaluation of a single curve.
 */
#include "host/animation/animator.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using host::animation::Animator;
using host::animation::ControllerData;

// A barrel: idle loops, a hit plays once and returns to idle; the crash fires "Broken" half way.
constexpr const char* kBarrel = R"({
  "default": "idle",
  "clips": {
    "idle": {"length": 1, "loop": true, "events": [{"time": 0.5, "name": "Blink"}],
             "curves": [{"property": "scale.y", "keys": [[0, 1], [0.5, 1.1], [1, 1]]}]},
    "hit": {"length": 0.4, "curves": [{"path": "Lid", "property": "rotation.z", "keys": [[0, 0], [0.4, 20]]}],
            "sprites": [{"path": "", "keys": [[0, "barrel_hit"], [0.2, "barrel_cracked"]]}]},
    "crash": {"length": 0.6, "events": [{"time": 0.3, "name": "Broken"}]}
  },
  "states": {"idle": {}, "hit": {}, "crash": {"speed": 2}},
  "transitions": [{"from": "hit", "to": "idle", "exitTime": 1},
                  {"to": "crash", "trigger": "Crash"}]
})";

// Keeps just the latest value for each key. The animator's own node has an empty path, so its
// scale.y is stored under ".scale.y", with a leading dot.
struct Recorder : host::animation::AnimationTarget {
    std::map<std::string, float> floats;
    std::map<std::string, std::string> sprites;
    void SetFloat(const std::string& path, const std::string& property, float value) override {
        floats[path + "." + property] = value;
    }
    void SetSprite(const std::string& path, const std::string& sprite) override { sprites[path] = sprite; }
};

std::shared_ptr<ControllerData> Barrel() {
    auto data = std::make_shared<ControllerData>();
    std::string error;
    // An EXPECT, since gtest's ASSERT macros return without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(host::animation::ParseController(kBarrel, *data, &error)) << error;
    return data;
}

TEST(Animator, PlaysStatesAndFollowsExitTimesAndTriggers) {
    Animator animator(Barrel());
    Recorder target;
    EXPECT_EQ(animator.CurrentState(), "idle");
    animator.Update(0.25f, &target);
    EXPECT_GT(target.floats[".scale.y"], 1.0f);
    ASSERT_TRUE(animator.Play("hit"));
    // 0.3 s into a 0.4 s clip is 0.75 of a pass, and beyond the sprite key at 0.2 s, so the second
    // sprite is showing.
    animator.Update(0.3f, &target);
    EXPECT_EQ(target.sprites[""], "barrel_cracked");
    EXPECT_NEAR(animator.NormalizedTime(), 0.75f, 1e-5f);
    // The total would be 0.5 s, past the 0.4 s length. Exit time 1 means one full pass, so the
    // transition to idle is taken within this update.
    animator.Update(0.2f, &target);
    EXPECT_EQ(animator.CurrentState(), "idle");  // back after one pass
    // The Crash transition has no "from", which lets it leave idle here. The state is checked
    // after an Update, however short, because that is where the trigger is acted on.
    animator.SetTrigger("Crash");
    animator.Update(0.01f, &target);
    EXPECT_EQ(animator.CurrentState(), "crash");
    // An unknown state is reported by the return value and leaves the current one playing.
    EXPECT_FALSE(animator.Play("nonexistent"));
    EXPECT_EQ(animator.CurrentState(), "crash");
}

TEST(Animator, FiresClipEventsOncePerPassWithNoTarget) {
    Animator animator(Barrel());
    int blinks = 0;
    // The returned subscription is kept in a local so that the connection lasts for the whole
    // test.
    auto subscription = animator.onEvent.Connect([&](const std::string& name) { blinks += name == "Blink"; });
    for (int i = 0; i < 60; ++i)
        animator.Update(1.0f / 20, nullptr);  // three loops of idle
    EXPECT_EQ(blinks, 3);
    // Idle has run for 3 s and goes on to 5.6 s. Blink sits at the half second of each pass, so
    // 3.5, 4.5 and 5.5 are crossed: three more events from a single update.
    animator.Update(2.6f, nullptr);  // a long frame crosses the event in more than one pass
    EXPECT_EQ(blinks, 6);
}

TEST(Animator, WaitersFinishOnTheEventAndAtTheEnd) {
    Animator animator(Barrel());
    animator.Play("crash");
    auto broken = animator.WaitForEvent("Broken");
    auto end = animator.WaitForEnd();
    animator.Update(0.1f, nullptr);  // crash runs at twice the speed: 0.2 of 0.6
    EXPECT_FALSE(broken.IsDone());
    // Clip time is now 0.4, past Broken at 0.3 but short of the end at 0.6.
    animator.Update(0.1f, nullptr);
    EXPECT_TRUE(broken.IsDone());
    EXPECT_FALSE(end.IsDone());
    // Adds another 0.4 of clip time, 0.8 in total, which passes the end of this clip that does not
    // loop.
    animator.Update(0.2f, nullptr);
    EXPECT_TRUE(end.IsDone());
}

TEST(Animator, AWaiterOfADestroyedAnimatorIsWokenWithCancelled) {
    auto animator = std::make_unique<Animator>(Barrel());
    auto waiting = animator->WaitForEvent("Broken");
    // Destroying the animator finishes its pending waits at once, with no further update. The
    // waiter object outlives it and hands over the exception when its result is asked for.
    animator.reset();
    ASSERT_TRUE(waiting.IsDone());
    EXPECT_THROW(waiting.Result(), host::Cancelled);
}

TEST(Animator, RefusesBrokenControllers) {
    ControllerData data;
    std::string error;
    // The message has to name the clip that could not be found, so that whoever wrote the
    // controller can find the mistake.
    EXPECT_FALSE(host::animation::ParseController(R"({"states": {"a": {"clip": "missing"}}})", data, &error));
    EXPECT_NE(error.find("missing"), std::string::npos);
    // A clip needs a length above zero.
    EXPECT_FALSE(host::animation::ParseController(R"({"clips": {"a": {"length": 0}}})", data, &error));
    EXPECT_FALSE(host::animation::ParseController("{", data, &error));
}

TEST(Curve, PassesThroughItsKeysAndHoldsWhenStepped) {
    // Keys are time and value pairs. Times before the first key or after the last give that key's
    // value, with no extrapolation.
    host::animation::Curve curve{{{0, 0}, {1, 10}, {2, 4}}};
    EXPECT_FLOAT_EQ(curve.Evaluate(-1), 0);
    EXPECT_FLOAT_EQ(curve.Evaluate(1), 10);
    EXPECT_FLOAT_EQ(curve.Evaluate(5), 4);
    EXPECT_GT(curve.Evaluate(0.5f), 0);
    EXPECT_LT(curve.Evaluate(0.5f), 10);
    curve.stepped = true;
    // Stepped, the curve keeps the value of the key at or before the time: 1.5 lies between the
    // keys at 1 and 2, so it gives 10 and nothing in between.
    EXPECT_FLOAT_EQ(curve.Evaluate(1.5f), 10);
}

}  // namespace
