/*
 * Checks the two ways a mission piece travels: the points GetMovePath gives for an arc, and the
 * flights MoveOnly runs on a node over several frames. The flight tests start a flight, step the
 * scene by a counted number of frames, then read the node's world position midway or at the end.
 */
#include "custom/view/mission/mission_move_animator.h"

#include <gtest/gtest.h>

#include "host/scene/node.h"
#include "support/ui_scene.h"

namespace {

using custom::view::MissionMoveAnimator;

TEST(MissionMoveAnimator, AnArcLeavesTowardTheGoalsHeightAndArrivesFromTheSide) {
    struct Case {
        glm::vec3 start, end;
        float sideX;
    };
    for (const Case c :
         {Case{{0, 0, 0}, {3, 5, -10}, 1}, Case{{2, 1, 0}, {-4, 6, 0}, 1}, Case{{2, 1, 0}, {2, 6, 0}, 1}}) {
        const auto path = MissionMoveAnimator::GetMovePath(c.start, c.end);
        EXPECT_EQ(path[0], c.end);
        EXPECT_EQ(path[1], glm::vec3(c.start.x, c.start.y, c.end.z));
        // A goal straight above falls to the minus side, because equal x is not greater: start x 2
        // gives 2 - 1 = 1.
        const float side = c.end.x > c.start.x ? c.start.x + c.sideX : c.start.x - c.sideX;
        EXPECT_EQ(path[2], glm::vec3(side, c.end.y, c.end.z));
    }
}

using MissionFlight = test::UiScene;

TEST_F(MissionFlight, AStraightFlightLandsOnTheGoalAtTheViewersDepth) {
    host::Ref<host::Node> copy = host::Node::Create("Copy");
    scene->AddRoot(*copy);
    copy->SetWorldPosition({1, 2, 5});
    auto flight = MissionMoveAnimator::MoveOnly({4, -3, -10}, *copy, 0.2f, custom::ParameterEase::OutQuad);
    Frames(5);
    EXPECT_FALSE(flight.IsDone());
    Frames(10);
    EXPECT_TRUE(flight.IsDone());
    // The final depth comes from neither end: the node starts at z 5, the goal lies at z -10, and
    // it lands at 0.
    EXPECT_EQ(copy->WorldPosition(), glm::vec3(4, -3, 0));
}

TEST_F(MissionFlight, AnEaseGivenIsFlownAsGivenAndNoneTakesTheTuningsEase) {
    // Linear is an ease like any other: it is not read as "none given".
    host::Ref<host::Node> linear = host::Node::Create("Linear");
    host::Ref<host::Node> tuned = host::Node::Create("Tuned");
    scene->AddRoot(*linear);
    scene->AddRoot(*tuned);
    auto straight = MissionMoveAnimator::MoveOnly({4, 0, 0}, *linear, 0.4f, custom::ParameterEase::Linear);
    auto eased = MissionMoveAnimator::MoveOnly({4, 0, 0}, *tuned, 0.4f);  // in-out quad: slow to start
    Frames(6);
    // Linear is expected a quarter of the way, 4 * 0.25 = 1. In-out quad at the same moment has
    // covered 2 * 0.25 * 0.25 = 0.125 of it, about 0.5, which leaves room for the 0.3 gap below.
    EXPECT_NEAR(linear->WorldPosition().x, 1.0f, 0.35f);
    EXPECT_LT(tuned->WorldPosition().x, linear->WorldPosition().x - 0.3f);
    Frames(30);
    EXPECT_TRUE(straight.IsDone() && eased.IsDone());
    EXPECT_EQ(tuned->WorldPosition(), glm::vec3(4, 0, 0));
}

}  // namespace
