#pragma once
// The flights that carry the copy of a collected entity from the board to its goal icon: a
// straight one, a sinking arc, and three rises with a pop before the arc. Each completes when
// its whole sequence has completed or been killed (the copy's node going away kills it).

#include <array>
#include <glm/vec3.hpp>
#include <optional>

#include "custom/rules/config/game_parameters.h"
#include "host/animation/ease.h"
#include "host/core/task.h"

namespace host {
class Node;
}

namespace custom::view {

class MissionMoveAnimator {
  public:
    // The flight curve of the arcs: slow start, fast middle, soft arrival.
    static host::Curve FlightCurve();

    // A duration of 0 draws one from the tuning's range; no ease takes the tuning's ease.
    static host::Task<> MoveOnly(glm::vec3 goalPosition, host::Node& transform, float duration,
                                 std::optional<ParameterEase> ease = std::nullopt);
    static host::Task<> MoveSinker(glm::vec3 goalPosition, host::Node& transform);
    static host::Task<> ElasticScaleUp(glm::vec3 goalPosition, host::Node& transform, float startScale);
    static host::Task<> OutBackScaleUp(glm::vec3 startPosition, glm::vec3 goalPosition, host::Node& transform,
                                       float startScale);
    static host::Task<> CloudScaleUp(glm::vec3 goalPosition, host::Node& transform, float startScale);

    // An arc as three points: the end, the control leaving the start (straight up or down to the
    // goal's height) and the control arriving at the end (from the side).
    static std::array<glm::vec3, 3> GetMovePath(glm::vec3 startPos, glm::vec3 endPos);
};

}  // namespace custom::view
