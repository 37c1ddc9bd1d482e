/*
 * Checks how the camera step picks the visible window on one-column boards. One test has a single
 * chasing window that slides to the mission's blocker; the other has two fixed windows, where the
 * step moves on once the current one has no open mission. Camera settings go into the initializer
 * before the controller is built from it, and the mission object is shared between the window and
 * the level.
 */
#include <gtest/gtest.h>

#include "kestrova/model/settings/global_settings.h"
#include "kestrova/rules/missions/missions.h"
#include "kestrova/rules/steps/board_steps.h"
#include "kestrova/support/board_fixture.h"

namespace {

using namespace kestrova;
using test::Board;

// A one-column board of 21 rows with a blocker on `blockerRow` (none below 0), shown through a
// chasing window over rows 0..20 that looks upward for its mission's blockers.
Board ChaseBoard(int blockerRow) {
    // The camera's window and the controller's mission list hold the same mission object, so both
    // see the same progress.
    Board board;
    board.initializer = std::make_unique<test::TestInitializer>();
    auto camera = host::MakeRef<CameraGlobalSetting>(*board.initializer);
    CameraParameter parameter;
    CameraDetailParameter window;
    window.x = MinMax(0, 0);
    window.y = MinMax(0, 20);  // the whole range: loading makes it the initial one
    window.initialX = MinMax(0, 0);
    window.initialY = MinMax(0, 20);
    window.cameraType = CameraType::CHASE_MISSION;
    window.searchDirection = SearchDirection::DOWN_TO_TOP;
    window.offset = 1;
    auto mission = host::MakeRef<DestroyEntityMission>(host::MakeRef<test::TestBlocker>());
    mission->SetGoal(1);
    window.missions.push_back(mission);
    parameter.cameraDetails.push_back(window);
    camera->SetParameter(parameter);
    board.initializer->globalSettings.push_back(camera);
    board.controller = host::MakeRef<test::TestPlayController>(*board.initializer);
    std::vector<std::string> rows(21, ".");
    // Rows are listed from the top while y counts from the bottom, so row 5 is element 15 of the
    // 21.
    if (blockerRow >= 0) rows[static_cast<std::size_t>(20 - blockerRow)] = "X";
    Board::Fill(*board.controller, rows);
    board.controller->SetAllowedMove(5);
    board.controller->Missions().push_back(mission);  // the level is still open
    return board;
}

// Each expected window spans nine rows and starts one offset below the blocker. A blocker on row 5
// gives 4 to 12; on row 0 the start would be -1 and is held at 0, giving 0 to 8; with no blocker
// the window rests at the top, 12 to 20.
TEST(CameraMoveStep, AChasingWindowFollowsTheLowestMissionEntityInsideItsRange) {
    struct Case {
        int blockerRow;
        int minY;
        int maxY;
    };
    for (Case c : {Case{5, 4, 12}, Case{0, 0, 8}, Case{-1, 12, 20}}) {
        // A fresh board for each case keeps a window moved by one case from being the starting
        // point of the next.
        auto board = ChaseBoard(c.blockerRow);
        auto step = host::MakeRef<CameraMoveStep>();
        ASSERT_TRUE(step->IsValidForStep(*board.controller));
        auto task = step->Activate(*board.controller, false);
        // The step has to finish within the call, as no frames are run here.
        ASSERT_TRUE(task.IsDone());
        const auto* current = board.controller->CurrentCameraDetailParameter();
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(current->y.min, c.minY) << "blocker on row " << c.blockerRow;
        EXPECT_EQ(current->y.max, c.maxY) << "blocker on row " << c.blockerRow;
        EXPECT_EQ(board.controller->IsInsideCurrentCamera(board.At(0, c.minY)), true);
    }
}

TEST(CameraMoveStep, TheCameraAdvancesOnceItsWindowsMissionsAreDone) {
    Board board;
    board.initializer = std::make_unique<test::TestInitializer>();
    auto camera = host::MakeRef<CameraGlobalSetting>(*board.initializer);
    CameraParameter parameter;
    auto open = host::MakeRef<DestroyEntityMission>(host::MakeRef<test::TestBlocker>());
    open->SetGoal(1);
    for (int window = 0; window < 2; ++window) {
        CameraDetailParameter detail;
        detail.x = MinMax(0, 0);
        // Window 0 covers rows 0 and 1, window 1 rows 2 and 3.
        detail.y = MinMax(window * 2, window * 2 + 1);
        if (window == 1) detail.missions.push_back(open);
        parameter.cameraDetails.push_back(detail);
    }
    camera->SetParameter(parameter);
    board.initializer->globalSettings.push_back(camera);
    board.controller = host::MakeRef<test::TestPlayController>(*board.initializer);
    // The first string is the top row, so the blocker stands at y 3, inside the second window.
    Board::Fill(*board.controller, {"X", ".", ".", "."});
    board.controller->SetAllowedMove(5);
    board.controller->Missions().push_back(open);

    auto step = host::MakeRef<CameraMoveStep>();
    // The first activation moves the camera on; the second shows that it then stays, since the
    // blocker is still there.
    for (int activation = 0; activation < 2; ++activation) {
        (void)step->Activate(*board.controller, false).Result();
        // The first window has no open mission; the second keeps its own until the blocker goes.
        EXPECT_TRUE(board.controller->IsInsideCurrentCamera(board.At(0, 3)));
        // Row 0 must have dropped out, which shows that the window moved and did not merely grow.
        EXPECT_FALSE(board.controller->IsInsideCurrentCamera(board.At(0, 0)));
    }
}

}  // namespace
