#pragma once
// The dashed line a tutorial draws around what the player should look at: around a set of board
// cells (each eight-way connected group's outer contour, and the rims of holes inside it) or
// around a rectangle. SameToolMesh builds the strip geometry, with a texture coordinate running
// along the line so that a dashed texture repeats a whole number of times; DashBound shows it
// and scrolls the dashes.
//
// Grids are byte arrays indexed [x][y] from cell (0, 0), rows growing upward; a read outside the
// grid yields 0. A contour is a list of grid corner points whose last point repeats the first.

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <optional>
#include <vector>

#include "foundation/scene/point.h"
#include "host/core/handle.h"
#include "host/scene/component.h"

namespace host::render {
class MeshRenderer;
}

namespace game {

enum class LineOffset { Centered = 0, Inner = 1, Outer = 2 };

struct OutlineMesh {
    std::vector<glm::vec3> vertices;
    std::vector<glm::vec2> uvs;
    std::vector<int> triangles;
    void Append(const OutlineMesh& other);
};

using BlockGrid = std::vector<std::vector<std::uint8_t>>;  // [x][y]

struct OutlineRect {
    float x = 0, y = 0, width = 0, height = 0;
};

class SameToolMesh {
  public:
    static OutlineMesh CreateBoundMeshFromBlocks(const std::vector<foundation::Point>& blks,
                                                 glm::vec2 blockSize, float round, float lineWidth,
                                                 float lineUVScale, LineOffset outsideLineOffset,
                                                 LineOffset insideLineOffset, bool isBoardBound,
                                                 bool isTutorial);
    static OutlineMesh CreateBoundMeshFromRect(const OutlineRect& rect, float lineWidth, float radius,
                                               float uvScale, LineOffset offset);
    static OutlineMesh CreateLineMesh(const std::vector<glm::vec3>& pos, float lineWidth, float uvScale,
                                      bool flipY, bool closed, LineOffset offset);
    static std::vector<glm::vec3> MakeRound(const std::vector<glm::vec3>& points, float radius);
    static std::vector<glm::vec3> GetOffsetPoints(const std::vector<foundation::Point>& points,
                                                  const BlockGrid& grid, glm::vec3 blockSize, bool invert,
                                                  bool isHole, bool isMask);
    static BlockGrid CreateBitMapFromBlocks(const std::vector<foundation::Point>& blks, std::uint8_t posVal,
                                            std::uint8_t negVal, int xmax, int ymax);
    // Labels the non-zero cells; answers the largest label written (labels need not be consecutive).
    static int ConnectedComponentLabeling(const BlockGrid& data, BlockGrid& labels, int xmax, int ymax,
                                          bool use8Way);
    static std::optional<std::vector<foundation::Point>> CreateEdgePointsForLabel(const BlockGrid& labels,
                                                                                  int labelIndex);
    static int MarchingSquareVal(const BlockGrid& data, int x, int y, int v);
    static foundation::Point FindFirstOccurance(const BlockGrid& grid, int val);
    static int Grid(const BlockGrid& grid, int x, int y);
};

// Shows an outline mesh on its node's MeshRenderer and scrolls its dashes one repeat a second.
class DashBound : public host::Component {
  public:
    glm::vec2 blockScale{1, 1};
    float round = 7;       // corner radius in hundredths
    float lineWidth = 15;  // in hundredths

    void SetBlockPositions(const std::vector<foundation::Point>& blks, bool isBoardBound, bool isTutorial);
    void SetRect(const OutlineRect& rect);
    void AnimateTex();
    const OutlineMesh& Mesh() const noexcept { return mesh_; }

  protected:
    void Update() override;

  private:
    void Show(OutlineMesh mesh);
    OutlineMesh mesh_;
    bool animating_ = false;
};

}  // namespace game
