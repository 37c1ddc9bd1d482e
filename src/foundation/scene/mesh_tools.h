#pragma once
// Geometry and picture helpers: bands of a given width along a polyline, rounded outlines of a
// rectangle, the outlines (outer borders and holes) of a shape made of grid blocks, and small
// texture and random helpers.
//
// Block outlines: the blocks are labelled into connected regions (eight-way for the shape, four-way
// for its holes) and each region's border is traced by marching squares, counter-clockwise with y
// up, so that band normals point into the region.

#include <cstdint>
#include <functional>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <vector>

#include "foundation/scene/point.h"
#include "host/render/image.h"
#include "host/scene/transform.h"

namespace foundation {

struct Mesh {
    std::vector<glm::vec3> vertices;
    std::vector<glm::vec2> uv;
    std::vector<int> triangles;
    std::vector<glm::vec4> colors;  // one per vertex, or none
    glm::vec3 boundsMin{0}, boundsMax{0};
    void RecalculateBounds();
    // Appends `other`, shifting its indices.
    void Append(const Mesh& other);
};

enum class LineOffset : std::int32_t { Centered = 0, Inner = 1, Outer = 2 };

// What a block outline draws: the outer borders of its regions, and the rims of the holes inside
// them either on the blocks' edges or set into the hole, clear of the blocks around it (as a
// highlight drawn over pieces wants), optionally kept level with the rows above and below.
struct BlockOutlineStyle {
    bool outerBorders = true;
    bool insetHoles = false;
    bool levelHoles = false;
};

// A block grid indexed [x][y]; reading outside it gives 0.
class BlockGrid {
  public:
    BlockGrid(int width, int height)
        : width_(width), height_(height), cells_(static_cast<std::size_t>(width * height)) {}
    int Width() const noexcept { return width_; }
    int Height() const noexcept { return height_; }
    std::uint8_t At(int x, int y) const noexcept {
        return x < 0 || y < 0 || x >= width_ || y >= height_
                   ? 0
                   : cells_[static_cast<std::size_t>(y * width_ + x)];
    }
    void Set(int x, int y, std::uint8_t value) {
        cells_.at(static_cast<std::size_t>(y * width_ + x)) = value;
    }

  private:
    int width_, height_;
    std::vector<std::uint8_t> cells_;
};

class MeshTools {
  public:
    // A band along `points`; needs two points at least (an assertion, and an empty mesh, else).
    static Mesh CreateLineMesh(const std::vector<glm::vec3>& points, float lineWidth, float uvScale,
                               bool flipY, bool closed, LineOffset offset = LineOffset::Centered);
    // On a closed path whose last point repeats the first: each corner of about a right angle
    // becomes three points.
    static std::vector<glm::vec3> MakeRound(const std::vector<glm::vec3>& points, float radius);
    static Mesh CreateBoundMeshFromRect(const host::Rect& rect, float lineWidth, float radius, float uvScale,
                                        LineOffset offset = LineOffset::Centered);
    // Block (x, y) is a square centred at (blockSizeX * x, blockSizeY * y); coordinates are 0 or more.
    static Mesh CreateBoundMeshFromBlocks(const std::vector<Point>& blocks, float blockSizeX,
                                          float blockSizeY, float round, float lineWidth, float lineUVScale,
                                          LineOffset outsideOffset, LineOffset insideOffset,
                                          BlockOutlineStyle style = {});
    // A hole's rim (grid corner points around empty cells of `grid`) as positions set into the
    // hole: 0.06 of a block from the blocks at its sides, 0.16 below the blocks above and 0.2
    // above the blocks below (0 both when `level`). `invert` swaps the corner directions, as a
    // rim traced around empty cells needs.
    static std::vector<glm::vec3> GetOffsetPoints(const std::vector<Point>& points, const BlockGrid& grid,
                                                  glm::vec2 blockSize, bool invert, bool level);

    // Labels the non-zero cells into regions; answers the largest label. At most 255 labels.
    static int ConnectedComponentLabeling(const BlockGrid& data, BlockGrid& labels, bool use8Way);
    // The window path around one label, first point repeated at the end; empty when none.
    static std::vector<Point> CreateEdgePointsForLabel(const BlockGrid& labels, int label);

    // ---- textures (placement below counts rows from the bottom, as textures do)
    static host::render::Image CreateDummyTexture(int width, int height, host::render::Rgba colour);
    // Fills `target` with `textures` on a grid, left to right and rows from the top, nearest
    // neighbour; cells no texture covers become transparent black.
    static void MergeTexture2D(host::render::Image& target,
                               const std::vector<const host::render::Image*>& textures, int xCount,
                               int yCount);
    static void ConvertToNonTransparent(host::render::Image& target);
    // The screen's width and height in pixels.
    static glm::vec2 GetScreenPixelSize();
    // 0xAARRGGBB.
    static host::render::Rgba UIntToColor(std::uint32_t colour) noexcept;
    static std::uint32_t ColorToUInt(host::render::Rgba colour) noexcept;

    // ---- random helpers
    // The step of the classic linear congruential generator; answers bits 16 to 30.
    static int MsRand(std::int32_t& seed) noexcept;
    // With a seed set: the seeded step; else the shared generator. [min, max), max when equal.
    static int Rand(int min, int max);
    static void SetSeed(std::int32_t seed);
    static void SetUseSeed(bool use);
    // Calls `action` on beginIndex..endIndex (both included) in random order until it answers false.
    static void ExecuteForEachRandomIndex(int beginIndex, int endIndex,
                                          const std::function<bool(int)>& action);
    // The sum of the device id's bytes modulo `max`; `max` 0 gives the sum, -1 gives 0.
    static int GetUniqueIndex(int max);
};

}  // namespace foundation
