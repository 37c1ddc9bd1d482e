// The tutorial's dashed outlines: contours of cell groups and their holes, and the strip mesh.

#include "game/tutorial/outline_mesh.h"

#include <gtest/gtest.h>

namespace {

using foundation::Point;
using game::SameToolMesh;

std::vector<Point> Contour(const std::vector<Point>& cells) {
    int xmax = 0, ymax = 0;
    for (const Point& p : cells)
        xmax = std::max(xmax, p.x + 1), ymax = std::max(ymax, p.y + 1);
    const auto blocks = SameToolMesh::CreateBitMapFromBlocks(cells, 1, 0, xmax, ymax);
    game::BlockGrid labels;
    EXPECT_EQ(SameToolMesh::ConnectedComponentLabeling(blocks, labels, xmax, ymax, true), 1);
    return SameToolMesh::CreateEdgePointsForLabel(labels, 1).value_or(std::vector<Point>{});
}

TEST(OutlineMesh, OneCellIsTracedAroundItsFourCornersAndEachCornerIsCutInThree) {
    const auto contour = Contour({{0, 0}});
    ASSERT_EQ(contour.size(), 5u);
    EXPECT_EQ(contour.front(), contour.back());
    for (const Point& p : contour) {
        EXPECT_TRUE(p.x == -1 || p.x == 0) << p.x;
        EXPECT_TRUE(p.y == -1 || p.y == 0) << p.y;
    }
    std::vector<glm::vec3> points;
    for (const Point& p : contour)
        points.emplace_back(1.2f * p.x + 0.6f, 1.2f * p.y + 0.6f, 0);
    EXPECT_EQ(SameToolMesh::MakeRound(points, 0.084f).size(), 15u);
}

TEST(OutlineMesh, CellsTouchingAtACornerMakeOneGroupWithOneContour) {
    const auto contour = Contour({{0, 0}, {1, 1}});
    ASSERT_FALSE(contour.empty());
    EXPECT_EQ(contour.front(), contour.back());
    // Around both cells: eight sides and the shared corner passed twice.
    EXPECT_EQ(contour.size(), 9u);
}

TEST(OutlineMesh, ARingHasAnOuterStripAndAFlippedHoleStripButAnOpenGapHasNone) {
    std::vector<Point> ring;
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y)
            if (x != 1 || y != 1) ring.emplace_back(x, y);
    const glm::vec2 block{1.2f, 1.2f};
    auto mesh = [&](const std::vector<Point>& cells) {
        return SameToolMesh::CreateBoundMeshFromBlocks(cells, block, 0.084f, 0.18f, 3,
                                                       game::LineOffset::Centered, game::LineOffset::Centered,
                                                       false, false);
    };
    // A board outline draws no outer contour: what it holds is the hole's strip alone.
    auto holesOnly = [&](const std::vector<Point>& cells) {
        return SameToolMesh::CreateBoundMeshFromBlocks(cells, block, 0.084f, 0.18f, 3,
                                                       game::LineOffset::Centered, game::LineOffset::Centered,
                                                       true, false);
    };
    const auto hole = holesOnly(ring);
    const auto both = mesh(ring);
    ASSERT_FALSE(hole.vertices.empty());
    EXPECT_GT(both.vertices.size(), hole.vertices.size());
    // The hole's line runs inside the centre cell (1.2 +- 0.6), 0.06 of a block in from the side
    // blocks, and carries its texture flipped.
    for (std::size_t i = 0; i + 1 < hole.vertices.size(); i += 2) {
        const glm::vec3 middle = (hole.vertices[i] + hole.vertices[i + 1]) * 0.5f;
        EXPECT_GE(middle.x, 0.6f + 0.072f - 1e-4f);
        EXPECT_LE(middle.x, 1.8f - 0.072f + 1e-4f);
        EXPECT_GT(middle.y, 0.6f);
        EXPECT_LT(middle.y, 1.8f);
    }
    EXPECT_FLOAT_EQ(hole.uvs[0].y, 1.0f);
    // The same ring open at the top row: its empty cell touches the edge and is no hole.
    std::vector<Point> open;
    for (const Point& p : ring)
        if (!(p.x == 1 && p.y == 2)) open.push_back(p);
    EXPECT_TRUE(holesOnly(open).vertices.empty());
    EXPECT_FALSE(mesh(open).vertices.empty());
}

TEST(OutlineMesh, ARectangleOutlineIsOneClosedStripWithWholeTextureRepeats) {
    const auto mesh =
        SameToolMesh::CreateBoundMeshFromRect({0, 0, 2, 1}, 0.15f, 0.14f, 3, game::LineOffset::Centered);
    ASSERT_GE(mesh.vertices.size(), 4u);
    EXPECT_EQ(mesh.triangles.size(), (mesh.vertices.size() / 2 - 1) * 6);
    // Six units around, less the cut corners: six whole repeats times three.
    EXPECT_NEAR(mesh.uvs[mesh.uvs.size() - 1].x, 18.0f, 1e-3);
    EXPECT_FLOAT_EQ(mesh.uvs[0].x, 0.0f);
}

}  // namespace
