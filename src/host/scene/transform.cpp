#include "host/scene/transform.h"

#include <cmath>

namespace host {

namespace {

// The shortest rotation that turns unit vector `from` into unit vector `to`.
glm::quat RotationBetween(glm::vec3 from, glm::vec3 to) {
    const float cosine = glm::dot(from, to);
    if (cosine < -1.0f + 1e-6f) {
        // Opposite: turn half way round any axis at right angles to `from`.
        glm::vec3 axis = glm::cross(glm::vec3(1, 0, 0), from);
        if (glm::dot(axis, axis) < 1e-6f) axis = glm::cross(glm::vec3(0, 1, 0), from);
        return glm::angleAxis(glm::pi<float>(), glm::normalize(axis));
    }
    const glm::vec3 axis = glm::cross(from, to);
    return glm::normalize(glm::quat(1.0f + cosine, axis.x, axis.y, axis.z));
}

float SignOf(float value) {
    return std::signbit(value) ? -1.0f : 1.0f;
}

}  // namespace

glm::mat4 Placement::Matrix() const noexcept {
    glm::mat4 matrix = glm::mat4_cast(rotation);
    matrix[0] *= scale.x;
    matrix[1] *= scale.y;
    matrix[2] *= scale.z;
    matrix[3] = glm::vec4(position, 1.0f);
    return matrix;
}

glm::mat4 Placement::InverseMatrix() const noexcept {
    auto reciprocal = [](float s) { return std::fabs(s) < kDegenerateScale ? 0.0f : 1.0f / s; };
    const glm::mat3 inverseRotation = glm::mat3_cast(glm::conjugate(rotation));
    glm::mat3 linear = inverseRotation;
    // Rows of the inverse rotation scale by the reciprocal scales.
    for (int column = 0; column < 3; ++column) {
        linear[column].x *= reciprocal(scale.x);
        linear[column].y *= reciprocal(scale.y);
        linear[column].z *= reciprocal(scale.z);
    }
    glm::mat4 matrix(linear);
    matrix[3] = glm::vec4(-(linear * position), 1.0f);
    return matrix;
}

bool IsInvertible(const glm::mat4& matrix) noexcept {
    const glm::mat3 linear(matrix);
    const float l0 = glm::length(linear[0]);
    const float l1 = glm::length(linear[1]);
    const float l2 = glm::length(linear[2]);
    if (l0 < kDegenerateScale || l1 < kDegenerateScale || l2 < kDegenerateScale) return false;
    // Relative to the axis lengths, so that small but sound scales still count.
    return std::fabs(glm::determinant(linear)) > 1e-6f * l0 * l1 * l2;
}

bool Decompose(const glm::mat4& matrix, glm::vec3 signHint, glm::quat fallbackRotation, Placement& out) {
    out.position = glm::vec3(matrix[3]);
    const glm::mat3 linear(matrix);
    const glm::vec3 length{glm::length(linear[0]), glm::length(linear[1]), glm::length(linear[2])};
    glm::vec3 sign{SignOf(signHint.x), SignOf(signHint.y), SignOf(signHint.z)};

    // A mirrored matrix needs an odd count of negative axes, an unmirrored one an even count.
    const float determinant = glm::determinant(linear);
    const bool hintMirrored = sign.x * sign.y * sign.z < 0;
    if (determinant != 0.0f && (determinant < 0) != hintMirrored) {
        if (determinant < 0) {
            sign.x = -sign.x;
        } else {
            const int axis = sign.x < 0 ? 0 : sign.y < 0 ? 1 : 2;
            sign[axis] = -sign[axis];
        }
    }
    out.scale = length * sign;

    glm::vec3 axis[3];
    bool known[3];
    int count = 0;
    for (int i = 0; i < 3; ++i) {
        known[i] = length[i] >= kDegenerateScale;
        if (known[i]) {
            axis[i] = linear[i] / (length[i] * sign[i]);
            ++count;
        }
    }

    const glm::quat fallback = glm::normalize(fallbackRotation);
    if (count == 0) {
        out.rotation = fallback;
        return true;
    }
    // With one known axis, turn the fallback rotation as little as needed to match it.
    auto alignOne = [&](int i) {
        const glm::vec3 current = glm::mat3_cast(fallback)[i];
        out.rotation = glm::normalize(RotationBetween(current, axis[i]) * fallback);
    };
    if (count == 1) {
        alignOne(known[0] ? 0 : known[1] ? 1 : 2);
        return true;
    }

    // Two or three axes: they must be at right angles for an exact placement.
    bool orthogonal = true;
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        if (known[i] && known[j] && std::fabs(glm::dot(axis[i], axis[j])) > 1e-4f) orthogonal = false;
    }
    // Order the known axes so that the third follows from the first two by a right-handed cross.
    int first = known[0] ? 0 : 1;
    int second = (first + 1) % 3;
    if (!known[second]) second = (first + 2) % 3;
    if ((second + 1) % 3 == first) std::swap(first, second);
    const int third = 3 - first - second;

    const glm::vec3 a = axis[first];
    glm::vec3 b = axis[second] - glm::dot(axis[second], a) * a;
    if (glm::length(b) < 1e-4f) {
        // The two axes are parallel: only one direction is known.
        alignOne(first);
        return false;
    }
    b = glm::normalize(b);
    glm::mat3 rotation;
    rotation[first] = a;
    rotation[second] = b;
    rotation[third] = glm::cross(a, b);
    if (known[third] && glm::dot(rotation[third], axis[third]) < 1.0f - 1e-4f) orthogonal = false;
    out.rotation = glm::normalize(glm::quat_cast(rotation));
    return orthogonal;
}

}  // namespace host
