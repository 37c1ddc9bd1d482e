#pragma once
// Transform maths shared by nodes: translation-rotation-scale placements, their matrices, the
// inverse that tolerates zero scales, and the decomposition of a matrix back into a placement.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace host {

// An axis-aligned rectangle: `min` is its lower-left corner (y is up).
struct Rect {
    glm::vec2 min{0.0f};
    glm::vec2 size{0.0f};

    glm::vec2 Max() const noexcept { return min + size; }
    glm::vec2 Center() const noexcept { return min + size * 0.5f; }
    bool Contains(glm::vec2 point) const noexcept {
        const glm::vec2 max = Max();
        return point.x >= min.x && point.y >= min.y && point.x <= max.x && point.y <= max.y;
    }
    bool operator==(const Rect&) const = default;
};

// The layout of a UI node inside its parent's rectangle. Anchors and pivot are fractions of the
// parent's and the node's own size; the anchored position is the pivot's offset from the anchor
// point, and the size delta is what the node adds to the distance between its anchors.
struct RectTransform {
    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    glm::vec2 pivot{0.5f};
    glm::vec2 anchoredPosition{0.0f};
    glm::vec2 sizeDelta{100.0f};
};

// A local placement: scale first, then rotation, then translation.
struct Placement {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};

    glm::mat4 Matrix() const noexcept;
    // The inverse of Matrix(); an axis of zero scale maps to zero instead of infinity, so that a
    // collapsed node never spreads NaN through its children.
    glm::mat4 InverseMatrix() const noexcept;
};

// Below this a scale or determinant counts as zero.
inline constexpr float kDegenerateScale = 1e-6f;

// Splits `matrix` into a placement. Scale signs follow `signHint` (a node's previous scale) as far
// as the matrix's handedness allows. Axes of zero length take their direction from
// `fallbackRotation`. Answers false when the matrix has shear, which no placement can hold: the
// position is then exact, and rotation and scale are the nearest orthogonal fit.
bool Decompose(const glm::mat4& matrix, glm::vec3 signHint, glm::quat fallbackRotation, Placement& out);

// Whether the linear part of `matrix` can be inverted.
bool IsInvertible(const glm::mat4& matrix) noexcept;

}  // namespace host
