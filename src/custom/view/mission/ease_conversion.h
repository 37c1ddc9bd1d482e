/*
 * Translates a tuning ease into the host's ease by using its numeric value as an index into a
 * table. That works only while row and value agree, so compile-time checks guard the table and the
 * lookup itself does no searching.
 */
#pragma once
// The tuning's easing names as the host's tweens take them. One row per tuning ease, in its
// order; the checks below fail the build when either list gains, loses or reorders a curve.

#include <array>
#include <cstddef>
#include <iterator>
#include <utility>

#include "custom/rules/config/game_parameters.h"
#include "host/animation/ease.h"

namespace custom::view {

namespace ease_detail {

using P = ParameterEase;
using H = host::Ease;
// Linear plus ten families of In, Out and InOut make the 31 rows. A new tuning ease needs a row at
// the position of its value and a larger array size.
inline constexpr std::array<std::pair<P, H>, 31> kEases{{
    {P::Linear, H::Linear},
    {P::InSine, H::InSine},
    {P::OutSine, H::OutSine},
    {P::InOutSine, H::InOutSine},
    {P::InQuad, H::InQuad},
    {P::OutQuad, H::OutQuad},
    {P::InOutQuad, H::InOutQuad},
    {P::InCubic, H::InCubic},
    {P::OutCubic, H::OutCubic},
    {P::InOutCubic, H::InOutCubic},
    {P::InQuart, H::InQuart},
    {P::OutQuart, H::OutQuart},
    {P::InOutQuart, H::InOutQuart},
    {P::InQuint, H::InQuint},
    {P::OutQuint, H::OutQuint},
    {P::InOutQuint, H::InOutQuint},
    {P::InExpo, H::InExpo},
    {P::OutExpo, H::OutExpo},
    {P::InOutExpo, H::InOutExpo},
    {P::InCirc, H::InCirc},
    {P::OutCirc, H::OutCirc},
    {P::InOutCirc, H::InOutCirc},
    {P::InElastic, H::InElastic},
    {P::OutElastic, H::OutElastic},
    {P::InOutElastic, H::InOutElastic},
    {P::InBack, H::InBack},
    {P::OutBack, H::OutBack},
    {P::InOutBack, H::InOutBack},
    {P::InBounce, H::InBounce},
    {P::OutBounce, H::OutBounce},
    {P::InOutBounce, H::InOutBounce},
}};

// Compares the tuning side of each row with its position: InQuad, in row 4, must have the value 4.
// A row put in the wrong place makes this false and stops the build.
constexpr bool EveryEaseInItsRow() {
    for (std::size_t i = 0; i < kEases.size(); ++i)
        if (static_cast<std::size_t>(kEases[i].first) != i) return false;
    return true;
}
static_assert(EveryEaseInItsRow(), "one row per tuning ease, in the tuning's order");
static_assert(kEases.back().first == P::InOutBounce && kEases.back().second == H::InOutBounce,
              "the last curve of both lists closes the table");
// The name table has to be as long as this one, so a name added for the asset without a row here
// does not compile.
static_assert(std::size(foundation::JsonEnumNames<P>::table) == kEases.size(),
              "every tuning ease that the asset can name has a row");

}  // namespace ease_detail

// Expects a named ease, value 0 to 30. OutSine has the value 2, so row 2 is read and gives the
// host's OutSine.
constexpr host::Ease ToHostEase(ParameterEase ease) {
    return ease_detail::kEases[static_cast<std::size_t>(ease)].second;
}

}  // namespace custom::view
