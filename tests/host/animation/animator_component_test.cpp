/*
 * Runs an animator as a component on a scene node, with the app stepped by hand on a virtual
 * clock. The controller JSON is parsed into shared data and given to the component, and after that
 * RunFrame alone moves the animation on. Results are read from three places: a coroutine waiting
 * on a clip event, a child node's active flag and the node's own scale.
 */
#include "host/animation/animator_component.h"

#include <gtest/gtest.h>

#include "host/core/app.h"
#include "host/scene/scene.h"

namespace {

// The state names no clip, so it plays the clip that shares its name. A curve without a path
// drives the animator's own node, while "Glow" is looked up below it.
constexpr const char* kPop = R"({
  "clips": {"pop": {"length": 0.5, "events": [{"time": 0.25, "name": "Hit"}],
                    "curves": [{"property": "scale.x", "keys": [[0, 1], [0.5, 2]]},
                               {"path": "Glow", "property": "active", "keys": [[0, 0], [0.25, 1]]}]}},
  "states": {"pop": {}}
})";

// A routine that waits for the clip's event, as an entity view's hit does.
struct HitWaiter : host::Counted {
    bool hit = false;
    host::Task<> Run(host::animation::AnimatorComponent& animator) {
        co_await animator.WaitForEvent("Hit");
        hit = true;
    }
};

TEST(AnimatorComponent, DrivesTheNodeAndFiresEventsWithNoWindow) {
    host::App app{host::AppOptions{.virtualClock = true}};
    auto& scenes = app.Service<host::SceneManager>();
    scenes.Register("Main", [](host::Scene&) {});
    auto* scene = scenes.Load("Main")->GetScene();
    app.RunFrame();
    host::Ref<host::Node> node = host::Node::Create("Piece");
    host::Node::Create("Glow", node.Get());
    scene->AddRoot(*node);
    auto controller = std::make_shared<host::animation::ControllerData>();
    std::string error;
    ASSERT_TRUE(host::animation::ParseController(kPop, *controller, &error)) << error;
    auto& animator = node->AddComponent<host::animation::AnimatorComponent>();
    animator.SetController(controller);
    auto waiter = host::MakeRef<HitWaiter>();
    // Declared after the waiter, so it is destroyed first and the routine never outlives the
    // object whose member it writes.
    host::TaskScope scope;
    scope.Start(waiter->Run(animator));
    // With frames of a 60th of a second, 12 frames reach 0.2 s, short of the event at 0.25 s. Six
    // more reach 0.3 s and cross it.
    for (int i = 0; i < 12; ++i)
        app.RunFrame();
    EXPECT_FALSE(waiter->hit);
    for (int i = 0; i < 6; ++i)
        app.RunFrame();
    EXPECT_TRUE(waiter->hit);
    EXPECT_TRUE(node->Find("Glow")->IsActiveSelf());
    for (int i = 0; i < 20; ++i)
        app.RunFrame();
    // The clip is over by now and does not loop, so the scale holds the last key's value, 2.
    EXPECT_FLOAT_EQ(node->LocalScale().x, 2.0f);
}

}  // namespace
