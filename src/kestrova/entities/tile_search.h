#pragma once
// Tile searches that several kinds share.

#include <cstdint>

#include "kestrova/contracts/fwd.h"

namespace kestrova {

enum class FindSquareOption : std::int32_t { None = 0, ExcludeVertices = 1, ExcludeCenter = 2 };

// Appends every existing tile of the rectangle grown by `range` on each side, x outer and y inner.
void FindSquareTiles(IGameController& controller, TileList& affectedTiles, int range, int centerX,
                     int centerY, int width, int height, FindSquareOption option);

}  // namespace kestrova
