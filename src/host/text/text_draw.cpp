/*
 * Draws a laid-out text as up to three passes over the same glyph quads: shadow, outline, then
 * fill. The passes differ in colour, offset, softness and the distance value taken as the glyph's
 * edge. Since they share one sort key, the order in which they are appended is what puts the fill
 * on top.
 */
#include "host/text/text_draw.h"

namespace host::text {
namespace {

render::Rgba Faded(render::Rgba colour, float alpha) {
    colour.a = static_cast<std::uint8_t>(static_cast<float>(colour.a) * std::clamp(alpha, 0.0f, 1.0f) + 0.5f);
    return colour;
}

// With a null `override` each glyph keeps its own colour, as set by the style and colour tags;
// shadow and outline paint all glyphs alike.
void AppendPass(render::DrawList& list, const TextLayout& layout, const glm::mat3& toWorld,
                render::SortKey key, glm::vec2 offset, const render::Rgba* override, float edge,
                float softness, float alpha, render::MaskMode mask, std::uint8_t maskValue) {
    auto& atlas = GlyphAtlas::Shared();
    for (const auto& glyph : layout.glyphs) {
        render::DrawState state;
        auto texture = atlas.PageTexture(glyph.page);
        // A raw pointer: the atlas page holds its own reference, which keeps the texture alive
        // after the local one goes.
        state.texture = texture.Get();
        state.shading = render::Shading::Sdf;
        state.sdfEdge = edge;
        state.sdfSoftness = softness;
        state.mask = mask;
        state.maskValue = maskValue;
        const render::Rgba colour = Faded(override ? *override : glyph.colour, alpha);
        auto at = [&](float x, float y) {
            // The offset is added in box space, so a shadow turns and scales with its node. The
            // third component of 1 lets the matrix's translation apply.
            const glm::vec3 p = toWorld * glm::vec3(x + offset.x, y + offset.y, 1.0f);
            return glm::vec2(p.x, p.y);
        };
        const render::Vertex corners[4] = {
            {at(glyph.min.x, glyph.min.y), {glyph.uvMin.x, glyph.uvMin.y}, colour},
            {at(glyph.max.x, glyph.min.y), {glyph.uvMax.x, glyph.uvMin.y}, colour},
            {at(glyph.max.x, glyph.max.y), {glyph.uvMax.x, glyph.uvMax.y}, colour},
            {at(glyph.min.x, glyph.max.y), {glyph.uvMin.x, glyph.uvMax.y}, colour},
        };
        list.AddQuad(state, key, corners);
    }
}

}  // namespace

void AppendText(render::DrawList& list, const TextLayout& layout, const glm::mat3& toWorld,
                render::SortKey key, const TextEffects& effects, render::MaskMode mask,
                std::uint8_t maskValue) {
    // The shadow uses the outline's edge too, so it matches the outlined shape: an outline of 0.2
    // lowers the edge from 0.5 to 0.3.
    if (effects.shadow) {
        AppendPass(list, layout, toWorld, key, effects.shadowOffset, &effects.shadowColour,
                   0.5f - effects.outline, effects.shadowSoftness, effects.alpha, mask, maskValue);
    }
    if (effects.outline > 0) {
        AppendPass(list, layout, toWorld, key, {0, 0}, &effects.outlineColour, 0.5f - effects.outline, 0,
                   effects.alpha, mask, maskValue);
    }
    AppendPass(list, layout, toWorld, key, {0, 0}, nullptr, 0.5f, 0, effects.alpha, mask, maskValue);
}

}  // namespace host::text
