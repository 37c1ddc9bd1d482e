// The reward chest's opening by the number of rewards, on the chest's shipped animations: a list
// longer than the openings drawn (the race winner's six) still throws the lid off.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "game/economy/reward_popup/reward_chest.h"
#include "host/animation/animator.h"
#include "host/animation/animator_component.h"
#include "host/core/app.h"
#include "host/scene/node.h"

namespace {

// Reads a controller from the content directory and parses it. A file that cannot be opened gives
// empty text, which goes to the parser as it is. The check is an EXPECT because ASSERT macros
// cannot be used in a function that returns a value, so the controller is returned even after a
// failed parse.
std::shared_ptr<host::animation::ControllerData> Shipped(const std::string& name) {
    std::ifstream in(std::filesystem::path(GF_CONTENT_DIR) / "animators" / (name + ".json"));
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto controller = std::make_shared<host::animation::ControllerData>();
    std::string error;
    EXPECT_TRUE(host::animation::ParseController(text, *controller, &error)) << name << ": " << error;
    return controller;
}

TEST(RewardChestOpening, EachCountPlaysItsOpeningAndLongerListsTheLargest) {
    host::App app({.virtualClock = true});
    host::Ref<host::Node> node = host::Node::Create("Chest");
    auto& animator = node->AddComponent<host::animation::AnimatorComponent>();
    animator.SetController(Shipped("reward_chest"));

    const struct {
        std::size_t rewards;
        const char* opening;
    } cases[] = {{1, "open1"}, {3, "open3"}, {4, "open3"}, {6, "open3"}};
    // Four and six rewards have no opening of their own and fall back to "open3", the largest
    // here.
    for (const auto& c : cases) {
        EXPECT_TRUE(game::PlayChestOpening(animator, c.rewards)) << c.rewards;
        EXPECT_EQ(animator.GetAnimator()->CurrentState(), c.opening) << c.rewards;
    }

    // The last case left the animator in "open3". Starting again from "ready" shows that a count
    // of 0 returns false and also leaves the state alone.
    animator.Play("ready");
    EXPECT_FALSE(game::PlayChestOpening(animator, 0)) << "nothing to open for no reward";
    EXPECT_EQ(animator.GetAnimator()->CurrentState(), "ready");
}

}  // namespace
