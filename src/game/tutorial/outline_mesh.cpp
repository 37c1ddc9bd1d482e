/*
 * Turns a set of board blocks, or a rectangle, into a closed line mesh and draws it as moving
 * dashes. Blocks become a grid, the grid is split into labelled groups, each group's contour is
 * walked corner by corner, and the contour is rounded and widened into a strip. Enclosed gaps are
 * found by labelling the empty cells in the same way. DashBound keeps the finished strip and cuts
 * the visible dashes from it on each Update, so it depends on the index order that CreateLineMesh
 * writes.
 */
#include "game/tutorial/outline_mesh.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <map>
#include <set>

#include "host/core/log.h"
#include "host/core/scheduler.h"
#include "host/render/trail.h"
#include "host/scene/node.h"

namespace game {
namespace {

constexpr const char* kCategory = "SameToolMesh";
constexpr float kTiny = 0.00001f;

// A vector shorter than kTiny gives zero instead of a division by almost nothing, so repeated
// points do not spread NaN through the mesh.
glm::vec3 Unit(glm::vec3 v) {
    const float length = glm::length(v);
    return length < kTiny ? glm::vec3(0) : v / length;
}

std::string Text(foundation::Point p) {
    return "[" + std::to_string(p.x) + "," + std::to_string(p.y) + "]";
}

// The direction in which GetOffsetPoints moves a contour point. The C names carry the signs of
// previous minus next at a corner, with m for minus: C1m is (1, -1).
enum class Shift { None, Left, Right, Up, Down, C11, C1m, Cm1, Cmm };

}  // namespace

void OutlineMesh::Append(const OutlineMesh& other) {
    // Indices of the added mesh count from its own first vertex, so they are shifted by the number
    // already here: with 10 vertices present, index 3 becomes 13.
    const int base = static_cast<int>(vertices.size());
    vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
    uvs.insert(uvs.end(), other.uvs.begin(), other.uvs.end());
    for (int index : other.triangles)
        triangles.push_back(base + index);
}

// Cells outside the grid read as 0. Neighbour reads and contour corners at -1 or past the far edge
// rely on this. The first index is x, the second y.
int SameToolMesh::Grid(const BlockGrid& grid, int x, int y) {
    if (x < 0 || y < 0 || x >= static_cast<int>(grid.size())) return 0;
    const auto& column = grid[static_cast<std::size_t>(x)];
    if (y >= static_cast<int>(column.size())) return 0;
    return column[static_cast<std::size_t>(y)];
}

BlockGrid SameToolMesh::CreateBitMapFromBlocks(const std::vector<foundation::Point>& blks,
                                               std::uint8_t posVal, std::uint8_t negVal, int xmax, int ymax) {
    BlockGrid grid(static_cast<std::size_t>(std::max(0, xmax)),
                   std::vector<std::uint8_t>(static_cast<std::size_t>(std::max(0, ymax)), negVal));
    // Blocks outside the given size are dropped, and a negative size was already taken as 0 above.
    for (const foundation::Point& p : blks)
        if (p.x >= 0 && p.y >= 0 && p.x < xmax && p.y < ymax)
            grid[static_cast<std::size_t>(p.x)][static_cast<std::size_t>(p.y)] = posVal;
    return grid;
}

// Two passes. The first goes from the top row down, left to right, gives each filled cell the
// lowest label among its already visited neighbours and notes which labels touch. The second
// replaces each label by the lowest of its group. The result is the largest label left, not the
// number of groups: if 1 and 2 merge and 3 stands apart, it returns 3 and no cell holds 2.
int SameToolMesh::ConnectedComponentLabeling(const BlockGrid& data, BlockGrid& labels, int xmax, int ymax,
                                             bool use8Way) {
    labels.assign(static_cast<std::size_t>(xmax),
                  std::vector<std::uint8_t>(static_cast<std::size_t>(ymax), 0));
    std::map<int, std::set<int>> linked;
    std::vector<int> made;
    int next = 1;
    for (int y = ymax - 1; y >= 0; --y) {
        for (int x = 0; x < xmax; ++x) {
            if (Grid(data, x, y) == 0) continue;
            std::vector<int> neighbours;
            // Just the left cell and the row above are read, since the scan has not reached the
            // others yet. Changing the scan order means changing these reads.
            const int reads8[4][2] = {{x - 1, y}, {x - 1, y + 1}, {x, y + 1}, {x + 1, y + 1}};
            const int reads4[2][2] = {{x - 1, y}, {x, y + 1}};
            if (use8Way) {
                for (const auto& r : reads8)
                    if (const int l = Grid(labels, r[0], r[1])) neighbours.push_back(l);
            } else {
                for (const auto& r : reads4)
                    if (const int l = Grid(labels, r[0], r[1])) neighbours.push_back(l);
            }
            auto& cell = labels[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
            if (neighbours.empty()) {
                // Labels are stored in one byte. A cell that would need number 256 stays 0, as if
                // it were empty.
                if (next > 255) {
                    host::LogError(kCategory, "More than 255 groups to label");
                    continue;
                }
                cell = static_cast<std::uint8_t>(next);
                linked[next] = {next};
                made.push_back(next);
                ++next;
            } else {
                cell = static_cast<std::uint8_t>(*std::min_element(neighbours.begin(), neighbours.end()));
                for (int l : neighbours)
                    linked[l].insert(neighbours.begin(), neighbours.end());
            }
        }
    }
    // Spreads the links through each label in turn, so that chains join fully. With 1-2 and 2-3
    // linked, the turn of 2 gives 1 and 3 the whole set {1, 2, 3}, and all three then resolve to
    // 1.
    for (int l : made) {
        const std::set<int> own = linked[l];
        for (int k : own)
            if (k != l) linked[k].insert(linked[l].begin(), linked[l].end());
    }
    int largest = 0;
    for (int y = ymax - 1; y >= 0; --y)
        for (int x = 0; x < xmax; ++x) {
            auto& cell = labels[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
            if (cell == 0) continue;
            // The set is sorted, so its first entry is the group's lowest label.
            cell = static_cast<std::uint8_t>(*linked[cell].begin());
            largest = std::max(largest, static_cast<int>(cell));
        }
    return largest;
}

// Describes the four cells that meet at a contour corner as bits: 1 for lower left (x, y), 2 for
// lower right, 4 for upper right, 8 for upper left. Corner (x, y) is therefore the upper right
// corner of cell (x, y), and corners start at -1.
int SameToolMesh::MarchingSquareVal(const BlockGrid& data, int x, int y, int v) {
    return (Grid(data, x, y) == v ? 1 : 0) + (Grid(data, x + 1, y) == v ? 2 : 0) +
           (Grid(data, x + 1, y + 1) == v ? 4 : 0) + (Grid(data, x, y + 1) == v ? 8 : 0);
}

// Searches from the lowest row up and from the left within a row. CreateEdgePointsForLabel needs
// exactly this order for its start corner.
foundation::Point SameToolMesh::FindFirstOccurance(const BlockGrid& grid, int val) {
    const int xmax = static_cast<int>(grid.size());
    const int ymax = xmax ? static_cast<int>(grid[0].size()) : 0;
    for (int y = 0; y < ymax; ++y)
        for (int x = 0; x < xmax; ++x)
            if (Grid(grid, x, y) == val) return {x, y};
    return {-1, -1};
}

// Walks the outer edge of one label with its cells on the left, anticlockwise with y up, and
// returns the corners with the start repeated at the end. A lone block at (0, 0) gives (-1,-1),
// (0,-1), (0,0), (-1,0), (-1,-1), from the values 4, 8, 1 and 2.
std::optional<std::vector<foundation::Point>> SameToolMesh::CreateEdgePointsForLabel(const BlockGrid& labels,
                                                                                     int labelIndex) {
    const foundation::Point first = FindFirstOccurance(labels, labelIndex);
    // Not an error: numbers lost in merging have no cells, and callers skip them.
    if (first == foundation::Point(-1, -1)) return std::nullopt;
    const foundation::Point start(first.x - 1, first.y - 1);
    const int initial = MarchingSquareVal(labels, start.x, start.y, labelIndex);
    if (initial == 0 || initial == 15) {
        host::LogError(kCategory, "CreateBoundMeshFromBlocks initialVal({}) is out of range {}", initial,
                       Text(start));
        return std::nullopt;
    }
    enum class Move { None, Right, Left, Up, Down } previous = Move::None;
    std::vector<foundation::Point> points{start};
    foundation::Point current = start;
    // A contour has at most one step per corner point of the grid and its rim.
    const std::size_t limit = (labels.size() + 2) * ((labels.empty() ? 0 : labels[0].size()) + 2) * 2 + 8;
    while (points.size() <= limit) {
        const int v = MarchingSquareVal(labels, current.x, current.y, labelIndex);
        Move move = Move::None;
        switch (v) {
            case 4:
            case 12:
            case 13:
                move = Move::Right;
                break;
            case 1:
            case 3:
            case 7:
                move = Move::Left;
                break;
            case 8:
            case 9:
            case 11:
                move = Move::Up;
                break;
            case 2:
            case 6:
            case 14:
                move = Move::Down;
                break;
            // Two cells of the label touch only diagonally here. The turn depends on the arrival
            // direction and leads on to the diagonal cell, so both lie in one contour. Case 10
            // does the same for the other diagonal.
            case 5:
                move = previous == Move::Up ? Move::Right : Move::Left;
                break;
            case 10:
                move = previous == Move::Left ? Move::Up : Move::Down;
                break;
            default:
                host::LogError(kCategory, "CreateBoundMeshFromBlocks MarchingSquareVal for {} is {}",
                               Text(current), v);
                return std::nullopt;
        }
        if (move == Move::Right) ++current.x;
        if (move == Move::Left) --current.x;
        if (move == Move::Up) ++current.y;
        if (move == Move::Down) --current.y;
        previous = move;
        points.push_back(current);
        // No cell of the label lies below the first one or to its left in that row, so the start
        // corner reads 4 and the walk passes it once. Meeting it again closes the contour.
        if (current == start) return points;
    }
    return std::nullopt;
}

// Converts corners to positions and pushes each one off the grid line. Block centres lie at whole
// multiples of the block size, so a corner adds half a block. With blocks of 1.2, corner (0, 0) of
// shape Cm1 and invert set, x is 0.6 + 0.072 = 0.672 and y is 0.6 + 0.24 = 0.84.
std::vector<glm::vec3> SameToolMesh::GetOffsetPoints(const std::vector<foundation::Point>& points,
                                                     const BlockGrid& grid, glm::vec3 blockSize, bool invert,
                                                     bool isHole, bool isMask) {
    const float bx = blockSize.x, by = blockSize.y;
    const float side = 0.06f * bx;
    // A hole in a mask keeps its height and is moved sideways only.
    const bool still = isHole && isMask;
    const float up = still ? 0 : 0.2f * by;
    const float down = still ? 0 : -0.16f * by;
    const int xmax = static_cast<int>(grid.size());
    const int ymax = xmax ? static_cast<int>(grid[0].size()) : 0;
    const std::size_t n = points.size();
    std::vector<glm::vec3> out;
    out.reserve(n);
    Shift last = Shift::None;
    for (std::size_t i = 0; i < n; ++i) {
        const foundation::Point p = points[i];
        // The last point repeats the first, so the neighbours across the seam are the second to
        // last point and the second one.
        const foundation::Point prev = i == 0 ? points[n >= 2 ? n - 2 : 0] : points[i - 1];
        const foundation::Point next = i + 1 == n ? points[n >= 2 ? 1 : 0] : points[i + 1];
        Shift shift = last;
        // A vertical run: away from the grid's rim, the point moves to the side that has no block.
        if (prev.x == next.x) {
            if (p.x <= -1)
                shift = Shift::Left;
            else if (p.x >= xmax - 1)
                shift = Shift::Right;
            else
                shift = Grid(grid, p.x + 1, p.y >= ymax ? p.y : p.y + 1) == 1 ? Shift::Left : Shift::Right;
        } else if (prev.y == next.y) {
            if (p.y >= ymax - 1)
                shift = Shift::Up;
            else if (p.y <= -1)
                shift = Shift::Down;
            else
                shift = Grid(grid, p.x >= xmax ? p.x : p.x + 1, p.y + 1) == 1 ? Shift::Down : Shift::Up;
        } else {
            // At a turn the neighbours differ by one in both directions. With invert the shift
            // goes into the traced area, as a hole needs; without it, both signs flip.
            const foundation::Point d = prev - next;
            if (d == foundation::Point(1, 1))
                shift = Shift::C11;
            else if (d == foundation::Point(1, -1))
                shift = Shift::C1m;
            else if (d == foundation::Point(-1, 1))
                shift = Shift::Cm1;
            else if (d == foundation::Point(-1, -1))
                shift = Shift::Cmm;
            else
                host::LogError(kCategory, "A contour corner {} is no unit diagonal", Text(d));
        }
        last = shift;
        float dx = 0, dy = 0;
        switch (shift) {
            case Shift::Left:
                dx = -side;
                break;
            case Shift::Right:
                dx = side;
                break;
            case Shift::Up:
                dy = up;
                break;
            case Shift::Down:
                dy = down;
                break;
            case Shift::C11:
                dx = invert ? side : -side, dy = invert ? down : up;
                break;
            case Shift::C1m:
                dx = invert ? -side : side, dy = invert ? down : up;
                break;
            case Shift::Cm1:
                dx = invert ? side : -side, dy = invert ? up : down;
                break;
            case Shift::Cmm:
                dx = invert ? -side : side, dy = invert ? up : down;
                break;
            case Shift::None:
                break;
        }
        out.emplace_back(bx * static_cast<float>(p.x) + 0.5f * bx + dx,
                         by * static_cast<float>(p.y) + 0.5f * by + dy, 0);
    }
    return out;
}

// Replaces each corner that is close to a right angle by three points and keeps the others. For a
// corner at (0, 0) with neighbours along +x and +y and radius 0.1, they are (0.1, 0), (0.03, 0.03)
// and (0, 0.1). The input must be closed, with its first point repeated at the end, because the
// end points take their neighbours from across the seam.
std::vector<glm::vec3> SameToolMesh::MakeRound(const std::vector<glm::vec3>& points, float radius) {
    const std::size_t n = points.size();
    if (n < 3) return points;
    std::vector<glm::vec3> out;
    for (std::size_t i = 0; i < n; ++i) {
        const glm::vec3 c = points[i];
        const glm::vec3 a = Unit(points[i == 0 ? n - 2 : i - 1] - c);
        const glm::vec3 b = Unit(points[i + 1 == n ? 1 : i + 1] - c);
        // The dot product of two unit vectors is the cosine of their angle, so straight runs, near
        // -1, pass through unchanged.
        if (std::abs(glm::dot(a, b)) < 0.1f) {
            out.push_back(c + a * radius);
            out.push_back(c + (a + b) * 0.3f * radius);
            out.push_back(c + b * radius);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// Builds a strip with two vertices per point, 2k and 2k + 1, and two triangles per segment. With
// no segment to draw it logs and returns an empty mesh.
OutlineMesh SameToolMesh::CreateLineMesh(const std::vector<glm::vec3>& pos, float lineWidth, float uvScale,
                                         bool flipY, bool closed, LineOffset offset) {
    OutlineMesh mesh;
    const std::size_t n = pos.size();
    if (n <= 1) {
        host::LogError(kCategory, "QLTool.CreateLineMesh pos lenth fail : {}", n);
        return mesh;
    }
    for (std::size_t k = 0; k + 1 < n; ++k) {
        const int b = static_cast<int>(2 * k);
        // Six indices per segment, the first being the segment's lowest vertex. DashBound::Update
        // reads the strip back by this layout, so both must change together.
        mesh.triangles.insert(mesh.triangles.end(), {b, b + 3, b + 2, b, b + 1, b + 3});
    }
    std::vector<float> dist(n, 0);
    for (std::size_t k = 1; k < n; ++k)
        dist[k] = dist[k - 1] + glm::length(pos[k] - pos[k - 1]);
    const float total = dist[n - 1];
    auto u = [&](std::size_t k) {
        // The length is rounded to a whole number before scaling, so with a whole uvScale the
        // pattern ends on a full repeat and meets itself at the seam: length 4.8 and scale 3 end
        // at 15. A total under 0.5 rounds to 0 and gets no dashes.
        return total > 0 ? std::floor(total + 0.5f) * uvScale * dist[k] / total : 0.0f;
    };
    auto sideOf = [](glm::vec3 from, glm::vec3 to) {
        // Gives the unit vector to the left of the direction of travel: going along +x yields +y.
        // Inner therefore widens the line to the right, Outer to the left, and the default half to
        // each side.
        return Unit(glm::cross(to - from, glm::vec3(0, 0, -1)));
    };
    const float w = lineWidth;
    mesh.vertices.resize(2 * n);
    mesh.uvs.resize(2 * n);
    auto place = [&](std::size_t k, glm::vec3 m) {
        glm::vec3 a, b;
        switch (offset) {
            case LineOffset::Inner:
                a = pos[k] - m * w, b = pos[k];
                break;
            case LineOffset::Outer:
                a = pos[k], b = pos[k] + m * w;
                break;
            default:
                a = pos[k] - m * w * 0.5f, b = pos[k] + m * w * 0.5f;
                break;
        }
        mesh.vertices[2 * k] = a;
        mesh.vertices[2 * k + 1] = b;
        mesh.uvs[2 * k] = {u(k), flipY ? 1.0f : 0.0f};
        mesh.uvs[2 * k + 1] = {u(k), flipY ? 0.0f : 1.0f};
    };
    // A closed line starts with the direction of its last segment, so the first joint is averaged
    // like the others. An open line starts from zero and takes its first segment's alone.
    glm::vec3 prev = closed ? sideOf(pos[n - 2], pos[n - 1]) : glm::vec3(0);
    for (std::size_t k = 0; k + 1 < n; ++k) {
        const glm::vec3 normal = sideOf(pos[k], pos[k + 1]);
        place(k, Unit(prev + normal));
        if (k + 2 == n) place(n - 1, normal);
        prev = normal;
    }
    return mesh;
}

OutlineMesh SameToolMesh::CreateBoundMeshFromRect(const OutlineRect& rect, float lineWidth, float radius,
                                                  float uvScale, LineOffset offset) {
    const float x0 = rect.x, y0 = rect.y, x1 = rect.x + rect.width, y1 = rect.y + rect.height;
    // The corners run clockwise from the lower left, and the first is repeated to close the path
    // for MakeRound.
    const std::vector<glm::vec3> points{{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}, {x0, y0, 0}};
    return CreateLineMesh(MakeRound(points, radius), lineWidth, uvScale, false, true, offset);
}

OutlineMesh SameToolMesh::CreateBoundMeshFromBlocks(const std::vector<foundation::Point>& blks,
                                                    glm::vec2 blockSize, float round, float lineWidth,
                                                    float lineUVScale, LineOffset outsideLineOffset,
                                                    LineOffset insideLineOffset, bool isBoardBound,
                                                    bool isTutorial) {
    OutlineMesh outer, holes;
    if (blks.empty()) return outer;
    int xmax = 0, ymax = 0;
    // The grid starts at 0 and reaches the largest coordinates, so blocks with a negative
    // coordinate are left out of the outline.
    for (const foundation::Point& p : blks)
        xmax = std::max(xmax, p.x + 1), ymax = std::max(ymax, p.y + 1);
    const float bx = blockSize.x, by = blockSize.y;
    const BlockGrid blocks = CreateBitMapFromBlocks(blks, 1, 0, xmax, ymax);
    BlockGrid labels;
    // Blocks that touch only at a corner count as one group and share an outline.
    const int n = ConnectedComponentLabeling(blocks, labels, xmax, ymax, true);
    // A board bound skips the outer contours and keeps just the holes.
    if (!isBoardBound)
        for (int label = 1; label <= n; ++label) {
            const auto contour = CreateEdgePointsForLabel(labels, label);
            if (!contour) continue;
            std::vector<glm::vec3> points;
            for (const foundation::Point& p : *contour)
                points.emplace_back(bx * static_cast<float>(p.x) + 0.5f * bx,
                                    by * static_cast<float>(p.y) + 0.5f * by, 0);
            outer.Append(CreateLineMesh(MakeRound(points, round), lineWidth, lineUVScale, false, true,
                                        outsideLineOffset));
        }
    const BlockGrid empty = CreateBitMapFromBlocks(blks, 0, 1, xmax, ymax);
    BlockGrid emptyLabels;
    // Empty cells join by their sides only, the counterpart of the blocks' rule. A gap closed off
    // by diagonal blocks thus stays a hole instead of leaking out through the corner.
    const int m = ConnectedComponentLabeling(empty, emptyLabels, xmax, ymax, false);
    // An empty group that reaches the grid's rim is open to the outside and is no hole. In a 3 by
    // 3 ring of eight blocks only the middle cell is empty, no rim cell carries its label, and so
    // it is outlined.
    std::set<int> open;
    for (int x = 0; x < xmax; ++x)
        open.insert({Grid(emptyLabels, x, 0), Grid(emptyLabels, x, ymax - 1)});
    for (int y = 0; y < ymax; ++y)
        open.insert({Grid(emptyLabels, 0, y), Grid(emptyLabels, xmax - 1, y)});
    for (int label = 1; label <= m; ++label) {
        if (open.contains(label)) continue;
        const auto contour = CreateEdgePointsForLabel(emptyLabels, label);
        if (!contour) continue;
        const auto points = GetOffsetPoints(*contour, blocks, {bx, by, 0}, true, true, isTutorial);
        holes.Append(
            CreateLineMesh(MakeRound(points, round), lineWidth, lineUVScale, true, true, insideLineOffset));
    }
    outer.Append(holes);
    return outer;
}

// ---- the dashed line on screen

void DashBound::SetBlockPositions(const std::vector<foundation::Point>& blks, bool isBoardBound,
                                  bool isTutorial) {
    blockScale = {1.2f, 1.2f};
    // The rounding and the line width are hundredths of a block: a width of 10 becomes 10 * 1.2 *
    // 0.01 = 0.12 units.
    Show(SameToolMesh::CreateBoundMeshFromBlocks(blks, blockScale, round * 1.2f * 0.01f,
                                                 lineWidth * 1.2f * 0.01f, 3, LineOffset::Centered,
                                                 LineOffset::Centered, isBoardBound, isTutorial));
}

void DashBound::SetRect(const OutlineRect& rect) {
    blockScale = {1, 1};
    // Here the rounding is a percentage of the rectangle's width: 10 on a width of 3 gives a
    // radius of 0.3.
    Show(SameToolMesh::CreateBoundMeshFromRect(rect, lineWidth * blockScale.x * 0.01f,
                                               rect.width * round * 0.01f, 3, LineOffset::Centered));
}

void DashBound::AnimateTex() {
    animating_ = true;
}

void DashBound::Show(OutlineMesh mesh) {
    mesh_ = std::move(mesh);
    // Rebuilds at once, so the new outline does not wait for the next frame.
    Update();
}

// The dashes are cut from the strip where the texture coordinate, moved on by the time, lies in
// the first half of a repeat: crisp at any size, and scrolling one repeat a second.
void DashBound::Update() {
    auto* renderer = GetNode().GetComponent<host::render::MeshRenderer>();
    if (!renderer) return;
    renderer->vertices.clear();
    renderer->indices.clear();
    // The phase wraps at 1, the length of one repeat, so the jump back to 0 is not seen. Wrapping
    // before the cast to float also keeps it precise after a long run.
    const float phase =
        animating_ ? static_cast<float>(std::fmod(host::Scheduler::Current().Time().unscaledTime, 1.0))
                   : 0.0f;
    const host::render::Rgba white{255, 255, 255, 255};
    for (std::size_t t = 0; t + 5 < mesh_.triangles.size(); t += 6) {
        // Each segment is the quad of vertices b, b+1 (its start) and b+2, b+3 (its end).
        const int b = mesh_.triangles[t];
        if (b + 3 >= static_cast<int>(mesh_.vertices.size())) continue;
        const float u0 = mesh_.uvs[static_cast<std::size_t>(b)].x + phase;
        const float u1 = mesh_.uvs[static_cast<std::size_t>(b + 2)].x + phase;
        // Segments without texture length are skipped, which also keeps the divisions by u1 - u0
        // below from dividing by zero.
        if (u1 <= u0) continue;
        const glm::vec3 a0 = mesh_.vertices[static_cast<std::size_t>(b)],
                        a1 = mesh_.vertices[static_cast<std::size_t>(b + 1)];
        const glm::vec3 c0 = mesh_.vertices[static_cast<std::size_t>(b + 2)],
                        c1 = mesh_.vertices[static_cast<std::size_t>(b + 3)];
        // Starts at the half step at or below u0 and clips each dash to the segment. From 1.3 to
        // 2.2 this draws 1.3 to 1.5, skips the gap from 1.5 to 2.0 and draws 2.0 to 2.2.
        for (float start = std::floor(u0 * 2) / 2; start < u1; start += 0.5f) {
            if (std::fmod(start + 100.0f, 1.0f) >= 0.5f) continue;  // the gap half
            const float from = std::max(start, u0), to = std::min(start + 0.5f, u1);
            // Indices are 16 bits wide, so no further dash is added once there are more than 60000
            // vertices.
            if (to <= from || renderer->vertices.size() > 60000) continue;
            const float f0 = (from - u0) / (u1 - u0), f1 = (to - u0) / (u1 - u0);
            const auto base = static_cast<std::uint16_t>(renderer->vertices.size());
            // The order is the strip's own, start pair then end pair, so the index pattern below
            // matches the one in CreateLineMesh.
            for (const glm::vec3& p :
                 {a0 + (c0 - a0) * f0, a1 + (c1 - a1) * f0, a0 + (c0 - a0) * f1, a1 + (c1 - a1) * f1})
                renderer->vertices.push_back({glm::vec2(p), {0.5f, 0.5f}, white});
            for (int index : {0, 3, 2, 0, 1, 3})
                renderer->indices.push_back(static_cast<std::uint16_t>(base + index));
        }
    }
}

}  // namespace game
