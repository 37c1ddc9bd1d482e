#pragma once
// A small integer grid point with clamping, distance, adjacency and compass direction.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace foundation {

struct Point {
    // Offsets, y down: N is (0, -1).
    enum class CardinalDirection : std::int32_t { None = -1, N = 0, NE, E, SE, S, SW, W, NW };

    std::int32_t x = 0;
    std::int32_t y = 0;

    constexpr Point() = default;
    constexpr Point(std::int32_t px, std::int32_t py) : x(px), y(py) {}
    // Each coordinate clamped to [min, max].
    constexpr Point(std::int32_t px, std::int32_t py, std::int32_t min, std::int32_t max)
        : x(std::clamp(px, min, max)), y(std::clamp(py, min, max)) {}
    static constexpr Point Empty() { return {}; }

    void Set(std::int32_t px, std::int32_t py) { x = px, y = py; }
    void SetFromOffset(Point a, Point b) { *this = a - b; }
    void SetFromOffset(Point a, Point b, std::int32_t min, std::int32_t max) {
        *this = Point(a.x - b.x, a.y - b.y, min, max);
    }

    friend constexpr bool operator==(Point a, Point b) = default;
    friend constexpr Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }

    double DistanceTo(Point other) const {
        const std::int64_t dx = x - other.x, dy = y - other.y;
        return std::sqrt(static_cast<double>(dx * dx + dy * dy));
    }
    // The four side neighbours.
    bool Adjacent(Point other) const { return DistanceTo(other) == 1.0; }
    // The compass direction of this point minus `other`, each coordinate clamped to one step.
    CardinalDirection DirectionTo(Point other) const;
    static Point Offset(CardinalDirection direction);

    std::string ToString() const { return "[" + std::to_string(x) + "," + std::to_string(y) + "]"; }
};

struct PointHash {
    std::size_t operator()(Point p) const noexcept { return static_cast<std::size_t>(p.x ^ p.y); }
};

}  // namespace foundation
