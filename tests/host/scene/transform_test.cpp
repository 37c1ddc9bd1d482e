/*
 * Checks node placement without an app: reparenting with and without keeping the world placement,
 * conversions between world and local space, and rectangle layout from anchors, pivot and size.
 * The reparent table feeds one test body, which moves a node to a new parent and back and compares
 * world matrices. Comparisons go through Near with a shared tolerance, because values pass through
 * matrices and quaternions and pick up rounding.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "host/scene/node.h"
#include "support/log_capture.h"

namespace {

using host::Node;
using host::Placement;

// An absolute limit. Near 1260, neighbouring floats lie about 0.00012 apart, so at that size only
// an exact match passes.
constexpr float kTolerance = 1e-4f;

bool Near(const glm::mat4& a, const glm::mat4& b) {
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            if (std::fabs(a[c][r] - b[c][r]) > kTolerance) return false;
        }
    }
    return true;
}
bool Near(glm::vec3 a, glm::vec3 b) {
    return glm::all(glm::lessThanEqual(glm::abs(a - b), glm::vec3(kTolerance)));
}
bool Finite(const glm::mat4& m) {
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            if (!std::isfinite(m[c][r])) return false;
        }
    }
    return true;
}

// Takes degrees, since the glm constructor expects radians.
glm::quat Euler(float x, float y, float z) {
    return glm::quat(glm::radians(glm::vec3(x, y, z)));
}

void Place(Node& node, const Placement& placement) {
    node.SetLocalPosition(placement.position);
    node.SetLocalRotation(placement.rotation);
    node.SetLocalScale(placement.scale);
}

struct ReparentCase {
    const char* name;
    Placement from;  // the old parent
    Placement node;  // the node under it
    Placement to;    // the new parent
    // False when the world matrix holds shear, which position, rotation and scale cannot express.
    // In the shear case, x scaled by 2 over a 45 degree turn gives axes of about (1.41, 0.71) and
    // (-1.41, 0.71), which are no longer perpendicular.
    bool representable;
};

class ReparentKeepingWorld : public ::testing::TestWithParam<ReparentCase> {};

// Unequal scales survive when the turns keep the axes aligned. In NonUniformScaleAlongTheAxes the
// node's world position is (0, 2, 0) and its axes amount to a half turn with scale (1, 2, 1);
// under the new parent's y scale of 3 that becomes local position (0, 2/3, 0) and scale (1, 2/3,
// 1).
const ReparentCase kReparentCases[] = {
    {"Rotation",
     {{1, 2, 3}, Euler(0, 0, 30), {1, 1, 1}},
     {{4, 0, 0}, Euler(10, 20, 0), {1, 1, 1}},
     {{-2, 0, 5}, Euler(0, 45, 0), {1, 1, 1}},
     true},
    {"UniformScaleAndRotation",
     {{0, 1, 0}, Euler(0, 0, 90), {2, 2, 2}},
     {{1, 1, 0}, Euler(0, 0, 15), {0.5f, 3, 1}},
     {{3, 3, 3}, Euler(30, 0, 0), {0.25f, 0.25f, 0.25f}},
     true},
    {"NegativeScaleOnTheNode",
     {{1, 0, 0}, Euler(0, 0, 40), {1, 1, 1}},
     {{2, 0, 0}, Euler(0, 0, 10), {-1, 1, 1}},
     {{0, 0, 0}, Euler(0, 0, -70), {1, 1, 1}},
     true},
    {"MirroredOldParent",
     {{1, 0, 0}, Euler(0, 0, 25), {-1, 1, 1}},
     {{2, 1, 0}, Euler(0, 0, 30), {1, 2, 1}},
     {{0, 5, 0}, Euler(0, 0, 0), {1, 1, 1}},
     true},
    {"MirroredBothWays",
     {{1, 0, 0}, Euler(0, 0, 25), {1, -1, 1}},
     {{2, 1, 0}, Euler(0, 0, 60), {-1, 1, 3}},
     {{0, 5, 0}, Euler(0, 0, 90), {-2, 2, 2}},
     true},
    {"NonUniformScaleAlongTheAxes",
     {{0, 0, 0}, Euler(0, 0, 90), {2, 1, 1}},
     {{1, 0, 0}, Euler(0, 0, 90), {1, 1, 1}},
     {{0, 0, 0}, Euler(0, 0, 0), {1, 3, 1}},
     true},
    // A rotated child of a stretched parent has shear in the world: only the position survives.
    {"ShearIsNotRepresentable",
     {{0, 0, 0}, Euler(0, 0, 0), {2, 1, 1}},
     {{1, 1, 0}, Euler(0, 0, 45), {1, 1, 1}},
     {{0, 0, 0}, Euler(0, 0, 0), {1, 1, 1}},
     false},
    // The node's own zero scale keeps its other axes.
    {"ZeroScaleOnTheNode",
     {{0, 0, 0}, Euler(0, 0, 30), {1, 1, 1}},
     {{1, 0, 0}, Euler(0, 0, 20), {0, 1, 1}},
     {{2, 2, 0}, Euler(0, 0, -45), {1, 1, 1}},
     true},
};

TEST_P(ReparentKeepingWorld, KeepsTheWorldPlacementWhereRepresentable) {
    const ReparentCase& c = GetParam();
    auto from = Node::Create("from");
    auto to = Node::Create("to");
    Place(*from, c.from);
    Place(*to, c.to);
    auto node = Node::Create("node", from.Get());
    Place(*node, c.node);
    const glm::mat4 before = node->WorldMatrix();

    ASSERT_TRUE(node->SetParent(to.Get(), true));
    EXPECT_EQ(node->Parent(), to.Get());
    const glm::mat4 after = node->WorldMatrix();
    // Must come before the matrix comparison: a NaN difference is never greater than the
    // tolerance, so Near alone would let it through.
    ASSERT_TRUE(Finite(after));
    // Column 3 is the translation, which has to hold in every case, the sheared one included.
    EXPECT_TRUE(Near(glm::vec3(after[3]), glm::vec3(before[3])));
    // Checks the flag both ways: a case marked not representable must really end up with a
    // different matrix.
    EXPECT_EQ(Near(after, before), c.representable);

    // And back to the first parent: where it was representable the local values return.
    node->SetParent(from.Get(), true);
    // Compares world matrices and not local values, because a mirrored matrix can be split into
    // rotation and scale in more than one way.
    if (c.representable) EXPECT_TRUE(Near(node->WorldMatrix(), before));
}

INSTANTIATE_TEST_SUITE_P(Cases, ReparentKeepingWorld, ::testing::ValuesIn(kReparentCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Reparent, WithoutKeepingWorldTheLocalValuesStay) {
    auto from = Node::Create("from");
    from->SetLocalPosition({5, 0, 0});
    auto to = Node::Create("to");
    to->SetLocalRotation(Euler(0, 0, 90));
    to->SetLocalScale({-2, 2, 2});
    auto node = Node::Create("node", from.Get());
    node->SetLocalPosition({1, 0, 0});
    node->SetLocalScale({3, -1, 1});
    node->SetParent(to.Get(), false);
    EXPECT_TRUE(Near(node->LocalPosition(), {1, 0, 0}));
    EXPECT_TRUE(Near(node->LocalScale(), {3, -1, 1}));
    // The local (1, 0, 0) is scaled to (-2, 0, 0) and then turned by 90 degrees to (0, -2, 0).
    EXPECT_TRUE(Near(node->WorldPosition(), {0, -2, 0}));
}

TEST(Reparent, UnderACollapsedParentTheLocalValuesStay) {
    auto flat = Node::Create("flat");
    flat->SetLocalPosition({1, 1, 0});
    flat->SetLocalScale({0, 1, 1});
    auto node = Node::Create("node");
    node->SetLocalPosition({4, 5, 6});
    // Asks to keep the world placement, but with an x scale of 0 every local x lands on world x 1,
    // so the old x of 4 cannot be reached and the local values are left as they were.
    node->SetParent(flat.Get(), true);
    EXPECT_TRUE(Near(node->LocalPosition(), {4, 5, 6}));
    EXPECT_TRUE(Finite(node->WorldMatrix()));
    // x is 0 * 4 + 1, y is 5 + 1 and z is 6.
    EXPECT_TRUE(Near(node->WorldPosition(), {1, 6, 6}));

    node->SetWorldPosition({9, 9, 9});  // unreachable along the collapsed axis: left alone
    EXPECT_TRUE(Near(node->LocalPosition(), {4, 5, 6}));
    // Mapping into the collapsed space stays finite: the lost axis maps to zero.
    EXPECT_TRUE(Finite(node->WorldToLocalMatrix()));
    // Relative to flat the point is (0, 5, 6), with the lost x taken as 0; subtracting the node's
    // (4, 5, 6) leaves (-4, 0, 0).
    EXPECT_TRUE(Near(node->InverseTransformPoint({1, 6, 6}), {-4, 0, 0}));
}

TEST(Reparent, RefusesACycleAndLeavingANodeWithNoOwner) {
    auto a = Node::Create("a");
    auto b = Node::Create("b", a.Get());
    auto c = Node::Create("c", b.Get());
    Node* unheld = Node::Create("d", a.Get()).Get();  // only its parent holds it
    test::LogCapture capture;
    // c is a descendant of a, so accepting this would close a loop; the next line tries the
    // shortest loop, a node under itself.
    EXPECT_FALSE(a->SetParent(c.Get()));
    EXPECT_FALSE(a->SetParent(a.Get()));
    EXPECT_EQ(c->Path(), "a/b/c");
    // Leaving the parent would drop the last owner and free the node. No app runs here, so there
    // is no active scene to take it in.
    EXPECT_FALSE(unheld->SetParent(nullptr));
    EXPECT_EQ(unheld->Parent(), a.Get());
    EXPECT_TRUE(c->SetParent(nullptr));  // held by `c`, so it may stand alone
    EXPECT_EQ(c->Parent(), nullptr);
    // Two refused cycles and one refused detach; the accepted move of c adds none.
    EXPECT_EQ(capture.Errors().size(), 3u);
}

TEST(Transform, WorldPositionAndRotationRoundTrip) {
    auto parent = Node::Create("p");
    parent->SetLocalPosition({10, 0, 0});
    parent->SetLocalRotation(Euler(0, 0, 90));
    parent->SetLocalScale({2, -2, 2});
    auto node = Node::Create("n", parent.Get());
    // Seen from the parent, the offset (-7, 4, 5) turns back to (4, 7, 5), and dividing by the
    // scale gives a local position of (2, -3.5, 2.5).
    node->SetWorldPosition({3, 4, 5});
    EXPECT_TRUE(Near(node->WorldPosition(), {3, 4, 5}));
    node->SetWorldRotation(Euler(0, 0, 10));
    // A quaternion and its negative are the same rotation, so only the size of the dot product
    // counts.
    EXPECT_NEAR(std::fabs(glm::dot(node->WorldRotation(), Euler(0, 0, 10))), 1.0f, kTolerance);
    EXPECT_TRUE(Near(node->LossyScale(), {2, -2, 2}));
    EXPECT_TRUE(Near(node->InverseTransformPoint(node->TransformPoint({1, 2, 3})), {1, 2, 3}));
}

TEST(Transform, EulerAnglesRoundTrip) {
    auto node = Node::Create("n");
    // Any rotation can be written as more than one set of angles, for instance when y is 170,
    // beyond the 90 degrees an arcsine returns. The getter has to give back the numbers that were
    // set, not an equivalent set.
    for (glm::vec3 angles : {glm::vec3(10, 20, 30), glm::vec3(-45, 170, -90), glm::vec3(0, 0, 135)}) {
        node->SetLocalEulerAngles(angles);
        EXPECT_TRUE(Near(node->LocalEulerAngles(), angles)) << angles.x << " " << angles.y << " " << angles.z;
    }
}

// ---- UI rectangles

TEST(RectLayout, AnchorsPivotAndSizeDelta) {
    auto canvas = Node::Create("canvas");
    // The expected values below place this rectangle around the origin, from (-360, -640) to (360,
    // 640).
    canvas->EnsureRect().sizeDelta = {720, 1280};
    auto panel = Node::Create("panel", canvas.Get());
    auto& layout = panel->EnsureRect();

    struct Case {
        glm::vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
        host::Rect inParent;
    };
    const Case cases[] = {
        // Centred, fixed size.
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {{-50, -25}, {100, 50}}},
        // Stretched over the parent with a 10-unit margin.
        {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}, {{-350, -630}, {700, 1260}}},
        // Top-left corner, pivot at its own top-left, moved in by (10, -10).
        {{0, 1}, {0, 1}, {0, 1}, {10, -10}, {200, 100}, {{-350, 530}, {200, 100}}},
        // Bottom strip stretched horizontally, 80 high.
        {{0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 80}, {{-360, -640}, {720, 80}}},
    };
    // Size is the anchor span times the parent's size plus sizeDelta, and the lower corner is the
    // anchored point minus pivot times size. For the top-left case the anchor (-360, 640) moves to
    // (-350, 630), and a pivot y of 1 takes off the full height of 100, giving 530.
    for (const Case& c : cases) {
        layout = {c.anchorMin, c.anchorMax, c.pivot, c.anchoredPosition, c.sizeDelta};
        const host::Rect rect = panel->RectInParent();
        EXPECT_TRUE(Near(glm::vec3(rect.min, 0), glm::vec3(c.inParent.min, 0)));
        EXPECT_TRUE(Near(glm::vec3(rect.size, 0), glm::vec3(c.inParent.size, 0)));
    }

    // A stretched child follows its parent's size; the local position follows the anchors.
    layout = {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}};
    // Written straight to the field with no notification, so the panel's size must be worked out
    // from the parent when it is read.
    canvas->rect->sizeDelta = {1000, 1000};
    EXPECT_TRUE(Near(glm::vec3(panel->LocalRect().size, 0), {1000, 1000, 0}));
    // On a node with a rectangle this writes x and y back into anchoredPosition. The anchors'
    // midpoint is (0, 0) here, so the numbers match; z has no place in the rectangle and is kept
    // apart.
    panel->SetLocalPosition({30, 40, 5});
    EXPECT_TRUE(Near(glm::vec3(panel->rect->anchoredPosition, 0), {30, 40, 0}));
    EXPECT_TRUE(Near(panel->WorldPosition(), {30, 40, 5}));
}

TEST(RectLayout, BecomingARectKeepsThePosition) {
    auto canvas = Node::Create("canvas");
    canvas->EnsureRect().sizeDelta = {200, 200};
    auto node = Node::Create("n", canvas.Get());
    node->SetLocalPosition({7, 8, 9});
    node->EnsureRect();
    EXPECT_TRUE(Near(node->LocalPosition(), {7, 8, 9}));
    node->rect->anchorMin = {0, 0};  // the anchors' midpoint moves to (-50, -50)
    // The offset (7, 8) from the anchors is kept, so the position becomes (-50 + 7, -50 + 8),
    // while z stays at 9.
    EXPECT_TRUE(Near(node->LocalPosition(), {-43, -42, 9}));
}

}  // namespace
