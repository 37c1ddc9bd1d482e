/*
 * Checks the mesh, point, image, random-number and plane-object helpers with small inputs whose
 * results can be worked out by hand. The mesh tests rely on one layout: a path turns into pairs of
 * vertices, one on either side, so there are twice as many vertices as path points and the middle
 * of a pair lies on the drawn line. The last two tests use the scene fixture, where components
 * start and the fader advances as frames run.
 */
#include <gtest/gtest.h>

#include "foundation/scene/mesh_tools.h"
#include "foundation/scene/plane_objects.h"
#include "foundation/scene/point.h"
#include "foundation/scene/scene_fixture.h"

namespace {

using foundation::LineOffset;
using foundation::MeshTools;
using foundation::Point;

TEST(PointTest, ClampingDistanceAndDirection) {
    // The last two arguments limit both coordinates: 12 comes down to 10 and -3 goes up to 0.
    EXPECT_EQ(Point(12, -3, 0, 10), Point(10, 0));
    // Larger y alone counts as N (see the (4, 0) to (4, 9) case), so the W here goes with larger
    // x.
    EXPECT_EQ(Point(2, 2).DirectionTo(Point(5, 7)), Point::CardinalDirection::NW);
    EXPECT_EQ(Point(5, 7).DirectionTo(Point(2, 2)), Point::CardinalDirection::SE);
    EXPECT_EQ(Point(4, 4).DirectionTo(Point(4, 4)), Point::CardinalDirection::None);
    EXPECT_EQ(Point(4, 0).DirectionTo(Point(4, 9)), Point::CardinalDirection::N);
    EXPECT_TRUE(Point(3, 4).Adjacent(Point(3, 5)));
    // Diagonal neighbours do not count as adjacent; one coordinate has to stay the same.
    EXPECT_FALSE(Point(3, 4).Adjacent(Point(4, 5)));
    EXPECT_DOUBLE_EQ(Point(0, 0).DistanceTo(Point(3, 4)), 5.0);
    Point p;
    // The offset is first minus second, then limited: (1 - 5, 20 - 2) = (-4, 18) becomes (-2, 2).
    // A sum would have given 2 for x.
    p.SetFromOffset(Point(1, 20), Point(5, 2), -2, 2);
    EXPECT_EQ(p, Point(-2, 2));
    EXPECT_EQ(p.ToString(), "[-2,2]");
}

TEST(MeshToolsTest, ABandRepeatsItsTextureAWholeNumberOfTimes) {
    // At one repeat per unit a length of 3.2 would end in a cut-off texture, so the count is
    // rounded to 3 and the texture stretched a little. Vertices 0 and 1 stand at the start of the
    // path, 2 and 3 at its end.
    const auto mesh = MeshTools::CreateLineMesh({{0, 0, 0}, {3.2f, 0, 0}}, 0.5f, 1, false, false);
    ASSERT_EQ(mesh.vertices.size(), 4u);
    EXPECT_EQ(mesh.triangles, (std::vector<int>{0, 3, 2, 0, 1, 3}));
    EXPECT_FLOAT_EQ(mesh.uv[0].x, 0);
    EXPECT_FLOAT_EQ(mesh.uv[2].x, 3);
    EXPECT_FLOAT_EQ(mesh.vertices[0].y, -0.25f);  // centred around the path, normal (0, 1)
    EXPECT_FLOAT_EQ(mesh.vertices[1].y, 0.25f);
    // The flip swaps the v coordinate across the band, while Outer shifts the same 0.5 width from
    // -0.25..0.25 to 0..0.5.
    const auto flipped =
        MeshTools::CreateLineMesh({{0, 0, 0}, {3.2f, 0, 0}}, 0.5f, 1, true, false, LineOffset::Outer);
    EXPECT_EQ(flipped.uv[0].y, 1);
    EXPECT_EQ(flipped.uv[1].y, 0);
    EXPECT_FLOAT_EQ(flipped.vertices[0].y, 0);
    EXPECT_FLOAT_EQ(flipped.vertices[1].y, 0.5f);
    // A single point has no segment to give a direction, so the result is an empty mesh and not an
    // error.
    EXPECT_TRUE(MeshTools::CreateLineMesh({{0, 0, 0}}, 1, 1, false, false).vertices.empty());
}

TEST(MeshToolsTest, BlockOutlinesTraceBordersAndHoles) {
    foundation::BlockGrid single(1, 1), labels(1, 1);
    single.Set(0, 0, 1);
    ASSERT_EQ(MeshTools::ConnectedComponentLabeling(single, labels, true), 1);
    // Cell (0, 0) lies between corners (-1, -1) and (0, 0), so a cell shares its coordinates with
    // its upper corner. The path is closed by repeating its start, which makes five points for
    // four sides.
    EXPECT_EQ(MeshTools::CreateEdgePointsForLabel(labels, 1),
              (std::vector<Point>{{-1, -1}, {0, -1}, {0, 0}, {-1, 0}, {-1, -1}}));
    // Five path points, each right-angled corner rounded into three: 15 points, 30 vertices.
    EXPECT_EQ(MeshTools::CreateBoundMeshFromBlocks({{0, 0}}, 1, 1, 0.1f, 0.1f, 1, LineOffset::Centered,
                                                   LineOffset::Centered)
                  .vertices.size(),
              30u);

    // A ring of eight blocks: one outer border (12 steps, 13 points) and one hole (5 points). The
    // start stands first and last, so each path has five corner points to round into three.
    std::vector<Point> ring;
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y)
            if (x != 1 || y != 1) ring.push_back({x, y});
    const auto mesh = MeshTools::CreateBoundMeshFromBlocks(ring, 1, 1, 0.1f, 0.1f, 1, LineOffset::Centered,
                                                           LineOffset::Centered);
    // Rounding turns one corner point into three and so adds two: five corners add 10 to each
    // path. That gives 23 + 15 = 38 points and 76 vertices.
    EXPECT_EQ(mesh.vertices.size(), 2u * ((13 + 10) + (5 + 10)));
    // Blocks are centred on their coordinates, so the ring spans -0.5 to 2.5, and half of the 0.1
    // line width lies outside that.
    EXPECT_FLOAT_EQ(mesh.boundsMin.x, -0.55f);
    EXPECT_FLOAT_EQ(mesh.boundsMax.x, 2.55f);
    // An empty cell on the bounding border is no hole: a cup has its outer border only.
    std::vector<Point> cup = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}};
    foundation::BlockGrid cupGrid(3, 2), cupLabels(3, 2);
    for (const Point& p : cup)
        cupGrid.Set(p.x, p.y, 1);
    ASSERT_EQ(MeshTools::ConnectedComponentLabeling(cupGrid, cupLabels, true), 1);
    std::vector<glm::vec3> border;
    for (const Point& p : MeshTools::CreateEdgePointsForLabel(cupLabels, 1))
        border.push_back({p.x, p.y, 0});
    // The expected count comes from the same border trace and rounding, with two vertices for each
    // point. A path drawn around the empty cell (1, 1) would push the count above it.
    EXPECT_EQ(MeshTools::CreateBoundMeshFromBlocks(cup, 1, 1, 0, 0.1f, 1, LineOffset::Centered,
                                                   LineOffset::Centered)
                  .vertices.size(),
              2 * MeshTools::MakeRound(border, 0).size());
}

// A highlight over pieces sets each hole's rim into the hole, clear of the blocks around it.
TEST(MeshToolsTest, InsetHoleRimsLieInsideTheHoleAndBoardOutlinesDrawOnlyThem) {
    std::vector<Point> ring;
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y)
            if (x != 1 || y != 1) ring.push_back({x, y});
    // The ring is captured by reference, so erasing a block further down changes what the next
    // call outlines.
    auto outline = [&](foundation::BlockOutlineStyle style) {
        return MeshTools::CreateBoundMeshFromBlocks(ring, 1.2f, 1.2f, 0.084f, 0.18f, 3, LineOffset::Centered,
                                                    LineOffset::Centered, style);
    };
    const auto holeOnly = outline({.outerBorders = false, .insetHoles = true});
    const auto both = outline({.outerBorders = true, .insetHoles = true});
    ASSERT_FALSE(holeOnly.vertices.empty());
    EXPECT_GT(both.vertices.size(), holeOnly.vertices.size());
    // The centre cell spans 0.6 to 1.8: the rim's middle keeps 0.06 of a block from the side
    // blocks, 0.16 from the blocks above and 0.2 from those below; its texture runs flipped.
    float lowest = 10, highest = -10;
    // Steps through the strip pair by pair; averaging the two sides cancels the line width and
    // leaves the centre line of the rim.
    for (std::size_t i = 0; i + 1 < holeOnly.vertices.size(); i += 2) {
        const glm::vec3 middle = (holeOnly.vertices[i] + holeOnly.vertices[i + 1]) * 0.5f;
        // The distances are block fractions times the block size of 1.2: 0.06 gives 0.072, 0.2
        // gives 0.24 and 0.16 gives 0.192. The 1e-4 allows for float rounding.
        EXPECT_GE(middle.x, 0.6f + 0.072f - 1e-4f);
        EXPECT_LE(middle.x, 1.8f - 0.072f + 1e-4f);
        lowest = std::min(lowest, middle.y), highest = std::max(highest, middle.y);
    }
    EXPECT_NEAR(lowest, 0.6f + 0.24f, 1e-4f);
    EXPECT_NEAR(highest, 1.8f - 0.192f, 1e-4f);
    EXPECT_FLOAT_EQ(holeOnly.uv[0].y, 1.0f);
    // Kept level, the rim runs on the rows' edges and only moves in from the sides.
    const auto level = outline({.outerBorders = false, .insetHoles = true, .levelHoles = true});
    float levelHighest = -10;
    for (std::size_t i = 0; i + 1 < level.vertices.size(); i += 2)
        levelHighest = std::max(levelHighest, (level.vertices[i].y + level.vertices[i + 1].y) * 0.5f);
    EXPECT_NEAR(levelHighest, 1.8f, 1e-4f);
    // Open at the top, the centre is no hole, and a board outline has nothing to draw.
    std::erase(ring, Point(1, 2));
    EXPECT_TRUE(outline({.outerBorders = false, .insetHoles = true}).vertices.empty());
}

TEST(MeshToolsTest, ARectangleOutlineIsOneClosedStripWithWholeTextureRepeats) {
    const auto mesh = MeshTools::CreateBoundMeshFromRect({{0, 0}, {2, 1}}, 0.15f, 0.14f, 3);
    ASSERT_GE(mesh.vertices.size(), 4u);
    // N pairs make N - 1 quads of six indices. The strip closes with a pair of its own instead of
    // reusing the first one, so that the texture coordinate can run from 0 to 18 without jumping
    // back.
    EXPECT_EQ(mesh.triangles.size(), (mesh.vertices.size() / 2 - 1) * 6);
    // Six units around, less the cut corners: six whole repeats of three.
    EXPECT_NEAR(mesh.uv.back().x, 18.0f, 1e-3);
    EXPECT_FLOAT_EQ(mesh.uv[0].x, 0.0f);
}

TEST(MeshToolsTest, TexturesAndColours) {
    using host::render::Image;
    using host::render::Rgba;
    // Alpha sits in the top byte and red in the next: 0x80 is 128 and 0xFF is 255.
    const Rgba colour = MeshTools::UIntToColor(0x80FF0000u);
    EXPECT_EQ(colour, (Rgba{255, 0, 0, 128}));
    EXPECT_EQ(MeshTools::ColorToUInt(colour), 0x80FF0000u);

    // Each source is one pixel with its own red value, so the red found in the target tells which
    // source was put there.
    const Image a(1, 1, {1, 0, 0, 255}), b(1, 1, {2, 0, 0, 255}), c(1, 1, {3, 0, 0, 255}),
        d(1, 1, {4, 0, 0, 255});
    Image target(4, 4);
    // Two columns and two rows on 4 x 4 pixels stretch each source over a 2 x 2 tile. Tiles fill a
    // row from the left before the next row begins.
    MeshTools::MergeTexture2D(target, {&a, &b, &c, &d}, 2, 2);
    EXPECT_EQ(target.At(0, 0).r, 1) << "the first texture in the top-left quarter";
    EXPECT_EQ(target.At(3, 0).r, 2);
    EXPECT_EQ(target.At(0, 3).r, 3);
    EXPECT_EQ(target.At(3, 3).r, 4) << "the fourth in the bottom-right";
    // A side of 3 does not divide into two tiles and only one of the four sources is given, so
    // part of the target is left unwritten.
    Image odd(3, 3);
    MeshTools::MergeTexture2D(odd, {&a}, 2, 2);
    EXPECT_EQ(odd.At(0, 2).a, 0) << "rows no tile covers stay transparent";
    EXPECT_EQ(odd.At(0, 1).r, 1);
    MeshTools::ConvertToNonTransparent(odd);
    EXPECT_EQ(odd.At(2, 2).a, 255);
}

class SeededToolsTest : public test::SceneFixture {};

TEST_F(SeededToolsTest, SeededRandomAndRandomOrder) {
    MeshTools::SetSeed(42);
    // An empty range answers its lower bound without drawing a number; otherwise the next Rand
    // would not match the first draw for seed 42.
    EXPECT_EQ(MeshTools::Rand(3, 3), 3);
    std::int32_t seed = 42;
    // The upper bound is exclusive: 10 - 3 = 7 possible values, from 3 to 9.
    const int expected = 3 + MeshTools::MsRand(seed) % 7;
    EXPECT_EQ(MeshTools::Rand(3, 10), expected);
    std::vector<int> seen;
    // The index is stored before the size is compared, so the fourth call is the one that answers
    // false.
    MeshTools::ExecuteForEachRandomIndex(2, 6, [&](int i) {
        seen.push_back(i);
        return seen.size() < 4;
    });
    EXPECT_EQ(seen.size(), 4u) << "stops when the action answers false";
    // adjacent_find sees only neighbouring duplicates, so the sort has to come first; it also puts
    // the smallest and largest index at the ends.
    std::sort(seen.begin(), seen.end());
    EXPECT_TRUE(std::adjacent_find(seen.begin(), seen.end()) == seen.end());
    EXPECT_GE(seen.front(), 2);
    EXPECT_LE(seen.back(), 6);
}

TEST_F(SeededToolsTest, RoundSpotsQuadsAndTheFader) {
    host::Ref<host::Node> node = host::Node::Create("Spot");
    scene->AddRoot(*node);
    auto& spot = node->AddComponent<foundation::PlaneRoundSpotObject>();
    Frames();  // built at start
    // 36 rim vertices and a centre, joined by 36 triangles. The rim starts half a step, 5 degrees,
    // from the top, and the centre comes last, which is why the blur colours below are opaque at
    // the back and transparent at the front.
    EXPECT_EQ(spot.mesh.vertices.size(), 37u);
    EXPECT_EQ(spot.mesh.triangles.size(), 108u);
    EXPECT_NEAR(spot.mesh.vertices[0].x, std::sin(0.5f * 6.2831855f / 36), 1e-6) << "just right of the top";
    spot.SetColorOuterBlur({1, 0, 0, 1});
    EXPECT_EQ(spot.mesh.colors.back(), glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(spot.mesh.colors.front(), glm::vec4(1, 0, 0, 0));
    // With an inner radius the centre gives way to a second rim: 2 x 36 vertices and 36 quads of
    // six indices. The highest index, 71, shows that the last quad wraps around to the start.
    spot.innerRadius = 0.5f;
    spot.BuildMesh();
    EXPECT_EQ(spot.mesh.vertices.size(), 72u);
    EXPECT_EQ(spot.mesh.triangles.size(), 216u);
    EXPECT_EQ(*std::max_element(spot.mesh.triangles.begin(), spot.mesh.triangles.end()), 71);

    auto& quad = node->AddComponent<foundation::PlaneMeshObject>();
    // The quad has four vertices, and colours are passed to the mesh only when there is one for
    // each.
    quad.colors = {glm::vec4(1), glm::vec4(1), glm::vec4(1)};
    quad.BuildMesh();
    EXPECT_TRUE(quad.mesh.colors.empty()) << "three colours are not used";
    quad.colors.push_back(glm::vec4(1));
    quad.SetColor({0, 1, 0, 1});
    EXPECT_EQ(quad.mesh.colors, std::vector<glm::vec4>(4, glm::vec4(0, 1, 0, 1)));
    EXPECT_EQ(quad.mesh.triangles, (std::vector<int>{0, 1, 3, 0, 3, 2}));

    auto* fader = foundation::GUISceneFader::Instance();
    ASSERT_NE(fader, nullptr);
    fader->FadeIn(0);
    Frames();
    EXPECT_FLOAT_EQ(fader->fadeColor.a, 0.3f);
    // The fade starts from the current alpha: 30 frames are half of the one second, so alpha is
    // midway between 0.3 and 0.8, at 0.55. The 31 frames that follow run one past the end, where
    // the value must be exact.
    fader->FadeOut(1, 0.8f);
    Frames(30);
    EXPECT_NEAR(fader->fadeColor.a, 0.55f, 0.01f);
    Frames(31);
    EXPECT_FLOAT_EQ(fader->fadeColor.a, 0.8f);
    fader->FadeIn(0.5f);
    Frames(31);
    EXPECT_FLOAT_EQ(fader->fadeColor.a, 0);
    EXPECT_FALSE(fader->IsShown());
}

}  // namespace
