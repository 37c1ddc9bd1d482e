#pragma once
// Options of the rectangle searches over the board.

#include <cstdint>

namespace kestrova {

// Flags: leave out the four corners, or the rectangle itself.
enum class FindSquareOption : std::int32_t { None = 0, ExcludeVertices = 1, ExcludeCenter = 2 };

}  // namespace kestrova
