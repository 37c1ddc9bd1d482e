#pragma once
// Enumerations that only parameter records store. The numbers are what level files hold.

#include <cstdint>

namespace kestrova {

// The axis of a line piece and of a line clear.
enum class LineDirection : std::int32_t { ALL = -2, RANDOM = -1, HORIZONTAL = 0, VERTICAL = 1, END = 2 };

// How a camera window moves.
enum class CameraType : std::int32_t { STATIC = 0, CHASE_MISSION = 1 };

// The way a chasing camera window looks for its next missions.
enum class SearchDirection : std::int32_t {
    DOWN_TO_TOP = 0,
    TOP_TO_DOWN = 1,
    LEFT_TO_RIGHT = 2,
    RIGHT_TO_LEFT = 3
};

}  // namespace kestrova
