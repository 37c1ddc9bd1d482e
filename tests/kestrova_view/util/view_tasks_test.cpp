// Waiting for tweens and frames.

#include "kestrova_view/util/view_tasks.h"

#include <gtest/gtest.h>

#include "support/ui_scene.h"

namespace {

using namespace kestrova::view;

// The member initialiser creates the node before the constructor body runs, so it is there to be
// added.
class ViewTasks : public test::UiScene {
  protected:
    ViewTasks() { scene->AddRoot(*node); }
    host::Ref<host::Node> node = host::Node::Create("Mover");
};

// No frame runs in this test: a wait on a completed or killed tween must be done as soon as it is
// made.
TEST_F(ViewTasks, AnEndedTweenGivesADoneWait) {
    host::Tween finished = host::Tween::LocalMove(*node, {1, 0, 0}, 0.1);
    finished.Complete();
    EXPECT_TRUE(TweenWait::WaitForCompletion(finished).IsDone());
    EXPECT_TRUE(TweenWait::AsTask(finished, {}).IsDone());
    host::Tween killed = host::Tween::LocalMove(*node, {1, 0, 0}, 0.1);
    killed.Kill();
    EXPECT_TRUE(TweenWait::WaitForCompletion(killed).IsDone());
}

TEST_F(ViewTasks, CancellingAsTaskCompletesTheTweenAndTheTaskSucceeds) {
    host::CancellationSource source;
    bool completed = false;
    host::Tween tween = host::Tween::LocalMove(*node, {5, 0, 0}, 1).OnComplete([&] { completed = true; });
    auto task = TweenWait::AsTask(tween, source.Token());
    Frames(3);
    EXPECT_FALSE(task.IsDone());
    // Three frames are far short of the one-second move, so it is the cancel that takes the node
    // to its end and fires the callback.
    source.Cancel();
    Frames(1);
    EXPECT_TRUE(task.IsDone());
    EXPECT_NO_THROW(task.Result());
    EXPECT_TRUE(completed);
    EXPECT_EQ(node->LocalPosition(), glm::vec3(5, 0, 0));
}

TEST_F(ViewTasks, CancellingAWaitEndsItAndLeavesTheTweenPlaying) {
    host::CancellationSource source;
    host::Tween looping = host::Tween::LocalMove(*node, {5, 0, 0}, 0.2).Loops(-1);
    auto wait = TweenWait::WaitForCompletion(looping, source.Token());
    // Long enough for several passes of 0.2 seconds, so the wait is seen to outlast the end of a
    // pass.
    Frames(30);
    EXPECT_FALSE(wait.IsDone());  // a tween that loops for ever never completes
    source.Cancel();
    Frames(1);
    EXPECT_TRUE(wait.IsDone());
    EXPECT_TRUE(looping.IsActive());
}

// Counts its callbacks; switched off before the next frame, it never sees them.
class Owner : public host::Component {};

TEST_F(ViewTasks, FrameCallsRunLaterAndNeverForAnOwnerSwitchedOff) {
    Owner& owner = node->AddComponent<Owner>();
    int calls = 0;
    FrameCall::CallOnNextFrame(owner, [&] { ++calls; });
    // Adds ten where the other call adds one, so the total tells which ran: 1 after a frame, 11
    // once half a second has passed.
    FrameCall::CallOnNext(owner, 0.5, [&] { calls += 10; });
    // An empty callback is accepted and leaves the count alone.
    FrameCall::CallOnNextFrame(owner, nullptr);
    EXPECT_EQ(calls, 0);
    Frames(1);
    EXPECT_EQ(calls, 1);
    Frames(31);
    EXPECT_EQ(calls, 11);
    FrameCall::CallOnNextFrame(owner, [&] { ++calls; });
    // The call is already scheduled when its owner goes inactive, so it is dropped and the total
    // stays at 11.
    node->SetActive(false);
    Frames(2);
    EXPECT_EQ(calls, 11);
}

TEST_F(ViewTasks, AFullNameIsThePathFromTheRoot) {
    host::Ref<host::Node> child = host::Node::Create("Child", node.Get());
    host::Ref<host::Node> leaf = host::Node::Create("Leaf", child.Get());
    EXPECT_EQ(GetFullName(*leaf), "Mover/Child/Leaf");
    EXPECT_EQ(GetFullName(*node), "Mover");
}

}  // namespace
