#pragma once
// Where interface nodes stand on the screen, for tests that hold a layout: each node's rectangle
// in world units, and whether two of them overlap or one lies inside another.

#include <algorithm>
#include <ostream>

#include "host/scene/node.h"

namespace test {

// left, bottom, right, top
struct Box {
    float left, bottom, right, top;
    bool Overlaps(const Box& other) const {
        return left < other.right && other.left < right && bottom < other.top && other.bottom < top;
    }
    bool Inside(const Box& other) const {
        return left >= other.left && right <= other.right && bottom >= other.bottom && top <= other.top;
    }
};

inline std::ostream& operator<<(std::ostream& out, const Box& box) {
    return out << "[" << box.left << "," << box.bottom << " .. " << box.right << "," << box.top << "]";
}

inline Box BoxOf(const host::Node& node) {
    const host::Rect rect = node.LocalRect();
    const glm::vec3 low = node.TransformPoint({rect.min.x, rect.min.y, 0});
    const glm::vec3 high = node.TransformPoint({rect.min.x + rect.size.x, rect.min.y + rect.size.y, 0});
    return {std::min(low.x, high.x), std::min(low.y, high.y), std::max(low.x, high.x),
            std::max(low.y, high.y)};
}

}  // namespace test
