#pragma once
// Turns a laid-out text into distance-field quads, with an optional outline and drop shadow.

#include <glm/mat3x3.hpp>

#include "host/render/renderer.h"
#include "host/text/text_layout.h"

namespace host::text {

struct TextEffects {
    float outline = 0;  // 0 (none) to about 0.4: how far the outline reaches past the edge
    render::Rgba outlineColour{0, 0, 0, 255};
    bool shadow = false;
    glm::vec2 shadowOffset{2, -3};  // box units
    render::Rgba shadowColour{0, 0, 0, 128};
    float shadowSoftness = 0.08f;
    float alpha = 1;  // multiplies every colour (group fades)
};

// Appends the text's quads; `toWorld` maps box space to world space. Shadow, outline and fill
// share the key, so they stay together in the order and batch by page.
void AppendText(render::DrawList& list, const TextLayout& layout, const glm::mat3& toWorld,
                render::SortKey key, const TextEffects& effects = {},
                render::MaskMode mask = render::MaskMode::None, std::uint8_t maskValue = 1);

}  // namespace host::text
