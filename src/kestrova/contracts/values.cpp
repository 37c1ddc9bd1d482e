/*
 * Holds the parts of the value types that need a formatter, a number parser or the complete Tile,
 * so that values.h can do with a forward declaration of Tile.
 */
#include "kestrova/contracts/values.h"

#include <fmt/format.h>

#include <charconv>

#include "kestrova/model/tile.h"

namespace kestrova {

std::optional<DynamicDifficulty> DynamicDifficulty::Parse(std::string_view text) {
    std::int32_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, error] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it cannot use, so the `ptr` check refuses "2x". "7"
    // passes and is clamped to 3, but a number too large for 32 bits is refused, not clamped.
    if (error != std::errc() || ptr != end || text.empty()) return std::nullopt;
    return FromInt(value);
}

std::string DynamicDifficulty::ToString() const {
    return fmt::format("[DynamicDifficulty: {}]", value_);
}

std::string HitResult::ToString() const {
    auto text = [](bool value) { return value ? "True" : "False"; };
    return fmt::format("Changed {} | Destroyed {} | PreventHit {}", text(changed), text(destroyed),
                       text(preventHit));
}

bool BoardArea::IsInside(const Tile& tile) const noexcept {
    return IsInside(tile.X(), tile.Y());
}

std::int32_t BoardArea::Hash() const noexcept {
    // Wrapping 32-bit arithmetic, done unsigned.
    auto mix = [](std::uint32_t h, std::int32_t v) { return (h * 397u) ^ static_cast<std::uint32_t>(v); };
    // Each step multiplies before it mixes, so swapping two bounds generally changes the hash.
    std::uint32_t h = static_cast<std::uint32_t>(minX);
    h = mix(h, maxX);
    h = mix(h, minY);
    h = mix(h, maxY);
    return static_cast<std::int32_t>(h);
}

}  // namespace kestrova
