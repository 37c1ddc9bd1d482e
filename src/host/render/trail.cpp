/*
 * Builds the geometry of two kinds of renderable from their node. The trail works in two stages:
 * its late update records the node's world position and drops old points, and Collect later turns
 * the stored points into a strip, ageing them by the time of that update. The mesh keeps no
 * history and transforms a copy of its vertices at each Collect. Both hand their triangles to the
 * context's draw list.
 */
#include "host/render/trail.h"

#include <glm/geometric.hpp>

#include "host/core/app.h"

namespace host::render {

void TrailRenderer::LateUpdate() {
    now_ = App::Get().Time().time;
    const glm::vec2 head(GetNode().WorldPosition());
    if (points_.empty() || glm::distance(points_.back().position, head) >= minimumDistance) {
        points_.push_back({head, now_});
    } else {
        points_.back().position = head;  // the head follows the node between points
    }
    // Points are added at the back in order of birth, so the loop can stop at the first one still
    // young enough.
    while (!points_.empty() && now_ - points_.front().born > time)
        points_.pop_front();
}

void TrailRenderer::Collect(RenderContext& context) {
    // A strip needs two points, and the division by `count - 1` below relies on it.
    if (points_.size() < 2) return;
    std::vector<Vertex> strip;
    std::vector<std::uint16_t> indices;
    const glm::vec2 uv0 = sprite ? sprite->uvMin : glm::vec2(0, 0),
                    uv1 = sprite ? sprite->uvMax : glm::vec2(1, 1);
    auto mix = [](std::uint8_t a, std::uint8_t b, float t) {
        // The 0.5 rounds to the nearest value: halfway from 255 to 0 is 127.5, which becomes 128.
        return static_cast<std::uint8_t>(static_cast<float>(a) +
                                         (static_cast<float>(b) - static_cast<float>(a)) * t + 0.5f);
    };
    const std::size_t count = points_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Age 0 at the head (the last point), 1 at the tail.
        const float t =
            time > 0 ? std::clamp(static_cast<float>((now_ - points_[i].born) / time), 0.0f, 1.0f) : 0;
        // The direction at a point runs between its two neighbours, which smooths bends; an end
        // point stands in for its absent neighbour.
        const glm::vec2 ahead = points_[std::min(i + 1, count - 1)].position;
        const glm::vec2 behind = points_[i == 0 ? 0 : i - 1].position;
        glm::vec2 along = ahead - behind;
        // Points that coincide have no direction, and normalising a zero vector would spread NaN
        // into the vertices.
        if (glm::length(along) < 1e-6f) along = {1, 0};
        // Half the width goes to each side: at half age, widths of 0.2 and 0 give 0.1 across and
        // 0.05 each way.
        const glm::vec2 side =
            glm::normalize(glm::vec2(-along.y, along.x)) * ((widthStart + (widthEnd - widthStart) * t) / 2);
        const Rgba c = context.Faded({mix(colour.r, colourEnd.r, t), mix(colour.g, colourEnd.g, t),
                                      mix(colour.b, colourEnd.b, t), mix(colour.a, colourEnd.a, t)});
        const float u = uv0.x + (uv1.x - uv0.x) * (static_cast<float>(i) / static_cast<float>(count - 1));
        strip.push_back({points_[i].position + side, {u, uv1.y}, c});
        strip.push_back({points_[i].position - side, {u, uv0.y}, c});
        if (i > 0) {
            // Each point adds two vertices, so the second point joins 0 to 3 in the triangles 0,
            // 1, 2 and 1, 3, 2.
            const auto base = static_cast<std::uint16_t>(2 * (i - 1));
            indices.insert(indices.end(),
                           {base, static_cast<std::uint16_t>(base + 1), static_cast<std::uint16_t>(base + 2),
                            static_cast<std::uint16_t>(base + 1), static_cast<std::uint16_t>(base + 3),
                            static_cast<std::uint16_t>(base + 2)});
        }
    }
    DrawState state = context.StateFor(material);
    if (sprite && sprite->atlas) state.texture = sprite->atlas->GetTexture();
    context.list.AddMesh(state, context.KeyFor(sortingLayer, sortingOrder), strip, indices);
}

void MeshRenderer::Collect(RenderContext& context) {
    if (vertices.empty() || indices.empty()) return;
    const glm::mat4 world = GetNode().WorldMatrix();
    // A copy, because the members stay in the node's space for the next frame.
    std::vector<Vertex> placed(vertices);
    for (auto& vertex : placed) {
        const glm::vec4 p = world * glm::vec4(vertex.position, 0, 1);
        vertex.position = {p.x, p.y};
        // Channels multiply as fractions of 255, rounding down: 200 tinted by 128 gives 100, and
        // 255 leaves a channel as it is.
        vertex.colour = context.Faded({static_cast<std::uint8_t>(vertex.colour.r * colour.r / 255),
                                       static_cast<std::uint8_t>(vertex.colour.g * colour.g / 255),
                                       static_cast<std::uint8_t>(vertex.colour.b * colour.b / 255),
                                       static_cast<std::uint8_t>(vertex.colour.a * colour.a / 255)});
    }
    DrawState state = context.StateFor(material);
    // The sprite supplies just the texture; the vertices' own coordinates are used unchanged and
    // so refer to the whole page.
    if (sprite && sprite->atlas) state.texture = sprite->atlas->GetTexture();
    context.list.AddMesh(state, context.KeyFor(sortingLayer, sortingOrder), placed, indices);
}

}  // namespace host::render
