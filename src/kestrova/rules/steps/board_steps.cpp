/*
 * Holds the board checks run as steps: shuffling when no move is left, moving the camera window on
 * once its missions are done, and clearing blocking entities from a window about to be left. The
 * windows are entries of the global camera setting, and the current one is recognised by its
 * address in that list, so entries must not be relocated during play. CameraMoveStep first picks
 * the window and then moves to it; a chase window also slides to the line holding a mission
 * entity. The clearing step reads the same current window, so it must run before the camera
 * changes.
 */
#include "kestrova/rules/steps/board_steps.h"

#include <algorithm>

#include "host/core/scheduler.h"
#include "kestrova/abilities/shuffle.h"
#include "kestrova/contracts/play_game_controller.h"
#include "kestrova/model/hit_pipeline.h"
#include "kestrova/model/mission.h"
#include "kestrova/model/parameters/setting_parameters.h"
#include "kestrova/model/settings/global_settings.h"
#include "kestrova/model/tile.h"
#include "kestrova/rules/interaction_helper.h"

namespace kestrova {

namespace {

// Hands out the setting's own list, not a copy, since callers compare addresses in it and write to
// its entries. An empty list counts as no list, so callers can use back() once the pointer is
// known to be set.
std::vector<CameraDetailParameter>* CameraDetails(IPlayGameController& controller) {
    auto* camera = controller.GetGlobalSetting<CameraGlobalSetting>(GlobalSettingIndex::CAMERA);
    if (!camera || !camera->parameter || camera->parameter->cameraDetails.empty()) return nullptr;
    return &camera->parameter->cameraDetails;
}

// Every mission of the window is done (also for a window without missions).
bool MissionsDone(IPlayGameController& controller, const CameraDetailParameter& camera) {
    for (const auto& mission : camera.missions)
        if (mission && mission->HasRemaining(controller)) return false;
    return true;
}

// All four bounds are inclusive, so a single row is asked for with minY equal to maxY.
bool HasMissionEntity(IPlayGameController& controller, const CameraDetailParameter& camera, int minX,
                      int maxX, int minY, int maxY) {
    for (int x = minX; x <= maxX; ++x) {
        for (int y = minY; y <= maxY; ++y) {
            Tile* tile = controller.GetTile(x, y);
            if (!tile) continue;
            for (const auto& mission : camera.missions) {
                if (!mission) continue;
                for (const auto& entity : tile->Entities())
                    if (mission->IsValid(tile, *entity)) return true;
            }
        }
    }
    return false;
}

// Lists the lines in the order they are searched, both ends included: initialY 0 to 12 with
// TOP_TO_DOWN gives 12, 11, down to 0. It reads the initial range because x and y are overwritten
// as a chase window slides.
std::vector<int> CalculateRange(const CameraDetailParameter& camera) {
    std::vector<int> range;
    switch (camera.searchDirection) {
        case SearchDirection::DOWN_TO_TOP:
            for (int y = camera.initialY.min; y <= camera.initialY.max; ++y)
                range.push_back(y);
            break;
        case SearchDirection::TOP_TO_DOWN:
            for (int y = camera.initialY.max; y >= camera.initialY.min; --y)
                range.push_back(y);
            break;
        case SearchDirection::LEFT_TO_RIGHT:
            for (int x = camera.initialX.min; x <= camera.initialX.max; ++x)
                range.push_back(x);
            break;
        case SearchDirection::RIGHT_TO_LEFT:
            for (int x = camera.initialX.max; x >= camera.initialX.min; --x)
                range.push_back(x);
            break;
        default:
            throw NotImplemented("search direction " + std::to_string(ToInt(camera.searchDirection)));
    }
    return range;
}

// Keeps a window of nine inside [low, high].
void Bound(int& min, int& max, int low, int high) {
    // With low 0 and high 12, a window of -2 to 6 becomes 0 to 8, and one of 7 to 15 becomes 4 to
    // 12.
    if (min < low) {
        min = low;
        max = low + 8;
    }
    if (max > high) {
        min = high - 8;
        max = high;
    }
}

}  // namespace

host::Task<StepResult> CheckShuffleStep::Activate(IPlayGameController& controller, bool timePaused) {
    // After most moves a move is left: that makes no routine.
    missionsAsLeft_.reset();
    const bool completed = controller.IsMissionCompleted();
    if (completed ||
        InteractionHelper::IsInteractable(controller, controller.CreateCurrentCameraBoardArea())) {
        // Set only when the board is left as it was; on the way to a shuffle it stays unset.
        missionsAsLeft_ = completed;
        return host::Task<StepResult>::FromResult(StepResult::FINISHED);
    }
    controller.OnShuffle();
    return ShuffleImplementation::Shuffle(controller, ShuffleReason::NO_MATCH, false);
}

bool CameraMoveStep::IsValidForStep(IPlayGameController& controller) const {
    return CameraDetails(controller) != nullptr;
}

// X is compared before Y, so a step that changes both reports the horizontal direction: from (0,
// 0) to (9, 9) is RIGHT.
Direction CameraMoveStep::GetMoveDirection(const CameraDetailParameter& current,
                                           const CameraDetailParameter& next) {
    if (current.initialX.min < next.initialX.min) return Direction::RIGHT;
    if (current.initialX.min > next.initialX.min) return Direction::LEFT;
    if (current.initialY.min < next.initialY.min) return Direction::UP;
    if (current.initialY.min > next.initialY.min) return Direction::DOWN;
    return Direction::NONE;
}

host::Task<StepResult> CameraMoveStep::Activate(IPlayGameController& controller, bool timePaused) {
    if (controller.IsMissionCompleted() || controller.GetAllowedMove() <= 0) co_return StepResult::FINISHED;
    auto* options = CameraDetails(controller);
    if (!options) co_return StepResult::FINISHED;
    // May change the current window, which is why MoveToNextCamera asks the controller for it
    // again.
    CheckCameraMission(controller, *options);
    co_await MoveToNextCamera(controller);
    co_return StepResult::FINISHED;
}

void CameraMoveStep::CheckCameraMission(IPlayGameController& controller,
                                        std::vector<CameraDetailParameter>& options) {
    CameraDetailParameter* current = controller.CurrentCameraDetailParameter();
    // With no current window the test is passed over, so that FindNextCamera can pick the first
    // one.
    if (current && !MissionsDone(controller, *current)) return;
    if (CameraDetailParameter* next = FindNextCamera(controller, options)) controller.ChangeCamera(next);
}

CameraDetailParameter* CameraMoveStep::FindNextCamera(IPlayGameController& controller,
                                                      std::vector<CameraDetailParameter>& options) {
    CameraDetailParameter* current = controller.CurrentCameraDetailParameter();
    if (!current) return options.empty() ? nullptr : &options.front();
    // Stops one short of the end: of three windows the first leads to the second, the second to
    // the third, and the third falls through and stays current.
    for (std::size_t i = 0; i + 1 < options.size(); ++i)
        if (&options[i] == current) return &options[i + 1];
    return current;
}

host::Task<> CameraMoveStep::MoveToNextCamera(IPlayGameController& controller) {
    CameraDetailParameter* current = controller.CurrentCameraDetailParameter();
    if (!current) co_return;
    // Other window types are announced on every run, even when unchanged; a chase window returns
    // early if its area stays the same.
    if (current->cameraType == CameraType::CHASE_MISSION)
        co_await MoveChaseMissionCamera(controller);
    else
        co_await controller.OnChangeCamera(current->CreateBoardArea(), true);
}

host::Task<> CameraMoveStep::MoveChaseMissionCamera(IPlayGameController& controller) {
    CameraDetailParameter* current = controller.CurrentCameraDetailParameter();
    if (!current) co_return;
    const std::vector<int> order = CalculateRange(*current);
    // Starts from the window's present area, as only the axis of the search is changed below.
    BoardArea area = current->CreateBoardArea();
    const bool rows = current->searchDirection == SearchDirection::DOWN_TO_TOP ||
                      current->searchDirection == SearchDirection::TOP_TO_DOWN;
    // If no line holds a mission entity, the last line searched stands, so the window goes to the
    // far end of the search.
    int found = order.empty() ? 0 : order.back();
    for (int line : order) {
        const bool holds =
            rows ? HasMissionEntity(controller, *current, current->x.min, current->x.max, line, line)
                 : HasMissionEntity(controller, *current, line, line, current->y.min, current->y.max);
        if (holds) {
            found = line;
            break;
        }
    }
    // The offset keeps that many lines on the side the search came from. With found 5 and offset
    // 2, DOWN_TO_TOP starts the window at minY 3, and TOP_TO_DOWN ends it at maxY 7.
    switch (current->searchDirection) {
        case SearchDirection::DOWN_TO_TOP:
            area.minY = found - current->offset;
            area.maxY = area.minY + BOARD_HEIGHT - 1;
            break;
        case SearchDirection::TOP_TO_DOWN:
            area.maxY = found + current->offset;
            area.minY = area.maxY - (BOARD_HEIGHT - 1);
            break;
        case SearchDirection::LEFT_TO_RIGHT:
            area.minX = found - current->offset;
            area.maxX = area.minX + BOARD_WIDTH - 1;
            break;
        case SearchDirection::RIGHT_TO_LEFT:
            area.maxX = found + current->offset;
            area.minX = area.maxX - (BOARD_WIDTH - 1);
            break;
    }
    // Near an end the offset can push the window out of the initial range: found 1 with offset 2
    // gives minY -1, which is pulled back to the lowest line when that is 0.
    if (rows)
        Bound(area.minY, area.maxY, current->initialY.min, current->initialY.max);
    else
        Bound(area.minX, area.maxX, current->initialX.min, current->initialX.max);
    if (area == current->CreateBoardArea()) co_return;
    // Stored before the wait, so a read of the current window while the camera moves finds the new
    // range.
    current->x = MinMax(area.minX, area.maxX);
    current->y = MinMax(area.minY, area.maxY);
    co_await controller.OnChangeCamera(area, true);
}

host::Task<StepResult> DestroyPreventEntityBeforeCameraMoveStep::Activate(IPlayGameController& controller,
                                                                          bool timePaused) {
    auto* options = CameraDetails(controller);
    CameraDetailParameter* current = controller.CurrentCameraDetailParameter();
    // The last window has no next one, so nothing is cleared there. The mission test is the one
    // CheckCameraMission uses to move on.
    if (!options || !current || &options->back() == current || !MissionsDone(controller, *current))
        co_return StepResult::FINISHED;
    // Walks a copy of the list, because the coroutine can be suspended between hits while the
    // board changes.
    for (const auto& tile : TileList(controller.Tiles())) {
        if (!tile || !controller.IsInsideCurrentCamera(*tile) || !tile->HasPreventMatchOrMoveEntity())
            continue;
        play_tile::HitInfinite(*tile, controller, HitType::INFINITE, nullptr, false);
        // Without a delay the whole window is cleared with no suspension.
        if (delay.count() > 0) co_await host::Delay(delay.count());
    }
    co_return StepResult::FINISHED;
}

}  // namespace kestrova
