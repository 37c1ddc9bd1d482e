/*
 * Turns polylines, rectangles and sets of grid blocks into flat triangle bands, and adds small
 * helpers for pictures, colours and random numbers. For blocks, the cells are labelled into
 * connected regions, each region's border is traced as a closed path of grid corners, the corners
 * are rounded, and the resulting band is appended to one merged mesh. The empty cells then go
 * through the same steps to draw the rims of holes. Geometry and picture helpers keep no state
 * between calls, while the seeded random functions share one state held by the running app.
 */
#include "foundation/scene/mesh_tools.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <limits>
#include <map>
#include <set>

#include "foundation/config/profile.h"
#include "foundation/diagnostics/debugger.h"
#include "foundation/scene/safe_area.h"
#include "foundation/utility/random.h"
#include "host/core/app.h"
#include "host/core/log.h"

namespace foundation {
namespace {

constexpr float kTiny = 0.00001f;

// Vectors no longer than kTiny become zero instead of being divided by almost nothing. Two equal
// neighbouring points therefore give a zero normal rather than NaN coordinates.
glm::vec3 UnitOrZero(glm::vec3 v) {
    const float length = glm::length(v);
    return length > kTiny ? v / length : glm::vec3(0);
}

// The seeded random state of the mesh tools, one per app run.
struct ToolSeed {
    std::int32_t seed = 0;
    bool useSeed = false;
};
// Returns a reference, so MsRand advances the stored seed in place and the next caller continues
// the same sequence.
ToolSeed& Seed() {
    return host::App::Get().Service<ToolSeed>();
}

}  // namespace

// Clamping both differences to -1..1 keeps only their signs, so a target at any distance falls
// into one of eight directions: an offset of (3, -7) becomes (1, -1), which is NE. Equal points
// give (0, 0), which none of the eight offsets match, hence None. The loop casts 0 to 7 to the
// enum, so the eight directions must hold those values.
Point::CardinalDirection Point::DirectionTo(Point other) const {
    const int dx = std::clamp(x - other.x, -1, 1), dy = std::clamp(y - other.y, -1, 1);
    for (int i = 0; i < 8; ++i) {
        const auto direction = static_cast<CardinalDirection>(i);
        const Point offset = Offset(direction);
        if (offset.x == dx && offset.y == dy) return direction;
    }
    return CardinalDirection::None;
}

// North is y - 1 here, so y grows southwards, whereas the outline tracing below calls y + 1 up.
Point Point::Offset(CardinalDirection direction) {
    switch (direction) {
        case CardinalDirection::N:
            return {0, -1};
        case CardinalDirection::NE:
            return {1, -1};
        case CardinalDirection::E:
            return {1, 0};
        case CardinalDirection::SE:
            return {1, 1};
        case CardinalDirection::S:
            return {0, 1};
        case CardinalDirection::SW:
            return {-1, 1};
        case CardinalDirection::W:
            return {-1, 0};
        case CardinalDirection::NW:
            return {-1, -1};
        case CardinalDirection::None:
            break;
    }
    return {0, 0};
}

void Mesh::RecalculateBounds() {
    if (vertices.empty()) {
        boundsMin = boundsMax = glm::vec3(0);
        return;
    }
    // Starting from the first vertex rather than from zero keeps the origin out of the box when
    // the mesh lies away from it.
    boundsMin = boundsMax = vertices.front();
    for (const auto& v : vertices) {
        boundsMin = glm::min(boundsMin, v);
        boundsMax = glm::max(boundsMax, v);
    }
}

void Mesh::Append(const Mesh& other) {
    // Must be read before the vertices are inserted, since it is the shift that makes the other
    // mesh's indices point at their new places. The bounds are left as they were; a caller
    // recalculates them after its last append.
    const int base = static_cast<int>(vertices.size());
    vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
    uv.insert(uv.end(), other.uv.begin(), other.uv.end());
    colors.insert(colors.end(), other.colors.begin(), other.colors.end());
    for (int index : other.triangles)
        triangles.push_back(base + index);
}

// Each point yields two vertices, 2i against the normal and 2i + 1 along it, and each pair of
// neighbouring points yields two triangles. The normal is the path direction turned left, so the
// direction in which a path is walked decides which side Inner and Outer fall on.
Mesh MeshTools::CreateLineMesh(const std::vector<glm::vec3>& points, float lineWidth, float uvScale,
                               bool flipY, bool closed, LineOffset offset) {
    const int n = static_cast<int>(points.size());
    Mesh mesh;
    if (n <= 1) {
        Debugger::Assert(false, fmt::format("QLTool.CreateLineMesh pos lenth fail : {}", n));
        return mesh;
    }
    for (int k = 0; k < n - 1; ++k) {
        // Both triangles share the diagonal from 2k to 2k + 3. For k = 1 they are 2, 5, 4 and 2,
        // 3, 5, where 2 and 3 belong to point 1, and 4 and 5 to point 2.
        mesh.triangles.insert(mesh.triangles.end(),
                              {2 * k, 2 * k + 3, 2 * k + 2, 2 * k, 2 * k + 1, 2 * k + 3});
    }
    std::vector<float> along(static_cast<std::size_t>(n), 0.0f);
    for (int i = 1; i < n; ++i)
        along[i] = along[i - 1] + glm::length(points[i] - points[i - 1]);
    const float total = along.back();
    // Rounding to whole repeats makes the texture end on a full tile when uvScale is 1: a length
    // of 3.4 gives 3 repeats, each stretched slightly. A path shorter than 0.5 gets 0 repeats, so
    // u stays 0 along it.
    const float repeats = std::floor(total + 0.5f);

    std::vector<glm::vec3> segmentNormals;
    for (int k = 0; k < n - 1; ++k) {
        const glm::vec3 d = points[k + 1] - points[k];
        // A left turn in the xy plane: a segment running along +x gets the normal (0, 1, 0). Any z
        // difference is ignored here, though it does count in the lengths above.
        segmentNormals.push_back(UnitOrZero({-d.y, d.x, 0}));
    }
    for (int i = 0; i < n; ++i) {
        glm::vec3 normal;
        if (i == n - 1) {
            normal = segmentNormals[n - 2];
        } else {
            // A point's normal is the unit sum of the normals of the segments that meet there. A
            // closed path takes its last segment as the one before point 0; an open one adds zero,
            // so the first segment decides alone.
            const glm::vec3 before = i > 0    ? segmentNormals[i - 1]
                                     : closed ? segmentNormals[n - 2]
                                              : glm::vec3(0);
            normal = UnitOrZero(before + segmentNormals[i]);
        }
        const glm::vec3 p = points[i];
        // In all three cases the vertex further against the normal is pushed first, which keeps
        // the triangle winding the same whichever offset is chosen.
        switch (offset) {
            case LineOffset::Centered:
                mesh.vertices.push_back(p - normal * (lineWidth / 2));
                mesh.vertices.push_back(p + normal * (lineWidth / 2));
                break;
            case LineOffset::Inner:
                mesh.vertices.push_back(p - normal * lineWidth);
                mesh.vertices.push_back(p);
                break;
            case LineOffset::Outer:
                mesh.vertices.push_back(p);
                mesh.vertices.push_back(p + normal * lineWidth);
                break;
        }
        // The check on the total avoids dividing by zero when all points coincide.
        const float u = total > 0 ? along[i] / total * repeats * uvScale : 0.0f;
        mesh.uv.push_back({u, flipY ? 1.0f : 0.0f});
        mesh.uv.push_back({u, flipY ? 0.0f : 1.0f});
    }
    mesh.RecalculateBounds();
    return mesh;
}

std::vector<glm::vec3> MeshTools::MakeRound(const std::vector<glm::vec3>& points, float radius) {
    const std::size_t n = points.size();
    std::vector<glm::vec3> result;
    // Fewer than three points have no corner to round, and returning here also keeps the n - 2
    // index below in range.
    if (n < 3) return points;
    for (std::size_t i = 0; i < n; ++i) {
        const glm::vec3 p = points[i];
        // The last point repeats the first, so the neighbour before point 0 is n - 2 and the one
        // after the last point is 1. Using the repeated point itself would give a zero direction.
        const glm::vec3 previous = i == 0 ? points[n - 2] : points[i - 1];
        const glm::vec3 next = i == n - 1 ? points[1] : points[i + 1];
        const glm::vec3 towardsPrevious = UnitOrZero(previous - p);
        const glm::vec3 towardsNext = UnitOrZero(next - p);
        // The dot product is near 0 only for directions within about 6 degrees of a right angle;
        // straight runs give -1 and keep their single point. With radius 1, a corner at (0, 0)
        // between (0, 5) and (5, 0) becomes (0, 1), (0.3, 0.3), (1, 0). Sides shorter than twice
        // the radius would make the points of neighbouring corners cross.
        if (std::abs(glm::dot(towardsPrevious, towardsNext)) < 0.1f) {
            result.push_back(p + towardsPrevious * radius);
            result.push_back(p + (towardsPrevious + towardsNext) * radius * 0.3f);
            result.push_back(p + towardsNext * radius);
        } else {
            result.push_back(p);
        }
    }
    return result;
}

Mesh MeshTools::CreateBoundMeshFromRect(const host::Rect& rect, float lineWidth, float radius, float uvScale,
                                        LineOffset offset) {
    const glm::vec2 min = rect.min, max = rect.Max();
    // Walked clockwise with y up, so the normals point out of the rectangle and an Outer band lies
    // outside it. Block outlines run the other way round, with normals pointing into the region.
    // The first point is repeated because MakeRound expects that of a closed path.
    const std::vector<glm::vec3> path = {
        {min.x, min.y, 0}, {min.x, max.y, 0}, {max.x, max.y, 0}, {max.x, min.y, 0}, {min.x, min.y, 0}};
    return CreateLineMesh(MakeRound(path, radius), lineWidth, uvScale, false, true, offset);
}

// Works in two passes. The first gives each cell a provisional label from its already visited
// neighbours and records which labels touch; the second replaces each label by the smallest one it
// is connected to. The labels grid must start out zeroed and match the size of the data, as
// non-zero leftovers would be taken for neighbours.
int MeshTools::ConnectedComponentLabeling(const BlockGrid& data, BlockGrid& labels, bool use8Way) {
    std::vector<std::set<int>> sets(1);  // index 0 unused
    for (int y = data.Height() - 1; y >= 0; --y) {
        for (int x = 0; x < data.Width(); ++x) {
            if (data.At(x, y) == 0) continue;
            std::set<int> neighbours;
            auto look = [&](int nx, int ny) {
                if (const int label = labels.At(nx, ny)) neighbours.insert(label);
            };
            // Rows are scanned from the highest y down and cells from left to right, so only the
            // left cell and the row at y + 1 can already carry labels.
            look(x - 1, y);
            if (use8Way) look(x - 1, y + 1);
            look(x, y + 1);
            if (use8Way) look(x + 1, y + 1);
            if (neighbours.empty()) {
                const int label = static_cast<int>(sets.size());
                // Grid cells are 8 bits wide, so 255 is the largest label they can store.
                // Provisional labels count towards this limit, even those that would later merge.
                // On reaching it the scan stops before the second pass, leaving provisional labels
                // in place and later cells at 0.
                if (label > 255) {
                    host::LogError("Mesh", "more than 255 regions in a block grid");
                    return 255;
                }
                sets.push_back({label});
                labels.Set(x, y, static_cast<std::uint8_t>(label));
            } else {
                labels.Set(x, y, static_cast<std::uint8_t>(*neighbours.begin()));
                for (int label : neighbours)
                    sets[label].insert(neighbours.begin(), neighbours.end());
            }
        }
    }
    // Closes chains of touching labels by passing each label's set to its members. If 1 touches 3
    // and 2 touches 3, the turn of label 3 gives 1 and 2 each other, so all three end with 1 as
    // their smallest.
    for (std::size_t label = 1; label < sets.size(); ++label) {
        for (int member : std::set<int>(sets[label])) {
            if (member != static_cast<int>(label))
                sets[member].insert(sets[label].begin(), sets[label].end());
        }
    }
    // Labels are not renumbered, so the answer can exceed the number of regions: if 2 merges into
    // 1 and 3 stays apart, it is 3. Callers that loop up to it must expect labels without cells.
    int largest = 0;
    for (int y = 0; y < labels.Height(); ++y) {
        for (int x = 0; x < labels.Width(); ++x) {
            if (const int label = labels.At(x, y)) {
                const int smallest = *sets[label].begin();
                labels.Set(x, y, static_cast<std::uint8_t>(smallest));
                largest = std::max(largest, smallest);
            }
        }
    }
    return largest;
}

std::vector<Point> MeshTools::CreateEdgePointsForLabel(const BlockGrid& labels, int label) {
    std::optional<Point> first;
    for (int y = 0; y < labels.Height() && !first; ++y) {
        for (int x = 0; x < labels.Width(); ++x) {
            if (labels.At(x, y) == label) {
                first = Point(x, y);
                break;
            }
        }
    }
    if (!first) return {};
    // Packs the four cells around a grid corner into bits: 1 for the cell at p, 2 for the one to
    // its right, 4 for the diagonal one, 8 for the one above. Cells outside the grid read as 0, so
    // a region touching the edge needs no padding.
    auto value = [&](Point p) {
        int v = 0;
        if (labels.At(p.x, p.y) == label) v |= 1;
        if (labels.At(p.x + 1, p.y) == label) v |= 2;
        if (labels.At(p.x + 1, p.y + 1) == label) v |= 4;
        if (labels.At(p.x, p.y + 1) == label) v |= 8;
        return v;
    };
    // The first cell found has the lowest y, and the lowest x in that row, so the corner below and
    // left of it sees only this cell, as bit 4. The value there is 4 and the walk sets off to the
    // right.
    const Point start(first->x - 1, first->y - 1);
    std::vector<Point> path{start};
    const int startValue = value(start);
    if (startValue == 0 || startValue == 15) {
        host::LogError("Mesh", "CreateBoundMeshFromBlocks initialVal({}) is out of range {}", startValue,
                       start.ToString());
        return {};
    }
    enum class Step { None, Left, Down, Right, Up } previous = Step::None;
    Point at = start;
    // Caps the walk well above the number of corners in the grid, so a path that never returns to
    // its start ends in an error rather than an endless loop.
    const std::size_t limit = static_cast<std::size_t>((labels.Width() + 2) * (labels.Height() + 2) * 4);
    while (path.size() <= limit) {
        const int v = value(at);
        Step step;
        // Each step keeps the labelled cells on the left hand. A single block at (0, 0) gives
        // values 4, 8, 1, 2 and the path (-1, -1), (0, -1), (0, 0), (-1, 0), (-1, -1).
        switch (v) {
            case 1:
            case 3:
            case 7:
                step = Step::Left;
                break;
            case 2:
            case 6:
            case 14:
                step = Step::Down;
                break;
            case 4:
            case 12:
            case 13:
                step = Step::Right;
                break;
            case 8:
            case 9:
            case 11:
                step = Step::Up;
                break;
            // In values 5 and 10 two labelled cells touch only by their corners, and the direction
            // of arrival decides the turn. Both choices cross over to the other cell, so blocks
            // joined diagonally share one outline, in line with the eight-way labelling.
            case 5:
                step = previous == Step::Up ? Step::Right : Step::Left;
                break;
            case 10:
                step = previous == Step::Left ? Step::Up : Step::Down;
                break;
            default:
                host::LogError("Mesh", "CreateBoundMeshFromBlocks MarchingSquareVal for {} is {}",
                               at.ToString(), v);
                return {};
        }
        switch (step) {
            case Step::Left:
                --at.x;
                break;
            case Step::Down:
                --at.y;
                break;
            case Step::Right:
                ++at.x;
                break;
            case Step::Up:
                ++at.y;
                break;
            case Step::None:
                break;
        }
        previous = step;
        path.push_back(at);
        if (at == start) return path;
    }
    host::LogError("Mesh", "the outline of label {} does not close", label);
    return {};
}

std::vector<glm::vec3> MeshTools::GetOffsetPoints(const std::vector<Point>& points, const BlockGrid& grid,
                                                  glm::vec2 blockSize, bool invert, bool level) {
    // Each point of the rim moves off the blocks: sideways on a vertical run, up or down on a
    // horizontal one, diagonally at a corner (by the step from the point before to the one after).
    const float bx = blockSize.x, by = blockSize.y;
    const float side = 0.06f * bx;
    const float up = level ? 0 : 0.2f * by;
    const float down = level ? 0 : -0.16f * by;
    const int xmax = grid.Width(), ymax = grid.Height();
    const std::size_t n = points.size();
    std::vector<glm::vec3> out;
    out.reserve(n);
    glm::vec2 shift{0, 0};  // a corner that is no unit diagonal keeps the one before
    for (std::size_t i = 0; i < n; ++i) {
        const Point p = points[i];
        // As in MakeRound, the path is closed by repeating its first point, so the ends skip that
        // duplicate to find their real neighbours.
        const Point prev = i == 0 ? points[n >= 2 ? n - 2 : 0] : points[i - 1];
        const Point next = i + 1 == n ? points[n >= 2 ? 1 : 0] : points[i + 1];
        if (prev.x == next.x) {
            // On a vertical run, a block in the column to the right means that the hole lies to
            // the left, so the point moves left.
            bool left;
            if (p.x <= -1)
                left = true;
            else if (p.x >= xmax - 1)
                left = false;
            else
                left = grid.At(p.x + 1, p.y >= ymax ? p.y : p.y + 1) == 1;
            shift = {left ? -side : side, 0};
        } else if (prev.y == next.y) {
            // On a horizontal run, an empty cell above the line means that the hole is above, so
            // the point moves up.
            bool raise;
            if (p.y >= ymax - 1)
                raise = true;
            else if (p.y <= -1)
                raise = false;
            else
                raise = grid.At(p.x >= xmax ? p.x : p.x + 1, p.y + 1) != 1;
            shift = {0, raise ? up : down};
        } else {
            const int dx = prev.x - next.x, dy = prev.y - next.y;
            if (std::abs(dx) == 1 && std::abs(dy) == 1) {
                const float sign = invert ? 1.0f : -1.0f;
                // For a hole at cell (1, 1) with blocks of size 1, the lower left corner is (0,
                // 0), reached from (0, 1) and left towards (1, 0). That gives dx = -1 and dy = 1,
                // and with invert a shift of (0.06, 0.2), so the point lands at (0.56, 0.7),
                // inside the cell that starts at 0.5.
                shift = {sign * static_cast<float>(dy) * side, (dx == 1) == invert ? down : up};
            } else {
                Debugger::Assert(false, fmt::format("a rim corner [{},{}] is no unit diagonal", dx, dy));
            }
        }
        const float ox = shift.x, oy = shift.y;
        // The half block is there because path point p is the corner between blocks p and p + 1,
        // while multiples of the block size are block centres.
        out.emplace_back(bx * static_cast<float>(p.x) + 0.5f * bx + ox,
                         by * static_cast<float>(p.y) + 0.5f * by + oy, 0);
    }
    return out;
}

Mesh MeshTools::CreateBoundMeshFromBlocks(const std::vector<Point>& blocks, float blockSizeX,
                                          float blockSizeY, float round, float lineWidth, float lineUVScale,
                                          LineOffset outsideOffset, LineOffset insideOffset,
                                          BlockOutlineStyle style) {
    Mesh merged;
    if (blocks.empty()) return merged;
    int width = 0, height = 0;
    for (const Point& block : blocks) {
        width = std::max(width, block.x + 1);
        height = std::max(height, block.y + 1);
    }
    BlockGrid shape(width, height), shapeLabels(width, height);
    for (const Point& block : blocks)
        shape.Set(block.x, block.y, 1);
    // Labels that were merged away or have no cells give an empty edge and are skipped. The hole
    // flag also flips the v coordinate of the band, mirroring the texture across its width
    // compared with the outer borders.
    auto outline = [&](const BlockGrid& labels, int label, bool hole, LineOffset offset) {
        const auto edge = CreateEdgePointsForLabel(labels, label);
        if (edge.empty()) return;
        std::vector<glm::vec3> path;
        if (hole && style.insetHoles) {
            path = GetOffsetPoints(edge, shape, {blockSizeX, blockSizeY}, true, style.levelHoles);
        } else {
            for (const Point& p : edge)
                path.push_back({blockSizeX * p.x + blockSizeX / 2, blockSizeY * p.y + blockSizeY / 2, 0});
        }
        merged.Append(CreateLineMesh(MakeRound(path, round), lineWidth, lineUVScale, hole, true, offset));
    };

    // Blocks joined only by corners count as one shape, so empty cells must not join that way.
    // With blocks at (1, 0), (0, 1), (2, 1) and (1, 2), cell (1, 1) is a hole; eight-way labelling
    // of the empty cells would connect it to the grid corners and lose it.
    const int shapes = ConnectedComponentLabeling(shape, shapeLabels, true);
    if (style.outerBorders)
        for (int label = 1; label <= shapes; ++label)
            outline(shapeLabels, label, false, outsideOffset);

    BlockGrid empty(width, height), holeLabels(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            empty.Set(x, y, shape.At(x, y) ? 0 : 1);
    }
    const int holes = ConnectedComponentLabeling(empty, holeLabels, false);
    // An empty region that reaches the edge of the grid is open to the outside and is no hole.
    // Block cells on the edge add label 0 to the set, which has no effect because the loop below
    // starts at 1.
    std::set<int> onBorder;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (x == 0 || y == 0 || x == width - 1 || y == height - 1) onBorder.insert(holeLabels.At(x, y));
        }
    }
    for (int label = 1; label <= holes; ++label) {
        if (!onBorder.contains(label)) outline(holeLabels, label, true, insideOffset);
    }
    merged.RecalculateBounds();
    return merged;
}

// ---- textures

host::render::Image MeshTools::CreateDummyTexture(int width, int height, host::render::Rgba colour) {
    return host::render::Image(width, height, colour);
}

void MeshTools::MergeTexture2D(host::render::Image& target,
                               const std::vector<const host::render::Image*>& textures, int xCount,
                               int yCount) {
    if (target.IsEmpty() || xCount <= 0 || yCount <= 0) {
        Debugger::Assert(false);
        return;
    }
    // Whole-number division: a target 100 wide with 3 columns gets cells of 33, and the last pixel
    // column stays transparent. Rows left over in the same way end up at the top.
    const int w = target.width / xCount, h = target.height / yCount;
    // Rows counted from the bottom, as textures are.
    auto setBottomUp = [&](int x, int y, host::render::Rgba c) { target.Set(x, target.height - 1 - y, c); };
    for (int y = 0; y < target.height; ++y) {
        for (int x = 0; x < target.width; ++x)
            setBottomUp(x, y, {0, 0, 0, 0});
    }
    for (std::size_t i = 0; i < textures.size(); ++i) {
        const host::render::Image* source = textures[i];
        const int column = static_cast<int>(i) % xCount, row = static_cast<int>(i) / xCount;
        // A null or empty picture leaves its cell transparent but still uses up its place, so the
        // pictures after it do not move.
        if (!source || source->IsEmpty() || h < 1 || w < 1 || row >= yCount) continue;
        // Row 0 belongs at the top while y counts from the bottom, hence the reversed row.
        const int x0 = column * w, y0 = (yCount - 1 - row) * h;
        for (int l = 0; l < h; ++l) {
            for (int j = 0; j < w; ++j) {
                // Scales by rounding down: a source 4 wide in a cell 2 wide is sampled at columns
                // 0 and 2.
                const int sx = j * source->width / w, sy = l * source->height / h;
                setBottomUp(x0 + j, y0 + l, source->At(sx, source->height - 1 - sy));
            }
        }
    }
}

void MeshTools::ConvertToNonTransparent(host::render::Image& target) {
    // Pixels are four bytes each with alpha last, so only every fourth byte is changed and the
    // colours stay.
    for (std::size_t i = 3; i < target.pixels.size(); i += 4)
        target.pixels[i] = 255;
}

glm::vec2 MeshTools::GetScreenPixelSize() {
    const DeviceScreen& screen = DeviceScreen::Get();
    return {static_cast<float>(screen.Width()), static_cast<float>(screen.Height())};
}

host::render::Rgba MeshTools::UIntToColor(std::uint32_t colour) noexcept {
    // Each cast keeps the low 8 bits of the shifted value: 0x80FF4020 gives red 0xFF, green 0x40,
    // blue 0x20 and alpha 0x80.
    return {static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 8),
            static_cast<std::uint8_t>(colour), static_cast<std::uint8_t>(colour >> 24)};
}

std::uint32_t MeshTools::ColorToUInt(host::render::Rgba colour) noexcept {
    // The bytes are widened to 32 unsigned bits first; otherwise they would be promoted to int,
    // and an alpha of 128 or more shifted by 24 would not fit in it.
    return (std::uint32_t{colour.a} << 24) | (std::uint32_t{colour.r} << 16) |
           (std::uint32_t{colour.g} << 8) | std::uint32_t{colour.b};
}

// ---- random helpers

int MeshTools::MsRand(std::int32_t& seed) noexcept {
    // Calculated unsigned because signed overflow is undefined. A seed of 1 becomes 2745024, whose
    // upper bits answer 41; answers range from 0 to 32767.
    const std::uint32_t next = static_cast<std::uint32_t>(seed) * 214013u + 2531011u;  // wraps
    seed = static_cast<std::int32_t>(next);
    return static_cast<int>((next >> 16) & 0x7FFF);
}

void MeshTools::SetSeed(std::int32_t seed) {
    Seed().seed = seed;
    Seed().useSeed = true;
}

// Switching the seed off keeps its value, and unseeded draws do not advance it, so switching it on
// again resumes the sequence where it stopped.
void MeshTools::SetUseSeed(bool use) {
    Seed().useSeed = use;
}

int MeshTools::Rand(int min, int max) {
    auto& state = Seed();
    if (!state.useSeed) return SharedRandom().Next(min, max);
    Debugger::Assert(max >= min, "QLTool.Rand - Min can not be larger than the Max.");
    // Returning here avoids a remainder by zero below, and the seed does not advance for an empty
    // range.
    if (max == min) return max;
    if (max < min) return min;
    const int r = MsRand(state.seed);
    return min + r % (max - min);
}

// Draws without replacement, so no index is visited twice. The draws come from the shared
// generator even while a seed is set, so SetSeed does not make this order repeatable.
void MeshTools::ExecuteForEachRandomIndex(int beginIndex, int endIndex,
                                          const std::function<bool(int)>& action) {
    Debugger::Assert(endIndex >= beginIndex && beginIndex >= 0,
                     "ExecuteOfEachRandomIndex - Index bigger than zero. Begin index bigger than end index.");
    std::vector<int> indices;
    for (int i = beginIndex; i <= endIndex; ++i)
        indices.push_back(i);
    while (!indices.empty()) {
        const int at = SharedRandom().Next(static_cast<int>(indices.size()));
        const int index = indices[static_cast<std::size_t>(at)];
        indices.erase(indices.begin() + at);
        if (!action(index)) return;
    }
}

int MeshTools::GetUniqueIndex(int max) {
    if (max == -1) return 0;
    int sum = 0;
    // Reading the bytes as unsigned keeps those above 127 from lowering the sum. Bytes 65 and 66
    // add up to 131, which with a max of 10 gives 1; the order of the bytes does not matter, so
    // different ids can share an index.
    for (unsigned char c : Profile::Instance().VID())
        sum += c;
    return max == 0 ? sum : sum % max;
}

}  // namespace foundation
