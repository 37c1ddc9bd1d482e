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
    EXPECT_EQ(copy->WorldPosition(), glm::vec3(4, -3, 0));
}

}  // namespace
