#pragma once
// A trail behind a moving node, as flying pieces and beams leave: a strip through the node's
// recent positions that narrows and fades with age. And a mesh of given vertices.

#include <deque>
#include <vector>

#include "host/render/graphics.h"

namespace host::render {

class TrailRenderer : public Renderable {
  public:
    float time = 0.3f;        // seconds a point lives
    float widthStart = 0.2f;  // world units at the head
    float widthEnd = 0.0f;    // and at the tail
    float minimumDistance = 0.02f;
    Rgba colourEnd{255, 255, 255, 0};  // the head takes `colour`
    const Sprite* sprite = nullptr;    // stretched along the strip; null draws plain colour

    void Clear() { points_.clear(); }
    std::size_t PointCount() const noexcept { return points_.size(); }
    void Collect(RenderContext& context) override;

  protected:
    void LateUpdate() override;
    void OnEnable() override { Clear(); }

  private:
    struct Point {
        glm::vec2 position;
        double born;
    };
    std::deque<Point> points_;
    double now_ = 0;
};

// Triangles given in the node's space, drawn with one texture.
class MeshRenderer : public Renderable {
  public:
    std::vector<Vertex> vertices;
    std::vector<std::uint16_t> indices;
    const Sprite* sprite = nullptr;
    void Collect(RenderContext& context) override;
};

}  // namespace host::render
