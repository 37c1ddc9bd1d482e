/*
 * Builds flat meshes in code and drives a black screen fade. For the fader, Init creates the
 * overlay, Fade queues a run, Update turns elapsed time into fadeColor and LateUpdate copies that
 * colour to the overlay. The quad and the spot keep a finished mesh, so a change to their public
 * fields shows in it only after BuildMesh, which Start and the colour setters call.
 */
#include "foundation/scene/plane_objects.h"

#include <algorithm>
#include <glm/geometric.hpp>

#include "host/core/app.h"
#include "host/render/graphics.h"

namespace foundation {
namespace {

// Compares the squared distance, so colours less than about 0.00001 apart count as equal; a single
// 8-bit step, about 0.004, is well above that.
bool SameColour(glm::vec4 a, glm::vec4 b) {
    const glm::vec4 d = a - b;
    return glm::dot(d, d) < 9.9999994e-11f;
}

host::render::Rgba ToRgba(glm::vec4 c) {
    auto channel = [](float v) {
        // Clamped first because converting an out-of-range float to an integer is undefined.
        // Adding 0.5 rounds to nearest: 0.5 gives 128 and 1.0 gives 255.
        return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
    };
    return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

}  // namespace

// ---- fader

void GUISceneFader::Init() {
    auto& canvas = GetNode().AddComponent<host::render::Canvas>();
    canvas.sortingLayer = host::render::SortingLayer::Front;
    canvas.sortingOrder = 32100;  // in front of the lock overlays too
    GetNode().EnsureRect();
    host::Ref<host::Node> cover = host::Node::Create("Fade", &GetNode());
    auto& rect = cover->EnsureRect();
    rect.anchorMin = {0, 0};
    rect.anchorMax = {1, 1};
    rect.sizeDelta = {20, 20};  // a margin past every edge
    overlay_ = &cover->AddComponent<host::render::UiImage>();
    overlay_->raycastTarget = false;
    // Applies the starting fadeColor at once, so the overlay does not wait for its first frame.
    LateUpdate();
}

// Starts from the alpha of this moment, but with black, whatever rgb fadeColor had. A duration of
// zero or less starts nothing and leaves the colour alone, which also keeps Update from dividing
// by zero.
void GUISceneFader::Fade(float seconds, float alpha) {
    if (seconds <= 0) return;
    fades_.push_back({{0, 0, 0, fadeColor.a}, {0, 0, 0, alpha}, seconds});
}

void GUISceneFader::Update() {
    const float dt = static_cast<float>(host::App::Get().Time().deltaTime);
    // Going from alpha 0.3 to 0 in 2 seconds, 0.5 seconds give t = 0.25 and alpha 0.225. When
    // several fades run, the one added last has the final word in the frame.
    for (auto& fade : fades_) {
        fade.elapsed += dt;
        const float t = std::clamp(fade.elapsed / fade.duration, 0.0f, 1.0f);
        fadeColor = fade.from + (fade.to - fade.from) * t;
    }
    // Removed only after the loop has written t = 1, so a finished fade leaves its end colour
    // behind.
    std::erase_if(fades_, [](const Running& fade) { return fade.elapsed >= fade.duration; });
}

void GUISceneFader::LateUpdate() {
    if (!overlay_) return;
    overlay_->colour = ToRgba(fadeColor);
    overlay_->SetEnabled(fadeColor.a > 0);
}

// Reflects the last LateUpdate, not a fadeColor changed since.
bool GUISceneFader::IsShown() const {
    return overlay_ && overlay_->IsEnabled();
}

// ---- quad

void PlaneMeshObject::BuildMesh() {
    const glm::vec2 min = region.min, max = region.Max();
    const glm::vec2 uvMin = uv.min, uvMax = uv.Max();
    mesh = {};
    // Corners run (min, min), (min, max), (max, min), (max, max); uv and colors must keep this
    // order. The two triangles share the diagonal from 0 to 3 and wind the same way.
    mesh.vertices = {{min.x * scale.x, min.y * scale.y, 0},
                     {min.x * scale.x, max.y * scale.y, 0},
                     {max.x * scale.x, min.y * scale.y, 0},
                     {max.x * scale.x, max.y * scale.y, 0}};
    mesh.uv = {{uvMin.x, uvMin.y}, {uvMin.x, uvMax.y}, {uvMax.x, uvMin.y}, {uvMax.x, uvMax.y}};
    mesh.triangles = {0, 1, 3, 0, 3, 2};
    if (colors.size() == 4) mesh.colors = colors;
    mesh.RecalculateBounds();
}

void PlaneMeshObject::SetColor(glm::vec4 value) {
    if (colors.empty() || SameColour(value, GetColor())) return;
    std::fill(colors.begin(), colors.end(), value);
    BuildMesh();
}

// ---- round spot

void PlaneRoundSpotObject::BuildMesh() {
    constexpr float kTurn = 6.2831855f;
    const int n = std::max(divideCount, 3);
    mesh = {};
    auto at = [&](int i, float radius) {
        // The half step centres an edge, not a corner, on the +y axis: with n = 4 the corners fall
        // at 45, 135, 225 and 315 degrees, an upright square.
        const float angle = (static_cast<float>(i) + 0.5f) * kTurn / static_cast<float>(n);
        return glm::vec3(radius * std::sin(angle), radius * std::cos(angle), 0);
    };
    if (innerRadius <= 0) {
        for (int i = 0; i < n; ++i) {
            mesh.vertices.push_back(at(i, outerRadius));
            mesh.colors.push_back(outerColor);
        }
        mesh.vertices.push_back({0, 0, 0});
        mesh.colors.push_back(innerColor);
        // The centre is vertex n, after the rim, and the modulo joins the last rim vertex to the
        // first.
        for (int i = 0; i < n; ++i)
            mesh.triangles.insert(mesh.triangles.end(), {n, i, (i + 1) % n});
    } else {
        for (int i = 0; i < n; ++i) {
            mesh.vertices.push_back(at(i, innerRadius));
            mesh.vertices.push_back(at(i, outerRadius));
            mesh.colors.push_back(innerColor);
            mesh.colors.push_back(outerColor);
        }
        const int count = 2 * n;
        for (int i = 0; i < n; ++i) {
            // Inner vertices are even, outer ones odd. For n = 3 the last segment, i = 2, has a =
            // 4, b = 5, c = 1, d = 0, which closes the ring.
            const int a = 2 * i, b = 2 * i + 1, c = (2 * i + 3) % count, d = (2 * i + 2) % count;
            mesh.triangles.insert(mesh.triangles.end(), {a, b, c, a, c, d});
        }
    }
    mesh.uv.assign(mesh.vertices.size(), glm::vec2(0));
    // The whole disk: a box of half-size outerRadius around the origin, flat in z.
    mesh.boundsMin = {-outerRadius, -outerRadius, 0};
    mesh.boundsMax = {outerRadius, outerRadius, 0};
}

void PlaneRoundSpotObject::SetColor(glm::vec4 value) {
    if (SameColour(value, innerColor)) return;
    innerColor = outerColor = value;
    BuildMesh();
}

void PlaneRoundSpotObject::SetColorOuterBlur(glm::vec4 value) {
    if (SameColour(value, innerColor)) return;
    innerColor = value;
    // Keeps the rgb at the rim, so only the alpha changes across the spot.
    outerColor = {value.r, value.g, value.b, 0};
    BuildMesh();
}

}  // namespace foundation
