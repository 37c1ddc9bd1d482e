#pragma once
// One camera section of a large level: a rectangle of tiles with its own missions. Only the
// section in force is played.

#include <vector>

#include "host/core/counted.h"
#include "kestrova/contracts/fwd.h"
#include "kestrova/contracts/values.h"
#include "kestrova/model/mission.h"

namespace kestrova {

// An inclusive range.
struct MinMax {
    int min = 0;
    int max = 0;
    constexpr bool operator==(const MinMax&) const noexcept = default;
};

class CameraDetailParameter {
  public:
    MinMax initialX;
    MinMax initialY;
    MinMax x;  // columns
    MinMax y;  // rows
    std::vector<host::Ref<Mission>> missions;

    bool IsInsideCamera(int tileX, int tileY) const {
        return x.min <= tileX && tileX <= x.max && y.min <= tileY && tileY <= y.max;
    }
    BoardArea CreateBoardArea() const { return BoardArea{x.min, x.max, y.min, y.max}; }
};

}  // namespace kestrova
