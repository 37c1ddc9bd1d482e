/*
 * Cuts a line strip into separate dash quads for the renderer. SetBlockPositions and SetRect each
 * build a strip and pass it to Show, which keeps it in mesh_ and calls Update at once. Update
 * recuts the dashes from that stored strip on each call, refilling the renderer's arrays.
 * AnimateTex only sets the flag that lets the clock shift the cut.
 */
#include "game/play/tutorial/dash_bound.h"

#include <algorithm>
#include <cmath>

#include "host/core/scheduler.h"
#include "host/render/trail.h"
#include "host/scene/node.h"

namespace game {

void DashBound::SetBlockPositions(const std::vector<foundation::Point>& blks, bool isBoardBound,
                                  bool isTutorial) {
    blockScale = {1.2f, 1.2f};
    const foundation::BlockOutlineStyle style{
        .outerBorders = !isBoardBound, .insetHoles = true, .levelHoles = isTutorial};
    // The sizes grow with the 1.2 cell pitch: the default round of 7 gives a radius of 0.084, the
    // default lineWidth of 15 a line of 0.18.
    Show(foundation::MeshTools::CreateBoundMeshFromBlocks(
        blks, blockScale.x, blockScale.y, round * 1.2f * 0.01f, lineWidth * 1.2f * 0.01f, 3,
        foundation::LineOffset::Centered, foundation::LineOffset::Centered, style));
}

void DashBound::SetRect(const host::Rect& rect) {
    blockScale = {1, 1};
    Show(foundation::MeshTools::CreateBoundMeshFromRect(rect, lineWidth * blockScale.x * 0.01f,
                                                        rect.size.x * round * 0.01f, 3,
                                                        foundation::LineOffset::Centered));
}

void DashBound::AnimateTex() {
    animating_ = true;
}

void DashBound::Show(foundation::Mesh mesh) {
    mesh_ = std::move(mesh);
    Update();
}

// The dashes are cut from the strip where the texture coordinate, moved back by the time, lies in
// the first half of a repeat: crisp at any size, and running forward along the line one repeat a
// second.
void DashBound::Update() {
    auto* renderer = GetNode().GetComponent<host::render::MeshRenderer>();
    if (!renderer) return;
    renderer->vertices.clear();
    renderer->indices.clear();
    const float phase =
        animating_ ? -static_cast<float>(std::fmod(host::Scheduler::Current().Time().unscaledTime, 1.0))
                   : 0.0f;
    const host::render::Rgba white{255, 255, 255, 255};
    for (std::size_t t = 0; t + 5 < mesh_.triangles.size(); t += 6) {
        // Each segment is the quad of vertices b, b+1 (its start) and b+2, b+3 (its end).
        const int b = mesh_.triangles[t];
        if (b + 3 >= static_cast<int>(mesh_.vertices.size())) continue;
        const float u0 = mesh_.uv[static_cast<std::size_t>(b)].x + phase;
        const float u1 = mesh_.uv[static_cast<std::size_t>(b + 2)].x + phase;
        // Also keeps the divisions by u1 - u0 below from dividing by zero.
        if (u1 <= u0) continue;
        const glm::vec3 a0 = mesh_.vertices[static_cast<std::size_t>(b)],
                        a1 = mesh_.vertices[static_cast<std::size_t>(b + 1)];
        const glm::vec3 c0 = mesh_.vertices[static_cast<std::size_t>(b + 2)],
                        c1 = mesh_.vertices[static_cast<std::size_t>(b + 3)];
        // Starts on the half repeat at or below u0. With u0 = -0.3 and u1 = 0.7 the starts are
        // -0.5, 0 and 0.5; only 0 is a dash, running to 0.5, so f0 is 0.3 and f1 is 0.8.
        for (float start = std::floor(u0 * 2) / 2; start < u1; start += 0.5f) {
            // The phase can make start negative and fmod keeps the sign: without the added 100,
            // -0.5 would pass as a dash.
            if (std::fmod(start + 100.0f, 1.0f) >= 0.5f) continue;  // the gap half
            const float from = std::max(start, u0), to = std::min(start + 0.5f, u1);
            // Indices are 16-bit, so no quad begins past vertex 60000; further dashes are dropped.
            if (to <= from || renderer->vertices.size() > 60000) continue;
            const float f0 = (from - u0) / (u1 - u0), f1 = (to - u0) / (u1 - u0);
            const auto base = static_cast<std::uint16_t>(renderer->vertices.size());
            for (const glm::vec3& p :
                 {a0 + (c0 - a0) * f0, a1 + (c1 - a1) * f0, a0 + (c0 - a0) * f1, a1 + (c1 - a1) * f1})
                renderer->vertices.push_back({glm::vec2(p), {0.5f, 0.5f}, white});
            for (int index : {0, 3, 2, 0, 1, 3})
                renderer->indices.push_back(static_cast<std::uint16_t>(base + index));
        }
    }
}

}  // namespace game
