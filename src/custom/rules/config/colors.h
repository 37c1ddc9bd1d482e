#pragma once
// The game's six piece colours. A colour's value is its position in the initializer's colour
// names, so the names and these values must stay in the same order.

#include "kestrova/contracts/values.h"

namespace custom {

struct CustomColorIndex {
    static constexpr kestrova::ColorIndex RED{0};
    static constexpr kestrova::ColorIndex YELLOW{1};
    static constexpr kestrova::ColorIndex GREEN{2};
    static constexpr kestrova::ColorIndex BLUE{3};
    static constexpr kestrova::ColorIndex PURPLE{4};
    static constexpr kestrova::ColorIndex ORANGE{5};
    static constexpr kestrova::ColorIndex RAINBOW{999};
};

}  // namespace custom
