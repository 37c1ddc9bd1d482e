#pragma once
// The colours in which the score of a destroyed entity is shown.

#include "custom/rules/play/match_conditions.h"
#include "kestrova/contracts/values.h"

namespace custom {

// A colour given in 0-255 steps, opaque.
constexpr kestrova::Rgba Rgb255(int r, int g, int b) {
    return {static_cast<float>(r) / 255.0F, static_cast<float>(g) / 255.0F, static_cast<float>(b) / 255.0F,
            1.0F};
}

// The display colour of a piece colour; opaque white outside the game's six.
inline kestrova::Rgba ScoreColorOf(kestrova::ColorIndex color) {
    return ScoreColorMatcher::GetScoreColorByColorIndex(color);
}

}  // namespace custom
