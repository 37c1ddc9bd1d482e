#pragma once
// The dashed line a tutorial draws around what the player should look at: around a set of board
// cells (each group's outer border, and the rims of holes inside it set into the hole) or around
// a rectangle. The strip comes from foundation::MeshTools with a texture coordinate running along
// it; DashBound cuts the dashes out of the strip as geometry, so they stay crisp at any window
// size, and scrolls them one repeat a second.
//
// Cells are board coordinates from (0, 0), rows growing upward; cell (x, y) is centred at
// (1.2 x, 1.2 y) in the node's space, so a node scaled to one tile per 1.2 units lays the line
// over the board.

#include <utility>
#include <vector>

#include "foundation/scene/mesh_tools.h"
#include "foundation/scene/point.h"
#include "host/scene/component.h"
#include "host/scene/transform.h"

namespace game {

class DashBound : public host::Component {
  public:
    glm::vec2 blockScale{1, 1};
    float round = 7;       // corner radius in hundredths
    float lineWidth = 15;  // in hundredths

    // Around the cells; a board outline draws the rims of its holes only.
    void SetBlockPositions(const std::vector<foundation::Point>& blks, bool isBoardBound, bool isTutorial);
    // Around a rectangle of the node's space; the corners round with its width.
    void SetRect(const host::Rect& rect);
    void AnimateTex();
    const foundation::Mesh& Mesh() const noexcept { return mesh_; }

  protected:
    void Update() override;

  private:
    void Show(foundation::Mesh mesh);
    foundation::Mesh mesh_;
    bool animating_ = false;
};

// The world rectangle [low, high] cut to stay `line` inside [areaLow, areaHigh], so that an
// outline around a target at the screen's edge is drawn up to that edge rather than past it;
// never turned inside out.
inline std::pair<glm::vec2, glm::vec2> KeepInside(glm::vec2 low, glm::vec2 high, glm::vec2 areaLow,
                                                  glm::vec2 areaHigh, glm::vec2 line) {
    const glm::vec2 from = glm::max(low, areaLow + line);
    return {from, glm::max(from, glm::min(high, areaHigh - line))};
}

}  // namespace game
